// The terminal mode's texts in Russian, from the translations built in the build tree: the
// reasons a picture gave no size are the window's own words, and the progress line takes each of
// Russian's plural forms.
#include <gtest/gtest.h>
#include <libintl.h>

#include <clocale>
#include <string>

#include "app/language.h"
#include "app/sizes/texts.h"
#include "app/window_texts.h"

namespace sizes {
namespace {

// Switches the whole process to Russian for one test and back again, so tests that expect English
// can run in the same process in any order.
class InRussian : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string, because the storage behind the returned pointer may be overwritten by
    // the next setlocale call.
    before_ = std::setlocale(LC_ALL, nullptr);
    // Fails the test if the system lacks this locale. TearDown still runs then, and before_ is
    // already set.
    ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr);
    bindtextdomain(language::kDomain, QUILLFEN_LOCALE_OUTPUT);
    // Translations come back in UTF-8, the encoding of the expected strings, so they can be
    // compared byte by byte.
    bind_textdomain_codeset(language::kDomain, "UTF-8");
  }
  void TearDown() override { std::setlocale(LC_ALL, before_.c_str()); }

 private:
  std::string before_;
};

TEST_F(InRussian, APictureGivesTheWindowsReason) {
  for (const picture::Failure failure :
       {picture::Failure::kNotAPicture, picture::Failure::kNotAFile, picture::Failure::kNoSuchFile,
        picture::Failure::kNoPermission, picture::Failure::kNotLocal,
        picture::Failure::kMalformedAddress, picture::Failure::kDamagedHeader,
        picture::Failure::kSizeNeedsWholeFile, picture::Failure::kUnreadable}) {
    // Translating the terminal's reason must give exactly the window's own text, so changing
    // either wording means updating the translation. The number in the failure message identifies
    // the enumerator.
    EXPECT_EQ(language::Translated(texts::FailureReason(failure)),
              window_texts::FailureReason(failure))
        << static_cast<int>(failure);
  }
}

struct ProgressCase {
  std::size_t read;
  std::size_t found;
  // Chooses the wording: false counts the files found so far, true gives the final total.
  bool walked;
  std::string english;
  std::string russian;
};

// Before the walk ends, the noun follows the files read: 1 and 21 take one form, 2 and 24 another,
// and 0, 11, 12 and 1200 a third. Afterwards it follows the total: 101 goes with 1, but 111 goes
// with 3 and 5000.
const ProgressCase kProgressCases[] = {
    {1, 7, false, "1 file read, 7 found so far", "прочитан 1 файл, пока найдено 7"},
    {21, 30, false, "21 files read, 30 found so far", "прочитан 21 файл, пока найдено 30"},
    {2, 7, false, "2 files read, 7 found so far", "прочитано 2 файла, пока найдено 7"},
    {24, 30, false, "24 files read, 30 found so far", "прочитано 24 файла, пока найдено 30"},
    {0, 7, false, "0 files read, 7 found so far", "прочитано 0 файлов, пока найдено 7"},
    {11, 30, false, "11 files read, 30 found so far", "прочитано 11 файлов, пока найдено 30"},
    {12, 30, false, "12 files read, 30 found so far", "прочитано 12 файлов, пока найдено 30"},
    {1200, 5000, false, "1200 files read, 5000 found so far",
     "прочитано 1200 файлов, пока найдено 5000"},
    {0, 1, true, "0 of 1 file read", "прочитано 0 из 1 файла"},
    {7, 101, true, "7 of 101 files read", "прочитано 7 из 101 файла"},
    {1, 3, true, "1 of 3 files read", "прочитано 1 из 3 файлов"},
    {1, 111, true, "1 of 111 files read", "прочитано 1 из 111 файлов"},
    {1200, 5000, true, "1200 of 5000 files read", "прочитано 1200 из 5000 файлов"},
};

// Uses no fixture and so relies on the locale the process started with, which InRussian restores
// after each of its tests.
TEST(ProgressLine, AgreesWithItsCountInEnglish) {
  for (const ProgressCase& c : kProgressCases) {
    EXPECT_EQ(texts::ProgressLine(c.read, c.found, c.walked), c.english);
  }
}

TEST_F(InRussian, TheProgressLineAgreesWithItsCount) {
  for (const ProgressCase& c : kProgressCases) {
    EXPECT_EQ(texts::ProgressLine(c.read, c.found, c.walked), c.russian);
  }
}

}  // namespace
}  // namespace sizes
