// The terminal mode's records and the forms they are written in, and the walk through folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/sizes/command_line.h"
#include "app/sizes/record.h"
#include "app/sizes/walk.h"
#include "calc/extended_math.h"
#include "tests/without_file_rights.h"

namespace sizes {
namespace {

// ---- Records: the window's texts for the same inputs ----

struct RecordCase {
  std::string resolution;
  picture::Size size;
  std::array<std::string, 10> fields;  // as the window shows them after Calculate
};

void PrintTo(const RecordCase& c, std::ostream* out) {
  *out << "'" << c.resolution << "' dpi, " << c.size.width << " x " << c.size.height;
}

class Records : public ::testing::TestWithParam<RecordCase> {
 protected:
  void SetUp() override { calc::UseExtendedArithmetic(); }
};

TEST_P(Records, HoldTheWindowsTexts) {
  const Record record = RecordOf("photo.jpg", GetParam().resolution, GetParam().size);
  EXPECT_EQ(record.name, "photo.jpg");
  EXPECT_EQ(FieldTexts(record), GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    WindowTexts, Records,
    ::testing::Values(RecordCase{"300",
                                 {2048, 1536},
                                 {"2048", "1536", "3.145728", "17", "13", "17.3397333333333",
                                  "13.0048", "600", "8", "6"}},
                      RecordCase{" 300\t",
                                 {2048, 1536},
                                 {"2048", "1536", "3.145728", "17", "13", "17.3397333333333",
                                  "13.0048", "600", "8", "6"}},
                      RecordCase{"2.5",
                                 {2048, 1536},
                                 {"2048", "1536", "3.145728", "2080", "1560", "2080.768",
                                  "1560.576", "5", "1040", "780"}},
                      RecordCase{"72",
                                 {2048, 1536},
                                 {"2048", "1536", "3.145728", "72", "54", "72.2488888888889",
                                  "54.1866666666667", "144", "36", "27"}},
                      RecordCase{"0",
                                 {2048, 1536},
                                 {"2048", "1536", "3.145728", "+Inf", "+Inf", "+Inf", "+Inf", "0",
                                  "+Inf", "+Inf"}},
                      RecordCase{"300",
                                 {3024, 4032},
                                 {"3024", "4032", "12.192768", "25", "34", "25.6032", "34.1376",
                                  "600", "12", "17"}},
                      RecordCase{"300",
                                 {4000, 3000},
                                 {"4000", "3000", "12", "33", "25", "33.8666666666667", "25.4",
                                  "600", "16", "12"}}));

TEST(Records, RefuseWhatTheWindowRefuses) {
  calc::UseExtendedArithmetic();
  for (const char* resolution : {"abc", "300,5", "", "1e400", "9e307"}) {
    EXPECT_ANY_THROW(RecordOf("photo.jpg", resolution, {2048, 1536})) << resolution;
  }
}

// ---- Names, as each form writes them ----

struct NameCase {
  std::string name;
  std::string on_terminal;
  std::string in_tsv;
  std::string in_json;  // the JSON string, quotes included
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << ::testing::PrintToString(c.name); }

class Names : public ::testing::TestWithParam<NameCase> {};

TEST_P(Names, AreEscapedForEachForm) {
  EXPECT_EQ(ShownOnTerminal(GetParam().name), GetParam().on_terminal);
  EXPECT_EQ(TsvField(GetParam().name), GetParam().in_tsv);
  Record record{.name = GetParam().name};
  const std::string line = JsonLine(record);
  const std::string start = "{\"name\":";
  ASSERT_EQ(line.substr(0, start.size()), start);
  EXPECT_EQ(line.substr(start.size(), GetParam().in_json.size() + 1), GetParam().in_json + ",");
}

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

TEST(Json, GivesTheBytesOfANameThatIsNotUtf8) {
  const Record record{.name = "\xff.jpg"};
  EXPECT_NE(JsonLine(record).find(",\"name_bytes\":\"/y5qcGc=\","), std::string::npos)
      << JsonLine(record);
  EXPECT_EQ(JsonLine(Record{.name = "a.jpg"}).find("name_bytes"), std::string::npos);
}

TEST(Forms, WriteEveryField) {
  calc::UseExtendedArithmetic();
  const Record record = RecordOf("a\tb.jpg", "300", {2048, 1536});
  EXPECT_EQ(TsvHeadings(),
            "name\twidth\theight\tmegapixels\twidth_cm\theight_cm\tprecise_width_cm\t"
            "precise_height_cm\tdoubled_dpi\tdoubled_width_cm\tdoubled_height_cm\n");
  EXPECT_EQ(TsvLine(record, false),
            "a\\tb.jpg\t2048\t1536\t3.145728\t17\t13\t17.3397333333333\t13.0048\t600\t8\t6\n");
  EXPECT_EQ(JsonLine(record),
            "{\"name\":\"a\\tb.jpg\",\"width\":\"2048\",\"height\":\"1536\",\"megapixels\":"
            "\"3.145728\",\"width_cm\":\"17\",\"height_cm\":\"13\",\"precise_width_cm\":"
            "\"17.3397333333333\",\"precise_height_cm\":\"13.0048\",\"doubled_dpi\":\"600\","
            "\"doubled_width_cm\":\"8\",\"doubled_height_cm\":\"6\"}\n");
  // At 80 columns, and wide enough for the precise size.
  Table narrow("600", 80);
  EXPECT_EQ(narrow.Headings(), "pixels       MP         cm       at 600 dpi  picture\n");
  EXPECT_EQ(narrow.Line(record), "2048 x 1536  3.145728   17 x 13  8 x 6       a\\tb.jpg\n");
  Table wide("600", Table::kPreciseColumns);
  EXPECT_EQ(wide.Headings(),
            "pixels       MP         cm       precise cm                           "
            "at 600 dpi  picture\n");
  EXPECT_EQ(wide.Line(record),
            "2048 x 1536  3.145728   17 x 13  17.3397333333333 x 13.0048           "
            "8 x 6       a\\tb.jpg\n");
}

// ---- The command line ----

TEST(CommandLine, AsksForTheTerminalModeWithSizesBeforeTheEndOfOptions) {
  const auto requested = [](std::vector<std::string> words) {
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    return Requested(static_cast<int>(pointers.size()), pointers.data());
  };
  EXPECT_TRUE(requested({"quillfen", "--sizes", "a.jpg"}));
  EXPECT_TRUE(requested({"quillfen", "a.jpg", "--dpi", "72", "--sizes"}));
  EXPECT_FALSE(requested({"quillfen", "a.jpg"}));
  EXPECT_FALSE(requested({"quillfen", "--", "--sizes"}));
  EXPECT_FALSE(requested({"quillfen", "--sizes=1"}));
}

// ---- Folders ----

class Walking : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string folder = std::filesystem::temp_directory_path() / "sizes_test.XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    root_ = folder;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(root_);
  }
  static void File(const std::string& name) { std::ofstream(name) << "x"; }
  static std::vector<std::string> Walked(std::vector<std::string> names, WalkOptions options) {
    std::vector<std::string> walked;
    Walk(names, options, [&walked](Job job) {
      // A walk caught in a loop fails here rather than running on.
      if (walked.size() == 100) throw std::runtime_error("the walk does not end");
      walked.push_back(job.name + (job.named ? " (named)" : "") +
                       (job.failure.empty() ? "" : " (" + std::string(job.failure) + ")"));
    });
    return walked;
  }

  std::filesystem::path root_;
  std::filesystem::path previous_;
};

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
  ASSERT_EQ(chmod("top/unentered", 0644), 0);
  std::string said;
  {
    const quillfen_test::WithoutOverridingFilePermissions as_owner;
    for (const std::string& line : Walked({"top", "top/closed"}, {.recursive = true})) {
      said += line + "\n";
    }
  }
  chmod("top/closed", 0700);
  chmod("top/unentered", 0700);
  EXPECT_EQ(said,
            "top/a.jpg\n"
            "top/closed (Нет прав на чтение этой папки.)\n"
            "top/unentered (Нет прав на вход в эту папку: её файлы не прочитать.)\n"
            "top/closed (named) (Нет прав на чтение этой папки.)\n");
}

}  // namespace
}  // namespace sizes
