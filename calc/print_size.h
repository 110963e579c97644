// The print-size calculator: the megapixel readout and the Calculate command. It reads and
// writes the window's texts through PrintSizeTexts, so it needs no display.
#pragma once

#include <string>
#include <string_view>

namespace calc {

// The texts of the window that the calculator reads and writes.
class PrintSizeTexts {
 public:
  virtual std::string ResolutionText() const = 0;  // dots per inch
  virtual std::string WidthText() const = 0;       // pixels
  virtual std::string HeightText() const = 0;      // pixels
  virtual void SetWholeSizeText(std::string_view text) = 0;
  virtual void SetPreciseSizeText(std::string_view text) = 0;
  virtual void SetDoubledResolutionText(std::string_view text) = 0;
  virtual void SetMegapixelsCaption(std::string_view caption) = 0;

 protected:
  ~PrintSizeTexts() = default;
};

// Errors end a command at the failing step: what was written or stored before it stays.
class PrintSizeCalculator {
 public:
  // Shows width x height / 1000000 of the current width and height texts.
  void RefreshMegapixels(PrintSizeTexts& texts);

  // Writes the printed size in whole centimetres, to 15 digits and at twice the resolution,
  // then refreshes the megapixels.
  void Calculate(PrintSizeTexts& texts);

  // The last readings and result, kept as 64-bit values.
  double Dpi = 0;
  double PixelWidth = 0;
  double PixelHeight = 0;
  double Megapixels = 0;
};

}  // namespace calc
