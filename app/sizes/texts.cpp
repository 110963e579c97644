#include "app/sizes/texts.h"

#include <libintl.h>

#include "app/terminal.h"

namespace sizes::texts {

using language::Formatted;
using language::kDomain;

std::string WholeHeading(std::string_view dpi) {
  // TRANSLATORS: a heading of the table, over the sizes in whole centimetres at the resolution
  // given: "cm at 300". The next column's heading, "at 600 dpi", reads on from it.
  return Formatted(dgettext(kDomain, "cm at %s"), std::string(dpi).c_str());
}

std::string DoubledHeading(std::string_view doubled_dpi) {
  // TRANSLATORS: a heading of the table, over the sizes at twice the resolution: "at 600 dpi".
  return Formatted(dgettext(kDomain, "at %s dpi"), std::string(doubled_dpi).c_str());
}

std::string PrintHeading(std::string_view print_size) {
  // TRANSLATORS: a heading of the table, over the resolution at which the picture fills a print
  // of the size given by --print-size, as given: "dpi for 20x30", "dpi for A4".
  return Formatted(dgettext(kDomain, "dpi for %s"), terminal::ShownOnTerminal(print_size).c_str());
}

std::string PrintDpiCell(std::string_view dpi, bool reached) {
  const std::string number(dpi);
  // TRANSLATORS: in the table, a resolution that reaches the one given by --dpi: "508 ok". Short:
  // the column is narrow.
  if (reached) return Formatted(dgettext(kDomain, "%s ok"), number.c_str());
  // TRANSLATORS: in the table, a resolution below the one given by --dpi: "254 low". Short: the
  // column is narrow.
  return Formatted(dgettext(kDomain, "%s low"), number.c_str());
}

std::string FormatCell(std::string_view format, bool turned) {
  const std::string name(format);
  if (!turned) return name;
  // TRANSLATORS: in the table, a picture's format, and that its orientation turned it (a photo
  // taken upright): "JPEG, turned".
  return Formatted(dgettext(kDomain, "%s, turned"), name.c_str());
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

std::string DpiNotAPositiveNumber(std::string_view given) {
  // TRANSLATORS: the resolution as given fills in %s.
  return Formatted(dgettext(kDomain, "--dpi must be a number above zero, not \"%s\""),
                   std::string(given).c_str());
}

std::string DpiTooLarge(std::string_view given) {
  return Formatted(
      // TRANSLATORS: the resolution as given fills in %s; each record shows the size at twice it.
      dgettext(kDomain, "--dpi %s is too large: twice it is beyond the largest number"),
      std::string(given).c_str());
}

std::string PrintSizeRefused(std::string_view given) {
  return Formatted(
      dgettext(kDomain,
               // TRANSLATORS: the print size as given fills in %s. The option takes WIDTHxHEIGHT
               // with the Latin x, and the papers' names A3 to A6, whatever the language.
               "--print-size must be WIDTHxHEIGHT in centimetres above zero (such as "
               "20x30) or A3, A4, A5, A6, not \"%s\""),
      std::string(given).c_str());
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
