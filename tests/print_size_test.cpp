/*
 * Feeds typed texts to MegapixelsText and CalculatePrintSize and compares the texts and errors
 * that come back, with no window involved. MegapixelsText throws on failure, while
 * CalculatePrintSize stores the exception in its result beside the outputs finished before it. The
 * tables of cases pin down number reading, cutting to whole centimetres, infinities and the limits
 * of 64-bit values. NumbersOf flattens the optional parts of a result into lists, so one
 * comparison covers both presence and content.
 */
#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calc/number_text.h"
#include "calc/print_size.h"

namespace calc {
namespace {

using Numbers = std::vector<std::string>;

// An absent part becomes an empty list, so a comparison with expected numbers fails with a
// readable message instead of dereferencing an empty optional.
Numbers NumbersOf(const std::optional<Lengths>& lengths) {
  if (!lengths) return {};
  return {lengths->width, lengths->height};
}

// The resolution comes first, matching the order of Lines::doubled.
Numbers NumbersOf(const std::optional<DoubledResolutionSize>& doubled) {
  if (!doubled) return {};
  return {doubled->dpi, doubled->size.width, doubled->size.height};
}

// ---- Megapixel readout ----

struct ReadoutCase {
  // Texts as typed, not numbers, because reading them is part of what is tested.
  std::string width;
  std::string height;
  std::string shown;
};

void PrintTo(const ReadoutCase& c, std::ostream* out) { *out << c.width << " x " << c.height; }

class Readout : public ::testing::TestWithParam<ReadoutCase> {};

TEST_P(Readout, ShowsWidthTimesHeightInMillions) {
  EXPECT_EQ(MegapixelsText(GetParam().width, GetParam().height), GetParam().shown);
}

// 2048 x 1536 / 1000000 = 3.145728. Negative zero loses its sign, and 1e-200 squared is too small
// for a 64-bit value and shows 0. The last row multiplies 1e4000 by 1e-4000 to get 1, then divides
// to 1E-6, so a factor may lie beyond the 64-bit range as long as the quotient fits.
INSTANTIATE_TEST_SUITE_P(
    Sizes, Readout,
    ::testing::Values(ReadoutCase{"2048", "1536", "3.145728"}, ReadoutCase{"4000", "3000", "12"},
                      ReadoutCase{"0", "1536", "0"}, ReadoutCase{"-2048", "1536", "-3.145728"},
                      ReadoutCase{"-0", "1536", "0"}, ReadoutCase{"1e-200", "1e-200", "0"},
                      ReadoutCase{"1e4000", "1e-4000", "1E-6"}));

// The second pair has a decimal comma, which is refused. In the last one each number can be read,
// as the table above shows for 1e4000, but the product 1e8000 is out of range.
TEST(Readout, RaisesWhenAReadingFails) {
  for (const auto& [width, height] : {std::pair{"abc", "1536"}, std::pair{"2048", "1,5"},
                                      std::pair{"1e200", "1e200"}, std::pair{"1e4000", "1e4000"}}) {
    EXPECT_ANY_THROW(MegapixelsText(width, height)) << width << " x " << height;
  }
}

// Shows that the width is read first. FAIL catches the case where nothing is thrown; another type
// of exception would escape and fail the test too.
TEST(Readout, NamesTheWidthWhenBothAreRefused) {
  try {
    MegapixelsText("abc", "xyz");
    FAIL();
  } catch (const ConversionError& error) {
    EXPECT_STREQ(error.what(), "\"abc\" is an invalid float");
  }
}

// The product 1e400 divided by a million is 1e394, far above the largest 64-bit value of about
// 1.8e308.
TEST(Readout, OverflowsWhenTheQuotientLeavesTheRangeOfItsValue) {
  EXPECT_THROW(MegapixelsText("1e200", "1e200"), FloatOverflowError);
}

// ---- Calculate ----

struct Lines {
  // In all three lists the width comes before the height.
  Numbers whole;
  Numbers precise;
  Numbers doubled;  // the doubled resolution, then the two lengths
};

struct CalculateCase {
  std::string resolution;
  std::string width;
  std::string height;
  Lines expected;
};

void PrintTo(const CalculateCase& c, std::ostream* out) {
  *out << c.resolution << " dpi, " << c.width << " x " << c.height;
}

class Calculate : public ::testing::TestWithParam<CalculateCase> {};

// The braces fill the input by position: resolution, width, height. The error is checked first,
// since a failed calculation leaves some of the lists empty.
TEST_P(Calculate, WritesTheThreeLines) {
  const PrintSizeResults results =
      CalculatePrintSize({GetParam().resolution, GetParam().width, GetParam().height});
  EXPECT_FALSE(results.error);
  EXPECT_EQ(NumbersOf(results.whole), GetParam().expected.whole);
  EXPECT_EQ(NumbersOf(results.precise), GetParam().expected.precise);
  EXPECT_EQ(NumbersOf(results.doubled), GetParam().expected.doubled);
}

// The arguments go in the order of the output: whole width and height, the precise pair, then the
// doubled resolution with its two lengths.
Lines Expect(const std::string& a, const std::string& b, const std::string& precise_a,
             const std::string& precise_b, const std::string& dpi, const std::string& c,
             const std::string& d) {
  return {{a, b}, {precise_a, precise_b}, {dpi, c, d}};
}

// Lengths are pixels x 2.54 / dpi, cut toward zero: 2048 at 300 gives 17.33 and shows 17, and
// -72.24 shows -72. Division by zero is no error but gives +Inf, -Inf for negative zero, or Nan
// for 0 / 0. The resolution 1e-400 counts as 0, being too small for 64 bits, yet a length of
// 2.54E-600 is still shown, so lengths have a wider range. Blanks and tabs around a number are
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Texts, Calculate,
    ::testing::Values(
        CalculateCase{"300", "2048", "1536",
                      Expect("17", "13", "17.3397333333333", "13.0048", "600", "8", "6")},
        CalculateCase{"2.5", "2048", "1536",
                      Expect("2080", "1560", "2080.768", "1560.576", "5", "1040", "780")},
        CalculateCase{"300", "0", "1536", Expect("0", "13", "0", "13.0048", "600", "0", "6")},
        CalculateCase{"-300", "2048", "1536",
                      Expect("-17", "-13", "-17.3397333333333", "-13.0048", "-600", "-8", "-6")},
        CalculateCase{"0", "2048", "1536",
                      Expect("+Inf", "+Inf", "+Inf", "+Inf", "0", "+Inf", "+Inf")},
        CalculateCase{"-0", "2048", "1536",
                      Expect("-Inf", "-Inf", "-Inf", "-Inf", "0", "-Inf", "-Inf")},
        CalculateCase{"0", "0", "1536", Expect("Nan", "+Inf", "Nan", "+Inf", "0", "Nan", "+Inf")},
        CalculateCase{
            "72", "-2048", "1536",
            Expect("-72", "54", "-72.2488888888889", "54.1866666666667", "144", "-36", "27")},
        CalculateCase{"1e-400", "2048", "1536",
                      Expect("+Inf", "+Inf", "+Inf", "+Inf", "0", "+Inf", "+Inf")},
        CalculateCase{"1e300", "1e300", "1e-300",
                      Expect("2", "0", "2.54", "2.54E-600", "2E300", "1", "0")},
        CalculateCase{" 300\t", "2048", "1536",
                      Expect("17", "13", "17.3397333333333", "13.0048", "600", "8", "6")}));

// Where the exact size is a whole number of centimetres, the division may land a hair below it
// (49.99999999999999999): the whole line shows what the precise line shows, 50, not 49. So does
// the line at twice the resolution, whose halves are rounded the same way. A size typed just below
// a whole number keeps its whole part.
INSTANTIATE_TEST_SUITE_P(
    WholeCentimetres, Calculate,
    ::testing::Values(
        CalculateCase{"254", "5000", "2500", Expect("50", "25", "50", "25", "508", "25", "12")},
        CalculateCase{"127", "350", "700", Expect("7", "14", "7", "14", "254", "3", "7")},
        CalculateCase{"127", "1250", "1550", Expect("25", "31", "25", "31", "254", "12", "15")},
        CalculateCase{"508", "1400", "2800", Expect("7", "14", "7", "14", "1016", "3", "7")},
        CalculateCase{"25.4", "500", "30", Expect("50", "3", "50", "3", "50.8", "25", "1")},
        CalculateCase{"50.8", "1270", "2540",
                      Expect("63", "127", "63.5", "127", "101.6", "31", "63")},
        CalculateCase{
            "254", "4999.99999999998", "2499.99999999998",
            Expect("49", "24", "49.9999999999998", "24.9999999999998", "508", "24", "12")}));

// The whole line is the precise line cut at its point, for every picture up to 20000 pixels at
// the resolutions where exact whole sizes are common (a tenth of an inch, or 2.54 cm, a pixel).
TEST(Calculate, WholeLineIsThePreciseLineCutAtItsPoint) {
  // Five resolutions with 20000 sizes each make 100000 calculations.
  for (const char* resolution : {"25.4", "50.8", "127", "254", "508"}) {
    for (int pixels = 1; pixels <= 20000; ++pixels) {
      const std::string size = std::to_string(pixels);
      const PrintSizeResults results = CalculatePrintSize({resolution, size, size});
      // Width and height are given the same text, so checking the width is enough.
      const std::string& precise = results.precise->width;
      // For a size without a point, find returns npos and substr keeps the whole text: "50" stays
      // "50", while "63.5" becomes "63". ASSERT stops at the first mismatch rather than printing
      // thousands.
      ASSERT_EQ(results.whole->width, precise.substr(0, precise.find('.')))
          << resolution << " dpi, " << pixels << " px";
    }
  }
}

TEST(Calculate, EndsWithTheReadoutOfTheWidthAndHeight) {
  EXPECT_EQ(CalculatePrintSize({"300", "4000", "3000"}).megapixels, "12");
}

// 0.1 has no exact binary form, so a reading kept in a wider format would differ from the double
// 0.1. The exact comparison holds because the reading was rounded to 64 bits.
TEST(Calculate, KeepsItsReadingsAs64BitValues) {
  const PrintSizeResults results = CalculatePrintSize({"0.1", "2048", "1536"});
  EXPECT_EQ(results.dpi, 0.1);
  EXPECT_EQ(results.pixel_width, 2048);
  EXPECT_EQ(results.pixel_height, 1536);
}

// An error ends the command at the failing step; what came before stays written.
struct FailureCase {
  // The number of outputs written is enough to describe a failure, because they are produced in a
  // fixed order and the first error ends the run.
  const char* label;
  std::string resolution;
  std::string width;
  std::string height;
  bool overflow;              // else a conversion error
  int lines_written;          // of Edit4, Edit5, Edit6, then the readout
  std::optional<double> dpi;  // the resolution as read, when it was
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.label; }

class CalculateFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CalculateFailure, StopsAtTheFailingStep) {
  const FailureCase& c = GetParam();
  const PrintSizeResults results = CalculatePrintSize({c.resolution, c.width, c.height});
  // Must be fatal: std::rethrow_exception has undefined behaviour on a null pointer.
  ASSERT_TRUE(results.error);
  if (c.overflow) {
    EXPECT_THROW(std::rethrow_exception(results.error), FloatOverflowError);
  } else {
    EXPECT_THROW(std::rethrow_exception(results.error), ConversionError);
  }
  // Listed in the order of the steps, which the comparison below relies on. With lines_written at
  // 2, whole and precise must be present, doubled and megapixels absent.
  const bool written[] = {results.whole.has_value(), results.precise.has_value(),
                          results.doubled.has_value(), results.megapixels.has_value()};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(written[i], i < c.lines_written) << "output " << i;
  // An empty optional has to match an empty one, so this also checks that a refused resolution
  // leaves no value behind.
  EXPECT_EQ(results.dpi, c.dpi);
}

// A bad height or width leaves no line written but keeps the resolution 72, so all readings come
// before the first output. Doubling 9e307 gives 1.8e308, just over the 64-bit limit of about
// 1.797e308, after two lines are done. With 1e200 x 1e200 the three lines succeed and the readout
// fails.
INSTANTIATE_TEST_SUITE_P(
    Steps, CalculateFailure,
    ::testing::Values(FailureCase{"abc resolution", "abc", "2048", "1536", false, 0, {}},
                      FailureCase{"300,5 resolution", "300,5", "2048", "1536", false, 0, {}},
                      FailureCase{"empty height", "72", "2048", "", false, 0, 72},
                      FailureCase{"1e5000 resolution", "1e5000", "2048", "1536", true, 0, {}},
                      FailureCase{"1e400 resolution", "1e400", "2048", "1536", true, 0, {}},
                      FailureCase{"1e400 width", "72", "1e400", "1536", true, 0, 72},
                      FailureCase{"9e307 resolution", "9e307", "2048", "1536", true, 2, 9e307},
                      FailureCase{"1e308 resolution", "1e308", "2048", "1536", true, 2, 1e308},
                      FailureCase{"megapixel overflow", "300", "1e200", "1e200", true, 3, 300}));

// Here the texts written before the overflow are checked as well. 2048 x 2.54 / 9.8e307 is about
// 5.3E-305: the whole line cuts it to 0, while the precise line still shows it. Doubling the
// resolution to 1.96e308 then fails.
TEST(Calculate, NinePointEightEToTheThreeHundredAndSevenShowsZeroLengthsThenOverflows) {
  const PrintSizeResults results = CalculatePrintSize({"9.8e307", "2048", "1536"});
  EXPECT_THROW(std::rethrow_exception(results.error), FloatOverflowError);
  EXPECT_EQ(NumbersOf(results.whole), (Numbers{"0", "0"}));
  EXPECT_EQ(NumbersOf(results.precise), (Numbers{"5.30808163265306E-305", "3.9810612244898E-305"}));
  EXPECT_EQ(results.dpi, 9.8e307);
}

}  // namespace
}  // namespace calc
