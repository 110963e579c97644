// The terminal mode's records and the forms they are written in, and the walk through folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/sizes/command_line.h"
#include "app/sizes/name_list.h"
#include "app/sizes/record.h"
#include "app/sizes/requested.h"
#include "app/sizes/walk.h"
#include "calc/extended_math.h"
#include "tests/without_file_rights.h"

namespace sizes {
namespace {

// ---- Records: the window's texts for the same inputs ----

// A record's fields after the name as tab-separated values write them.
std::vector<std::string> FieldTexts(const Record& record) {
  // Only the form is set, so the line holds the name and the thirteen ordinary fields, with no
  // print fields after them.
  const std::unique_ptr<RecordWriter> writer = MakeRecordWriter({.form = Form::kTsv});
  const std::string line = writer->Line(record);
  std::vector<std::string> fields;
  // Starts after the first tab, which ends the name. This holds because a tab inside a name is
  // written as a backslash and a t.
  std::size_t at = line.find('\t') + 1;
  // A field ends at a tab or at the newline that closes the line, so the last field needs no
  // special case. Two separators in a row give an empty text, which is how a missing format or an
  // unknown turn shows up in the expected lists. The search after the newline starts at the end of
  // the line and stops the loop.
  for (std::size_t end; (end = line.find_first_of("\t\n", at)) != std::string::npos; at = end + 1) {
    fields.push_back(line.substr(at, end - at));
  }
  return fields;
}

// One input of RecordOf with the texts it must give. The resolution is text, not a number, because
// how it was typed is part of what is tested: " 300\t" has to come out as "300".
struct RecordCase {
  std::string resolution;
  picture::Size size;
  // As the window shows them after Calculate, then the resolution used, the format and whether
  // the picture was turned.
  std::vector<std::string> fields;
};

// GoogleTest finds this by the argument's type and uses it to describe a case in its messages, in
// place of a dump of the struct's bytes.
void PrintTo(const RecordCase& c, std::ostream* out) {
  *out << "'" << c.resolution << "' dpi, " << c.size.width << " x " << c.size.height;
}

class Records : public ::testing::TestWithParam<RecordCase> {
 protected:
  void SetUp() override { calc::UseExtendedArithmetic(); }
};

// For 2048 x 1536 at 300 dpi the width is 2048 / 300 * 2.54 = 17.3397... cm, and at the doubled
// 600 dpi it is half that, 8.67 cm. The whole centimetres are cut off, not rounded: 8.67 gives 8,
// and 4000 pixels at 300 dpi, 33.87 cm, give 33.
TEST_P(Records, HoldTheWindowsTexts) {
  const Record record = RecordOf("photo.jpg", GetParam().resolution, GetParam().size);
  EXPECT_EQ(record.name, "photo.jpg");
  EXPECT_EQ(FieldTexts(record), GetParam().fields);
}

// The cases differ in one respect each. White space around the resolution is dropped, a fraction
// is kept ("2.5" doubles to "5"), and an upright picture keeps its sides in their order. An
// unknown turn is an empty field and not "false". A resolution of zero is not refused here: it
// divides to "+Inf", while the command line turns it down before a record is made.
INSTANTIATE_TEST_SUITE_P(
    WindowTexts, Records,
    ::testing::Values(RecordCase{"300",
                                 {2048, 1536, "PNG", false},
                                 {"2048", "1536", "3.145728", "17", "13", "17.3397333333333",
                                  "13.0048", "600", "8", "6", "300", "PNG", "false"}},
                      RecordCase{" 300\t",
                                 {2048, 1536, "JPEG", true},
                                 {"2048", "1536", "3.145728", "17", "13", "17.3397333333333",
                                  "13.0048", "600", "8", "6", "300", "JPEG", "true"}},
                      RecordCase{"2.5",
                                 {2048, 1536, "HEIF", std::nullopt},
                                 {"2048", "1536", "3.145728", "2080", "1560", "2080.768",
                                  "1560.576", "5", "1040", "780", "2.5", "HEIF", ""}},
                      RecordCase{"72",
                                 {2048, 1536},
                                 {"2048", "1536", "3.145728", "72", "54", "72.2488888888889",
                                  "54.1866666666667", "144", "36", "27", "72", "", ""}},
                      RecordCase{"0",
                                 {2048, 1536},
                                 {"2048", "1536", "3.145728", "+Inf", "+Inf", "+Inf", "+Inf", "0",
                                  "+Inf", "+Inf", "0", "", ""}},
                      RecordCase{"300",
                                 {3024, 4032},
                                 {"3024", "4032", "12.192768", "25", "34", "25.6032", "34.1376",
                                  "600", "12", "17", "300", "", ""}},
                      RecordCase{"300",
                                 {4000, 3000},
                                 {"4000", "3000", "12", "33", "25", "33.8666666666667", "25.4",
                                  "600", "16", "12", "300", "", ""}}));

TEST(Records, RefuseWhatTheWindowRefuses) {
  calc::UseExtendedArithmetic();
  // The first three are not numbers, "300,5" because the decimal sign is a point. 1e400 is beyond
  // a double. 9e307 is itself within range, but the record also needs twice the resolution, and
  // 1.8e308 is above the largest double, about 1.797e308.
  for (const char* resolution : {"abc", "300,5", "", "1e400", "9e307"}) {
    // Any exception type passes: the test fixes that no record is made, not what the error says.
    EXPECT_ANY_THROW(RecordOf("photo.jpg", resolution, {2048, 1536})) << resolution;
  }
}

// The resolution at which a picture covers a print, worked out by hand: pixels / (cm / 2.54).
struct PrintCase {
  // The picture's sides may be in either order relative to the print's; the longer side is matched
  // with the longer.
  picture::Size size;
  std::string print;  // as --print-size takes it
  std::string resolution;
  std::vector<std::string> fields;  // the print's sides, its resolution, whether it is reached
};

void PrintTo(const PrintCase& c, std::ostream* out) {
  *out << c.size.width << " x " << c.size.height << " on " << c.print << " at " << c.resolution;
}

class PrintSizes : public ::testing::TestWithParam<PrintCase> {
 protected:
  void SetUp() override { calc::UseExtendedArithmetic(); }
};

// The print goes to two places that must agree: RecordOf works out its resolution, and the
// writer's settings add its four fields to the line. The case's own resolution is the one the
// print is judged by.
TEST_P(PrintSizes, GiveTheResolutionThatCoversThePrint) {
  const std::optional<PrintSize> print = ParsePrintSize(GetParam().print);
  // Stops the case here, so that a size that was not understood is reported as such and not as
  // missing fields further down.
  ASSERT_TRUE(print);
  const Record record = RecordOf("photo.jpg", GetParam().resolution, GetParam().size, print);
  const std::unique_ptr<RecordWriter> writer =
      MakeRecordWriter({.form = Form::kTsv, .print = print});
  const std::string line = writer->Line(record);
  std::vector<std::string> fields;
  std::size_t at = 0;
  // Passes the fourteen fields that come before the print's: the name and the thirteen that
  // FieldTexts reads. With too few tabs, find gives npos, and npos + 1 is 0, so the search starts
  // over from the line's beginning and the comparison fails without reading out of range.
  for (int i = 0; i < 14; ++i) at = line.find('\t', at) + 1;
  for (std::size_t end; (end = line.find_first_of("\t\n", at)) != std::string::npos; at = end + 1) {
    fields.push_back(line.substr(at, end - at));
  }
  EXPECT_EQ(fields, GetParam().fields);
}

// The smaller of the two sides' resolutions counts, since the print is covered only when both
// sides are, and its fraction is cut off: 483.80 gives 483. A resolution equal to the result
// counts as reached (508 against 508), while 508.5 against 508 does not. The sides are written in
// the order the print was given, so "30x20" gives 30 first.
INSTANTIATE_TEST_SUITE_P(
    ByHand, PrintSizes,
    ::testing::Values(
        // 6000 / (30 / 2.54) = 508 and 4000 / (20 / 2.54) = 508 exactly.
        PrintCase{{6000, 4000}, "20x30", "300", {"20", "30", "508", "true"}},
        PrintCase{{4000, 6000}, "20x30", "300", {"20", "30", "508", "true"}},
        PrintCase{{6000, 4000}, "30x20", "508", {"30", "20", "508", "true"}},
        PrintCase{{6000, 4000}, "20x30", "508.5", {"20", "30", "508", "false"}},
        // 6000 / (29.7 / 2.54) = 513.13..., 4000 / (21 / 2.54) = 483.80...: the smaller.
        PrintCase{{6000, 4000}, "A4", "300", {"21", "29.7", "483", "true"}},
        PrintCase{{4000, 6000}, "a4", "300", {"21", "29.7", "483", "true"}},
        // 3000 / (15 / 2.54) = 508, 2000 / (10 / 2.54) = 508: a 10x15 from a 6 MP camera.
        PrintCase{{3000, 2000}, "10x15", "300", {"10", "15", "508", "true"}},
        // 1024 / (42 / 2.54) = 61.92..., 768 / (29.7 / 2.54) = 65.68...
        PrintCase{{1024, 768}, "A3", "300", {"29.7", "42", "61", "false"}},
        // A square picture on an oblong print: the longer side, 18 cm, decides: 1800 / (18 /
        // 2.54) = 254.
        PrintCase{{1800, 1800}, "13x18", "254", {"13", "18", "254", "true"}}));

// A refusal is an empty optional, not an exception. "A44" shows that a paper name has to match as
// a whole, "20x30x40" and "20 x 30cm" that nothing may follow the second side, and "1e400x1" that
// a side beyond a double's range is no size.
TEST(PrintSizes, AreRefusedUnlessBothSidesAreAboveZero) {
  for (const char* text : {"", "20", "20x", "x30", "0x30", "20x-3", "20x30x40", "A7", "A44",
                           "20,5x30", "20 x 30cm", "1e400x1"}) {
    EXPECT_FALSE(ParsePrintSize(text)) << text;
  }
  // The sign between the sides may be a capital X, and a side may have a fraction after a point.
  EXPECT_TRUE(ParsePrintSize("20X30"));
  EXPECT_TRUE(ParsePrintSize("20.5x30"));
}

// ---- The forms ----

struct NameCase {
  // Raw bytes, which need not be UTF-8; the other three members are what each form makes of them.
  std::string name;
  std::string on_terminal;
  std::string in_tsv;
  std::string in_json;  // the JSON string, quotes included
};

// PrintToString quotes the name and escapes its control bytes, so that a failing case does not
// send them to the terminal the tests run in.
void PrintTo(const NameCase& c, std::ostream* out) { *out << ::testing::PrintToString(c.name); }

class Names : public ::testing::TestWithParam<NameCase> {};

std::string JsonLine(const Record& record) {
  return MakeRecordWriter({.form = Form::kJson})->Line(record);
}

// The terminal and tab-separated forms are checked through their own functions. The JSON form is
// checked through a whole line, so the string is looked for right after the opening brace and the
// name's key.
TEST_P(Names, AreEscapedForEachForm) {
  EXPECT_EQ(ShownOnTerminal(GetParam().name), GetParam().on_terminal);
  EXPECT_EQ(TsvField(GetParam().name), GetParam().in_tsv);
  Record record{.name = GetParam().name};
  const std::string line = JsonLine(record);
  const std::string start = "{\"name\":";
  ASSERT_EQ(line.substr(0, start.size()), start);
  // One character more than the expected string is taken, and it must be the comma. Without it, a
  // longer string that merely starts as expected would pass.
  EXPECT_EQ(line.substr(start.size(), GetParam().in_json.size() + 1), GetParam().in_json + ",");
}

// The forms differ in how much they escape. A backslash is doubled on the terminal and in
// tab-separated values, so a name holding a real backslash and t cannot be taken for one holding a
// tab. Tab-separated values leave C1 controls, reordering marks and broken bytes as they are; the
// terminal form spells them out. JSON puts one U+FFFD for each broken byte, so the three bytes of
// a surrogate become three. Where a literal is split before "31m", the split keeps those digits
// out of the hexadecimal escape.
INSTANTIATE_TEST_SUITE_P(
    Forms, Names,
    ::testing::Values(
        NameCase{"photo 1.jpg", "photo 1.jpg", "photo 1.jpg", "\"photo 1.jpg\""},
        NameCase{"фото.jpg", "фото.jpg", "фото.jpg", "\"фото.jpg\""},
        NameCase{"a\tb\nc\\d\re", "a\\tb\\nc\\\\d\\re", "a\\tb\\nc\\\\d\\re",
                 "\"a\\tb\\nc\\\\d\\re\""},
        NameCase{"\x1b]0;x\x07\x7f.jpg", "\\x1B]0;x\\x07\\x7F.jpg", "\\x1B]0;x\\x07\\x7F.jpg",
                 "\"\\u001B]0;x\\u0007\\u007F.jpg\""},
        // C1 controls and the marks that reorder text, as UTF-8.
        NameCase{"\xc2\x9b"
                 "31m",
                 "\\u{9B}31m",
                 "\xc2\x9b"
                 "31m",
                 "\"\\u009B31m\""},
        NameCase{"\xe2\x80\xae"
                 "gpj.exe",
                 "\\u{202E}gpj.exe",
                 "\xe2\x80\xae"
                 "gpj.exe",
                 "\"\\u202Egpj.exe\""},
        NameCase{"q\"uote", "q\"uote", "q\"uote", "\"q\\\"uote\""},
        // Bytes that are not UTF-8: a lone byte, a cut sequence, an overlong one, a surrogate.
        NameCase{"\xff\xfe.jpg", "\\xFF\\xFE.jpg", "\xff\xfe.jpg",
                 "\"\xef\xbf\xbd\xef\xbf\xbd.jpg\""},
        NameCase{"a\xd0", "a\\xD0", "a\xd0", "\"a\xef\xbf\xbd\""},
        NameCase{"\xc0\xaf", "\\xC0\\xAF", "\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
        NameCase{"\xed\xa0\x80", "\\xED\\xA0\\x80", "\xed\xa0\x80",
                 "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""}));

// U+FFFD in the name loses which byte stood there, so the line also carries the name's bytes in
// base64: FF 2E 6A 70 67 gives "/y5qcGc=". A reader can then still find the file.
TEST(Json, GivesTheBytesOfANameThatIsNotUtf8) {
  const Record record{.name = "\xff.jpg"};
  EXPECT_NE(JsonLine(record).find(",\"name_bytes\":\"/y5qcGc=\","), std::string::npos)
      << JsonLine(record);
  // A name that is valid UTF-8 has no such key, so its presence alone tells that the name was
  // altered.
  EXPECT_EQ(JsonLine(Record{.name = "a.jpg"}).find("name_bytes"), std::string::npos);
}

TEST(Json, WritesWhatIsNoNumberAsNull) {
  calc::UseExtendedArithmetic();
  // At zero dpi the width is 0 / 0, not a number, and the height is 1536 / 0, infinite. JSON has
  // no way to write either, so both become null, while the zeros that are real numbers stay.
  EXPECT_EQ(JsonLine(RecordOf("a.jpg", "0", {0, 1536, "PNG", false})),
            "{\"name\":\"a.jpg\",\"width\":0,\"height\":1536,\"megapixels\":0,\"width_cm\":null,"
            "\"height_cm\":null,\"precise_width_cm\":null,\"precise_height_cm\":null,"
            "\"doubled_dpi\":0,\"doubled_width_cm\":null,\"doubled_height_cm\":null,\"dpi\":0,"
            "\"format\":\"PNG\",\"turned\":false}\n");
  // Minus zero divides to minus infinity, which has to become null as well.
  EXPECT_NE(JsonLine(RecordOf("a.jpg", "-0", {1, 1})).find("\"width_cm\":null"), std::string::npos);
  // A very small size is still a number: 1 / 1e300 * 2.54 is written with an exponent, which JSON
  // allows.
  EXPECT_NE(JsonLine(RecordOf("a.jpg", "1e300", {1, 1})).find("\"precise_width_cm\":2.54E-300"),
            std::string::npos);
}

TEST(Forms, WriteEveryField) {
  calc::UseExtendedArithmetic();
  // The tab in the name makes each form show its escaping inside a full line, where a raw tab
  // would shift the columns.
  const Record record = RecordOf("a\tb.jpg", "300", {2048, 1536, "JPEG", true});
  // The two resolutions here are for the table's headings ("cm at 300", "at 600 dpi"); the values
  // in the rows come from the record.
  WriterSettings settings{.dpi = "300", .doubled_dpi = "600"};
  settings.form = Form::kTsv;
  const std::unique_ptr<RecordWriter> tsv = MakeRecordWriter(settings);
  EXPECT_EQ(tsv->Headings(),
            "name\twidth\theight\tmegapixels\twidth_cm\theight_cm\tprecise_width_cm\t"
            "precise_height_cm\tdoubled_dpi\tdoubled_width_cm\tdoubled_height_cm\tdpi\tformat\t"
            "turned\n");
  EXPECT_EQ(tsv->Line(record),
            "a\\tb.jpg\t2048\t1536\t3.145728\t17\t13\t17.3397333333333\t13.0048\t600\t8\t6\t300\t"
            "JPEG\ttrue\n");
  settings.form = Form::kJson;
  // JSON lines name their fields themselves, so there is no heading, and the output is one object
  // to a line from its first byte.
  EXPECT_EQ(MakeRecordWriter(settings)->Headings(), "");
  EXPECT_EQ(MakeRecordWriter(settings)->Line(record),
            "{\"name\":\"a\\tb.jpg\",\"width\":2048,\"height\":1536,\"megapixels\":3.145728,"
            "\"width_cm\":17,\"height_cm\":13,\"precise_width_cm\":17.3397333333333,"
            "\"precise_height_cm\":13.0048,\"doubled_dpi\":600,\"doubled_width_cm\":8,"
            "\"doubled_height_cm\":6,\"dpi\":300,\"format\":\"JPEG\",\"turned\":true}\n");
  // At 80 columns the name keeps 33; at 120 the precise size comes in, and at 160 the format.
  settings.form = Form::kTable;
  // No width is set yet, so this is the default. The four columns before the name take 13 + 11 +
  // 11 + 12 = 47 characters with their gaps, which leaves 33 of 80.
  const std::unique_ptr<RecordWriter> narrow = MakeRecordWriter(settings);
  EXPECT_EQ(narrow->Headings(), "pixels       MP         cm at 300  at 600 dpi  picture\n");
  EXPECT_EQ(narrow->Line(record), "2048 x 1536  3.145728   17 x 13    8 x 6       a\\tb.jpg\n");
  // The precise size takes 37 characters: two numbers of up to 16, the " x " between them and a
  // gap of two. That leaves 120 - 84 = 36 for the name; the format's 14 more would leave 22, and
  // it stays out.
  settings.columns = 120;
  const std::unique_ptr<RecordWriter> wide = MakeRecordWriter(settings);
  EXPECT_EQ(wide->Headings(),
            "pixels       MP         cm at 300  precise cm                           "
            "at 600 dpi  picture\n");
  EXPECT_EQ(wide->Line(record),
            "2048 x 1536  3.145728   17 x 13    17.3397333333333 x 13.0048           "
            "8 x 6       a\\tb.jpg\n");
  // With the format in, 98 characters come before the name and 62 are left for it.
  settings.columns = 160;
  const std::unique_ptr<RecordWriter> wider = MakeRecordWriter(settings);
  EXPECT_EQ(wider->Headings(),
            "pixels       MP         cm at 300  precise cm                           "
            "at 600 dpi  format        picture\n");
  EXPECT_EQ(wider->Line(record),
            "2048 x 1536  3.145728   17 x 13    17.3397333333333 x 13.0048           "
            "8 x 6       JPEG, turned  a\\tb.jpg\n");
}

// 2048 / (29.7 / 2.54) = 175.15 and 1536 / (21 / 2.54) = 185.78, so the first picture reaches 175
// dpi on A4, below the 300 asked for: "low". The second gives 483, which is "ok".
TEST(Forms, WriteThePrintsResolution) {
  calc::UseExtendedArithmetic();
  const std::optional<PrintSize> print = ParsePrintSize("A4");
  WriterSettings settings{.dpi = "300", .doubled_dpi = "600", .print = print};
  const Record low = RecordOf("low.jpg", "300", {2048, 1536, "PNG", false}, print);
  const Record high = RecordOf("high.jpg", "300", {6000, 4000, "PNG", false}, print);
  settings.form = Form::kTable;
  const std::unique_ptr<RecordWriter> table = MakeRecordWriter(settings);
  EXPECT_EQ(table->Headings(),
            "pixels       MP         cm at 300  at 600 dpi  dpi for A4  picture\n");
  EXPECT_EQ(table->Line(low),
            "2048 x 1536  3.145728   17 x 13    8 x 6       175 low     low.jpg\n");
  EXPECT_EQ(table->Line(high),
            "6000 x 4000  24         50 x 33    25 x 16     483 ok      high.jpg\n");
  settings.form = Form::kJson;
  const std::string json = MakeRecordWriter(settings)->Line(high);
  // The closing brace in the expected text fixes that the print's fields come last, after those
  // that each record has.
  EXPECT_NE(json.find(",\"print_width_cm\":21,\"print_height_cm\":29.7,\"print_dpi\":483,"
                      "\"print_dpi_reached\":true}"),
            std::string::npos)
      << json;
}

// ---- The command line ----

TEST(CommandLine, AsksForTheTerminalModeWithSizesBeforeTheEndOfOptions) {
  // Builds an argument list as main receives it. The words are taken by value because the list
  // needs pointers to writable characters, and they live until the call has returned.
  const auto requested = [](std::vector<std::string> words) {
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    return Requested(static_cast<int>(pointers.size()), pointers.data());
  };
  EXPECT_TRUE(requested({"quillfen", "--sizes", "a.jpg"}));
  EXPECT_TRUE(requested({"quillfen", "a.jpg", "--dpi", "72", "--sizes"}));
  EXPECT_FALSE(requested({"quillfen", "a.jpg"}));
  // After "--" the word is a file's name, even when it looks like the option.
  EXPECT_FALSE(requested({"quillfen", "--", "--sizes"}));
  // The option takes no value, so this spelling does not ask for the mode.
  EXPECT_FALSE(requested({"quillfen", "--sizes=1"}));
}

// ---- Folders ----

class Walking : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string folder = std::filesystem::temp_directory_path() / "sizes_test.XXXXXX";
    // mkdtemp replaces the X's in the string itself, so the folder's real name is known only after
    // this call.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    root_ = folder;
    previous_ = std::filesystem::current_path();
    // The tests work in their own folder so that they can pass relative names and compare the
    // walk's names with fixed texts such as "top/a.png". The former folder is noted first, for
    // TearDown.
    std::filesystem::current_path(root_);
  }
  void TearDown() override {
    // Leaves the folder before it is deleted, so that the process does not stay in one that no
    // longer exists.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(root_);
  }
  // The single byte is not a picture, and need not be: the walk gives such files too. The stream
  // is a temporary, so the file is written and closed when the statement ends.
  static void File(const std::string& name) { std::ofstream(name) << "x"; }
  // Runs a walk and turns each job into a text that shows its kind: "(named)" for a name given
  // directly, "(listed)" for one from the list, a reason in brackets for a failure, and the bare
  // name for a file found in a folder. The order of the texts is the order of the jobs.
  static std::vector<std::string> Walked(std::vector<std::string> names, WalkOptions options,
                                         std::vector<std::string> listed = {}) {
    std::vector<std::string> walked;
    std::size_t next_listed = 0;
    const NextName next = [&]() -> std::optional<std::string> {
      // An empty optional ends the list. With the default empty list this is the first answer.
      if (next_listed == listed.size()) return std::nullopt;
      return listed[next_listed++];
    };
    Walk(names, next, options, [&walked](Job job) {
      // A walk caught in a loop fails here rather than running on.
      if (walked.size() == 100) throw std::runtime_error("the walk does not end");
      if (const auto* file = std::get_if<NamedFile>(&job)) {
        walked.push_back(file->name + (file->listed ? " (listed)" : " (named)"));
      } else if (const auto* failure = std::get_if<WalkFailure>(&job)) {
        walked.push_back(failure->name + " (" + std::string(failure->reason) + ")");
      } else {
        walked.push_back(std::get<FolderFile>(job).name);
      }
    });
    return walked;
  }

  std::filesystem::path root_;
  std::filesystem::path previous_;
};

// Files come in byte order, so "B" is before "a". Without links followed, none of the three links
// appears. With them, link.png does because it leads to a regular file, while the device and the
// dangling link still do not. The last check shows that these rules are for what a folder holds: a
// hidden file or a pipe that is named is handed on, and "top/" does not give a doubled slash.
TEST_F(Walking, GoesByNameAndLeavesOutHiddenFilesAndWhatIsNotAFile) {
  std::filesystem::create_directories("top/sub");
  for (const char* name :
       {"top/b.jpg", "top/a.png", "top/.hidden.jpg", "top/sub/c.jpg", "top/B.jpg"}) {
    File(name);
  }
  ASSERT_EQ(mkfifo("top/pipe.jpg", 0600), 0);
  std::filesystem::create_symlink("/dev/null", "top/device.jpg");
  std::filesystem::create_symlink("nowhere", "top/dangling.jpg");
  std::filesystem::create_symlink("a.png", "top/link.png");
  EXPECT_EQ(Walked({"top"}, {}), (std::vector<std::string>{"top/B.jpg", "top/a.png", "top/b.jpg"}));
  EXPECT_EQ(Walked({"top"}, {.follow_links = true}),
            (std::vector<std::string>{"top/B.jpg", "top/a.png", "top/b.jpg", "top/link.png"}));
  EXPECT_EQ(Walked({"top/", "top/.hidden.jpg", "top/pipe.jpg"}, {.recursive = true}),
            (std::vector<std::string>{"top/B.jpg", "top/a.png", "top/b.jpg", "top/sub/c.jpg",
                                      "top/.hidden.jpg (named)", "top/pipe.jpg (named)"}));
}

// The links form loops: "up" leads back to top/sub and "sub/top" to top. When links are followed,
// "link" sorts before "sub" and is the same folder, so d.jpg is given under top/link, and top/sub
// is then passed over as already walked.
TEST_F(Walking, FollowsLinksInFoldersOnlyWhenAskedAndWalksAFolderOnce) {
  std::filesystem::create_directories("top/sub/deeper");
  File("top/sub/deeper/d.jpg");
  std::filesystem::create_symlink("..", "top/sub/deeper/up");
  std::filesystem::create_symlink(root_ / "top", "top/sub/top");
  std::filesystem::create_symlink("sub", "top/link");
  EXPECT_EQ(Walked({"top"}, {.recursive = true}),
            (std::vector<std::string>{"top/sub/deeper/d.jpg"}));
  EXPECT_EQ(Walked({"top"}, {.recursive = true, .follow_links = true}),
            (std::vector<std::string>{"top/link/deeper/d.jpg"}));
  // A link named is followed; each name on its own.
  EXPECT_EQ(Walked({"top/link", "top/sub"}, {.recursive = true}),
            (std::vector<std::string>{"top/link/deeper/d.jpg", "top/sub/deeper/d.jpg"}));
}

TEST_F(Walking, ReportsAFolderThatCannotBeReadOrEntered) {
  std::filesystem::create_directories("top/closed");
  std::filesystem::create_directories("top/unentered");
  File("top/a.jpg");
  File("top/unentered/b.jpg");
  ASSERT_EQ(chmod("top/closed", 0), 0);
  // Reading without the execute right lets the folder's names be listed but none of its files be
  // opened, a different failure from the closed folder's and with its own message.
  ASSERT_EQ(chmod("top/unentered", 0644), 0);
  std::string said;
  {
    // With root's rights the permission bits would not hold and both folders would be read, so the
    // walk has to run without them.
    const quillfen_test::WithoutOverridingFilePermissions as_owner;
    for (const std::string& line : Walked({"top", "top/closed"}, {.recursive = true})) {
      said += line + "\n";
    }
  }
  // The rights are given back so that TearDown can empty and remove the folders.
  chmod("top/closed", 0700);
  chmod("top/unentered", 0700);
  // "top/closed" is reported twice: once when met inside "top" and once for its own name, since
  // each name is walked on its own.
  EXPECT_EQ(said,
            "top/a.jpg\n"
            "top/closed (No permission to read this folder.)\n"
            "top/unentered (No permission to enter this folder: its files cannot be read.)\n"
            "top/closed (No permission to read this folder.)\n");
}

// Names given directly come first, then the list's. A folder in the list is dropped without a
// report, a file given both ways is kept both times, and "gone" is handed on although it does not
// exist, so the walk itself does not report a missing file.
TEST_F(Walking, TakesAListsNamesInTheirOrderAndPassesOverItsFolders) {
  std::filesystem::create_directories("top/sub");
  File("top/b.jpg");
  File("top/sub/a.jpg");
  EXPECT_EQ(Walked({"top/b.jpg"}, {}, {"top", "top/sub/a.jpg", "top/sub", "top/b.jpg", "gone"}),
            (std::vector<std::string>{"top/b.jpg (named)", "top/sub/a.jpg (listed)",
                                      "top/b.jpg (listed)", "gone (listed)"}));
}

// ---- Lists of names ----

struct ListCase {
  std::string bytes;
  char separator;
  std::vector<std::string> names;
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << ::testing::PrintToString(c.bytes); }

class Lists : public ::testing::TestWithParam<ListCase> {};

TEST_P(Lists, GiveTheirNamesInOrder) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // The bytes are all written before anything reads them, which works only while they fit in the
  // pipe's buffer; a longer list would block here.
  ASSERT_EQ(write(ends[1], GetParam().bytes.data(), GetParam().bytes.size()),
            static_cast<ssize_t>(GetParam().bytes.size()));
  // The reading end sees the end of the input only when the writing end is closed. Left open, the
  // last call of Next would wait for more.
  close(ends[1]);
  NameList list(ends[0], GetParam().separator);
  std::vector<std::string> names;
  while (std::optional<std::string> name = list.Next()) names.push_back(*name);
  EXPECT_EQ(names, GetParam().names);
  // Tells an input that ended from one whose reading failed, since Next gives no name in both
  // cases.
  EXPECT_EQ(list.error(), 0);
}

// Empty names between separators are skipped, and a last name needs no separator after it. With a
// zero byte as separator, a newline is part of the name. Those literals are given with their
// lengths, 14 and 7, because a string made from the bare literal would stop at its first zero
// byte.
INSTANTIATE_TEST_SUITE_P(
    Separators, Lists,
    ::testing::Values(ListCase{"a.jpg\nb c.jpg\n", '\n', {"a.jpg", "b c.jpg"}},
                      ListCase{"a.jpg\n\nb.jpg", '\n', {"a.jpg", "b.jpg"}},
                      ListCase{std::string("a\nb.jpg\0c.jpg\0", 14), '\0', {"a\nb.jpg", "c.jpg"}},
                      ListCase{std::string("\0\0d.jpg", 7), '\0', {"d.jpg"}},
                      ListCase{"", '\n', {}}));

TEST(Lists, ReadPastTheirBuffer) {
  std::string bytes;
  std::vector<std::string> expected;
  // Gives about 489,000 bytes in names of differing lengths, so that names fall across the ends of
  // the reader's pieces and have to be joined again.
  for (int i = 0; i < 20000; ++i) {
    expected.push_back("folder/picture-" + std::to_string(i) + ".jpg");
    bytes += expected.back() + '\0';
  }
  char path[] = "/tmp/sizes_list.XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // The open descriptor keeps the file usable without its name, and nothing is left behind even
  // when a later check fails.
  unlink(path);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  // Writing left the position at the end of the file, where the list would find nothing to read.
  lseek(fd, 0, SEEK_SET);
  NameList list(fd, '\0');
  std::vector<std::string> names;
  while (std::optional<std::string> name = list.Next()) names.push_back(*name);
  EXPECT_EQ(names, expected);
}

// ---- The resolution and the command line ----

Request Parsed(std::vector<std::string> words) {
  // The program's name and the mode's option go in front before any pointer is taken: inserting
  // moves the strings, and pointers to their characters could then be invalid.
  words.insert(words.begin(), {"quillfen", "--sizes"});
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  return ParseRequest(static_cast<int>(pointers.size()), pointers.data(), "quillfen 1");
}

struct RefusalCase {
  std::vector<std::string> words;
  std::string error;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << ::testing::PrintToString(c.words); }

class Refusals : public ::testing::TestWithParam<RefusalCase> {
 protected:
  void SetUp() override { calc::UseExtendedArithmetic(); }
};

// An empty error is an accepted command line, so the table holds inputs just inside the limits as
// well as refusals.
TEST_P(Refusals, SayWhatIsWrong) { EXPECT_EQ(Parsed(GetParam().words).error, GetParam().error); }

// 1e-400 is too small for a double and becomes zero, so it is refused as not above zero. 1e308
// fits, but twice it does not, while 8.9e307 doubles to 1.78e308 and is accepted. 1e5000 is beyond
// even extended precision's range and is still called too large, not mistaken for something that
// is no number.
INSTANTIATE_TEST_SUITE_P(
    Texts, Refusals,
    ::testing::Values(
        RefusalCase{{"--dpi=0", "a.jpg"}, "--dpi must be a number above zero, not \"0\""},
        RefusalCase{{"--dpi=-0", "a.jpg"}, "--dpi must be a number above zero, not \"-0\""},
        RefusalCase{{"--dpi=-5", "a.jpg"}, "--dpi must be a number above zero, not \"-5\""},
        RefusalCase{{"--dpi=abc", "a.jpg"}, "--dpi must be a number above zero, not \"abc\""},
        RefusalCase{{"--dpi=", "a.jpg"}, "--dpi must be a number above zero, not \"\""},
        RefusalCase{{"--dpi=300,5", "a.jpg"}, "--dpi must be a number above zero, not \"300,5\""},
        RefusalCase{{"--dpi=1e-400", "a.jpg"}, "--dpi must be a number above zero, not \"1e-400\""},
        RefusalCase{{"--dpi=1e308", "a.jpg"},
                    "--dpi 1e308 is too large: twice it is beyond the largest number"},
        RefusalCase{{"--dpi=1e400", "a.jpg"},
                    "--dpi 1e400 is too large: twice it is beyond the largest number"},
        RefusalCase{{"--dpi=1e5000", "a.jpg"},
                    "--dpi 1e5000 is too large: twice it is beyond the largest number"},
        RefusalCase{{"--dpi=8.9e307", "a.jpg"}, ""}, RefusalCase{{"--dpi= 240\t", "a.jpg"}, ""},
        RefusalCase{{"--print-size=20x", "a.jpg"},
                    "--print-size must be WIDTHxHEIGHT in centimetres above zero (such as 20x30) "
                    "or A3, A4, A5, A6, not \"20x\""},
        RefusalCase{{"--table", "--json", "a.jpg"}, "--table, --tsv and --json do not go together"},
        RefusalCase{{"--null", "a.jpg"}, "--null works only with --files-from"},
        RefusalCase{{}, "--sizes needs a picture or a folder"},
        RefusalCase{{"--files-from=-", "-0"}, ""}));

// The request keeps both the text as it was typed, which is the form RecordOf takes, and its value
// as a number. Without the option the value is 300.
TEST(CommandLine, KeepsTheResolutionAsRead) {
  calc::UseExtendedArithmetic();
  const Request request = Parsed({"--dpi", "240.0", "a.jpg"});
  EXPECT_EQ(request.resolution, "240.0");
  EXPECT_EQ(request.dpi, 240);
  EXPECT_EQ(Parsed({"a.jpg"}).dpi, 300);
}

}  // namespace
}  // namespace sizes
