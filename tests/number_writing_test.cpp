/*
 * Runs the number writers and the helpers they are tested with over tables of values and over
 * pseudo-random ones, comparing exact texts, digits or values. Table rows reach their test bodies
 * through GetParam, either as literals or as raw bits that ExtendedBits turns into an Extended.
 * The expected results come from fixed strings, from integer arithmetic, or from the same steps
 * repeated in extended arithmetic, so a change in one writer shows up without consulting the
 * other. The random generators have fixed seeds, which makes a failure repeatable. The one state
 * shared between tests is the floating-point rounding mode, and the test that changes it puts it
 * back.
 */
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
  // Kept apart from value64 because the same decimal rounds differently in the two widths;
  // deriving one from the other would round twice or lose bits.
  Extended value80;
  // Rows whose text64 is nullopt put 0 here; that 0 is never formatted.
  double value64;
  const char* text80;
  std::optional<const char*> text64;  // nullopt when the value is not a 64-bit one
};

// GoogleTest finds this overload through the parameter's namespace and prints the label for a
// failing row; without it the struct would appear as a dump of its bytes.
void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.label; }

// Needs no members: a row is both the input and the expected output, and the writers are free
// functions.
class Writers : public ::testing::TestWithParam<WriteCase> {};

TEST_P(Writers, WriteTheGeneralFormat) {
  const WriteCase& c = GetParam();
  EXPECT_EQ(FormatNumber80(c.value80), c.text80);
  // Tests whether a text is present, not whether it is empty: values such as 1.18E4932 lie beyond
  // the 64-bit range and have nothing to compare.
  if (c.text64) {
    EXPECT_EQ(FormatNumber64(c.value64), *c.text64);
  }
}

// The rows fix the limits of the general format: 0.00001 is still plain but 0.000001 becomes 1E-6,
// and 123456789012345 is plain but 1E15 takes an exponent. Trailing zeros go, so 1536/300 is 5.12,
// and neither zero nor NaN keeps its sign. The writers are not interchangeable at the last digit:
// 1.829416799111415 passed as the same 64-bit value ends in 141 from one and 142 from the other,
// so each column has to be maintained by itself.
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

// The fixed-width form has a sign column that is a space for non-negative values, and an exponent
// padded to four digits in the 80-bit text but three in the 64-bit one.
struct ScientificCase {
  Extended value;
  const char* form80;
  const char* form64;
};

// Two rows would be told apart by this text alone, so a new row should differ from the others in
// its 80-bit form.
void PrintTo(const ScientificCase& c, std::ostream* out) { *out << c.form80; }

class ScientificForm : public ::testing::TestWithParam<ScientificCase> {};

TEST_P(ScientificForm, HasFifteenDigitsOrSixteenAfterACarry) {
  const ScientificCase& c = GetParam();
  EXPECT_EQ(detail::ScientificForm80(c.value), c.form80);
  // The 64-bit input is the row's value rounded to a double. 999999999999999.9 becomes
  // 999999999999999.875, since doubles are 0.125 apart there, and that still rounds up to 1E15.
  EXPECT_EQ(detail::ScientificForm64(static_cast<double>(c.value)), c.form64);
}

// The last two rows belong together. Rounding 999999999999999.9 carries into a new digit, and the
// 80-bit form keeps it as a sixteenth digit where the 64-bit form does not; 1E15 itself, which
// needs no carry, has fifteen digits in both. Minus zero keeps its sign here although the general
// format drops it.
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
  // Nothing to round and no exponent needed: this also covers 0, and keeps trailing zeros such as
  // those of 600, which are part of the number.
  if (digits.size() <= 15) return digits;
  // Taken from the full length, before the digits are cut: a 16-digit number has exponent 15.
  int exponent = static_cast<int>(digits.size()) - 1;
  // The sixteenth digit alone decides half up, whatever follows it. It must be read before the
  // resize below removes it. For 1234567890123455 it is 5, so 123456789012345 becomes
  // 123456789012346 and the result is 1.23456789012346E15.
  const bool round_up = digits[15] >= '5';
  digits.resize(15);
  if (round_up) {
    digits = std::to_string(std::stoull(digits) + 1);
    // Only fifteen nines grow by a digit: 999999999999999 + 1 has sixteen, so the value moved up
    // to the next power of ten. The zeros this leaves are stripped below, and the loop there stops
    // at the leading digit, which is never 0.
    if (digits.size() > 15) ++exponent;
  }
  while (digits.back() == '0') digits.pop_back();
  // Empty when a single digit is left, in which case the decimal point is left out too: 1E16, not
  // 1.E16.
  const std::string fraction = digits.substr(1);
  return digits.substr(0, 1) + (fraction.empty() ? "" : "." + fraction) + "E" +
         std::to_string(exponent);
}

// Complements the tables with integers of every length up to 63 bits; the expected text never
// passes through floating point.
TEST(Writers, AgreeWithIntegerArithmeticOnRandomIntegers) {
  std::mt19937_64 random(20261215);
  for (int i = 0; i < 20000; ++i) {
    // Drawing the bit length first gives short and long numbers equal weight. Plain 63-bit draws
    // would nearly all have 18 or 19 digits and hardly ever reach the branch without an exponent.
    const int bits = 1 + static_cast<int>(random() % 63);
    // The length runs from 1 to 63, so the shift runs from 63 down to 1. A length of 0 would shift
    // by 64, which is undefined for a 64-bit type.
    const std::uint64_t n = random() >> (64 - bits);
    const std::string expected = ExpectedIntegerText(n);
    ASSERT_EQ(FormatNumber80(Extended(n)), expected) << n;
    // A double holds every integer below 2^53 exactly. Above that the conversion may round first,
    // as it does for 2^53 + 1, and the expected text would belong to a different number. The limit
    // is about 9.007E15, so some 16-digit numbers still test the rounding here.
    if (n < (std::uint64_t{1} << 53)) {
      ASSERT_EQ(FormatNumber64(static_cast<double>(n)), expected) << n;
    }
  }
}

// Values given by their bits across the whole range, and their texts, worked out on exact
// rationals by tests/data/number_text_cases.py (`python3 tests/data/number_text_cases.py writing`
// prints the table): 15 significant digits rounded half up, in the general format. The writer
// reaches the digits through rounded steps, up to one for each power of ten, so the values keep
// away from a half at the 15th digit by more than those steps can move them.
struct WrittenCase {
  // The top bit is the sign and the other fifteen are the exponent plus 16383. In 0xc005 the sign
  // is set and 0x4005 - 16383 = 6, so the significand is scaled by 2^6.
  std::uint16_t sign_and_exponent;
  // Bit 63 is the integer bit, stored explicitly: 0x8000000000000000 is 1.0. In the row with
  // 0xc7ffffffffffe97b it is just under 1.5625, and times 2^6 that is just under 100.
  std::uint64_t significand;
  const char* text;
};

void PrintTo(const WrittenCase& c, std::ostream* out) { *out << c.text; }

class WrittenText : public ::testing::TestWithParam<WrittenCase> {};

TEST_P(WrittenText, IsTheValueToFifteenDigits) {
  const WrittenCase& c = GetParam();
  // ExtendedBits takes the significand first, the reverse of the order in WrittenCase; swapping
  // them would narrow the significand to 16 bits.
  const Extended value = ExtendedBits{c.significand, c.sign_and_exponent}.Value();
  // The failure message adds the value itself, since the row prints only as its expected text.
  EXPECT_EQ(FormatNumber80(value), c.text) << testing::Describe(value);
}

// Several rows sit just below a power of ten and carry across it: -99.99999999999996 has 6 as its
// sixteenth digit and becomes -100. The one just below 1E-5 is written 0.00001, so the choice of
// form has to follow the rounded value. Subnormal rows have exponent field 0 and no integer bit,
// and scale by 2^-16382. The pairs marked with a sixteenth digit of 4 or 5 fall on either side of
// the rounding decision at different magnitudes, so a rounding constant that is slightly off shows
// up.
INSTANTIATE_TEST_SUITE_P(
    Values, WrittenText,
    ::testing::Values(
        WrittenCase{0x7ffe, 0xffffffffffffffff, "1.18973149535723E4932"},  // largest
        WrittenCase{0x7ffe, 0x8000000000000000, "5.94865747678616E4931"},  // 2^16383
        WrittenCase{0x4063, 0x8000000000000000, "1.26765060022823E30"},    // 2^100
        WrittenCase{0x4034, 0x8000000000000000, "9.00719925474099E15"},    // 2^53
        WrittenCase{0x403e, 0xffffffffffffffff, "1.84467440737096E19"},    // 2^64 - 1
        WrittenCase{0x3fee, 0x8000000000000000, "7.62939453125E-6"},  // 2^-17, exact in 12 digits
        WrittenCase{0x3f9b, 0x8000000000000000, "7.88860905221012E-31"},    // 2^-100
        WrittenCase{0x817f, 0x8000000000000000, "-3.3118402219455E-4817"},  // -2^-16000
        WrittenCase{0x4030, 0xe35fa9319fffe666, "1000000000000000"},  // nearest 999999999999999.6
        WrittenCase{0xc005, 0xc7ffffffffffe97b, "-100"},              // nearest -99.99999999999996
        WrittenCase{0x3fee, 0xa7c5ac471b47823f, "0.00001"},  // nearest 9.9999999999999996e-6
        WrittenCase{0x3feb, 0x8637bd05af6c6833, "1E-6"},     // nearest 9.9999999999999996e-7
        WrittenCase{0x414b, 0x924d692ca61be5b3, "1E100"},    // nearest 9.9999999999999996e99
        WrittenCase{0xb136, 0xc3620a05b81a1b33, "-6.09737827469486E-1140"},
        WrittenCase{0xd80e, 0xed2e6a1bf9e42fcb, "-2.04933889160153E1854"},
        WrittenCase{0x8cf6, 0xac2730d011868dbd, "-1.4852908278915E-3933"},
        WrittenCase{0x04db, 0xa19d77e57b18f63c, "3.21467921157063E-4558"},
        WrittenCase{0x4cf3, 0x9017a548ace6fad7, "1.84882848618467E998"},
        WrittenCase{0x7ea2, 0xa34ef95b20f93886, "1.32366861564079E4827"},
        WrittenCase{0xb757, 0xf1eb82654c129f8a, "-1.5631164665789E-667"},
        WrittenCase{0xd5bf, 0x84e28d48527e9f02, "-1.41671256110167E1676"},
        WrittenCase{0xe17b, 0xb0ca2e48137eadff, "-3.70996651317773E2580"},
        WrittenCase{0xc9ae, 0xaeffe6fd2c567bd8, "-2.45011451371958E746"},
        WrittenCase{0x76da, 0x97930d29972de455, "2.73933441412811E4227"},
        WrittenCase{0xf70a, 0xde5d8fedd6f28055, "-1.13116587484237E4242"},
        WrittenCase{0xa4a4, 0xce90168da0a838a1, "-1.24389178661972E-2108"},
        WrittenCase{0x32e6, 0xffb62737b9c5a917, "8.85044056276098E-1010"},
        WrittenCase{0x2c32, 0xeb3e08c02fbd00b9, "2.20423282414795E-1526"},
        WrittenCase{0xdc8d, 0xab4efe270f66858e, "-4.52728059794484E2200"},
        WrittenCase{0x588d, 0x9fb82f67a4f50184, "2.34801379218144E1892"},
        WrittenCase{0xa7b2, 0xfa66f6040e71a605, "-3.83552775719816E-1873"},
        WrittenCase{0x906b, 0xfa28009028d41aaf, "-5.56742295714833E-3667"},
        WrittenCase{0xc81e, 0xfd701becee3bb2e0, "-1.3741135489766E626"},
        WrittenCase{0xd01b, 0x99ea609ca1622b32, "-3.37112308509498E1241"},
        WrittenCase{0x66dd, 0xadaed4aad16c832f, "2.4043851128966E2995"},
        WrittenCase{0xb5f7, 0xa4273f93fdd81856, "-1.15614104536671E-773"},
        WrittenCase{0xbcce, 0xd864ed46a20a6562, "-1.93432426802085E-246"},
        WrittenCase{0x9eaf, 0x9a9fc1d59bdfd984, "-7.91159516352915E-2568"},
        WrittenCase{0x995d, 0xea15445123ab1de4, "-1.18987934305618E-2977"},
        WrittenCase{0xb64f, 0x87a4793d12ad1474, "-2.95662666292476E-747"},
        WrittenCase{0xbdba, 0xbff8f9a751b3ca96, "-1.89496723243154E-175"},
        WrittenCase{0xc414, 0xf8d0998b123eac50, "-7.32844416867449E314"},
        WrittenCase{0x4ef6, 0x9640bce48455b1b8, "2.06788427560631E1153"},
        WrittenCase{0xc03a, 0xd1000b0aa4c71d69, "-9.41253080891814E17"},
        WrittenCase{0x0693, 0x8326cab6756c6888, "7.40674057242388E-4426"},
        WrittenCase{0x4c30, 0xfc5d9d19d73ca277, "6.4481745985636E939"},
        WrittenCase{0xa928, 0xb1aa2c8f7dd2812b, "-1.04714454267706E-1760"},
        WrittenCase{0xd7ba, 0xff39fe45e254bb97, "-1.14009099508851E1829"},
        WrittenCase{0x8129, 0xdccf2219baa1c32e, "-7.38408648827191E-4843"},
        WrittenCase{0xd1eb, 0xa07ef64771a80ce7, "-1.67445778162104E1381"},
        WrittenCase{0x50a7, 0xc004d5045db104bb, "5.86186028978426E1283"},
        WrittenCase{0x0efc, 0xb90a682e14a745c7, "1.36994012061558E-3777"},
        WrittenCase{0xb55d, 0xc1f7bbcec2d0aa4c, "-5.9823424552821E-820"},
        WrittenCase{0xbfeb, 0xf1496a373f1cdb1c, "-1.79772657882117E-6"},
        WrittenCase{0xbfee, 0xbf7318770509779b, "-0.0000114112849268355"},
        WrittenCase{0xbff1, 0xe9a882f8b8bc9de9, "-0.000111416935189983"},
        WrittenCase{0x3ff4, 0xca4cb88561ffb1de, "0.00077171207644433"},
        WrittenCase{0x3ff7, 0xe0ce4a3f1c0011f0, "0.00686052918737801"},
        WrittenCase{0xbffa, 0xb25f6858ca428fea, "-0.0435480190323153"},
        WrittenCase{0xbffd, 0x873e807c0efc037d, "-0.264148726600517"},
        WrittenCase{0x4000, 0xfa1cb791f9d3c55a, "3.90800275092562"},
        WrittenCase{0xc003, 0xb51b10adbc797113, "-22.6382154057639"},
        WrittenCase{0xc006, 0xf1835ee8cee5e2f5, "-241.513166952622"},
        WrittenCase{0x4009, 0x9d257a57b4844c52, "1257.1711843992"},
        WrittenCase{0xc00c, 0xc0f843dca87187e2, "-12350.0662714309"},
        WrittenCase{0xc00f, 0xbd4540a793b9e109, "-96906.5051140459"},
        WrittenCase{0x4012, 0xc1de41e788ba0451, "794084.119026877"},
        WrittenCase{0x4015, 0xbca79e46e7e3d5cb, "6181839.13848793"},
        WrittenCase{0x4018, 0xd095dd90e889f960, "54679414.2641931"},
        WrittenCase{0x401b, 0xf94199ec10088831, "522728253.507829"},
        WrittenCase{0xc01e, 0x852e4b139e733807, "-2234403603.61895"},
        WrittenCase{0xc021, 0xf5eeca9e475857e1, "-33008538866.2295"},
        WrittenCase{0x4024, 0xaaf8f1d72b28a81e, "183580259786.79"},
        WrittenCase{0x4027, 0xd26d6bd1a8ffe621, "1807557829458"},
        WrittenCase{0x402a, 0xd9c0b362d6d56f94, "14963854159213.3"},
        WrittenCase{0x402d, 0xc67ef957799cf5d5, "109124325719246"},
        WrittenCase{0xc030, 0xc8f2fc52f507f4ec, "-883783763743776"},
        WrittenCase{0x0000, 0x0738f6654e97a8e8, "1.89709551290094E-4933"},   // subnormal
        WrittenCase{0x8000, 0x0001a4d144f2ff71, "-1.68661081711367E-4936"},  // subnormal
        WrittenCase{0x8000, 0x3b011514f786652b, "-1.54983047027183E-4932"},  // subnormal
        WrittenCase{0x8000, 0x0001debc581dddb5, "-1.91874369076629E-4936"},  // subnormal
        WrittenCase{0x3c1c, 0xcaf9857de10aa8ad, "4.73572241535522E-300"},    // 16th digit 4
        WrittenCase{0x3c1b, 0xecbe6da134d52d16, "2.7618053967193E-300"},     // 16th digit 5
        WrittenCase{0x3f9a, 0x952617e2073371ee, "4.59600230073322E-31"},     // 16th digit 4
        WrittenCase{0x3f9b, 0x86a1ee062c07ad16, "8.29737077845998E-31"},     // 16th digit 5
        WrittenCase{0x3fe9, 0xab6c66bf3ad468dd, "3.1930104418596E-7"},       // 16th digit 4
        WrittenCase{0x3fe8, 0xce40ae101fa1f8ed, "1.92087754598201E-7"},      // 16th digit 5
        WrittenCase{0x3ffe, 0x99553dbb1f7b8caf, "0.598956926521607"},        // 16th digit 4
        WrittenCase{0x3ffe, 0xad4e5397238dc5cd, "0.676976417922155"},        // 16th digit 5
        WrittenCase{0x4000, 0xa71d21f669b0d8f2, "2.61115311683421"},         // 16th digit 4
        WrittenCase{0x4002, 0x978fa484f00f94db, "9.47256900719456"},         // 16th digit 5
        WrittenCase{0x4007, 0x80c38fb2fa25c3c1, "257.527822849409"},         // 16th digit 4
        WrittenCase{0x4006, 0xb1fc7c85451c4bb8, "177.986275033353"},         // 16th digit 5
        WrittenCase{0x401f, 0xec06afd2ca89488f, "7919722405.58231"},         // 16th digit 4
        WrittenCase{0x401e, 0xf0e1a45297626877, "4041319506.59135"},         // 16th digit 5
        WrittenCase{0x4030, 0xd4c48a957d181cac, "935762414924896"},          // 16th digit 4
        WrittenCase{0x402e, 0xb409cd6d46a59097, "197954194196134"},          // 16th digit 5
        WrittenCase{0x4033, 0xe8f01e776c8f0596, "8.19577603002006E15"},      // 16th digit 4
        WrittenCase{0x4034, 0x8ce6309de5020642, "9.91489830533543E15"},      // 16th digit 5
        WrittenCase{0x404b, 0x829af3037bf9060a, "7.70957440420613E22"},      // 16th digit 4
        WrittenCase{0x404a, 0xd3cd0ff94bace45c, "6.2512628840937E22"},       // 16th digit 5
        WrittenCase{0x43e0, 0xc5f5230f253abff9, "1.29463645051294E299"},     // 16th digit 4
        WrittenCase{0x43e2, 0xf6352c093edf23b7, "6.44076350393771E299"}      // 16th digit 5
        ));

// The fraction's digits on integers against the same steps in the extended arithmetic: every
// intermediate value bit for bit, and every digit.
void ExpectSameStepsAsExtended(Extended d) {
  // Both sides start from the same bits and then advance separately, so a wrong rounding is caught
  // at the step where it happens and not just when it changes a digit.
  detail::FractionDigits fraction(ExtendedBits::Of(d));
  for (int i = 0; i < 15; ++i) {
    // The comparison is strictly greater, so a value of exactly 1 keeps its whole part. 0.1L shows
    // it: times 10 it rounds to exactly 1, the next step gives 10 and the one after (10 - 10) * 10
    // = 0, so the digits are 1, 10, 0. With >= they would be 1, 0, 0, and the two sides would
    // part.
    d = d > 1 ? (d - WholePart(d)) * 10 : d * 10;
    const int digit = fraction.Next();
    // Read after Next, when the bits still include the whole part just returned as the digit; the
    // following step removes it.
    const Extended value = fraction.Bits().Value();
    // A fatal assertion leaves only this helper, not the test that called it, which is why the
    // caller checks HasFatalFailure.
    ASSERT_TRUE(SameValue(value, d)) << "step " << i << ": " << testing::Describe(value)
                                     << " instead of " << testing::Describe(d);
    ASSERT_EQ(digit, static_cast<int>(static_cast<double>(WholePart(d)))) << "step " << i;
  }
}

TEST(FractionDigits, RoundLikeTheExtendedArithmetic) {
  // Chosen for the edges of the arithmetic: zero, exact binary fractions, values that round up to
  // 1 when multiplied, 2^-64, and 1 - 2^-64, the largest 80-bit value below 1.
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
    // Sets the integer bit, so that each random value is a normal number.
    const std::uint64_t significand = random() | (std::uint64_t{1} << 63);
    // The exponent runs from 16382 down to 16313, that is, values from just under 1 down to 2^-70.
    // The sign bit stays clear. The smallest ones yield mostly leading zeros, which tests digits
    // that arrive late.
    const auto exponent = static_cast<std::uint16_t>(16383 - 1 - static_cast<int>(random() % 70));
    fractions.push_back(ExtendedBits{significand, exponent}.Value());
  }
  for (Extended d : fractions) {
    SCOPED_TRACE(testing::Describe(d));
    ExpectSameStepsAsExtended(d);
    // Stops at the first fraction that differs; otherwise one mistake could be reported for each
    // of some 200000 values.
    if (HasFatalFailure()) return;
  }
}

// Fixes what Next does outside its normal input: it returns 0 for all fifteen digits instead of
// failing. The smallest subnormal is among these values because fifteen multiplications by ten
// leave it far below 1.
TEST(FractionDigits, CountAnythingButAFractionAsZero) {
  // The exponent field is not zero but the integer bit is clear, an encoding that x87 arithmetic
  // treats as invalid. It can only be built from bits, since no literal produces it.
  const Extended unnormal = ExtendedBits{0x3000000000000000, 16383 - 20}.Value();
  for (Extended d : {kNaN, kInf, unnormal, testing::kTrueMin80, Extended(-0.5L)}) {
    // A new object for each value, because Next advances the state it holds.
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
    // Has to be read before the mode is restored on the next line, or a WholePart that leaves the
    // mode changed would go unnoticed.
    const int mode_after = std::fegetround();
    // Restored before the checks, so that comparing and printing run in the default mode and a
    // failure cannot carry another mode into later tests.
    std::fesetround(FE_TONEAREST);
    // Not compared with ==, under which a NaN never equals itself and minus zero equals zero.
    EXPECT_TRUE(SameValue(result, GetParam().expected)) << testing::Describe(result);
    EXPECT_EQ(mode_after, mode);
  }
}

// 2^63 - 0.5 is the largest 80-bit value that still has a fraction. From 2^63 up every value is
// whole already and no longer fits a signed 64-bit integer, so 2^63 + 2 and 1e4000 must come back
// unchanged, as must the infinities and NaN.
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
  // Also a text from FormatNumber80, but of the result of WholePartAsWritten, so it follows the
  // writer's own rules for exponents and for zero.
  const char* whole;
};

void PrintTo(const WholePartAsWrittenCase& c, std::ostream* out) { *out << c.written; }

class WholePartAsWrittenOf : public ::testing::TestWithParam<WholePartAsWrittenCase> {};

// The first check confirms the row's premise, the second the whole part that follows from it. If
// only the second fails, the fault is not in the writer's text for the value.
TEST_P(WholePartAsWrittenOf, IsTheWholePartOfTheWrittenValue) {
  EXPECT_EQ(FormatNumber80(GetParam().value), GetParam().written);
  EXPECT_EQ(FormatNumber80(WholePartAsWritten(GetParam().value)), GetParam().whole);
}

// The first rows show the difference from WholePart: 49.99999999999999999 lies below 50 but is
// written 50, so its whole part is 50 and not 49. 49.9999999999999 has just fifteen digits, is
// written unrounded and gives 49. For -0.4 the whole part is written 0, without a sign.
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
  // Builds values that no literal can express, such as an infinity without its integer bit.
  auto with_bits = [](std::uint64_t significand, std::uint16_t sign_and_exponent) {
    return ExtendedBits{significand, sign_and_exponent}.Value();
  };
  EXPECT_EQ(FormatNumber80(with_bits(0x8000000000000000, 0x7FFF)), "+Inf");
  EXPECT_EQ(FormatNumber80(with_bits(0x0000000000000000, 0xFFFF)), "-Inf");  // no integer bit
  // Bit 62 is set below the integer bit, which makes this a NaN. The next case sets only bit 0, so
  // all 63 lower bits have to be examined, and its sign bit does not reach the text.
  EXPECT_EQ(FormatNumber80(with_bits(0xC000000000000000, 0x7FFF)), "Nan");
  EXPECT_EQ(FormatNumber80(with_bits(0x0000000000000001, 0xFFFF)), "Nan");
}

// Truncating -0.5 gives minus zero, so this joins two rules: WholePart keeps the sign, and the
// writer leaves it out.
TEST(WholePart, OfMinusHalfIsWrittenAsZero) { EXPECT_EQ(FormatNumber80(WholePart(-0.5L)), "0"); }

}  // namespace
}  // namespace calc
