/*
 * Turns the bytes of an icon file into a GdkPixbuf. LoadIcon has DecodeIcon check the headers and
 * unpack the first entry into top-down RGBA rows, then copies those rows into a new pixbuf. Reads
 * of the file go through Reader, whose range check throws on a truncated file or a wild offset.
 */
#include "gui/icon.h"

#include <cstring>
#include <stdexcept>

#include "gui/gtk.h"

namespace gui {

namespace {

constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kBitmapHeaderSize = 40;

class Reader {
 public:
  explicit Reader(std::span<const unsigned char> file) : file_(file) {}

  std::uint32_t U16(std::size_t at) const { return Bytes(at, 2)[0] | Bytes(at, 2)[1] << 8; }
  std::uint32_t U32(std::size_t at) const { return U16(at) | U16(at + 2) << 16; }

  std::span<const unsigned char> Bytes(std::size_t at, std::size_t count) const {
    // Testing the offset first keeps the subtraction from wrapping below zero, and no sum is
    // formed that could overflow.
    if (at > file_.size() || count > file_.size() - at) Fail();
    return file_.subspan(at, count);
  }

  [[noreturn]] static void Fail() { throw std::runtime_error("not a 24-bit icon file"); }

 private:
  std::span<const unsigned char> file_;
};

// Stored rows are padded to whole 32-bit words: 17 pixels of 24 bits are 408 bits, so 52 bytes
// rather than 51.
std::size_t RowBytes(std::size_t bits) { return (bits + 31) / 32 * 4; }

}  // namespace

IconImage DecodeIcon(std::span<const unsigned char> file) {
  const Reader reader(file);
  if (reader.U16(0) != 0 || reader.U16(2) != 1 || reader.U16(4) < 1) Reader::Fail();
  const std::size_t bitmap = reader.U32(kDirectorySize + 12);  // the first entry's offset
  if (reader.U32(bitmap) != kBitmapHeaderSize || reader.U16(bitmap + 14) != 24) Reader::Fail();

  IconImage image;
  image.width = static_cast<int>(reader.U32(bitmap + 4));
  image.height = static_cast<int>(reader.U32(bitmap + 8) / 2);  // colours, then the mask
  // A width of 2^31 or more turns negative in the cast and is refused here too. The limit also
  // keeps the size products below small.
  if (image.width <= 0 || image.width > 256 || image.height <= 0 || image.height > 256) {
    Reader::Fail();
  }
  const auto width = static_cast<std::size_t>(image.width);
  const auto height = static_cast<std::size_t>(image.height);
  const std::size_t colour_row = RowBytes(width * 24);
  const std::size_t mask_row = RowBytes(width);
  const auto colours = reader.Bytes(bitmap + kBitmapHeaderSize, colour_row * height);
  const auto mask =
      reader.Bytes(bitmap + kBitmapHeaderSize + colour_row * height, mask_row * height);

  image.rgba.resize(width * height * 4);
  for (std::size_t y = 0; y < height; ++y) {
    const std::size_t source_row = height - 1 - y;  // stored bottom-up
    for (std::size_t x = 0; x < width; ++x) {
      const unsigned char* bgr = &colours[source_row * colour_row + x * 3];
      // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5. A zero bit
      // means opaque.
      const bool clear = (mask[source_row * mask_row + x / 8] >> (7 - x % 8) & 1) == 0;
      std::uint8_t* out = &image.rgba[(y * width + x) * 4];
      out[0] = bgr[2];
      out[1] = bgr[1];
      out[2] = bgr[0];
      out[3] = clear ? 255 : 0;
    }
  }
  return image;
}

void PictureUnref::operator()(GdkPixbuf* picture) const { g_object_unref(picture); }

Picture LoadIcon(std::span<const unsigned char> file) {
  const IconImage image = DecodeIcon(file);
  Picture picture(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height));
  const int stride = gdk_pixbuf_get_rowstride(picture.get());
  guchar* pixels = gdk_pixbuf_get_pixels(picture.get());
  const auto row_bytes = static_cast<std::size_t>(image.width) * 4;
  // Copied row by row, since the pixbuf's stride may be longer than the packed row.
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(pixels + y * stride, &image.rgba[static_cast<std::size_t>(y) * row_bytes],
                row_bytes);
  }
  return picture;
}

}  // namespace gui
