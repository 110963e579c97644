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

// Values given by their bits across the whole range, and their texts, worked out on exact
// rationals by tests/data/number_text_cases.py (`python3 tests/data/number_text_cases.py writing`
// prints the table): 15 significant digits rounded half up, in the general format. The writer
// reaches the digits through rounded steps, so the values drawn keep away from a half at the
// 15th digit, where its rounding may go either way.
struct WrittenCase {
  std::uint16_t sign_and_exponent;
  std::uint64_t significand;
  const char* text;
};

void PrintTo(const WrittenCase& c, std::ostream* out) { *out << c.text; }

class WrittenText : public ::testing::TestWithParam<WrittenCase> {};

TEST_P(WrittenText, IsTheValueToFifteenDigits) {
  const WrittenCase& c = GetParam();
  const Extended value = ExtendedBits{c.significand, c.sign_and_exponent}.Value();
  EXPECT_EQ(FormatNumber80(value), c.text) << testing::Describe(value);
}

INSTANTIATE_TEST_SUITE_P(
    Values, WrittenText,
    ::testing::Values(
        WrittenCase{0x7ffe, 0xffffffffffffffff, "1.18973149535723E4932"},  // largest
        WrittenCase{0x7ffe, 0x8000000000000000, "5.94865747678616E4931"},  // 2^16383
        WrittenCase{0x4063, 0x8000000000000000, "1.26765060022823E30"},    // 2^100
        WrittenCase{0x4034, 0x8000000000000000, "9.00719925474099E15"},    // 2^53
        WrittenCase{0x3fee, 0x8000000000000000, "7.62939453125E-6"},  // 2^-17, exact in 12 digits
        WrittenCase{0x3f9b, 0x8000000000000000, "7.88860905221012E-31"},    // 2^-100
        WrittenCase{0x817f, 0x8000000000000000, "-3.3118402219455E-4817"},  // -2^-16000
        WrittenCase{0x3136, 0xd0ca70050a3ad323, "6.51579994726488E-1140"},
        WrittenCase{0x580e, 0xfcbbe0914c384397, "2.18371931773625E1854"},
        WrittenCase{0x8cf6, 0xc884b6e260ceee30, "-1.73001928673374E-3933"},
        WrittenCase{0x84db, 0xcff4a2fca0fd86b9, "-4.13643612761262E-4558"},
        WrittenCase{0x4cf3, 0xc72d1cd5e3096301, "2.55560153800972E998"},
        WrittenCase{0xfea2, 0x8ed99c8c2b7f153f, "-1.15784622424184E4827"},
        WrittenCase{0xb757, 0x9041577f481f3306, "-9.32075818007931E-668"},
        WrittenCase{0xd5bf, 0xa5e491e471c0530f, "-1.7686160369734E1676"},
        WrittenCase{0x617b, 0x8f1a28f1a9dc759e, "3.00302628700995E2580"},
        WrittenCase{0x49ae, 0x85666637f65ce3f4, "1.86769132646234E746"},
        WrittenCase{0xf6da, 0x86a4316bb0056b2f, "-2.43331140123946E4227"},
        WrittenCase{0xf70a, 0xade3a5fb35b7bcf9, "-8.84568906480624E4241"},
        WrittenCase{0x24a4, 0xf6c254d108c251c7, "1.48594790791244E-2108"},
        WrittenCase{0x32e6, 0xdf52d42aa25bfd83, "7.72945889057162E-1010"},
        WrittenCase{0x2c32, 0xca6015a73877e7af, "1.89626740683624E-1526"},
        WrittenCase{0x5c8d, 0x82df3a6ea990cb55, "3.45863733186233E2200"},
        WrittenCase{0xd88d, 0xe76fe94c3f75db6b, "-3.40232544781297E1892"},
        WrittenCase{0x27b2, 0xd7bb0427b25677e3, "3.30444569794779E-1873"},
        WrittenCase{0x106b, 0xc0fe08d6798777e8, "4.29519489966874E-3667"},
        WrittenCase{0xc81e, 0xd3d748267de8e1b6, "-1.14857912853611E626"},
        WrittenCase{0x501b, 0x991777da306aff27, "3.35307846501932E1241"},
        WrittenCase{0xe6dd, 0xf17dea1804c34204, "-3.3431000289105E2995"},
        WrittenCase{0xb5f7, 0x87276cf7bf7df34f, "-9.51897288168982E-774"},
        WrittenCase{0x3cce, 0xacad8d2b8d673e64, "1.54354899795202E-246"},
        WrittenCase{0x1eaf, 0xf14cdf117cf85c58, "1.23465275983898E-2567"},
        WrittenCase{0x195d, 0xa430d96f5f0ac49f, "8.34606532372008E-2978"},
        WrittenCase{0xb64f, 0xe6c5286196e1a495, "-5.03014392134178E-747"},
        WrittenCase{0xbdba, 0xe79e69d302c0c007, "-2.28631655495183E-175"},
        WrittenCase{0x4414, 0xe6a19a0dcbac9879, "6.79287565943068E314"},
        WrittenCase{0x4ef6, 0x8c788d71ae9e051b, "1.93325797141127E1153"},
        WrittenCase{0x403a, 0xe37de05be5f6067b, "1.0245315565002E18"},
        WrittenCase{0x8693, 0xe9abec7799457e2f, "-1.31965272616417E-4425"},
        WrittenCase{0xcc30, 0x8bdfbf2df1c32e94, "-3.57390929639059E939"},
        WrittenCase{0xa928, 0xee8b7dca03156470, "-1.4059681981295E-1760"},
        WrittenCase{0x57ba, 0xf72508d50722cf17, "1.10398946937005E1829"},
        WrittenCase{0x8129, 0xb46bb32c9a5abbf7, "-6.03345599561236E-4843"},
        WrittenCase{0xd1eb, 0xa2797fb8b865bbad, "-1.69510118250596E1381"},
        WrittenCase{0x50a7, 0xd510b76e14993ef6, "6.50435543058878E1283"},
        WrittenCase{0x8efc, 0x98b62caa36160b95, "-1.1305935822933E-3777"},
        WrittenCase{0xb55d, 0xcac790bf0998e936, "-6.25411687713466E-820"},
        WrittenCase{0x3feb, 0x9a3a08834a7f5ff5, "1.14907840189238E-6"},
        WrittenCase{0x3fee, 0xc6028203780bdc6a, "0.00001180230357345"},
        WrittenCase{0xbff1, 0xdbc38559cb175caf, "-0.000104791523705027"},
        WrittenCase{0xbff4, 0xed63e9af8de48053, "-0.000905572069212728"},
        WrittenCase{0xbff7, 0x8107367a68a5b596, "-0.00393762741152164"},
        WrittenCase{0x3ffa, 0xcc1c40840686f889, "0.0498316307206623"},
        WrittenCase{0x3ffd, 0xde7d92c8f2909eae, "0.434551798848845"},
        WrittenCase{0x4000, 0xe7d5a7eb62aa7d02, "3.62241552340371"},
        WrittenCase{0xc003, 0x9f28ac504613b089, "-19.8948599120508"},
        WrittenCase{0x4006, 0xca15c3f35a0d85f4, "202.085021218763"},
        WrittenCase{0x4009, 0xd916746cbcf306a5, "1736.70171200661"},
        WrittenCase{0x400c, 0xfcab61577778778b, "16170.8450602214"},
        WrittenCase{0x400f, 0xe80e086558c62bb3, "118812.065592858"},
        WrittenCase{0xc012, 0x80b64f3ebadcd6db, "-527204.952814925"},
        WrittenCase{0x4015, 0xabc5eb9eade8a61d, "5628661.80992057"},
        WrittenCase{0xc018, 0xfeba806c1ba5f1fd, "-66775553.6891875"},
        WrittenCase{0xc01b, 0xa0774b57e4ca4a53, "-336521578.986714"},
        WrittenCase{0xc01e, 0x84aeeeddca786dac, "-2226056925.7909"},
        WrittenCase{0xc021, 0xebfee45f5b97e163, "-31674802938.8623"},
        WrittenCase{0x4024, 0xd11ff5b401409b6d, "224546090240.313"},
        WrittenCase{0x4027, 0xcc4a4156ff59da08, "1754838248958.7"},
        WrittenCase{0x402a, 0x8600ca068c0f7ee4, "9208621721792.97"},
        WrittenCase{0x402d, 0xe5c4e1ae8a11c9ea, "126316881331465"},
        WrittenCase{0x4030, 0xae8ff8f4c746fff0, "767733521390876"},
        WrittenCase{0x0000, 0x000000000000cdbe, "1.9199265934425E-4946"},    // subnormal
        WrittenCase{0x8000, 0x0000000000003b8f, "-5.55783572626121E-4947"},  // subnormal
        WrittenCase{0x8000, 0x0000002c56a44013, "-6.94163242019562E-4940"},  // subnormal
        WrittenCase{0x8000, 0x00000000000003b2, "-3.44835875716082E-4948"}   // subnormal
        ));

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
