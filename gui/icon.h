// Icon files (.ico) with one 24-bit entry and its transparency mask, the kind the program
// embeds. Decoding them here spares start-up the toolkit's image-loader modules.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

typedef struct _GdkPixbuf GdkPixbuf;

namespace gui {

struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
};

// Raises std::runtime_error for a file that is not such an icon.
IconImage DecodeIcon(std::span<const unsigned char> file);

struct PictureUnref {
  void operator()(GdkPixbuf* picture) const;
};
// A reference to a picture of the toolkit's.
using Picture = std::unique_ptr<GdkPixbuf, PictureUnref>;

// The icon as a picture for the toolkit.
Picture LoadIcon(std::span<const unsigned char> file);

}  // namespace gui
