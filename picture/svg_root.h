// The SVG root module: an SVG or SVGZ drawing's size from its root element, read with libxml2
// (which the program loads with the first SVG file it meets, not at every start).
#pragma once

#include <optional>

#include "picture/bytes.h"
#include "picture/picture_size.h"

namespace picture {

// The drawing's size from its root element, read with libxml2's SAX parser from at most the
// first few MiB of the document (inflated first when `compressed`). The internal entities that
// the DOCTYPE declares are put in, within libxml2's bounds on their depth and growth; no entity,
// DTD or style sheet is ever loaded from outside, nothing from the network. A document whose root
// is not an SVG element is not a picture. None when the root cannot settle the size (the extent
// of what the document draws, a font size it cannot tell), and when a style sheet of the
// document may set it: a <style> element that names a size (StyleSheetMaySize), or an
// xml-stylesheet processing instruction. librsvg, which reads the whole document, then tells it.
std::optional<SizeOrFailure> ReadSvgRoot(const ReadAt& read, bool compressed);

}  // namespace picture
