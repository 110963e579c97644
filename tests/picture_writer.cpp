// Writes the HEIF, AVIF and raw pictures that the tests and benchmarks read, so that none is kept
// in the repository:
//   picture_writer heic|avif FILE WIDTH HEIGHT [ORIENTATION [EXIF_ORIENTATION]]
//     a picture stored WIDTH x HEIGHT, turned by the container (irot, imir) as ORIENTATION says
//     (1 to 8, numbered as EXIF numbers them), with an EXIF block holding EXIF_ORIENTATION
//   picture_writer heic-huge-exif FILE
//     a small HEIC whose EXIF item claims 512 MiB, the file made that long with a hole
//   picture_writer dng FILE PREVIEW_WIDTH PREVIEW_HEIGHT RAW_WIDTH RAW_HEIGHT ORIENTATION
//     a DNG as cameras write them: a small RGB preview in the first directory (NewSubfileType
//     1), the raw colour-filter samples in a SubIFD, the orientation in the first directory;
//     the raw samples are a hole in the file, costing no disk.
#include <fcntl.h>
#include <libheif/heif.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "picture_writer: %s\n", what.c_str());
  std::exit(1);
}

void Check(const heif_error& error, const char* what) {
  if (error.code != heif_error_Ok) Fail(std::string(what) + ": " + error.message);
}

// An EXIF block (a big-endian TIFF structure) whose one field is the orientation.
std::vector<std::uint8_t> ExifWithOrientation(int orientation) {
  return {'M',  'M',  0, 42, 0, 0, 0, 8, 0, 1,
          0x01, 0x12, 0, 3,  0, 0, 0, 1, 0, static_cast<std::uint8_t>(orientation),
          0,    0,    0, 0,  0, 0};
}

void WriteHeif(const std::string& path, heif_compression_format format, int width, int height,
               int orientation, const std::vector<std::uint8_t>& exif) {
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  Check(heif_context_get_encoder_for_format(context, format, &encoder), "no encoder");
  heif_encoder_set_lossy_quality(encoder, 50);
  heif_image* image = nullptr;
  Check(heif_image_create(width, height, heif_colorspace_YCbCr, heif_chroma_420, &image), "image");
  for (heif_channel channel : {heif_channel_Y, heif_channel_Cb, heif_channel_Cr}) {
    const int plane_width = channel == heif_channel_Y ? width : (width + 1) / 2;
    const int plane_height = channel == heif_channel_Y ? height : (height + 1) / 2;
    Check(heif_image_add_plane(image, channel, plane_width, plane_height, 8), "plane");
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, channel, &stride);
    for (int y = 0; y < plane_height; ++y) {
      for (int x = 0; x < plane_width; ++x)
        plane[y * stride + x] = static_cast<std::uint8_t>(x ^ y);
    }
  }
  heif_encoding_options* options = heif_encoding_options_alloc();
  options->image_orientation = static_cast<heif_orientation>(orientation);
  heif_image_handle* handle = nullptr;
  Check(heif_context_encode_image(context, image, encoder, options, &handle), "encoding");
  if (!exif.empty()) {
    Check(
        heif_context_add_exif_metadata(context, handle, exif.data(), static_cast<int>(exif.size())),
        "EXIF");
  }
  Check(heif_context_write_to_file(context, path.c_str()), "writing");
  heif_image_handle_release(handle);
  heif_encoding_options_free(options);
  heif_image_release(image);
  heif_encoder_release(encoder);
  heif_context_free(context);
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A HEIC whose EXIF item (the last data in the file, as libheif writes it) claims 512 MiB: its
// length in the item locations (iloc) is replaced, and the file is made long enough with a hole.
void WriteHeicWithHugeExif(const std::string& path) {
  std::vector<std::uint8_t> exif = ExifWithOrientation(1);
  exif.resize(0x12345, 0);
  WriteHeif(path, heif_compression_HEVC, 64, 48, 1, exif);
  std::vector<std::uint8_t> bytes = ReadFile(path);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::size_t iloc = text.find("iloc");
  // libheif stores the EXIF item's length with a 4-byte offset before the block.
  const std::uint32_t stored = static_cast<std::uint32_t>(exif.size() + 4);
  const std::string length{static_cast<char>(stored >> 24), static_cast<char>(stored >> 16),
                           static_cast<char>(stored >> 8), static_cast<char>(stored)};
  const std::size_t at = iloc == std::string_view::npos ? iloc : text.find(length, iloc);
  if (at == std::string_view::npos) Fail("no EXIF item length in the iloc box");
  constexpr std::uint32_t kClaimed = 512u << 20;
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(kClaimed >> (24 - 8 * i));
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  if (truncate(path.c_str(), static_cast<off_t>(bytes.size() - stored + kClaimed)) != 0) {
    Fail("cannot lengthen " + path);
  }
}

// A little-endian TIFF directory: its entries, then the values that do not fit in them.
class Directory {
 public:
  enum Type : std::uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kSrational = 10 };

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
    data.push_back(0);
    entries_.push_back({tag, kAscii, static_cast<std::uint32_t>(data.size()), data});
  }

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
    std::size_t data_at = at + 2 + 12 * sorted.size() + 4;
    Put(out, at, sorted.size(), 2);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      const Entry& entry = sorted[i];
      const std::size_t field = at + 2 + 12 * i;
      Put(out, field, entry.tag, 2);
      Put(out, field + 2, entry.type, 2);
      Put(out, field + 4, entry.count, 4);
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
  static std::size_t Even(std::size_t n) { return n + (n & 1); }
  std::vector<Entry> entries_;
};

void WriteDng(const std::string& path, std::uint32_t preview_width, std::uint32_t preview_height,
              std::uint32_t raw_width, std::uint32_t raw_height, std::uint32_t orientation) {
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
    preview.Add(278, Directory::kLong, {preview_height});
    preview.Add(279, Directory::kLong, {static_cast<std::uint32_t>(preview_bytes)});
    preview.Add(284, Directory::kShort, {1});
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
  fill(0, 0, 0);
  const std::size_t preview_at = 8;
  const std::size_t raw_at = preview_at + preview.Bytes();
  const std::size_t preview_pixels_at = raw_at + raw.Bytes();
  const std::size_t raw_pixels_at = preview_pixels_at + preview_bytes;
  fill(static_cast<std::uint32_t>(raw_at), static_cast<std::uint32_t>(preview_pixels_at),
       static_cast<std::uint32_t>(raw_pixels_at));
  std::vector<std::uint8_t> out(raw_pixels_at, 0x80);
  out[0] = 'I';
  out[1] = 'I';
  Directory::Put(out, 2, 42, 2);
  Directory::Put(out, 4, preview_at, 4);
  preview.WriteAt(out, preview_at);
  raw.WriteAt(out, raw_at);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (truncate(path.c_str(), static_cast<off_t>(raw_pixels_at + raw_bytes)) != 0) {
    Fail("cannot lengthen " + path);
  }
}

int Number(const char* text) { return std::atoi(text); }

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() >= 4 && (args[0] == "heic" || args[0] == "avif")) {
    const int orientation = args.size() > 4 ? Number(argv[5]) : 1;
    const std::vector<std::uint8_t> exif =
        args.size() > 5 ? ExifWithOrientation(Number(argv[6])) : std::vector<std::uint8_t>();
    WriteHeif(argv[2], args[0] == "heic" ? heif_compression_HEVC : heif_compression_AV1,
              Number(argv[3]), Number(argv[4]), orientation, exif);
  } else if (args.size() == 2 && args[0] == "heic-huge-exif") {
    WriteHeicWithHugeExif(argv[2]);
  } else if (args.size() == 7 && args[0] == "dng") {
    WriteDng(argv[2], Number(argv[3]), Number(argv[4]), Number(argv[5]), Number(argv[6]),
             Number(argv[7]));
  } else {
    Fail("usage: picture_writer heic|avif|heic-huge-exif|dng FILE ...");
  }
  return 0;
}
