// The texts of the terminal mode: its options and their help, its refusals, the table's headings,
// the names of the fields in tab-separated and JSON records, and the progress line. A picture
// that gives no size is reported with the window's own reasons (app/window_texts.h).
#pragma once

#include <array>
#include <string_view>

namespace sizes::texts {

struct Option {
  std::string_view name;  // without "--"
  char short_name = '\0';
  std::string_view argument;  // empty when it takes no value
  std::string_view help;
};

inline constexpr Option kSizes{
    .name = "sizes", .help = "Print the pictures' print sizes on the terminal; no window"};
inline constexpr Option kDpi{.name = "dpi",
                             .argument = "DPI",
                             .help = "With --sizes: the print resolution (300 unless given)"};
inline constexpr Option kRecursive{
    .name = "recursive", .short_name = 'r', .help = "With --sizes: walk the folders' folders too"};
inline constexpr Option kFollow{.name = "follow",
                                .short_name = 'L',
                                .help = "With --sizes: follow symbolic links met in folders too"};
inline constexpr Option kOneFileSystem{
    .name = "one-file-system",
    .short_name = 'x',
    .help = "With --sizes: stay on the named folders' file systems"};
inline constexpr Option kTsv{.name = "tsv",
                             .help = "With --sizes: tab-separated values, even on a terminal"};
inline constexpr Option kJson{.name = "json", .help = "With --sizes: one JSON object a line"};
inline constexpr std::array kOptions = {kSizes,         kDpi, kRecursive, kFollow,
                                        kOneFileSystem, kTsv, kJson};

// Appended to the name of one of these options given without --sizes.
inline constexpr std::string_view kOnlyWithSizes = " works only with --sizes";

inline constexpr std::string_view kParameters = "--sizes PICTURE|FOLDER…";
inline constexpr std::string_view kSummary =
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
    "2 when the command line or the resolution is refused or the output cannot be written.";
inline constexpr std::string_view kTsvAndJson = "--tsv and --json do not go together";
inline constexpr std::string_view kNothingNamed = "--sizes needs a picture or a folder";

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

// The table's headings, short enough for 80 columns. The doubled resolution's column is
// "at " + dpi + " dpi", after the whole size's "cm".
inline constexpr std::string_view kPixelsHeading = "pixels";
inline constexpr std::string_view kMegapixelsHeading = "MP";
inline constexpr std::string_view kWholeHeading = "cm";
inline constexpr std::string_view kPreciseHeading = "precise cm";
inline constexpr std::string_view kDoubledHeadingStart = "at ";
inline constexpr std::string_view kDoubledHeadingEnd = " dpi";
inline constexpr std::string_view kNameHeading = "picture";
inline constexpr std::string_view kTimes = " x ";

// Why a folder met in a walk, or an entry of one, was not walked: in Russian, as the window's
// reasons for a file.
inline constexpr std::string_view kFolderNotReadable = "Нет прав на чтение этой папки.";
inline constexpr std::string_view kFolderNotEntered =
    "Нет прав на вход в эту папку: её файлы не прочитать.";
inline constexpr std::string_view kFolderUnreadable = "Папку не удалось прочитать.";
inline constexpr std::string_view kTooManyOpen =
    "Папку не удалось открыть: открыто слишком много файлов.";
inline constexpr std::string_view kEntryNoPermission = "Нет прав узнать, что это: файл или папка.";
inline constexpr std::string_view kEntryUnknown = "Не удалось узнать, что это: файл или папка.";

// Standard output that cannot be written: "quillfen: write error: No space left on device".
inline constexpr std::string_view kWriteError = "write error: ";

// The progress line: "1200 files read, 5000 found so far" while the walk goes on, then
// "1200 of 5000 files read".
inline constexpr std::string_view kProgressFoundSoFarStart = " files read, ";
inline constexpr std::string_view kProgressFoundSoFarEnd = " found so far";
inline constexpr std::string_view kProgressOf = " of ";
inline constexpr std::string_view kProgressEnd = " files read";

}  // namespace sizes::texts
