// The size that librsvg renders an SVG drawing at by default, from its root element's width,
// height and viewBox alone, and whether a style sheet of the document may change it.
#pragma once

#include <optional>
#include <string_view>

#include "picture/picture_size.h"

namespace picture {

// The root element's attributes that its size depends on, each absent when the element has none.
struct SvgRoot {
  std::optional<std::string_view> width;
  std::optional<std::string_view> height;
  std::optional<std::string_view> view_box;
  std::optional<std::string_view> font_size;
  std::optional<std::string_view> style;
};

// The size in pixels that librsvg gives such a root, rounded up to whole pixels: CSS units at 96
// pixels to the inch, numbers of single precision as CSS reads them, a width or height in the
// style attribute before the attribute itself, one absent, in per cent or invalid taken from the
// viewBox's proportions, font units from the root's font size (12 pixels unless it says, CSS's
// keywords from 16 pixels for medium). None when the root cannot settle the size: when it is
// the extent of what the document draws, or in font units of a font size that is neither a
// length nor one of CSS's keywords.
std::optional<SizeOrFailure> SvgSize(const SvgRoot& root);

// Whether the text of a <style> element may set the root's size, so that only librsvg's own
// cascade can tell it: whether it names a width or a height, or a font while the root's size is
// in font units, or may name anything (an escape, an imported sheet).
bool StyleSheetMaySize(std::string_view sheet, const SvgRoot& root);

}  // namespace picture
