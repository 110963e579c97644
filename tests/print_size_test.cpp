#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/number_text.h"
#include "calc/print_size.h"

namespace calc {
namespace {

// The window as the calculator sees it: the fields' texts, and the numbers of each result shown.
struct FakeWindow final : PrintSizeTexts {
  using Numbers = std::vector<std::string>;

  std::string resolution = "300";
  std::string width = "2048";
  std::string height = "1536";
  Numbers whole;
  Numbers precise;
  Numbers doubled;  // the doubled resolution, then the two lengths
  Numbers megapixels;
  int width_reads = 0;
  int height_reads = 0;

  std::string ResolutionText() const override { return resolution; }
  std::string WidthText() const override {
    ++const_cast<FakeWindow*>(this)->width_reads;
    return width;
  }
  std::string HeightText() const override {
    ++const_cast<FakeWindow*>(this)->height_reads;
    return height;
  }
  void ShowWholeSize(std::string_view w, std::string_view h) override { whole = {S(w), S(h)}; }
  void ShowPreciseSize(std::string_view w, std::string_view h) override { precise = {S(w), S(h)}; }
  void ShowDoubledResolutionSize(std::string_view dpi, std::string_view w,
                                 std::string_view h) override {
    doubled = {S(dpi), S(w), S(h)};
  }
  void ShowMegapixels(std::string_view m) override { megapixels = {S(m)}; }

  static std::string S(std::string_view text) { return std::string(text); }
};

// ---- Megapixel readout ----

struct ReadoutCase {
  std::string width;
  std::string height;
  std::string shown;
};

void PrintTo(const ReadoutCase& c, std::ostream* out) { *out << c.width << " x " << c.height; }

class Readout : public ::testing::TestWithParam<ReadoutCase> {};

TEST_P(Readout, ShowsWidthTimesHeightInMillions) {
  FakeWindow window;
  window.width = GetParam().width;
  window.height = GetParam().height;
  PrintSizeCalculator calculator;
  calculator.RefreshMegapixels(window);
  EXPECT_EQ(window.megapixels, FakeWindow::Numbers{GetParam().shown});
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Readout,
    ::testing::Values(ReadoutCase{"2048", "1536", "3.145728"}, ReadoutCase{"4000", "3000", "12"},
                      ReadoutCase{"0", "1536", "0"}, ReadoutCase{"-2048", "1536", "-3.145728"},
                      ReadoutCase{"-0", "1536", "0"}, ReadoutCase{"1e-200", "1e-200", "0"},
                      ReadoutCase{"1e4000", "1e-4000", "1E-6"}));

TEST(Readout, KeepsItsCaptionAndValueWhenAReadingFails) {
  for (const auto& [width, height] : {std::pair{"abc", "1536"}, std::pair{"2048", "1,5"},
                                      std::pair{"1e200", "1e200"}, std::pair{"1e4000", "1e4000"}}) {
    FakeWindow window;
    window.width = width;
    window.height = height;
    window.megapixels = {"3.145728"};
    PrintSizeCalculator calculator;
    calculator.Megapixels = 3.145728;
    EXPECT_ANY_THROW(calculator.RefreshMegapixels(window)) << width << " x " << height;
    EXPECT_EQ(window.megapixels, FakeWindow::Numbers{"3.145728"});
    EXPECT_EQ(calculator.Megapixels, 3.145728);
  }
}

TEST(Readout, DoesNotReadTheHeightWhenTheWidthIsRefused) {
  FakeWindow window;
  window.width = "abc";
  PrintSizeCalculator calculator;
  try {
    calculator.RefreshMegapixels(window);
    FAIL();
  } catch (const ConversionError& error) {
    EXPECT_STREQ(error.what(), "\"abc\" is an invalid float");
  }
  EXPECT_EQ(window.height_reads, 0);
}

TEST(Readout, OverflowsWhenTheQuotientLeavesTheRangeOfItsValue) {
  FakeWindow window;
  window.width = "1e200";
  window.height = "1e200";
  PrintSizeCalculator calculator;
  EXPECT_THROW(calculator.RefreshMegapixels(window), FloatOverflowError);
}

// ---- Calculate ----

struct Lines {
  FakeWindow::Numbers whole;
  FakeWindow::Numbers precise;
  FakeWindow::Numbers doubled;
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

TEST_P(Calculate, WritesTheThreeLines) {
  FakeWindow window;
  window.resolution = GetParam().resolution;
  window.width = GetParam().width;
  window.height = GetParam().height;
  PrintSizeCalculator calculator;
  calculator.Calculate(window);
  EXPECT_EQ(window.whole, GetParam().expected.whole);
  EXPECT_EQ(window.precise, GetParam().expected.precise);
  EXPECT_EQ(window.doubled, GetParam().expected.doubled);
}

Lines Expect(const std::string& a, const std::string& b, const std::string& precise_a,
             const std::string& precise_b, const std::string& dpi, const std::string& c,
             const std::string& d) {
  return {{a, b}, {precise_a, precise_b}, {dpi, c, d}};
}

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
  for (const char* resolution : {"25.4", "50.8", "127", "254", "508"}) {
    for (int pixels = 1; pixels <= 20000; ++pixels) {
      FakeWindow window;
      window.resolution = resolution;
      window.width = window.height = std::to_string(pixels);
      PrintSizeCalculator calculator;
      calculator.Calculate(window);
      const std::string& precise = window.precise[0];
      ASSERT_EQ(window.whole[0], precise.substr(0, precise.find('.')))
          << resolution << " dpi, " << pixels << " px";
    }
  }
}

TEST(Calculate, RefreshesTheReadoutFromTheCurrentTexts) {
  FakeWindow window;
  PrintSizeCalculator calculator;
  calculator.RefreshMegapixels(window);
  window.width = "4000";
  window.height = "3000";
  EXPECT_EQ(window.megapixels, FakeWindow::Numbers{"3.145728"});
  calculator.Calculate(window);
  EXPECT_EQ(window.megapixels, FakeWindow::Numbers{"12"});
  EXPECT_EQ(calculator.Megapixels, 12);
}

TEST(Calculate, StoresItsReadingsAs64BitValues) {
  FakeWindow window;
  window.resolution = "0.1";
  PrintSizeCalculator calculator;
  calculator.Calculate(window);
  EXPECT_EQ(calculator.Dpi, 0.1);
  EXPECT_EQ(calculator.PixelWidth, 2048);
  EXPECT_EQ(calculator.PixelHeight, 1536);
}

// An error ends the command at the failing step; what came before stays written.
struct FailureCase {
  const char* label;
  std::string resolution;
  std::string width;
  std::string height;
  bool overflow;      // else a conversion error
  int lines_written;  // of Edit4, Edit5, Edit6, then the readout
  double dpi;         // the stored resolution afterwards
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.label; }

class CalculateFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CalculateFailure, StopsAtTheFailingStep) {
  const FailureCase& c = GetParam();
  FakeWindow window;
  PrintSizeCalculator calculator;
  calculator.Calculate(window);  // stores Dpi 300
  window.resolution = c.resolution;
  window.width = c.width;
  window.height = c.height;
  const FakeWindow::Numbers old = {"old"};
  window.whole = window.precise = window.doubled = window.megapixels = old;

  if (c.overflow) {
    EXPECT_THROW(calculator.Calculate(window), FloatOverflowError);
  } else {
    EXPECT_THROW(calculator.Calculate(window), ConversionError);
  }
  const FakeWindow::Numbers* outputs[] = {&window.whole, &window.precise, &window.doubled,
                                          &window.megapixels};
  for (int i = 0; i < 4; ++i) {
    if (i < c.lines_written) {
      EXPECT_NE(*outputs[i], old) << "output " << i;
    } else {
      EXPECT_EQ(*outputs[i], old) << "output " << i;
    }
  }
  EXPECT_EQ(calculator.Dpi, c.dpi);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CalculateFailure,
    ::testing::Values(FailureCase{"abc resolution", "abc", "2048", "1536", false, 0, 300},
                      FailureCase{"300,5 resolution", "300,5", "2048", "1536", false, 0, 300},
                      FailureCase{"empty height", "72", "2048", "", false, 0, 72},
                      FailureCase{"1e5000 resolution", "1e5000", "2048", "1536", true, 0, 300},
                      FailureCase{"1e400 resolution", "1e400", "2048", "1536", true, 0, 300},
                      FailureCase{"1e400 width", "72", "1e400", "1536", true, 0, 72},
                      FailureCase{"9e307 resolution", "9e307", "2048", "1536", true, 2, 9e307},
                      FailureCase{"1e308 resolution", "1e308", "2048", "1536", true, 2, 1e308},
                      FailureCase{"megapixel overflow", "300", "1e200", "1e200", true, 3, 300}));

TEST(Calculate, NinePointEightEToTheThreeHundredAndSevenShowsZeroLengthsThenOverflows) {
  FakeWindow window;
  window.resolution = "9.8e307";
  PrintSizeCalculator calculator;
  EXPECT_THROW(calculator.Calculate(window), FloatOverflowError);
  EXPECT_EQ(window.whole, (FakeWindow::Numbers{"0", "0"}));
  EXPECT_EQ(window.precise, (FakeWindow::Numbers{"5.30808163265306E-305", "3.9810612244898E-305"}));
  EXPECT_EQ(calculator.Dpi, 9.8e307);
}

TEST(Calculate, GivesTheSameLinesAfterAnOverflow) {
  FakeWindow window;
  PrintSizeCalculator calculator;
  calculator.Calculate(window);
  const FakeWindow first = window;
  window.resolution = "1e308";
  EXPECT_THROW(calculator.Calculate(window), FloatOverflowError);
  window.resolution = "300";
  calculator.Calculate(window);
  for (auto numbers :
       {&FakeWindow::whole, &FakeWindow::precise, &FakeWindow::doubled, &FakeWindow::megapixels}) {
    EXPECT_EQ(window.*numbers, first.*numbers);
  }
}

}  // namespace
}  // namespace calc
