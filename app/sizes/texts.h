// The texts of the terminal mode: its options and their help, its refusals, the table's headings,
// the names of the fields in tab-separated and JSON records, the reasons a picture or a folder
// gave nothing, the progress line, and the command-line texts that the window's help shares.
// Those for a person are English and marked Translatable: the terminal mode shows them translated
// (app/language.h), the window as they are. The names of the fields, and the true and false of
// their values, are for programs and stay as they are.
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
    .help = Translatable("The print resolution (300 unless given); without --sizes, the window's")};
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
inline constexpr Option kFilesFrom{
    .name = "files-from",
    // TRANSLATORS: what --files-from takes, in the help: "--files-from=FILE".
    .argument = Translatable("FILE"),
    .help = Translatable(
        "With --sizes: also the pictures named in FILE, one a line (- for standard input)")};
inline constexpr Option kNull{
    .name = "null",
    .short_name = '0',
    .help = Translatable("With --files-from: the names end in a zero byte")};
inline constexpr Option kPrintSize{
    .name = "print-size",
    // TRANSLATORS: what --print-size takes, in the help: width x height, "--print-size=WxH".
    .argument = Translatable("WxH"),
    // TRANSLATORS: A3 to A6 are the papers' names, which the option takes as they are.
    .help = Translatable("With --sizes: the resolution at which each picture fills a print of W x "
                         "H cm (or A3, A4, A5, A6)")};
inline constexpr Option kTable{
    .name = "table", .help = Translatable("With --sizes: aligned columns, even in a pipe")};
inline constexpr Option kTsv{
    .name = "tsv", .help = Translatable("With --sizes: tab-separated values, even on a terminal")};
inline constexpr Option kJson{.name = "json",
                              .help = Translatable("With --sizes: one JSON object a line")};
// The options of the terminal mode alone, which the window refuses.
inline constexpr std::array kOptions = {kSizes, kRecursive, kFollow, kOneFileSystem, kFilesFrom,
                                        kNull,  kPrintSize, kTable,  kTsv,           kJson};

// Appended to the name of one of these options given without --sizes: the window's refusal,
// which is English.
inline constexpr std::string_view kOnlyWithSizes = " works only with --sizes";

// TRANSLATORS: the words in capitals stand for what is named; --sizes stays.
inline constexpr std::string_view kParameters = Translatable("--sizes PICTURE|FOLDER…");
inline constexpr std::string_view kSummary = Translatable(
    // TRANSLATORS: the lines of the help; keep each within 85 columns.
    "Prints the sizes of pictures, one record each, without opening a window: the width and\n"
    "height in pixels as the picture is shown, its megapixels, and its printed size in whole\n"
    "centimetres, to 15 digits and at twice the resolution, with the window's digits; and the\n"
    "picture's format and whether its orientation turned it.\n"
    "A folder stands for the pictures in it, by name (with --recursive, in its folders too).\n"
    "Symbolic links named on the command line are followed; those met inside folders are\n"
    "passed over unless --follow is given (a folder is then walked once however often it is\n"
    "reached). With --one-file-system the walk stays on the named folders' file systems.\n"
    "With --files-from, the names in FILE follow those on the command line, one a line, or\n"
    "ended by zero bytes with --null (as find -print0 writes them): each is a file, taken in\n"
    "the order given; a folder or a file that is not a picture is passed over in silence.\n"
    "With --print-size, each record adds the resolution at which the picture covers the whole\n"
    "print, as labs print by default: its longer side along the print's longer side, the\n"
    "pixels per inch of each side worked out and the smaller taken (what overhangs is\n"
    "cropped), cut to a whole dpi as the whole centimetres are; and whether it reaches --dpi.\n"
    "On a terminal, or with --table, the records make a table; elsewhere, or with --tsv, they\n"
    "are tab-separated values after a line of headings. A picture that gives no size is named\n"
    "on standard error with the reason, and so is a folder or an entry that cannot be read or\n"
    "entered.\n"
    "Exit status: 0 when every picture gave a size and every folder was walked, 1 when not,\n"
    "2 when the command line or the resolution is refused or the output cannot be written.");
inline constexpr std::string_view kFormsClash =
    Translatable("--table, --tsv and --json do not go together");
inline constexpr std::string_view kNothingNamed =
    Translatable("--sizes needs a picture or a folder");
inline constexpr std::string_view kNullWithoutList =
    Translatable("--null works only with --files-from");
// The refusals of a value, in the run's language, with `given` as given: the refusal is made safe
// for a terminal as a whole. "--dpi must be a number above zero, not "abc""
std::string DpiNotAPositiveNumber(std::string_view given);
// "--dpi 1e308 is too large: twice it is beyond the largest number"
std::string DpiTooLarge(std::string_view given);
// "--print-size must be WIDTHxHEIGHT in centimetres above zero (such as 20x30) or A3, A4, A5,
// A6, not "20x""
std::string PrintSizeRefused(std::string_view given);

// The fields of a record, in the order of the tab-separated values; the same names in JSON.
inline constexpr std::string_view kNameField = "name";
inline constexpr std::string_view kWidthField = "width";
inline constexpr std::string_view kHeightField = "height";
inline constexpr std::string_view kMegapixelsField = "megapixels";
inline constexpr std::string_view kWidthCmField = "width_cm";
inline constexpr std::string_view kHeightCmField = "height_cm";
inline constexpr std::string_view kPreciseWidthCmField = "precise_width_cm";
inline constexpr std::string_view kPreciseHeightCmField = "precise_height_cm";
inline constexpr std::string_view kDoubledDpiField = "doubled_dpi";
inline constexpr std::string_view kDoubledWidthCmField = "doubled_width_cm";
inline constexpr std::string_view kDoubledHeightCmField = "doubled_height_cm";
inline constexpr std::string_view kDpiField = "dpi";
inline constexpr std::string_view kFormatField = "format";
inline constexpr std::string_view kTurnedField = "turned";
inline constexpr std::string_view kPrintWidthCmField = "print_width_cm";
inline constexpr std::string_view kPrintHeightCmField = "print_height_cm";
inline constexpr std::string_view kPrintDpiField = "print_dpi";
inline constexpr std::string_view kPrintDpiReachedField = "print_dpi_reached";
// The JSON field beside "name" that holds a name's bytes in base64 when they are not UTF-8.
inline constexpr std::string_view kNameBytesField = "name_bytes";
// A yes or no in tab-separated values, as in JSON; an unknown one is left empty.
inline constexpr std::string_view kTrue = "true";
inline constexpr std::string_view kFalse = "false";

// The table's headings, in the run's language: read together, "cm at 300  at 600 dpi", and the
// print's "dpi for 20x30".
inline constexpr std::string_view kPixelsHeading = Translatable("pixels");
// TRANSLATORS: megapixels.
inline constexpr std::string_view kMegapixelsHeading = Translatable("MP");
inline constexpr std::string_view kPreciseHeading = Translatable("precise cm");
// TRANSLATORS: a heading of the table, over the pictures' formats (JPEG, PNG...).
inline constexpr std::string_view kFormatHeading = Translatable("format");
inline constexpr std::string_view kNameHeading = Translatable("picture");
// "cm at 300"
std::string WholeHeading(std::string_view dpi);
// "at 600 dpi"
std::string DoubledHeading(std::string_view doubled_dpi);
// "dpi for 20x30", "dpi for A4"
std::string PrintHeading(std::string_view print_size);
inline constexpr std::string_view kTimes = " x ";
// The print's resolution in the table, and whether it reaches --dpi: "508 ok", "254 low".
std::string PrintDpiCell(std::string_view dpi, bool reached);
// The format in the table, and whether the picture's orientation turned it: "JPEG, turned".
std::string FormatCell(std::string_view format, bool turned);

// Why a picture file gave no size: the window's reasons (app/window_texts.h), whose English
// these are.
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

// Standard output that cannot be written: "quillfen: write error: No space left on device".
inline constexpr std::string_view kWriteError = Translatable("write error");

// The progress line: "1200 files read, 5000 found so far" while the walk goes on, then
// "1200 of 5000 files read".
std::string ProgressLine(std::size_t read, std::size_t found, bool walked);

// Shared with the window's command line, which shows them as they are.
inline constexpr std::string_view kVersionHelp =
    Translatable("Show the program's version and exit");
inline constexpr std::string_view kSeeTheOptions =
    Translatable("Run 'quillfen --help' to see the options.");

// "quillfen 0.0.0.2"
inline std::string VersionLine(std::string_view program, std::string_view version) {
  return std::string(program).append(" ").append(version);
}

// "quillfen: Unknown option --size\nRun 'quillfen --help' to see the options.\n"
inline std::string CommandLineRefusal(std::string_view program, std::string_view error,
                                      std::string_view see_the_options) {
  return std::string(program)
      .append(": ")
      .append(error)
      .append("\n")
      .append(see_the_options)
      .append("\n");
}

}  // namespace sizes::texts
