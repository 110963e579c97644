// The print-size calculator: the megapixel readout and the Calculate command. It reads the
// window's fields and hands it the number texts of each result through PrintSizeTexts, so it
// needs no display.
#pragma once

#include <string>
#include <string_view>

namespace calc {

// The window as the calculator sees it: three fields to read, four results to show.
class PrintSizeTexts {
 public:
  virtual std::string ResolutionText() const = 0;  // dots per inch
  virtual std::string WidthText() const = 0;       // pixels
  virtual std::string HeightText() const = 0;      // pixels
  // Lengths in centimetres.
  virtual void ShowWholeSize(std::string_view width, std::string_view height) = 0;
  virtual void ShowPreciseSize(std::string_view width, std::string_view height) = 0;
  virtual void ShowDoubledResolutionSize(std::string_view dpi, std::string_view width,
                                         std::string_view height) = 0;
  virtual void ShowMegapixels(std::string_view megapixels) = 0;

 protected:
  ~PrintSizeTexts() = default;
};

// Errors end a command at the failing step: what was shown or stored before it stays.
class PrintSizeCalculator {
 public:
  // Shows width x height / 1000000 of the current width and height texts.
  void RefreshMegapixels(PrintSizeTexts& texts);

  // Shows the printed size in whole centimetres, to 15 digits and at twice the resolution,
  // then refreshes the megapixels.
  void Calculate(PrintSizeTexts& texts);

  // The last readings and result, kept as 64-bit values.
  double Dpi = 0;
  double PixelWidth = 0;
  double PixelHeight = 0;
  double Megapixels = 0;
};

}  // namespace calc
