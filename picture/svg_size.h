// SVG and SVGZ drawings: the size that librsvg renders them at by default, read from the root
// element's width, height and viewBox alone, without parsing the rest of the document.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "picture/bytes.h"
#include "picture/picture_size.h"

namespace picture {

// Whether the first bytes begin an XML document, where an SVG drawing's root may come after any
// amount of declaration, comment, processing instruction and DOCTYPE: a byte order mark and
// white space, then "<"; or "<" in UTF-16.
bool StartsLikeXml(std::span<const std::uint8_t> head);

// Whether the first bytes begin a gzip stream (an SVGZ drawing, or any other compressed file).
bool StartsLikeGzip(std::span<const std::uint8_t> head);

// The drawing's size from its root element, read with libxml2's streaming reader from at most
// the first few MiB of the document (inflated first when `compressed`): no entity is loaded from
// outside, no DTD read, nothing parsed past the piece of input that holds the root's start tag.
// A document whose root is not an SVG element is not a picture. None when the root cannot settle
// the size: when it is the extent of what the document draws, or in font units of a font size
// that is neither a length nor one of CSS's keywords.
std::optional<SizeOrFailure> ReadSvg(const ReadAt& read, bool compressed);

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
// keywords from 16 pixels for medium).
std::optional<SizeOrFailure> SvgSize(const SvgRoot& root);

}  // namespace picture
