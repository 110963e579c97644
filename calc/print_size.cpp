#include "calc/print_size.h"

#include "calc/number_text.h"

namespace calc {

namespace {

// Centimetres in an inch: pixels / dots per inch is a length in inches.
constexpr long double kLengthFactor = 2.54L;
constexpr double kResolutionMultiplier = 2.0;
constexpr long double kLengthDivisor = 2.0L;
constexpr long double kPixelsPerMegapixel = 1000000.0L;

constexpr std::string_view kMegapixelsPrefix = "  Мегапиксели: ";
constexpr std::string_view kWholeSizePrefix = "Размер печатаемого снимка: ";
constexpr std::string_view kPreciseSizePrefix = "Точнее: ";
constexpr std::string_view kDoubledPrefix = "Размер снимка при dpi ";
constexpr std::string_view kDoubledJoint = " составит: ";
constexpr std::string_view kSeparator = " см x ";
constexpr std::string_view kUnit = " см";

std::string SizeLine(std::string_view prefix, const std::string& width, const std::string& height) {
  std::string line(prefix);
  line.append(width).append(kSeparator).append(height).append(kUnit);
  return line;
}

}  // namespace

void PrintSizeCalculator::RefreshMegapixels(PrintSizeTexts& texts) {
  const long double width = ParseNumber(texts.WidthText());
  const long double height = ParseNumber(texts.HeightText());
  Megapixels = NarrowTo64(CheckedProduct(width, height) / kPixelsPerMegapixel);
  texts.SetMegapixelsCaption(std::string(kMegapixelsPrefix) + FormatNumber64(Megapixels));
}

void PrintSizeCalculator::Calculate(PrintSizeTexts& texts) {
  Dpi = NarrowTo64(ParseNumber(texts.ResolutionText()));
  PixelWidth = NarrowTo64(ParseNumber(texts.WidthText()));
  PixelHeight = NarrowTo64(ParseNumber(texts.HeightText()));

  const long double width = static_cast<long double>(PixelWidth) / Dpi * kLengthFactor;
  const long double height = static_cast<long double>(PixelHeight) / Dpi * kLengthFactor;

  texts.SetWholeSizeText(SizeLine(kWholeSizePrefix, FormatNumber80(WholePart(width)),
                                  FormatNumber80(WholePart(height))));
  texts.SetPreciseSizeText(
      SizeLine(kPreciseSizePrefix, FormatNumber80(width), FormatNumber80(height)));

  const double doubled_dpi = NarrowTo64(kResolutionMultiplier * static_cast<long double>(Dpi));
  std::string doubled_prefix(kDoubledPrefix);
  doubled_prefix.append(FormatNumber64(doubled_dpi)).append(kDoubledJoint);
  texts.SetDoubledResolutionText(SizeLine(doubled_prefix,
                                          FormatNumber80(WholePart(width / kLengthDivisor)),
                                          FormatNumber80(WholePart(height / kLengthDivisor))));

  RefreshMegapixels(texts);
}

}  // namespace calc
