#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "calc/fraction_digits.h"
#include "calc/number_text.h"
#include "tests/extended_testing.h"

namespace calc {
namespace {

using testing::kInf;
using testing::kMax80;
using testing::kNaN;
using testing::SameValue;

// One value as both writers see it: the 80-bit and the 64-bit value nearest to it.
struct WriteCase {
  const char* label;
  Extended value80;
  double value64;
  const char* text80;
  std::optional<const char*> text64;  // nullopt when the value is not a 64-bit one
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.label; }

class Writers : public ::testing::TestWithParam<WriteCase> {};

TEST_P(Writers, WriteTheGeneralFormat) {
  const WriteCase& c = GetParam();
  EXPECT_EQ(FormatNumber80(c.value80), c.text80);
  if (c.text64) {
    EXPECT_EQ(FormatNumber64(c.value64), *c.text64);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, Writers,
    ::testing::Values(
        WriteCase{"zero", 0.0L, 0.0, "0", "0"}, WriteCase{"negative zero", -0.0L, -0.0, "0", "0"},
        WriteCase{"one", 1, 1, "1", "1"}, WriteCase{"600", 600, 600, "600", "600"},
        WriteCase{"-2.5", -2.5L, -2.5, "-2.5", "-2.5"},
        WriteCase{"3.145728", 3.145728L, 3.145728, "3.145728", "3.145728"},
        WriteCase{"2048/300", Extended(2048) / 300, 2048.0 / 300, "6.82666666666667",
                  "6.82666666666667"},
        WriteCase{"1536/300", Extended(1536) / 300, 1536.0 / 300, "5.12", "5.12"},
        WriteCase{"2048/72", Extended(2048) / 72, 2048.0 / 72, "28.4444444444444",
                  "28.4444444444444"},
        WriteCase{"1/3", Extended(1) / 3, 1.0 / 3, "0.333333333333333", "0.333333333333333"},
        WriteCase{"2/3", Extended(2) / 3, 2.0 / 3, "0.666666666666667", "0.666666666666667"},
        WriteCase{"-100/3", Extended(-100) / 3, -100.0 / 3, "-33.3333333333333",
                  "-33.3333333333333"},
        WriteCase{"0.0001", 0.0001L, 0.0001, "0.0001", "0.0001"},
        WriteCase{"0.00001", 0.00001L, 0.00001, "0.00001", "0.00001"},
        WriteCase{"0.0000123456789012345", 0.0000123456789012345L, 0.0000123456789012345,
                  "0.0000123456789012345", "0.0000123456789012345"},
        WriteCase{"123456.7890123456789", 123456.7890123456789L, 123456.7890123456789,
                  "123456.789012346", "123456.789012346"},
        WriteCase{"0.000001", 0.000001L, 0.000001, "1E-6", "1E-6"},
        WriteCase{"0.0000015", 0.0000015L, 0.0000015, "1.5E-6", "1.5E-6"},
        WriteCase{"1E-7", 1E-7L, 1E-7, "1E-7", "1E-7"},
        WriteCase{"-1E-7", -1E-7L, -1E-7, "-1E-7", "-1E-7"},
        WriteCase{"1E14", 1E14L, 1E14, "100000000000000", "100000000000000"},
        WriteCase{"123456789012345", 123456789012345.0L, 123456789012345.0, "123456789012345",
                  "123456789012345"},
        WriteCase{"1E15", 1E15L, 1E15, "1E15", "1E15"},
        WriteCase{"1234567890123455", 1234567890123455.0L, 1234567890123455.0,
                  "1.23456789012346E15", "1.23456789012346E15"},
        WriteCase{"1E16", 1E16L, 1E16, "1E16", "1E16"},
        WriteCase{"123456789012345678", 123456789012345678.0L, 123456789012345678.0,
                  "1.23456789012346E17", "1.23456789012346E17"},
        WriteCase{"1E21", 1E21L, 1E21, "1E21", "1E21"},
        WriteCase{"999999999999999.9", 999999999999999.9L, 999999999999999.9, "1000000000000000",
                  "1E15"},
        WriteCase{"0.99999999999999999", 0.99999999999999999L, 0.99999999999999999, "1", "1"},
        WriteCase{"9.9999999999999995", 9.9999999999999995L, 9.9999999999999995, "10", "10"},
        WriteCase{"0.1234567890123456", 0.1234567890123456L, 0.1234567890123456,
                  "0.123456789012346", "0.123456789012346"},
        WriteCase{"0.8561907394052604", 0.8561907394052604L, 0.8561907394052604, "0.85619073940526",
                  "0.856190739405261"},
        WriteCase{"1.829416799111415 as a 64-bit value", Extended(1.829416799111415),
                  1.829416799111415, "1.82941679911141", "1.82941679911142"},
        // Rounds up only because the 80-bit writer's epsilon, 1.0842021725E-19, lies above 2^-63.
        WriteCase{"two 80-bit steps below 0.7499999999999995", 0xb.fffffffffffdbf7p-4L, 0, "0.75",
                  std::nullopt},
        WriteCase{"largest 64-bit", Extended(DBL_MAX), DBL_MAX, "1.79769313486232E308",
                  "1.79769313486232E308"},
        WriteCase{"smallest 64-bit subnormal", Extended(DBL_TRUE_MIN), DBL_TRUE_MIN,
                  "4.94065645841247E-324", "4.94065645841247E-324"},
        WriteCase{"1.18E4932", 1.18E4932L, 0, "1.18E4932", std::nullopt},
        WriteCase{"largest 80-bit", kMax80, 0, "1.18973149535723E4932", std::nullopt},
        WriteCase{"smallest 80-bit subnormal", testing::kTrueMin80, 0, "3.64519953188247E-4951",
                  std::nullopt},
        WriteCase{"-1.5E-4000", -1.5E-4000L, 0, "-1.5E-4000", std::nullopt},
        WriteCase{"+Inf", kInf, HUGE_VAL, "+Inf", "+Inf"},
        WriteCase{"-Inf", -kInf, -HUGE_VAL, "-Inf", "-Inf"},
        WriteCase{"NaN", kNaN, NAN, "Nan", "Nan"}, WriteCase{"-NaN", -kNaN, -NAN, "Nan", "Nan"}));

struct ScientificCase {
  Extended value;
  const char* form80;
  const char* form64;
};

void PrintTo(const ScientificCase& c, std::ostream* out) { *out << c.form80; }

class ScientificForm : public ::testing::TestWithParam<ScientificCase> {};

TEST_P(ScientificForm, HasFifteenDigitsOrSixteenAfterACarry) {
  const ScientificCase& c = GetParam();
  EXPECT_EQ(detail::ScientificForm80(c.value), c.form80);
  EXPECT_EQ(detail::ScientificForm64(static_cast<double>(c.value)), c.form64);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ScientificForm,
    ::testing::Values(ScientificCase{600, " 6.00000000000000E+0002", " 6.00000000000000E+002"},
                      ScientificCase{-2.5L, "-2.50000000000000E+0000", "-2.50000000000000E+000"},
                      ScientificCase{0.00001L, " 1.00000000000000E-0005", " 1.00000000000000E-005"},
                      ScientificCase{-0.0L, "-0.00000000000000E+0000", "-0.00000000000000E+000"},
                      ScientificCase{999999999999999.9L, " 1.000000000000000E+0015",
                                     " 1.00000000000000E+015"},
                      ScientificCase{1E15L, " 1.00000000000000E+0015", " 1.00000000000000E+015"}));

// Integers below 2^63 are exact in both formats, so the correct 15-digit text, rounded half up,
// follows from integer arithmetic alone.
std::string ExpectedIntegerText(std::uint64_t n) {
  std::string digits = std::to_string(n);
  if (digits.size() <= 15) return digits;
  int exponent = static_cast<int>(digits.size()) - 1;
  const bool round_up = digits[15] >= '5';
  digits.resize(15);
  if (round_up) {
    digits = std::to_string(std::stoull(digits) + 1);
    if (digits.size() > 15) ++exponent;
  }
  while (digits.back() == '0') digits.pop_back();
  const std::string fraction = digits.substr(1);
  return digits.substr(0, 1) + (fraction.empty() ? "" : "." + fraction) + "E" +
         std::to_string(exponent);
}

TEST(Writers, AgreeWithIntegerArithmeticOnRandomIntegers) {
  std::mt19937_64 random(20261215);
  for (int i = 0; i < 20000; ++i) {
    const int bits = 1 + static_cast<int>(random() % 63);
    const std::uint64_t n = random() >> (64 - bits);
    const std::string expected = ExpectedIntegerText(n);
    ASSERT_EQ(FormatNumber80(Extended(n)), expected) << n;
    if (n < (std::uint64_t{1} << 53)) {
      ASSERT_EQ(FormatNumber64(static_cast<double>(n)), expected) << n;
    }
  }
}

TEST(Writers, TextReadsBackWithinHalfAUnitOfTheFifteenthDigit) {
  std::mt19937_64 random(4932);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-4900, 4900);
  for (int i = 0; i < 20000; ++i) {
    const Extended power = ParseNumber("1e" + std::to_string(exponent(random)));
    const Extended value = Extended(mantissa(random)) * power * (random() % 2 ? -1 : 1);
    const Extended read_back = ParseNumber(FormatNumber80(value));
    ASSERT_LE(Abs(read_back - value), Abs(value) * 5.5e-15L) << FormatNumber80(value);
  }
}

// The fraction's digits on integers against the same steps in the extended arithmetic: every
// intermediate value bit for bit, and every digit.
void ExpectSameStepsAsExtended(Extended d) {
  detail::FractionDigits fraction(ExtendedBits::Of(d));
  for (int i = 0; i < 15; ++i) {
    d = d > 1 ? (d - WholePart(d)) * 10 : d * 10;
    const int digit = fraction.Next();
    const Extended value = fraction.Bits().Value();
    ASSERT_TRUE(SameValue(value, d)) << "step " << i << ": " << testing::Describe(value)
                                     << " instead of " << testing::Describe(d);
    ASSERT_EQ(digit, static_cast<int>(static_cast<double>(WholePart(d)))) << "step " << i;
  }
}

TEST(FractionDigits, RoundLikeTheExtendedArithmetic) {
  std::vector<Extended> fractions = {0.0L,
                                     0.1L,
                                     0.5L,
                                     0.7L,
                                     Extended(1) / 3,
                                     0.999L,
                                     0x1p-64L,
                                     1.0L - 0x1p-64L,
                                     0.0625L,
                                     1e-19L,
                                     0.99999999L,
                                     0.123456789012345678L};
  std::mt19937_64 random(1987);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t significand = random() | (std::uint64_t{1} << 63);
    const auto exponent = static_cast<std::uint16_t>(16383 - 1 - static_cast<int>(random() % 70));
    fractions.push_back(ExtendedBits{significand, exponent}.Value());
  }
  for (Extended d : fractions) {
    SCOPED_TRACE(testing::Describe(d));
    ExpectSameStepsAsExtended(d);
    if (HasFatalFailure()) return;
  }
}

TEST(FractionDigits, CountAnythingButAFractionAsZero) {
  const Extended unnormal = ExtendedBits{0x3000000000000000, 16383 - 20}.Value();
  for (Extended d : {kNaN, kInf, unnormal, testing::kTrueMin80, Extended(-0.5L)}) {
    detail::FractionDigits fraction(ExtendedBits::Of(d));
    for (int i = 0; i < 15; ++i) EXPECT_EQ(fraction.Next(), 0) << testing::Describe(d);
  }
}

struct WholePartCase {
  Extended value;
  Extended expected;
};

void PrintTo(const WholePartCase& c, std::ostream* out) { *out << testing::Describe(c.value); }

class WholePartOf : public ::testing::TestWithParam<WholePartCase> {};

TEST_P(WholePartOf, TruncatesTowardZeroInAnyRoundingMode) {
  for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    std::fesetround(mode);
    const Extended result = WholePart(GetParam().value);
    const int mode_after = std::fegetround();
    std::fesetround(FE_TONEAREST);
    EXPECT_TRUE(SameValue(result, GetParam().expected)) << testing::Describe(result);
    EXPECT_EQ(mode_after, mode);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, WholePartOf,
    ::testing::Values(WholePartCase{16.9L, 16}, WholePartCase{-16.9L, -16},
                      WholePartCase{-0.5L, -0.0L}, WholePartCase{0.5L, 0.0L},
                      WholePartCase{0.9L, 0.0L},
                      WholePartCase{9223372036854775807.5L, 9223372036854775807.0L},
                      WholePartCase{0x1p63L + 2, 0x1p63L + 2}, WholePartCase{1e4000L, 1e4000L},
                      WholePartCase{kInf, kInf}, WholePartCase{-kInf, -kInf},
                      WholePartCase{kNaN, kNaN}));

// The whole part of what FormatNumber80 writes: the value rounded to 15 digits, then cut.
struct WholePartAsWrittenCase {
  Extended value;
  const char* written;
  const char* whole;
};

void PrintTo(const WholePartAsWrittenCase& c, std::ostream* out) { *out << c.written; }

class WholePartAsWrittenOf : public ::testing::TestWithParam<WholePartAsWrittenCase> {};

TEST_P(WholePartAsWrittenOf, IsTheWholePartOfTheWrittenValue) {
  EXPECT_EQ(FormatNumber80(GetParam().value), GetParam().written);
  EXPECT_EQ(FormatNumber80(WholePartAsWritten(GetParam().value)), GetParam().whole);
}

INSTANTIATE_TEST_SUITE_P(
    Values, WholePartAsWrittenOf,
    ::testing::Values(
        WholePartAsWrittenCase{49.99999999999999999L, "50", "50"},
        WholePartAsWrittenCase{-49.99999999999999999L, "-50", "-50"},
        WholePartAsWrittenCase{50.8L, "50.8", "50"},
        WholePartAsWrittenCase{49.9999999999999L, "49.9999999999999", "49"},
        WholePartAsWrittenCase{-16.9L, "-16.9", "-16"},
        WholePartAsWrittenCase{0.999999999999999999L, "1", "1"},
        WholePartAsWrittenCase{0.4L, "0.4", "0"}, WholePartAsWrittenCase{-0.4L, "-0.4", "0"},
        WholePartAsWrittenCase{0.000001L, "1E-6", "0"},
        WholePartAsWrittenCase{99999999999999.99999L, "100000000000000", "100000000000000"},
        WholePartAsWrittenCase{123456789012345.4L, "123456789012345", "123456789012345"},
        // Rounded up to 10^15, which the writer writes with an exponent when it stands alone.
        WholePartAsWrittenCase{999999999999999.9L, "1000000000000000", "1E15"},
        // Written with an exponent: the value's own whole part, as before.
        WholePartAsWrittenCase{1234567890123456.7L, "1.23456789012346E15", "1.23456789012346E15"},
        WholePartAsWrittenCase{1e20L, "1E20", "1E20"}, WholePartAsWrittenCase{kInf, "+Inf", "+Inf"},
        WholePartAsWrittenCase{-kInf, "-Inf", "-Inf"}, WholePartAsWrittenCase{kNaN, "Nan", "Nan"}));

// The special values are told by their bits, whatever the x87 unit makes of the encoding.
TEST(Writers, TellInfinityFromNaNByTheBitsBelowTheIntegerBit) {
  auto with_bits = [](std::uint64_t significand, std::uint16_t sign_and_exponent) {
    return ExtendedBits{significand, sign_and_exponent}.Value();
  };
  EXPECT_EQ(FormatNumber80(with_bits(0x8000000000000000, 0x7FFF)), "+Inf");
  EXPECT_EQ(FormatNumber80(with_bits(0x0000000000000000, 0xFFFF)), "-Inf");  // no integer bit
  EXPECT_EQ(FormatNumber80(with_bits(0xC000000000000000, 0x7FFF)), "Nan");
  EXPECT_EQ(FormatNumber80(with_bits(0x0000000000000001, 0xFFFF)), "Nan");
}

TEST(WholePart, OfMinusHalfIsWrittenAsZero) { EXPECT_EQ(FormatNumber80(WholePart(-0.5L)), "0"); }

}  // namespace
}  // namespace calc
