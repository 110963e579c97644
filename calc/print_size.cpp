#include "calc/print_size.h"

#include "calc/number_text.h"

namespace calc {

namespace {

// Centimetres in an inch: pixels / dots per inch is a length in inches.
constexpr long double kLengthFactor = 2.54L;
constexpr double kResolutionMultiplier = 2.0;
constexpr long double kLengthDivisor = 2.0L;
constexpr long double kPixelsPerMegapixel = 1000000.0L;

}  // namespace

void PrintSizeCalculator::RefreshMegapixels(PrintSizeTexts& texts) {
  const long double width = ParseNumber(texts.WidthText());
  const long double height = ParseNumber(texts.HeightText());
  Megapixels = NarrowTo64(CheckedProduct(width, height) / kPixelsPerMegapixel);
  texts.ShowMegapixels(FormatNumber64(Megapixels));
}

void PrintSizeCalculator::Calculate(PrintSizeTexts& texts) {
  Dpi = NarrowTo64(ParseNumber(texts.ResolutionText()));
  PixelWidth = NarrowTo64(ParseNumber(texts.WidthText()));
  PixelHeight = NarrowTo64(ParseNumber(texts.HeightText()));

  const long double width = static_cast<long double>(PixelWidth) / Dpi * kLengthFactor;
  const long double height = static_cast<long double>(PixelHeight) / Dpi * kLengthFactor;

  texts.ShowWholeSize(FormatNumber80(WholePart(width)), FormatNumber80(WholePart(height)));
  texts.ShowPreciseSize(FormatNumber80(width), FormatNumber80(height));

  const double doubled_dpi = NarrowTo64(kResolutionMultiplier * static_cast<long double>(Dpi));
  texts.ShowDoubledResolutionSize(FormatNumber64(doubled_dpi),
                                  FormatNumber80(WholePart(width / kLengthDivisor)),
                                  FormatNumber80(WholePart(height / kLengthDivisor)));

  RefreshMegapixels(texts);
}

}  // namespace calc
