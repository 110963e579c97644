// Every text of the main window, and the result lines built from the calculator's numbers.
#pragma once

#include <string>
#include <string_view>

namespace window_texts {

inline constexpr std::string_view kTitle = "Расчет размера печатаемого изображения";
inline constexpr std::string_view kResolutionCaption =
    "  Выбранное значение dpi при печати составляет:";
inline constexpr std::string_view kWidthCaption =
    "  Размер фотографии по горизонтали                          точек";
inline constexpr std::string_view kHeightCaption =
    "  Размер фотографии по вертикали                             точек";
inline constexpr std::string_view kMegapixelsCaption = "  Мегапиксели: ";
inline constexpr std::string_view kCalculate = "Рассчитать";
inline constexpr std::string_view kWholeSizeHeading = "Размер печатаемого снимка:";
inline constexpr std::string_view kDoubledResolutionHeading =
    "Размер снимка при dpi умноженном на 2 составит:";
inline constexpr std::string_view kDefaultResolution = "300";
inline constexpr std::string_view kDefaultWidth = "2048";
inline constexpr std::string_view kDefaultHeight = "1536";

// "Размер печатаемого снимка: 17 см x 13 см"
std::string WholeSizeLine(std::string_view width, std::string_view height);
// "Точнее: 17.3397333333333 см x 13.0048 см"
std::string PreciseSizeLine(std::string_view width, std::string_view height);
// "Размер снимка при dpi 600 составит: 8 см x 6 см"
std::string DoubledResolutionLine(std::string_view dpi, std::string_view width,
                                  std::string_view height);
// "  Мегапиксели: 3.145728"
std::string MegapixelsLine(std::string_view megapixels);

}  // namespace window_texts
