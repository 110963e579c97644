// Every text of the main window, the result lines built from the calculator's numbers, the
// message about a picture file that gives no size, and the texts of the command line.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "picture/picture_size.h"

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

// What a screen reader calls each control and what it adds about it: the fields by their
// captions' words without padding or units, the result fields and the readout by what they hold.
inline constexpr std::string_view kResolutionName = "Выбранное значение dpi при печати";
inline constexpr std::string_view kResolutionUnits = "точек на дюйм";
inline constexpr std::string_view kWidthName = "Размер фотографии по горизонтали";
inline constexpr std::string_view kHeightName = "Размер фотографии по вертикали";
inline constexpr std::string_view kPixelUnits = "точек";
inline constexpr std::string_view kWholeSizeName = "Размер снимка в целых сантиметрах";
inline constexpr std::string_view kPreciseSizeName = "Точный размер снимка";
inline constexpr std::string_view kDoubledResolutionName = "Размер снимка при удвоенном dpi";
inline constexpr std::string_view kSizeUnits = "ширина x высота в сантиметрах";
inline constexpr std::string_view kMegapixelsName = "Размер снимка в мегапикселях";
inline constexpr std::string_view kResultsName = "Результаты расчета";
inline constexpr std::string_view kDefaultWidth = "2048";
inline constexpr std::string_view kDefaultHeight = "1536";

// Why a picture file gave no size.
inline constexpr std::string_view kNotAPicture =
    "Это не изображение, или изображение в формате, который не удаётся прочитать.";
inline constexpr std::string_view kNoSuchFile = "Такого файла нет.";
inline constexpr std::string_view kNoPermission = "Нет прав на чтение этого файла.";
inline constexpr std::string_view kNotLocal =
    "Это не файл этого компьютера: открываются только локальные файлы.";
inline constexpr std::string_view kMalformedAddress = "Адрес файла записан с ошибкой.";
inline constexpr std::string_view kDamagedHeader =
    "Заголовок изображения повреждён: файл испорчен или записан не до конца.";
inline constexpr std::string_view kUnreadable = "Файл не удалось прочитать.";
inline constexpr std::string_view kNotAFile =
    "Это не файл, а папка, устройство или канал: такое не открывается.";
inline constexpr std::string_view kSizeNeedsWholeFile =
    "Размер этого изображения не узнать, не прочитав весь файл, а файл слишком велик.";

// The error report's choices, below its message (in English, as the report's messages are; a
// carriage return breaks the line).
inline constexpr std::string_view kReportChoices =
    "Press OK to ignore and risk data corruption.\rPress Cancel to kill the program.";

// The command line; its help is in English, as the manual page is.
inline constexpr std::string_view kCommandLineParameters = "[PICTURE…]";
inline constexpr std::string_view kCommandLineSummary =
    "Works out how large a picture prints at a given resolution.\n\n"
    "Given a picture file (a path or a file:// URI), fills in its width and height in\n"
    "pixels as the picture is shown, and calculates at once. Of several files, the first\n"
    "picture counts.\n\n"
    "With --dpi, the resolution field starts with that resolution instead of 300.\n\n"
    "With --sizes, prints the sizes of many pictures on the terminal instead, and opens no\n"
    "window (see quillfen --sizes --help).";

// Why a picture file gave no size, in the message's words: one of the texts above.
std::string_view FailureReason(picture::Failure failure);
// "Размер снимка не удалось узнать из файла\n/home/user/notes.jpg\n\nТакого файла нет."
std::string PictureNotReadMessage(std::string_view file_name, std::string_view reason);

// "Размер печатаемого снимка: 17 см x 13 см"
std::string WholeSizeLine(std::string_view width, std::string_view height);
// "Точнее: 17.3397333333333 см x 13.0048 см"
std::string PreciseSizeLine(std::string_view width, std::string_view height);
// "Размер снимка при dpi 600 составит: 8 см x 6 см"
std::string DoubledResolutionLine(std::string_view dpi, std::string_view width,
                                  std::string_view height);
// "  Мегапиксели: 3.145728"
std::string MegapixelsLine(std::string_view megapixels);
// What a screen reader says after a Calculate: the lines as shown, without their padding, one
// sentence each: "Размер печатаемого снимка: 17 см x 13 см. Точнее: ... Мегапиксели: 3.145728"
std::string SpokenResults(std::initializer_list<std::string_view> lines);

}  // namespace window_texts
