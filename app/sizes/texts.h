// The texts of the terminal mode: its options and their help, its refusals, the table's headings,
// the names of the fields in tab-separated and JSON records, the reasons a picture or a folder
// gave nothing, and the progress line. Those for a person are English and marked Translatable:
// they are shown translated (app/language.h). The names of the fields are for programs and stay
// as they are.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "app/language.h"
#include "picture/picture_size.h"

namespace sizes::texts {

using language::Translatable;

struct Option {
  std::string_view name;  // without "--"
  char short_name = '\0';
  std::string_view argument;  // empty when it takes no value
  std::string_view help;
};

inline constexpr Option kSizes{
    .name = "sizes",
    .help = Translatable("Print the pictures' print sizes on the terminal; no window")};
inline constexpr Option kDpi{
    .name = "dpi",
    // TRANSLATORS: what --dpi takes, in the help: "--dpi=DPI".
    .argument = Translatable("DPI"),
    .help = Translatable("With --sizes: the print resolution (300 unless given)")};
inline constexpr Option kRecursive{
    .name = "recursive",
    .short_name = 'r',
    .help = Translatable("With --sizes: walk the folders' folders too")};
inline constexpr Option kFollow{
    .name = "follow",
    .short_name = 'L',
    .help = Translatable("With --sizes: follow symbolic links met in folders too")};
inline constexpr Option kOneFileSystem{
    .name = "one-file-system",
    .short_name = 'x',
    .help = Translatable("With --sizes: stay on the named folders' file systems")};
inline constexpr Option kTsv{
    .name = "tsv", .help = Translatable("With --sizes: tab-separated values, even on a terminal")};
inline constexpr Option kJson{.name = "json",
                              .help = Translatable("With --sizes: one JSON object a line")};
inline constexpr std::array kOptions = {kSizes,         kDpi, kRecursive, kFollow,
                                        kOneFileSystem, kTsv, kJson};

// Appended to the name of one of these options given without --sizes: the window's refusal,
// which is English.
inline constexpr std::string_view kOnlyWithSizes = " works only with --sizes";

// TRANSLATORS: the words in capitals stand for what is named; --sizes stays.
inline constexpr std::string_view kParameters = Translatable("--sizes PICTURE|FOLDER…");
inline constexpr std::string_view kSummary = Translatable(
    // TRANSLATORS: the lines of the help; keep each within 85 columns.
    "Prints the sizes of pictures, one record each, without opening a window: the width and\n"
    "height in pixels as the picture is shown, its megapixels, and its printed size in whole\n"
    "centimetres, to 15 digits and at twice the resolution, with the window's digits.\n"
    "A folder stands for the pictures in it, by name (with --recursive, in its folders too).\n"
    "Symbolic links named on the command line are followed; those met inside folders are\n"
    "passed over unless --follow is given (a folder is then walked once however often it is\n"
    "reached). With --one-file-system the walk stays on the named folders' file systems.\n"
    "On a terminal the records make a table; elsewhere, or with --tsv, they are tab-separated\n"
    "values after a line of headings. A picture that gives no size is named on standard error\n"
    "with the reason, and so is a folder or an entry that cannot be read or entered.\n"
    "Exit status: 0 when every picture gave a size and every folder was walked, 1 when not,\n"
    "2 when the command line or the resolution is refused or the output cannot be written.");
inline constexpr std::string_view kTsvAndJson = Translatable("--tsv and --json do not go together");
inline constexpr std::string_view kNothingNamed =
    Translatable("--sizes needs a picture or a folder");

// The fields of a record, in the order of the tab-separated values; the same names in JSON.
inline constexpr std::array<std::string_view, 11> kFieldNames = {"name",
                                                                 "width",
                                                                 "height",
                                                                 "megapixels",
                                                                 "width_cm",
                                                                 "height_cm",
                                                                 "precise_width_cm",
                                                                 "precise_height_cm",
                                                                 "doubled_dpi",
                                                                 "doubled_width_cm",
                                                                 "doubled_height_cm"};
// The JSON field beside "name" that holds a name's bytes in base64 when they are not UTF-8.
inline constexpr std::string_view kNameBytesField = "name_bytes";

// The table's headings, short enough for 80 columns; the doubled resolution's column follows the
// whole size's "cm".
inline constexpr std::string_view kPixelsHeading = Translatable("pixels");
// TRANSLATORS: megapixels.
inline constexpr std::string_view kMegapixelsHeading = Translatable("MP");
inline constexpr std::string_view kWholeHeading = Translatable("cm");
inline constexpr std::string_view kPreciseHeading = Translatable("precise cm");
inline constexpr std::string_view kNameHeading = Translatable("picture");
inline constexpr std::string_view kTimes = " x ";
// "at 600 dpi"
std::string DoubledHeading(std::string_view dpi);

// Why a picture file gave no size: the window's reasons (app/window_texts.h), which are their
// Russian translations.
std::string_view FailureReason(picture::Failure failure);

// Why a folder met in a walk, or an entry of one, was not walked.
inline constexpr std::string_view kFolderNotReadable =
    Translatable("No permission to read this folder.");
inline constexpr std::string_view kFolderNotEntered =
    Translatable("No permission to enter this folder: its files cannot be read.");
inline constexpr std::string_view kFolderUnreadable = Translatable("The folder could not be read.");
inline constexpr std::string_view kTooManyOpen =
    Translatable("The folder could not be opened: too many files are open.");
inline constexpr std::string_view kEntryNoPermission =
    Translatable("No permission to find out whether this is a file or a folder.");
inline constexpr std::string_view kEntryUnknown =
    Translatable("Could not find out whether this is a file or a folder.");

// A resolution that cannot be worked with: `resolution` is shown as given, made safe for a
// terminal. "--dpi: "abc" is not a number"
std::string NotANumber(std::string_view resolution);
// "--dpi: "9e307" is too large"
std::string TooLarge(std::string_view resolution);

// Standard output that cannot be written: "quillfen: write error: No space left on device".
inline constexpr std::string_view kWriteError = Translatable("write error");

// The progress line: "1200 files read, 5000 found so far" while the walk goes on, then
// "1200 of 5000 files read".
std::string ProgressLine(std::size_t read, std::size_t found, bool walked);

}  // namespace sizes::texts
