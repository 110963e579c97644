// The print-size calculator: the Calculate command's arithmetic and the megapixel readout, from
// the fields' texts to the number texts of the results. The window and the terminal mode both
// show what it returns; it knows nothing of either.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace calc {

// The resolution that the window starts with, and that the terminal mode takes unless told.
inline constexpr std::string_view kDefaultResolution = "300";

// The texts the Calculate command reads: the resolution field and the picture's size.
struct PrintSizeFields {
  std::string_view resolution;  // dots per inch
  std::string_view width;       // pixels
  std::string_view height;      // pixels
};

// Two lengths in centimetres, as number texts.
struct Lengths {
  std::string width;
  std::string height;
  friend bool operator==(const Lengths&, const Lengths&) = default;
};

struct DoubledResolutionSize {
  std::string dpi;  // twice the resolution
  Lengths size;     // in whole centimetres
  friend bool operator==(const DoubledResolutionSize&, const DoubledResolutionSize&) = default;
};

// What the Calculate command works out, step by step in the order the window shows it. An
// error ends the command at the failing step: the steps before it are filled in, the others are
// not, and `error` holds what was raised (a ConversionError or a FloatOverflowError).
struct PrintSizeResults {
  // The fields as read, kept as 64-bit values.
  std::optional<double> dpi;
  std::optional<double> pixel_width;
  std::optional<double> pixel_height;
  std::optional<Lengths> whole;    // whole centimetres, cut as the precise texts read
  std::optional<Lengths> precise;  // up to 15 significant digits
  std::optional<DoubledResolutionSize> doubled;
  std::optional<std::string> megapixels;  // width x height / 1000000, read afresh
  std::exception_ptr error;
};

PrintSizeResults CalculatePrintSize(const PrintSizeFields& fields);

// The megapixel readout of a width and height text (pixels). Raises as the readout does.
std::string MegapixelsText(std::string_view width, std::string_view height);

// A field's text as the Calculate command reads it, kept as a 64-bit value. Raises as it does.
double ReadNumber(std::string_view text);

// The number text of twice a resolution, as the doubled line shows it. Raises
// FloatOverflowError when twice the resolution leaves the 64-bit range.
std::string DoubledResolutionText(double dpi);

// A 64-bit value's number text.
std::string NumberText(double value);

// The resolution, in whole dots per inch, at which a picture of `width` x `height` pixels covers
// a print of `print_width` x `print_height` centimetres as labs print by default: the picture's
// longer side along the print's longer side, the pixels per inch of each side worked out, and the
// smaller of the two taken (what overhangs the print along the other side being cropped). Cut to
// a whole dpi as the whole-centimetre line is cut: rounded to 15 significant digits first, so
// that a resolution of exactly 508 that the division leaves a hair below it gives 508.
double CoveringResolution(double width, double height, double print_width, double print_height);

}  // namespace calc
