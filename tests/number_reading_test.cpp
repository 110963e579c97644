/*
 * Checks how ParseNumber turns text into an 80-bit value, and which of two errors it raises when
 * it can't. Tables of texts feed four parameterized suites: accepted texts by value, malformed
 * ones by ConversionError and its message, out-of-range ones by FloatOverflowError, and a further
 * set of readings bit for bit. Single tests then fix the limit on length and show that the
 * process's numeric locale has no influence. Several entries are pairs on either side of a limit,
 * so a change to one table often concerns another.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

#include "calc/number_text.h"
#include "tests/extended_testing.h"

namespace calc {
namespace {

using testing::Describe;
using testing::SameValue;

// The text is a std::string, not a C string, so that a case can hold a null character: one starts
// with "\0" and gives its length, 9, explicitly.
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

// Blanks and control characters are dropped at both ends, a digit on one side of the point is
// enough, and leading zeros in an exponent don't count towards its size. Too small a value becomes
// a zero of the same sign, as with "-1e-5000". "0e9862" and "-0e-9862" are the last exponents
// taken: one further, 9863, is an overflow even though the digits are zero.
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

// The message quotes the text exactly as given, outer blanks included: " 300 , " comes back with
// its spaces. Texts such as "%n%s" and "<b>&amp;" show that nothing in it is interpreted or
// escaped on the way.
TEST_P(RefusedText, RaisesConversionErrorQuotingTheText) {
  try {
    ParseNumber(GetParam());
    // Reached when nothing was thrown. An exception of another type passes the handler below, and
    // the test framework reports it as a failure.
    FAIL() << "accepted";
  } catch (const ConversionError& error) {
    EXPECT_EQ(error.what(), "\"" + GetParam() + "\" is an invalid float");
  }
}

// Control characters are dropped at the ends but refused between digits. "1,5e99999" is refused
// for its comma, although its exponent alone would overflow. Some literals are split in two
// because a hex escape takes in every hex digit that follows: "\x014" would be one character, not
// \x01 and a 4. The last two entries are one digit over the limit of 255, with and without blanks
// around them.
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

// An exponent too large in either direction counts as overflow, so "1e-9999" raises the error
// where "1e-5000" gives zero. It is also reported ahead of the stray letters in "1e99999abc".
// "1e4294967296" has 2^32 as its exponent, which would wrap to 0 in 32 bits and read as 1. With
// 200 nines and e4733 the exponent is within range by itself, but the product is about 1e4933,
// beyond the largest finite value.
INSTANTIATE_TEST_SUITE_P(Texts, OverflowingText,
                         ::testing::Values("1e4933", "9e4932", "-1e4933", "0e9863", "1e-9999",
                                           "-0e-9863", "1e4294967296", "1e99999999999999999999",
                                           "1e99999abc", std::string(200, '9') + "e4733",
                                           "1e" + std::string(250, '9')));

// The bits of a reading, worked out on exact rationals by tests/data/number_text_cases.py
// (`python3 tests/data/number_text_cases.py reading` prints the table). A text is read step by
// step, every operation rounded: its digits as m * 10 + digit, then one multiplication or division
// by a power of ten built from 1 by multiplications by 10, exact up to 10^27 and rounded from
// 10^28 on. So a reading is not always the 80-bit value nearest the decimal: each comment says
// how many units in the last place it lies from that value, counted away from zero.
struct ReadBitsCase {
  // The top bit of sign_and_exponent is the sign and the other 15 are the exponent plus 0x3fff;
  // the significand carries its leading 1 explicitly. For -300, 0xc007 is the sign and 0x4007, an
  // exponent of 8, and 0x96 over 0x80 is 1.171875, which times 256 is 300.
  std::string text;
  std::uint16_t sign_and_exponent;
  std::uint64_t significand;
};

// Keeps test output readable: the text of 255 ones is shown as its first 20 characters and "...".
void PrintTo(const ReadBitsCase& c, std::ostream* out) {
  *out << (c.text.size() > 60 ? c.text.substr(0, 20) + "..." : c.text);
}

class ReadBits : public ::testing::TestWithParam<ReadBitsCase> {};

TEST_P(ReadBits, AreTheStepByStepReading) {
  const ReadBitsCase& c = GetParam();
  const Extended value = ParseNumber(c.text);
  const ExtendedBits bits = ExtendedBits::Of(value);
  // ExtendedBits takes the significand first, the reverse of the order in ReadBitsCase.
  const ExtendedBits expected{c.significand, c.sign_and_exponent};
  // Compared as integers, because a difference of one unit in the last place is just what these
  // cases are there to catch.
  EXPECT_TRUE(bits.sign_and_exponent == expected.sign_and_exponent &&
              bits.significand == expected.significand)
      << Describe(value) << " instead of " << Describe(expected.Value());
}

// "18446744073709551617" is 2^64 + 1, which needs 65 bits and so rounds to 2^64. At the bottom of
// the range the exponent field is 0 and the significand counts steps of about 3.645e-4951:
// "1e-4950" is 2.74 steps and reads as 3, "1.9e-4951" is just over half a step and reads as 1, and
// "1.8e-4951" is just under and reads as 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadBits,
    ::testing::Values(
        ReadBitsCase{"0.1", 0x3ffb, 0xcccccccccccccccd},                          // nearest
        ReadBitsCase{"0.3", 0x3ffd, 0x999999999999999a},                          // nearest
        ReadBitsCase{"2.5", 0x4000, 0xa000000000000000},                          // nearest
        ReadBitsCase{"-300", 0xc007, 0x9600000000000000},                         // nearest
        ReadBitsCase{"123.456", 0x4005, 0xf6e978d4fdf3b646},                      // nearest
        ReadBitsCase{"3.141592653589793", 0x4000, 0xc90fdaa22168bde9},            // nearest
        ReadBitsCase{"1e-5", 0x3fee, 0xa7c5ac471b478423},                         // nearest
        ReadBitsCase{"1e19", 0x403e, 0x8ac7230489e80000},                         // nearest
        ReadBitsCase{"1e27", 0x4058, 0xcecb8f27f4200f3a},                         // nearest
        ReadBitsCase{"7e27", 0x405b, 0xb4f21d42f59c0d53},                         // nearest
        ReadBitsCase{"1e-27", 0x3fa5, 0x9e74d1b791e07e48},                        // nearest
        ReadBitsCase{"1e28", 0x405c, 0x813f3978f8940984},                         // nearest
        ReadBitsCase{"1.5e28", 0x405c, 0xc1ded63574de0e46},                       // nearest
        ReadBitsCase{"1e29", 0x405f, 0xa18f07d736b90be5},                         // nearest
        ReadBitsCase{"1e30", 0x4062, 0xc9f2c9cd04674ede},                         // nearest -1
        ReadBitsCase{"-1e30", 0xc062, 0xc9f2c9cd04674ede},                        // nearest -1
        ReadBitsCase{"4.7e31", 0x4068, 0x944e4c328f3bddeb},                       // nearest -1
        ReadBitsCase{"1e40", 0x4083, 0xeb194f8e1ae525fe},                         // nearest +1
        ReadBitsCase{"1e-28", 0x3fa1, 0xfd87b5f28300ca0e},                        // nearest
        ReadBitsCase{"1e-29", 0x3f9e, 0xcad2f7f5359a3b3e},                        // nearest
        ReadBitsCase{"1e-30", 0x3f9b, 0xa2425ff75e14fc32},                        // nearest
        ReadBitsCase{"1e100", 0x414b, 0x924d692ca61be759},                        // nearest +1
        ReadBitsCase{"1e300", 0x43e3, 0xbf21e44003acdd2f},                        // nearest +2
        ReadBitsCase{"-1e300", 0xc3e3, 0xbf21e44003acdd2f},                       // nearest +2
        ReadBitsCase{"1e400", 0x452f, 0xda763fc8cb9ff9e4},                        // nearest -2
        ReadBitsCase{"2.5e1000", 0x4cfa, 0x98388f3c2a468b81},                     // nearest -2
        ReadBitsCase{"1e4000", 0x73e6, 0xd1ba8323fe558c5e},                       // nearest -3
        ReadBitsCase{"1e-300", 0x3c1a, 0xab70fe17c79ac6c9},                       // nearest -1
        ReadBitsCase{"1e-4000", 0x0c17, 0x9c3d73864f3805c2},                      // nearest +2
        ReadBitsCase{"1e4930", 0x7ff8, 0x89b634e7456ffa1d},                       // nearest
        ReadBitsCase{"1e4931", 0x7ffb, 0xac23c22116cbf8a4},                       // nearest
        ReadBitsCase{"1e4932", 0x7ffe, 0xd72cb2a95c7ef6cd},                       // nearest
        ReadBitsCase{"1.18e4932", 0x7ffe, 0xfde7f18a68067525},                    // nearest
        ReadBitsCase{"1.1897314953572317e4932", 0x7ffe, 0xfffffffffffffc11},      // nearest +2
        ReadBitsCase{"1e-4931", 0x0002, 0xbe5b66ecbce0b7b1},                      // nearest
        ReadBitsCase{"3.3621031431120935063e-4932", 0x0001, 0x8000000000000000},  // nearest
        ReadBitsCase{"1e-4940", 0x0000, 0x0000000663278e62},                      // nearest
        ReadBitsCase{"-1e-4945", 0x8000, 0x0000000000042f9d},                     // nearest
        ReadBitsCase{"1e-4950", 0x0000, 0x0000000000000003},                      // nearest
        ReadBitsCase{"3.6451995318824746e-4951", 0x0000, 0x0000000000000001},     // nearest
        ReadBitsCase{"5e-4951", 0x0000, 0x0000000000000001},                      // nearest
        ReadBitsCase{"1.9e-4951", 0x0000, 0x0000000000000001},                    // nearest
        ReadBitsCase{"1.8e-4951", 0x0000, 0x0000000000000000},                    // nearest
        ReadBitsCase{"18446744073709551615", 0x403e, 0xffffffffffffffff},         // nearest
        ReadBitsCase{"18446744073709551617", 0x403f, 0x8000000000000000},         // nearest
        ReadBitsCase{"99999999999999999999", 0x4041, 0xad78ebc5ac620000},         // nearest
        ReadBitsCase{"3.14159265358979323846264338327950288419716939937510", 0x4000,
                     0xc90fdaa22168c236},                                            // nearest +1
        ReadBitsCase{"123456789012345678901234567890", 0x405f, 0xc77487fb61b9f076},  // nearest -1
        ReadBitsCase{"0.000000000000000000000000000000123456789012345678901234567890", 0x3f98,
                     0xa0418e182a44deab},  // nearest -1
        ReadBitsCase{"9999999999999999999999999999999999999999e4800", 0x7ecd,
                     0x8c430b2bb3951da3},                                // nearest +1
        ReadBitsCase{std::string(255, '1'), 0x434a, 0xf27b9f43b8dad616}  // nearest -9
        ));

// The limit applies after the blanks are dropped: the padded text has 258 characters and still
// reads, while one more digit is refused.
TEST(ParseNumber, ReadsAllOf255DigitsButNoMore) {
  const std::string ones(255, '1');
  EXPECT_TRUE(SameValue(ParseNumber("  " + ones + "\n"), ParseNumber(ones)));
  EXPECT_THROW(ParseNumber(ones + "1"), ConversionError);
}

// Sets LC_NUMERIC for its lifetime and then puts back the one before, also when a test fails.
class ScopedNumericLocale {
 public:
  explicit ScopedNumericLocale(const char* name)
      : previous_(std::setlocale(LC_NUMERIC, nullptr)),
        is_set_(std::setlocale(LC_NUMERIC, name) != nullptr) {}
  // Runs on an early return from a failed ASSERT too. If the locale could not be set, nothing had
  // changed and this puts back the same one.
  ~ScopedNumericLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
  ScopedNumericLocale(const ScopedNumericLocale&) = delete;
  ScopedNumericLocale& operator=(const ScopedNumericLocale&) = delete;

  bool IsSet() const { return is_set_; }

 private:
  // A copy, since a later setlocale call may overwrite the string it returned. It must stay
  // declared before is_set_: members are initialized in that order, and the other way round the
  // new locale would be saved as the previous one.
  std::string previous_;
  bool is_set_;
};

TEST(ParseNumber, DoesNotDependOnTheLocale) {
  const ScopedNumericLocale russian("ru_RU.UTF-8");
  ASSERT_TRUE(russian.IsSet()) << "the locale ru_RU.UTF-8 is missing (Debian: locales-all)";
  // Makes sure that the locale really uses a comma, or the checks below would pass without testing
  // anything.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  EXPECT_TRUE(SameValue<Extended>(ParseNumber("2.5"), 2.5L));
  // The locale's own decimal comma is still refused, and the line after this checks that
  // formatting keeps the point as well.
  EXPECT_THROW(ParseNumber("2,5"), ConversionError);
  EXPECT_EQ(FormatNumber80(2.5L), "2.5");
}

}  // namespace
}  // namespace calc
