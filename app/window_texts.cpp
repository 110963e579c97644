/*
 * Builds the sentences that the window shows and a screen reader speaks. The three size lines pass
 * through SizeLine and differ just in their heading; numbers arrive already formatted as text and
 * are not checked or rounded here. FailureReason picks the text that fits as the reason in
 * PictureNotReadMessage.
 */
#include "app/window_texts.h"

#include <utility>

namespace window_texts {

namespace {

constexpr std::string_view kPreciseSizeHeading = "Точнее:";
constexpr std::string_view kDoubledResolutionStart = "Размер снимка при dpi ";
constexpr std::string_view kDoubledResolutionJoint = " составит:";
constexpr std::string_view kTimes = " x ";
constexpr std::string_view kCentimetres = " см";
constexpr std::string_view kPictureNotRead = "Размер снимка не удалось узнать из файла";

// Takes the heading by value and extends it in place, so a caller that has built one can move it
// in.
std::string SizeLine(std::string heading, std::string_view width, std::string_view height) {
  heading.append(" ").append(width).append(kCentimetres).append(kTimes);
  heading.append(height).append(kCentimetres);
  return heading;
}

}  // namespace

std::string WholeSizeLine(std::string_view width, std::string_view height) {
  return SizeLine(std::string(kWholeSizeHeading), width, height);
}

std::string PreciseSizeLine(std::string_view width, std::string_view height) {
  return SizeLine(std::string(kPreciseSizeHeading), width, height);
}

std::string DoubledResolutionLine(std::string_view dpi, std::string_view width,
                                  std::string_view height) {
  // With dpi "600" the heading becomes "Размер снимка при dpi 600 составит:", and SizeLine adds
  // the space after the colon.
  std::string heading(kDoubledResolutionStart);
  heading.append(dpi).append(kDoubledResolutionJoint);
  return SizeLine(std::move(heading), width, height);
}

std::string MegapixelsLine(std::string_view megapixels) {
  return std::string(kMegapixelsCaption).append(megapixels);
}

std::string SpokenResults(std::initializer_list<std::string_view> lines) {
  std::string spoken;
  for (std::string_view line : lines) {
    const std::size_t start = line.find_first_not_of(' ');
    // An empty or blank line is dropped before the separator is added, so no stray ". " is spoken.
    if (start == std::string_view::npos) continue;
    // A non-space exists by now, so find_last_not_of finds one too. For "  ab " start is 2 and the
    // last non-space is at 3, giving a length of 3 + 1 - 2 = 2.
    line = line.substr(start, line.find_last_not_of(' ') + 1 - start);
    if (!spoken.empty()) spoken.append(". ");
    spoken.append(line);
  }
  return spoken;
}

// The views point at constants that live as long as the program, so the result may be kept. There
// is no default label, which lets a compiler warn when a new Failure has no case; kUnreadable and
// values outside the enumeration share the final return.
std::string_view FailureReason(picture::Failure failure) {
  switch (failure) {
    case picture::Failure::kNotAPicture:
      return kNotAPicture;
    case picture::Failure::kNotAFile:
      return kNotAFile;
    case picture::Failure::kNoSuchFile:
      return kNoSuchFile;
    case picture::Failure::kNoPermission:
      return kNoPermission;
    case picture::Failure::kNotLocal:
      return kNotLocal;
    case picture::Failure::kMalformedAddress:
      return kMalformedAddress;
    case picture::Failure::kDamagedHeader:
      return kDamagedHeader;
    case picture::Failure::kSizeNeedsWholeFile:
      return kSizeNeedsWholeFile;
    case picture::Failure::kUnreadable:
      break;
  }
  return kUnreadable;
}

std::string PictureNotReadMessage(std::string_view file_name, std::string_view reason) {
  std::string message(kPictureNotRead);
  message.append("\n").append(file_name).append("\n\n").append(reason);
  return message;
}

}  // namespace window_texts
