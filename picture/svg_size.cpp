#include "picture/svg_size.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace picture {

namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Lengths are read as CSS reads them: a number of single precision (so 10.0000001 is 10) and a
// unit, ASCII letters of either case.
std::string_view TrimSpace(std::string_view text) {
  while (!text.empty() && IsXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsXmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

// A number at the start of `text` in CSS's form (a sign, digits, a fraction after a point, an
// exponent), which it then leaves after the number.
std::optional<double> TakeNumber(std::string_view& text) {
  std::size_t at = 0;
  const bool sign = !text.empty() && (text[0] == '+' || text[0] == '-');
  if (sign) ++at;
  const auto digit = [&text](std::size_t i) {
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
  };
  const std::size_t digits_start = at;
  while (digit(at)) ++at;
  bool some = at > digits_start;
  if (at < text.size() && text[at] == '.' && digit(at + 1)) {
    at += 2;
    while (digit(at)) ++at;
    some = true;
  }
  if (!some) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (digit(exponent)) {
      at = exponent;
      while (digit(at)) ++at;
    }
  }
  // from_chars, unlike strtof, does not follow the locale's decimal point; it takes no '+'.
  const char* first = text.data() + (sign && text[0] == '+' ? 1 : 0);
  float number = 0;
  const std::from_chars_result parsed = std::from_chars(first, text.data() + at, number);
  if (parsed.ec != std::errc() || parsed.ptr != text.data() + at) return std::nullopt;
  text.remove_prefix(at);
  return number;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

struct Length {
  enum Kind { kPixels, kPercent, kEm, kEx };
  double value = 0;
  Kind kind = kPixels;
};

std::optional<Length> ParseLength(std::string_view text) {
  text = TrimSpace(text);
  const std::optional<double> number = TakeNumber(text);
  if (!number) return std::nullopt;
  constexpr double kPerInch = 96;
  if (text.empty() || EqualIgnoringCase(text, "px")) return Length{*number};
  if (EqualIgnoringCase(text, "in")) return Length{*number * kPerInch};
  if (EqualIgnoringCase(text, "cm")) return Length{*number * kPerInch / 2.54};
  if (EqualIgnoringCase(text, "mm")) return Length{*number * kPerInch / 25.4};
  if (EqualIgnoringCase(text, "pt")) return Length{*number * kPerInch / 72};
  if (EqualIgnoringCase(text, "pc")) return Length{*number * kPerInch / 6};
  if (text == "%") return Length{*number / 100, Length::kPercent};
  if (EqualIgnoringCase(text, "em")) return Length{*number, Length::kEm};
  if (EqualIgnoringCase(text, "ex")) return Length{*number, Length::kEx};
  return std::nullopt;
}

// A width or height: a length, or none when it is automatic (absent, in per cent, invalid or
// negative), so that the viewBox's proportions give it.
using Dimension = std::optional<Length>;

Dimension ParseDimension(std::string_view text) {
  std::optional<Length> length = ParseLength(text);
  if (!length || length->kind == Length::kPercent || length->value < 0) return std::nullopt;
  return length;
}

// The declarations of a style attribute ("name: value; ..."), in order, comments left out.
std::vector<std::pair<std::string_view, std::string_view>> Declarations(std::string_view style,
                                                                        std::string& storage) {
  storage.clear();
  for (std::size_t at = 0; at < style.size();) {
    if (style.substr(at, 2) == "/*") {
      const std::size_t end = style.find("*/", at + 2);
      at = end == std::string_view::npos ? style.size() : end + 2;
      continue;
    }
    storage += style[at++];
  }
  std::vector<std::pair<std::string_view, std::string_view>> declarations;
  std::string_view rest = storage;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find(';'), rest.size());
    const std::string_view declaration = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    const std::size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = TrimSpace(declaration.substr(colon + 1));
    constexpr std::string_view kImportant = "!important";
    if (value.size() >= kImportant.size() &&
        EqualIgnoringCase(value.substr(value.size() - kImportant.size()), kImportant)) {
      value = TrimSpace(value.substr(0, value.size() - kImportant.size()));
    }
    declarations.emplace_back(TrimSpace(declaration.substr(0, colon)), value);
  }
  return declarations;
}

bool IsCssWideKeyword(std::string_view value) {
  for (std::string_view keyword : {"auto", "inherit", "initial", "unset"}) {
    if (EqualIgnoringCase(value, keyword)) return true;
  }
  return false;
}

// The font size in pixels that em and ex lengths take, or none when it is one that only the
// document's style sheets could settle.
std::optional<double> FontSize(std::optional<std::string_view> text) {
  constexpr double kDefault = 12;
  if (!text) return kDefault;
  // CSS's keywords: steps of 1.2 from medium, 12 points; larger and smaller than the default.
  constexpr double kStep = 1.2;
  constexpr double kMedium = 12.0 * 96 / 72;
  constexpr std::array<std::pair<std::string_view, double>, 9> kKeywords = {{
      {"xx-small", kMedium / kStep / kStep / kStep},
      {"x-small", kMedium / kStep / kStep},
      {"small", kMedium / kStep},
      {"medium", kMedium},
      {"large", kMedium * kStep},
      {"x-large", kMedium * kStep * kStep},
      {"xx-large", kMedium * kStep * kStep * kStep},
      {"larger", kDefault * kStep},
      {"smaller", kDefault / kStep},
  }};
  for (const auto& [keyword, pixels] : kKeywords) {
    if (TrimSpace(*text) == keyword) return pixels;
  }
  const std::optional<Length> length = ParseLength(*text);
  if (!length || length->value < 0) return std::nullopt;
  switch (length->kind) {
    case Length::kPixels:
      return length->value;
    case Length::kPercent:
      return length->value * kDefault;
    case Length::kEm:
      return length->value * kDefault;
    case Length::kEx:
      return length->value * kDefault / 2;
  }
  return std::nullopt;
}

struct ViewBox {
  double width = 0;
  double height = 0;
};

// Four numbers, apart by white space or a comma; what follows them is ignored, as librsvg does.
std::optional<ViewBox> ParseViewBox(std::string_view text) {
  std::array<double, 4> numbers;
  text = TrimSpace(text);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) {
      text = TrimSpace(text);
      if (!text.empty() && text.front() == ',') text = TrimSpace(text.substr(1));
    }
    const std::optional<double> number = TakeNumber(text);
    if (!number) return std::nullopt;
    numbers[i] = *number;
  }
  if (!(numbers[2] > 0) || !(numbers[3] > 0)) return std::nullopt;
  return ViewBox{numbers[2], numbers[3]};
}

// The root's width and height, and the font size that lengths in font units take, from its
// attributes and its style attribute. The style attribute's declarations come before the
// attributes; a value that is not valid there is dropped. `storage` keeps the declarations.
struct RootDimensions {
  Dimension width;
  Dimension height;
  std::optional<std::string_view> font_size;
};

RootDimensions Dimensions(const SvgRoot& root, std::string& storage) {
  RootDimensions dimensions{root.width ? ParseDimension(*root.width) : std::nullopt,
                            root.height ? ParseDimension(*root.height) : std::nullopt,
                            root.font_size};
  for (const auto& [name, value] :
       root.style ? Declarations(*root.style, storage)
                  : std::vector<std::pair<std::string_view, std::string_view>>()) {
    if (name == "font-size") dimensions.font_size = value;
    if (name != "width" && name != "height") continue;
    Dimension& dimension = name == "width" ? dimensions.width : dimensions.height;
    const std::optional<Length> length = ParseLength(value);
    if (IsCssWideKeyword(value) || (length && length->kind == Length::kPercent)) {
      dimension = std::nullopt;
    } else if (length && length->value >= 0) {
      dimension = length;
    }
  }
  return dimensions;
}

// Pixels rounded up to a whole number, as librsvg sizes its surface.
SizeOrFailure WholePixels(double width, double height) {
  constexpr double kLargest = std::numeric_limits<int>::max();
  if (!(width > 0) || !(height > 0) || !(width <= kLargest) || !(height <= kLargest)) {
    return Failure::kDamagedHeader;
  }
  return Size{static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

}  // namespace

std::optional<SizeOrFailure> SvgSize(const SvgRoot& root) {
  std::string storage;
  RootDimensions dimensions = Dimensions(root, storage);
  Dimension& width = dimensions.width;
  Dimension& height = dimensions.height;
  // em and ex lengths in pixels.
  for (Dimension* dimension : {&width, &height}) {
    if (!*dimension || (*dimension)->kind == Length::kPixels) continue;
    const std::optional<double> em = FontSize(dimensions.font_size);
    if (!em) return std::nullopt;
    (*dimension)->value *= (*dimension)->kind == Length::kEm ? *em : *em / 2;
    (*dimension)->kind = Length::kPixels;
  }
  if (width && height) return WholePixels(width->value, height->value);
  // Without a viewBox the size is the drawing's extent.
  const std::optional<ViewBox> view_box =
      root.view_box ? ParseViewBox(*root.view_box) : std::nullopt;
  if (!view_box) return std::nullopt;
  if (width) return WholePixels(width->value, width->value * view_box->height / view_box->width);
  if (height) return WholePixels(height->value * view_box->width / view_box->height, height->value);
  return WholePixels(view_box->width, view_box->height);
}

bool StyleSheetMaySize(std::string_view sheet, const SvgRoot& root) {
  std::string lower(sheet);
  std::transform(lower.begin(), lower.end(), lower.begin(), AsciiLower);
  const auto in_name = [&lower](std::size_t at) {
    const char c = lower[at];
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  };
  // Whether `name` stands whole in the sheet, not as part of another (stroke-width).
  const auto names = [&](std::string_view name) {
    for (std::size_t at = lower.find(name); at != std::string::npos;
         at = lower.find(name, at + 1)) {
      const std::size_t end = at + name.size();
      if ((at == 0 || !in_name(at - 1)) && (end == lower.size() || !in_name(end))) return true;
    }
    return false;
  };
  // An escape may spell any name (a backslash before a line's end only continues a string);
  // an imported sheet may say anything.
  const auto escapes = [&lower] {
    for (std::size_t at = lower.find('\\'); at != std::string::npos;
         at = lower.find('\\', at + 1)) {
      if (at + 1 == lower.size() || (lower[at + 1] != '\n' && lower[at + 1] != '\r')) return true;
    }
    return false;
  };
  if (names("width") || names("height") || escapes() ||
      lower.find("@import") != std::string::npos) {
    return true;
  }
  std::string storage;
  const RootDimensions dimensions = Dimensions(root, storage);
  const auto in_font_units = [](const Dimension& dimension) {
    return dimension && (dimension->kind == Length::kEm || dimension->kind == Length::kEx);
  };
  // The font shorthand sets the font size too.
  return (names("font") || names("font-size")) &&
         (in_font_units(dimensions.width) || in_font_units(dimensions.height));
}

}  // namespace picture
