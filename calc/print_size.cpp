#include "calc/print_size.h"

#include <algorithm>

#include "calc/number_text.h"

namespace calc {

namespace {

// Centimetres in an inch: pixels / dots per inch is a length in inches.
constexpr Extended kLengthFactor = 2.54L;
constexpr Extended kResolutionMultiplier = 2;
constexpr Extended kLengthDivisor = 2;
constexpr Extended kPixelsPerMegapixel = 1000000;

Lengths WholeLengths(Extended width, Extended height) {
  // The whole centimetres never contradict the precise line below them: a length of exactly 50 cm
  // that the division leaves a hair below 50 shows as 50 in both.
  return {FormatNumber80(WholePartAsWritten(width)), FormatNumber80(WholePartAsWritten(height))};
}

// The steps of the Calculate command; each result is filled in as soon as it is worked out.
void CalculateInto(const PrintSizeFields& fields, PrintSizeResults& results) {
  const double dpi = results.dpi.emplace(ReadNumber(fields.resolution));
  const double pixel_width = results.pixel_width.emplace(ReadNumber(fields.width));
  const double pixel_height = results.pixel_height.emplace(ReadNumber(fields.height));

  const Extended width = Extended(pixel_width) / Extended(dpi) * kLengthFactor;
  const Extended height = Extended(pixel_height) / Extended(dpi) * kLengthFactor;
  results.whole = WholeLengths(width, height);
  results.precise = Lengths{FormatNumber80(width), FormatNumber80(height)};
  results.doubled = DoubledResolutionSize{
      DoubledResolutionText(dpi), WholeLengths(width / kLengthDivisor, height / kLengthDivisor)};
  results.megapixels = MegapixelsText(fields.width, fields.height);
}

}  // namespace

PrintSizeResults CalculatePrintSize(const PrintSizeFields& fields) {
  PrintSizeResults results;
  try {
    CalculateInto(fields, results);
  } catch (...) {
    results.error = std::current_exception();
  }
  return results;
}

std::string MegapixelsText(std::string_view width, std::string_view height) {
  const Extended pixel_width = ParseNumber(width);
  const Extended pixel_height = ParseNumber(height);
  return FormatNumber64(
      NarrowTo64(CheckedProduct(pixel_width, pixel_height) / kPixelsPerMegapixel));
}

double ReadNumber(std::string_view text) { return NarrowTo64(ParseNumber(text)); }

std::string DoubledResolutionText(double dpi) {
  return FormatNumber64(NarrowTo64(kResolutionMultiplier * Extended(dpi)));
}

std::string NumberText(double value) { return FormatNumber64(value); }

double CoveringResolution(double width, double height, double print_width, double print_height) {
  const auto [short_side, long_side] = std::minmax(width, height);
  const auto [print_short, print_long] = std::minmax(print_width, print_height);
  const Extended along_long = Extended(long_side) / Extended(print_long) * kLengthFactor;
  const Extended along_short = Extended(short_side) / Extended(print_short) * kLengthFactor;
  return NarrowTo64(WholePartAsWritten(std::min(along_long, along_short)));
}

}  // namespace calc
