#include "app/sizes/texts.h"

#include <libintl.h>

#include "app/terminal.h"

namespace sizes::texts {

using language::Formatted;
using language::kDomain;

std::string DoubledHeading(std::string_view dpi) {
  // TRANSLATORS: a heading of the table, over the sizes at twice the resolution: "at 600 dpi".
  return Formatted(dgettext(kDomain, "at %s dpi"), std::string(dpi).c_str());
}

std::string_view FailureReason(picture::Failure failure) {
  switch (failure) {
    case picture::Failure::kNotAPicture:
      return Translatable("This is not a picture, or a picture in a format that cannot be read.");
    case picture::Failure::kNotAFile:
      return Translatable(
          "This is not a file but a folder, a device or a pipe: such things are not opened.");
    case picture::Failure::kNoSuchFile:
      return Translatable("There is no such file.");
    case picture::Failure::kNoPermission:
      return Translatable("No permission to read this file.");
    case picture::Failure::kNotLocal:
      return Translatable("This is not a file on this computer: only local files are opened.");
    case picture::Failure::kMalformedAddress:
      return Translatable("The file's address is malformed.");
    case picture::Failure::kDamagedHeader:
      return Translatable(
          "The picture's header is damaged: the file is corrupt or was not written to the end.");
    case picture::Failure::kSizeNeedsWholeFile:
      return Translatable(
          "This picture's size cannot be known without reading the whole file, and the file is "
          "too large.");
    case picture::Failure::kUnreadable:
      break;
  }
  return Translatable("The file could not be read.");
}

std::string NotANumber(std::string_view resolution) {
  return Formatted(dgettext(kDomain, "--dpi: \"%s\" is not a number"),
                   terminal::ShownOnTerminal(resolution).c_str());
}

std::string TooLarge(std::string_view resolution) {
  return Formatted(dgettext(kDomain, "--dpi: \"%s\" is too large"),
                   terminal::ShownOnTerminal(resolution).c_str());
}

std::string ProgressLine(std::size_t read, std::size_t found, bool walked) {
  // The count that the words agree with decides the plural form.
  if (walked) {
    // TRANSLATORS: the plural form goes with the second number, the files found.
    return Formatted(dngettext(kDomain, "%zu of %zu file read", "%zu of %zu files read", found),
                     read, found);
  }
  // TRANSLATORS: the plural form goes with the first number, the files read.
  return Formatted(dngettext(kDomain, "%zu file read, %zu found so far",
                             "%zu files read, %zu found so far", read),
                   read, found);
}

}  // namespace sizes::texts
