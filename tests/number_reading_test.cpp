#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "calc/number_text.h"
#include "tests/extended_testing.h"

namespace calc {
namespace {

using testing::Describe;
using testing::SameValue;

struct ReadCase {
  std::string text;
  Extended expected;
};

class AcceptedText : public ::testing::TestWithParam<ReadCase> {};

TEST_P(AcceptedText, ReadsToItsValue) {
  const Extended value = ParseNumber(GetParam().text);
  EXPECT_TRUE(SameValue(value, GetParam().expected))
      << Describe(value) << " instead of " << Describe(GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, AcceptedText,
    ::testing::Values(ReadCase{"300", 300}, ReadCase{" \t300\r\n", 300},
                      ReadCase{std::string("\0\x01\x1f 300\x20\x7", 9), 300}, ReadCase{"+300", 300},
                      ReadCase{"-300", -300}, ReadCase{"3e2", 300}, ReadCase{"3E+2", 300},
                      ReadCase{"30000e-2", 300}, ReadCase{".5", 0.5L}, ReadCase{"5.", 5},
                      ReadCase{"-.5", -0.5L}, ReadCase{"1.e5", 100000}, ReadCase{"00.5e1", 5},
                      ReadCase{"-0", -0.0L}, ReadCase{"0.1", 0.1L}, ReadCase{"2.5", 2.5L},
                      ReadCase{"1e0000000000000000000000005", 100000},
                      ReadCase{"18446744073709551615", 18446744073709551615.0L},
                      ReadCase{"1e-5000", 0.0L}, ReadCase{"-1e-5000", -0.0L},
                      ReadCase{"0e9862", 0.0L}, ReadCase{"-0e-9862", -0.0L}));

class RefusedText : public ::testing::TestWithParam<std::string> {};

TEST_P(RefusedText, RaisesConversionErrorQuotingTheText) {
  try {
    ParseNumber(GetParam());
    FAIL() << "accepted";
  } catch (const ConversionError& error) {
    EXPECT_EQ(error.what(), "\"" + GetParam() + "\" is an invalid float");
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, RefusedText,
                         ::testing::Values("", "   ", "\t\n", ".", "+", "-", "e5", "1e", "1e+",
                                           "5e-", "1,5", "1,000", "300,5", " 300 , ", "1,5e99999",
                                           "0x10", "$10", "Inf", "NaN", "nan", "1 000", "- 5",
                                           "300 dpi", "1.5.2",
                                           "3\x01"
                                           "4",
                                           "%n%s", "<b>&amp;", "\xd9\xa3\xd9\xa0\xd9\xa0",
                                           "\xef\xbc\x93\xef\xbc\x90\xef\xbc\x90",
                                           "\xc2\xa0"
                                           "300",
                                           "300\xc2\xa0", "\xff\xfe", "1e5e5", "++1", "1-",
                                           std::string(256, '1'),
                                           " " + std::string(256, '1') + " "));

class OverflowingText : public ::testing::TestWithParam<std::string> {};

TEST_P(OverflowingText, RaisesFloatOverflowError) {
  try {
    ParseNumber(GetParam());
    FAIL() << "no overflow";
  } catch (const FloatOverflowError& error) {
    EXPECT_STREQ(error.what(), "Floating point overflow");
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, OverflowingText,
                         ::testing::Values("1e4933", "9e4932", "-1e4933", "0e9863", "1e-9999",
                                           "-0e-9863", "1e4294967296", "1e99999999999999999999",
                                           "1e99999abc", std::string(200, '9') + "e4733",
                                           "1e" + std::string(250, '9')));

TEST(ParseNumber, ReadsAllOf255DigitsButNoMore) {
  const std::string ones(255, '1');
  const Extended value = ParseNumber("  " + ones + "\n");
  EXPECT_NEAR(static_cast<double>(value / 1.1111111111111111111e254L), 1.0, 1e-15);
  EXPECT_THROW(ParseNumber(ones + "1"), ConversionError);
}

TEST(ParseNumber, KeepsTheFullExtendedRange) {
  const Extended large = ParseNumber("1e4932");
  EXPECT_GT(large, Extended(DBL_MAX));
  EXPECT_TRUE(IsFinite(large));
  EXPECT_NEAR(static_cast<double>(large / 1e4932L), 1.0, 1e-15);

  const ExtendedBits subnormal = ExtendedBits::Of(ParseNumber("1e-4940"));
  EXPECT_EQ(subnormal.sign_and_exponent, 0);
  EXPECT_NE(subnormal.significand, 0u);
  EXPECT_NEAR(static_cast<double>(ParseNumber("1e-4940") / 1e-4940L), 1.0, 1e-6);
}

// Sets LC_NUMERIC for its lifetime and then puts back the one before, also when a test fails.
class ScopedNumericLocale {
 public:
  explicit ScopedNumericLocale(const char* name)
      : previous_(std::setlocale(LC_NUMERIC, nullptr)),
        is_set_(std::setlocale(LC_NUMERIC, name) != nullptr) {}
  ~ScopedNumericLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
  ScopedNumericLocale(const ScopedNumericLocale&) = delete;
  ScopedNumericLocale& operator=(const ScopedNumericLocale&) = delete;

  bool IsSet() const { return is_set_; }

 private:
  std::string previous_;
  bool is_set_;
};

TEST(ParseNumber, DoesNotDependOnTheLocale) {
  const ScopedNumericLocale russian("ru_RU.UTF-8");
  ASSERT_TRUE(russian.IsSet()) << "the locale ru_RU.UTF-8 is missing (Debian: locales-all)";
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  EXPECT_TRUE(SameValue<Extended>(ParseNumber("2.5"), 2.5L));
  EXPECT_THROW(ParseNumber("2,5"), ConversionError);
  EXPECT_EQ(FormatNumber80(2.5L), "2.5");
}

}  // namespace
}  // namespace calc
