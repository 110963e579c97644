// The texts of the terminal mode, in English: its options and their help, its refusals, the
// table's headings, the names of the fields in tab-separated and JSON records, the progress line,
// and the command-line texts that the window's help shares. A picture that gives no size is
// reported with the window's own reasons (app/window_texts.h).
#pragma once

#include <array>
#include <string>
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
inline constexpr Option kDpi{
    .name = "dpi",
    .argument = "DPI",
    .help = "The print resolution (300 unless given); without --sizes, the window's"};
inline constexpr Option kRecursive{
    .name = "recursive", .short_name = 'r', .help = "With --sizes: walk the folders' folders too"};
inline constexpr Option kFollow{.name = "follow",
                                .short_name = 'L',
                                .help = "With --sizes: follow symbolic links met in folders too"};
inline constexpr Option kOneFileSystem{
    .name = "one-file-system",
    .short_name = 'x',
    .help = "With --sizes: stay on the named folders' file systems"};
inline constexpr Option kFilesFrom{
    .name = "files-from",
    .argument = "FILE",
    .help = "With --sizes: also the pictures named in FILE, one a line (- for standard input)"};
inline constexpr Option kNull{
    .name = "null", .short_name = '0', .help = "With --files-from: the names end in a zero byte"};
inline constexpr Option kPrintSize{
    .name = "print-size",
    .argument = "WxH",
    .help =
        "With --sizes: the resolution at which each picture fills a print of W x H cm "
        "(or A3, A4, A5, A6)"};
inline constexpr Option kTable{.name = "table",
                               .help = "With --sizes: aligned columns, even in a pipe"};
inline constexpr Option kTsv{.name = "tsv",
                             .help = "With --sizes: tab-separated values, even on a terminal"};
inline constexpr Option kJson{.name = "json", .help = "With --sizes: one JSON object a line"};
// The options of the terminal mode alone, which the window refuses.
inline constexpr std::array kOptions = {kSizes, kRecursive, kFollow, kOneFileSystem, kFilesFrom,
                                        kNull,  kPrintSize, kTable,  kTsv,           kJson};

// Appended to the name of one of these options given without --sizes.
inline constexpr std::string_view kOnlyWithSizes = " works only with --sizes";

inline constexpr std::string_view kParameters = "--sizes PICTURE|FOLDER…";
inline constexpr std::string_view kSummary =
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
    "2 when the command line or the resolution is refused or the output cannot be written.";
inline constexpr std::string_view kFormsClash = "--table, --tsv and --json do not go together";
inline constexpr std::string_view kNothingNamed = "--sizes needs a picture or a folder";
// "--dpi must be a number above zero, not "abc"". The resolution as given follows.
inline constexpr std::string_view kDpiNotAPositiveNumber =
    "--dpi must be a number above zero, not ";
// "--dpi 1e308 is too large: twice it is beyond the largest number".
inline constexpr std::string_view kDpiTooLargeStart = "--dpi ";
inline constexpr std::string_view kDpiTooLargeEnd =
    " is too large: twice it is beyond the largest number";
// "--print-size must be WIDTHxHEIGHT in centimetres above zero (such as 20x30) or A3, A4, A5,
// A6, not "20x"".
inline constexpr std::string_view kPrintSizeRefused =
    "--print-size must be WIDTHxHEIGHT in centimetres above zero (such as 20x30) or A3, A4, A5, "
    "A6, not ";
inline constexpr std::string_view kNullWithoutList = "--null works only with --files-from";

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

// The table's headings. The whole size's column is "cm at " + dpi, the doubled resolution's
// "at " + dpi + " dpi" (read together: "cm at 300  at 600 dpi"), the print's "dpi for " + WxH.
inline constexpr std::string_view kPixelsHeading = "pixels";
inline constexpr std::string_view kMegapixelsHeading = "MP";
inline constexpr std::string_view kWholeHeadingStart = "cm at ";
inline constexpr std::string_view kPreciseHeading = "precise cm";
inline constexpr std::string_view kDoubledHeadingStart = "at ";
inline constexpr std::string_view kDoubledHeadingEnd = " dpi";
inline constexpr std::string_view kPrintHeadingStart = "dpi for ";
inline constexpr std::string_view kFormatHeading = "format";
inline constexpr std::string_view kNameHeading = "picture";
inline constexpr std::string_view kTimes = " x ";
// After the print's resolution in the table: whether it reaches --dpi.
inline constexpr std::string_view kPrintReached = " ok";
inline constexpr std::string_view kPrintNotReached = " low";
// After the format in the table, for a picture that its orientation turned.
inline constexpr std::string_view kTurned = ", turned";

// Why a folder met in a walk, or an entry of one, was not walked.
inline constexpr std::string_view kFolderNotReadable = "No permission to read this folder.";
inline constexpr std::string_view kFolderNotEntered =
    "No permission to enter this folder: its files cannot be read.";
inline constexpr std::string_view kFolderUnreadable = "The folder could not be read.";
inline constexpr std::string_view kTooManyOpen =
    "The folder could not be opened: too many files are open.";
inline constexpr std::string_view kEntryNoPermission =
    "No permission to find out whether this is a file or a folder.";
inline constexpr std::string_view kEntryUnknown =
    "Could not find out whether this is a file or a folder.";

// Standard output that cannot be written: "quillfen: write error: No space left on device".
inline constexpr std::string_view kWriteError = "write error: ";

// The progress line: "1200 files read, 5000 found so far" while the walk goes on, then
// "1200 of 5000 files read".
inline constexpr std::string_view kProgressFoundSoFarStart = " files read, ";
inline constexpr std::string_view kProgressFoundSoFarEnd = " found so far";
inline constexpr std::string_view kProgressOf = " of ";
inline constexpr std::string_view kProgressEnd = " files read";

// Shared with the window's command line.
inline constexpr std::string_view kVersionHelp = "Show the program's version and exit";

// "quillfen 0.0.0.2"
inline std::string VersionLine(std::string_view program, std::string_view version) {
  return std::string(program).append(" ").append(version);
}

// "quillfen: Unknown option --size\nRun 'quillfen --help' to see the options.\n"
inline std::string CommandLineRefusal(std::string_view program, std::string_view error) {
  std::string refusal(program);
  refusal.append(": ").append(error).append("\nRun '").append(program);
  return refusal.append(" --help' to see the options.\n");
}

}  // namespace sizes::texts
