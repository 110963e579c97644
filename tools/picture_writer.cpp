// Writes the pictures described in picture_writer.h: HEIF and AVIF through libheif's encoders, DNG
// byte by byte.
#include "tools/picture_writer.h"

#include <jxl/encode.h>
#include <libheif/heif.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace picture_writer {
namespace {

// Builds small picture files in memory or through an encoder library and writes them to a path
// given by the caller. HEIF and AVIF go through libheif and JPEG XL through libjxl, while a DNG is
// laid out by hand with Directory, which first reports its size and then writes itself into a
// buffer at a known offset. Two of the writers lengthen the finished file with truncate, so that
// large blocks take up file length but no memory here. Library errors become exceptions through
// Check and Fail, and encoder objects are held in Owned so that those exceptions do not leak them.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

void Check(const heif_error& error, const std::string& what) {
  if (error.code != heif_error_Ok) Fail(what + ": " + error.message);
}

// libheif's objects, each freed by its own function.
template <typename T, void (*free)(T*)>
struct Freer {
  // unique_ptr does not call its deleter on a null pointer, so the library's function is not
  // reached for an object that was never made.
  void operator()(T* object) const { free(object); }
};
template <typename T, void (*free)(T*)>
using Owned = std::unique_ptr<T, Freer<T, free>>;

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  // A file that cannot be opened gives an empty vector here, not an exception; a caller learns of
  // it only by not finding what it looks for in the bytes.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A little-endian TIFF directory: its entries, then the values that do not fit in them.
class Directory {
 public:
  enum Type : std::uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kSrational = 10 };

  // Values are stored little-endian in the width of their type: kShort 0x0112 becomes 12 01. A
  // signed rational is passed as two values, numerator then denominator, so its count is half the
  // number of values: the 18 numbers of a 3 x 3 matrix give count 9 and 72 bytes.
  void Add(std::uint16_t tag, Type type, std::vector<std::uint32_t> values) {
    std::vector<std::uint8_t> data;
    for (std::uint32_t value : values) {
      const int bytes = type == kByte ? 1 : type == kShort ? 2 : 4;
      for (int i = 0; i < bytes; ++i) data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    const auto count =
        static_cast<std::uint32_t>(type == kSrational ? values.size() / 2 : values.size());
    entries_.push_back({tag, type, count, data});
  }
  void Add(std::uint16_t tag, std::string_view text) {
    std::vector<std::uint8_t> data(text.begin(), text.end());
    // TIFF counts the terminating zero of a text, so "Quillfen" is stored with count 9.
    data.push_back(0);
    entries_.push_back({tag, kAscii, static_cast<std::uint32_t>(data.size()), data});
  }

  // The size is a 2-byte entry count, 12 bytes for an entry, a 4-byte link to the next directory,
  // and the data longer than 4 bytes. It depends on the lengths of the values and not on what they
  // are, which lets WriteDng measure before it knows any offset. It must agree with the layout in
  // WriteAt, or neighbouring blocks would overlap.
  std::size_t Bytes() const {
    std::size_t bytes = 2 + 12 * entries_.size() + 4;
    for (const Entry& entry : entries_)
      bytes += entry.data.size() > 4 ? Even(entry.data.size()) : 0;
    return bytes;
  }

  // The directory written at `at` of `out`, entries sorted by tag as TIFF wants.
  void WriteAt(std::vector<std::uint8_t>& out, std::size_t at) const {
    std::vector<Entry> sorted = entries_;
    std::sort(sorted.begin(), sorted.end(),
              [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    // Long data starts right after the link to the next directory. With 20 entries that is 2 + 240
    // + 4 = 246 bytes past the start.
    std::size_t data_at = at + 2 + 12 * sorted.size() + 4;
    Put(out, at, sorted.size(), 2);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      const Entry& entry = sorted[i];
      const std::size_t field = at + 2 + 12 * i;
      Put(out, field, entry.tag, 2);
      Put(out, field + 2, entry.type, 2);
      Put(out, field + 4, entry.count, 4);
      // TIFF keeps data of up to 4 bytes in the entry itself, from its low end; readers expect an
      // offset in that field only when the data is longer.
      if (entry.data.size() <= 4) {
        std::copy(entry.data.begin(), entry.data.end(),
                  out.begin() + static_cast<std::ptrdiff_t>(field + 8));
      } else {
        Put(out, field + 8, data_at, 4);
        std::copy(entry.data.begin(), entry.data.end(),
                  out.begin() + static_cast<std::ptrdiff_t>(data_at));
        data_at += Even(entry.data.size());
      }
    }
    Put(out, at + 2 + 12 * sorted.size(), 0, 4);  // no next directory
  }

  // Writes the low bytes of value, lowest first. It does not grow the buffer, so the caller must
  // have sized it to hold at + bytes.
  static void Put(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }

 private:
  struct Entry {
    std::uint16_t tag;
    Type type;
    std::uint32_t count;
    std::vector<std::uint8_t> data;
  };
  // Rounds up to an even length, 9 to 10, because TIFF wants values to begin at even offsets.
  // Bytes and WriteAt must both use it.
  static std::size_t Even(std::size_t n) { return n + (n & 1); }
  std::vector<Entry> entries_;
};

}  // namespace

std::vector<std::uint8_t> ExifWithOrientation(int orientation) {
  // The header points to a directory at offset 8 with one entry: tag 0x0112, type 3 (short), count
  // 1. Being big-endian, the 2-byte value fills the first half of the 4-byte value field and two
  // zeros pad it; the last four zeros say that no directory follows. The block is 26 bytes long.
  return {'M',  'M',  0, 42, 0, 0, 0, 8, 0, 1,
          0x01, 0x12, 0, 3,  0, 0, 0, 1, 0, static_cast<std::uint8_t>(orientation),
          0,    0,    0, 0,  0, 0};
}

void WriteHeif(const std::string& path, HeifCodec codec, const HeifPicture& picture) {
  const Owned<heif_context, heif_context_free> context(heif_context_alloc());
  heif_encoder* encoder_made = nullptr;
  Check(heif_context_get_encoder_for_format(
            context.get(), codec == HeifCodec::kHevc ? heif_compression_HEVC : heif_compression_AV1,
            &encoder_made),
        "no encoder");
  const Owned<heif_encoder, heif_encoder_release> encoder(encoder_made);
  Check(heif_encoder_set_lossy_quality(encoder.get(), 50), "quality");
  // The two encoders take different parameter names, so the fast settings have to be chosen by
  // codec.
  if (picture.fastest && codec == HeifCodec::kHevc) {
    Check(heif_encoder_set_parameter_string(encoder.get(), "preset", "ultrafast"), "preset");
  } else if (picture.fastest) {
    Check(heif_encoder_set_parameter_boolean(encoder.get(), "realtime", 1), "real-time mode");
    Check(heif_encoder_set_parameter_integer(encoder.get(), "speed", 9), "speed");
  }
  const int width = picture.width;
  const int height = picture.height;
  heif_image* image_made = nullptr;
  Check(heif_image_create(width, height, heif_colorspace_YCbCr, heif_chroma_420, &image_made),
        "image");
  // The owner holds a const pointer because that is what heif_image_release takes; the planes are
  // filled through image_made, which points to the same image.
  const Owned<const heif_image, heif_image_release> image(image_made);
  for (heif_channel channel : {heif_channel_Y, heif_channel_Cb, heif_channel_Cr}) {
    // In 4:2:0 the colour planes have half the size in both directions, rounded up so that an odd
    // last column or row still has a colour sample: width 5 needs 3.
    const int plane_width = channel == heif_channel_Y ? width : (width + 1) / 2;
    const int plane_height = channel == heif_channel_Y ? height : (height + 1) / 2;
    Check(heif_image_add_plane(image_made, channel, plane_width, plane_height, 8), "plane");
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image_made, channel, &stride);
    for (int y = 0; y < plane_height; ++y) {
      for (int x = 0; x < plane_width; ++x)
        plane[static_cast<std::size_t>(y) * stride + x] = static_cast<std::uint8_t>(x ^ y);
    }
  }
  const Owned<heif_encoding_options, heif_encoding_options_free> options(
      heif_encoding_options_alloc());
  // This goes into the container as a transformation; the pixels above are stored unturned.
  options->image_orientation = static_cast<heif_orientation>(picture.orientation);
  heif_image_handle* handle_made = nullptr;
  Check(heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(),
                                  &handle_made),
        "encoding");
  const Owned<const heif_image_handle, heif_image_handle_release> handle(handle_made);
  // The metadata is attached to an image already in the context, so this has to come after
  // encoding, which yields the handle, and before the file is written.
  if (!picture.exif.empty()) {
    Check(heif_context_add_exif_metadata(context.get(), handle.get(), picture.exif.data(),
                                         static_cast<int>(picture.exif.size())),
          "EXIF");
  }
  Check(heif_context_write_to_file(context.get(), path.c_str()), "writing " + path);
}

// A HEIC whose EXIF item (the last data in the file, as libheif writes it) claims 512 MiB: its
// length in the item locations (iloc) is replaced, and the file is made long enough with a hole.
void WriteHeicWithHugeExif(const std::string& path) {
  HeifPicture picture{.width = 64, .height = 48, .exif = ExifWithOrientation(1)};
  // Zeros pad the block to 74565 bytes. Its stored length is then 74569, or 00 01 23 49, a far
  // more distinctive sequence to search for than the 00 00 00 1E of the bare 26-byte block.
  picture.exif.resize(0x12345, 0);
  WriteHeif(path, HeifCodec::kHevc, picture);
  std::vector<std::uint8_t> bytes = ReadFile(path);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::size_t iloc = text.find("iloc");
  // libheif stores the EXIF item's length with a 4-byte offset before the block.
  const std::uint32_t stored = static_cast<std::uint32_t>(picture.exif.size() + 4);
  // Built from a list of characters, the string keeps its leading zero byte; built from a C string
  // it would end there.
  const std::string length{static_cast<char>(stored >> 24), static_cast<char>(stored >> 16),
                           static_cast<char>(stored >> 8), static_cast<char>(stored)};
  // The search begins at the box's name, so an equal sequence earlier in the file is not taken. A
  // missing box passes npos on to the check below.
  const std::size_t at = iloc == std::string_view::npos ? iloc : text.find(length, iloc);
  if (at == std::string_view::npos) Fail("no EXIF item length in the iloc box");
  constexpr std::uint32_t kClaimed = 512u << 20;
  // The length is overwritten in place, highest byte first, as 20 00 00 00. The file's size and
  // the other offsets stay as they were.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(kClaimed >> (24 - 8 * i));
  // The stream is a temporary, closed at the end of this statement, so its bytes have reached the
  // file before truncate changes the length.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // The EXIF data ends the file, so taking off its real length gives where it starts, and adding
  // the claimed length gives the new end. The added part reads as zeros.
  if (truncate(path.c_str(), static_cast<off_t>(bytes.size() - stored + kClaimed)) != 0) {
    Fail("cannot lengthen " + path);
  }
}

void WriteDng(const std::string& path, const DngPicture& picture) {
  const std::uint32_t preview_width = picture.preview_width;
  const std::uint32_t preview_height = picture.preview_height;
  const std::uint32_t raw_width = picture.raw_width;
  const std::uint32_t raw_height = picture.raw_height;
  const std::uint32_t orientation = picture.orientation;
  const std::uint64_t preview_bytes = std::uint64_t{preview_width} * preview_height * 3;
  const std::uint64_t raw_bytes = std::uint64_t{raw_width} * raw_height * 2;
  Directory preview;
  Directory raw;
  // Sizes first: the offsets depend only on them.
  auto fill = [&](std::uint32_t raw_at, std::uint32_t preview_at, std::uint32_t raw_pixels_at) {
    preview = Directory();
    preview.Add(254, Directory::kLong, {1});  // NewSubfileType: a reduced copy
    preview.Add(256, Directory::kLong, {preview_width});
    preview.Add(257, Directory::kLong, {preview_height});
    preview.Add(258, Directory::kShort, {8, 8, 8});
    preview.Add(259, Directory::kShort, {1});  // not compressed
    preview.Add(262, Directory::kShort, {2});  // RGB
    preview.Add(271, "Quillfen");
    preview.Add(272, "Test camera");
    preview.Add(273, Directory::kLong, {preview_at});
    preview.Add(274, Directory::kShort, {orientation});
    preview.Add(277, Directory::kShort, {3});
    // The strip is as high as the picture, so one offset and one byte count describe all the
    // pixels.
    preview.Add(278, Directory::kLong, {preview_height});
    preview.Add(279, Directory::kLong, {static_cast<std::uint32_t>(preview_bytes)});
    preview.Add(284, Directory::kShort, {1});
    // The raw directory is reached only through this entry, since WriteAt links to no next
    // directory.
    preview.Add(330, Directory::kLong, {raw_at});        // SubIFDs
    preview.Add(50706, Directory::kByte, {1, 4, 0, 0});  // DNGVersion
    preview.Add(50707, Directory::kByte, {1, 1, 0, 0});  // DNGBackwardVersion
    preview.Add(50708, "Quillfen Test camera");          // UniqueCameraModel
    preview.Add(
        50721, Directory::kSrational,  // ColorMatrix1: sRGB's, roughly
        {3240, 1000, static_cast<std::uint32_t>(-1537), 1000, static_cast<std::uint32_t>(-499),
         1000, static_cast<std::uint32_t>(-969), 1000, 1876, 1000, 42, 1000, 56, 1000,
         static_cast<std::uint32_t>(-204), 1000, 1057, 1000});
    preview.Add(50778, Directory::kShort, {21});  // CalibrationIlluminant1: D65
    raw = Directory();
    raw.Add(254, Directory::kLong, {0});
    raw.Add(256, Directory::kLong, {raw_width});
    raw.Add(257, Directory::kLong, {raw_height});
    raw.Add(258, Directory::kShort, {16});
    raw.Add(259, Directory::kShort, {1});
    raw.Add(262, Directory::kShort, {32803});  // colour filter array
    raw.Add(273, Directory::kLong, {raw_pixels_at});
    raw.Add(277, Directory::kShort, {1});
    raw.Add(278, Directory::kLong, {raw_height});
    raw.Add(279, Directory::kLong, {static_cast<std::uint32_t>(raw_bytes)});
    raw.Add(284, Directory::kShort, {1});
    raw.Add(33421, Directory::kShort, {2, 2});       // CFARepeatPatternDim
    raw.Add(33422, Directory::kByte, {0, 1, 1, 2});  // CFAPattern: RGGB
    raw.Add(50714, Directory::kLong, {0});           // BlackLevel
    raw.Add(50717, Directory::kLong, {65535});       // WhiteLevel
  };
  // With these entries the preview directory measures 368 bytes and the raw one 186. The raw
  // directory is therefore at 8 + 368 = 376 and the preview pixels at 562; a 160 x 120 preview
  // takes 57600 bytes, which puts the raw samples at 58162.
  fill(0, 0, 0);
  const std::size_t preview_at = 8;
  const std::size_t raw_at = preview_at + preview.Bytes();
  const std::size_t preview_pixels_at = raw_at + raw.Bytes();
  const std::size_t raw_pixels_at = preview_pixels_at + preview_bytes;
  fill(static_cast<std::uint32_t>(raw_at), static_cast<std::uint32_t>(preview_pixels_at),
       static_cast<std::uint32_t>(raw_pixels_at));
  // The buffer ends where the raw samples begin. Its fill value is left in place as the preview's
  // pixels, a uniform mid grey.
  std::vector<std::uint8_t> out(raw_pixels_at, 0x80);
  // The TIFF header: II for little-endian, the number 42, then the offset of the first directory,
  // which follows these 8 bytes.
  out[0] = 'I';
  out[1] = 'I';
  Directory::Put(out, 2, 42, 2);
  Directory::Put(out, 4, preview_at, 4);
  preview.WriteAt(out, preview_at);
  raw.WriteAt(out, raw_at);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  // The raw samples come last so that lengthening the file is enough to create them; they read as
  // zeros.
  if (truncate(path.c_str(), static_cast<off_t>(raw_pixels_at + raw_bytes)) != 0) {
    Fail("cannot lengthen " + path);
  }
}

void WriteJxl(const std::string& path, std::uint32_t width, std::uint32_t height,
              std::uint32_t orientation, bool container) {
  const Owned<JxlEncoder, JxlEncoderDestroy> encoder(JxlEncoderCreate(nullptr));
  if (!encoder) Fail("no JPEG XL encoder");
  JxlBasicInfo info;
  // Sets defaults for the fields that are not assigned below; the structure is otherwise
  // uninitialised.
  JxlEncoderInitBasicInfo(&info);
  info.xsize = width;
  info.ysize = height;
  info.bits_per_sample = 8;
  info.num_color_channels = 3;
  info.orientation = static_cast<JxlOrientation>(orientation);
  JxlColorEncoding colours;
  JxlColorEncodingSetToSRGB(&colours, JXL_FALSE);
  const JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  const std::vector<std::uint8_t> pixels(std::size_t{width} * height * 3, 0x80);
  // The settings belong to the encoder and are freed with it, so they have no owner of their own.
  JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder.get(), nullptr);
  // The order matters: libjxl wants the container choice and the basic info before the colour
  // encoding, and both descriptions before the first frame. The chain stops at the first call that
  // fails.
  if (JxlEncoderUseContainer(encoder.get(), container ? JXL_TRUE : JXL_FALSE) != JXL_ENC_SUCCESS ||
      JxlEncoderSetBasicInfo(encoder.get(), &info) != JXL_ENC_SUCCESS ||
      JxlEncoderSetColorEncoding(encoder.get(), &colours) != JXL_ENC_SUCCESS ||
      JxlEncoderAddImageFrame(settings, &format, pixels.data(), pixels.size()) != JXL_ENC_SUCCESS) {
    Fail("cannot encode " + path);
  }
  // Tells the encoder that no more frames or boxes will come; without it the output would not be
  // brought to its end.
  JxlEncoderCloseInput(encoder.get());
  std::vector<std::uint8_t> out(4096);
  std::size_t written = 0;
  for (;;) {
    // Resizing may move the buffer, so the write position is kept as a count and the pointer is
    // made anew in each round. When 4096 bytes do not suffice, the buffer doubles to 8192 and
    // writing goes on after the bytes already there.
    std::uint8_t* next = out.data() + written;
    std::size_t room = out.size() - written;
    const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder.get(), &next, &room);
    written = static_cast<std::size_t>(next - out.data());
    if (status == JXL_ENC_SUCCESS) break;
    if (status != JXL_ENC_NEED_MORE_OUTPUT) Fail("cannot encode " + path);
    out.resize(out.size() * 2);
  }
  // Only the written bytes go to the file; the rest of the buffer is spare room.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(written));
}

}  // namespace picture_writer
