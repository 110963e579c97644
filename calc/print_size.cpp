#include "calc/print_size.h"

#include "calc/number_text.h"

namespace calc {

namespace {

// Centimetres in an inch: pixels / dots per inch is a length in inches.
constexpr Extended kLengthFactor = 2.54L;
constexpr Extended kResolutionMultiplier = 2;
constexpr Extended kLengthDivisor = 2;
constexpr Extended kPixelsPerMegapixel = 1000000;

}  // namespace

void PrintSizeCalculator::RefreshMegapixels(PrintSizeTexts& texts) {
  const Extended width = ParseNumber(texts.WidthText());
  const Extended height = ParseNumber(texts.HeightText());
  Megapixels = NarrowTo64(CheckedProduct(width, height) / kPixelsPerMegapixel);
  texts.ShowMegapixels(FormatNumber64(Megapixels));
}

void PrintSizeCalculator::Calculate(PrintSizeTexts& texts) {
  Dpi = NarrowTo64(ParseNumber(texts.ResolutionText()));
  PixelWidth = NarrowTo64(ParseNumber(texts.WidthText()));
  PixelHeight = NarrowTo64(ParseNumber(texts.HeightText()));

  const Extended width = Extended(PixelWidth) / Extended(Dpi) * kLengthFactor;
  const Extended height = Extended(PixelHeight) / Extended(Dpi) * kLengthFactor;

  // The whole centimetres never contradict the precise line below them: a length of exactly 50 cm
  // that the division leaves a hair below 50 shows as 50 in both.
  texts.ShowWholeSize(FormatNumber80(WholePartAsWritten(width)),
                      FormatNumber80(WholePartAsWritten(height)));
  texts.ShowPreciseSize(FormatNumber80(width), FormatNumber80(height));

  const double doubled_dpi = NarrowTo64(kResolutionMultiplier * Extended(Dpi));
  texts.ShowDoubledResolutionSize(FormatNumber64(doubled_dpi),
                                  FormatNumber80(WholePartAsWritten(width / kLengthDivisor)),
                                  FormatNumber80(WholePartAsWritten(height / kLengthDivisor)));

  RefreshMegapixels(texts);
}

}  // namespace calc
