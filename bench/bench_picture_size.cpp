// Reading a picture's size from its headers against decoding the picture, for JPEG (with an EXIF
// orientation, as phones write it), PNG, TIFF, WebP and GIF files decoded by gdk-pixbuf, HEIC and
// AVIF files decoded by libheif, and DNG files developed by LibRaw, of 12 and 50 megapixels, made
// in a temporary folder when the benchmark starts; and reading the size of sparse files of
// gigabytes that claim to be pictures. Besides the time, each benchmark reports
// `peak_KiB`: how far the process's peak resident memory rose above its resident memory at the
// start of the benchmark.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "picture/picture_size.h"
#include "tools/picture_writer.h"

#ifdef QUILLFEN_BENCH_HEIF
#include <libheif/heif.h>
#endif
#ifdef QUILLFEN_BENCH_RAW
#include <libraw.h>

#include <memory>
#endif

namespace {

// A kind of picture: a name, the file's suffix, how a picture of that kind and size is written
// and how it is decoded (false if it is not). Another kind is added by adding a line to kKinds.
struct Kind {
  const char* name;
  const char* suffix;
  void (*write)(int width, int height, const std::string& path);
  bool (*decode)(const std::string& path);
};

// The pictures, by name ("jpeg/50" and so on): their paths in the temporary folder.
std::map<std::string, std::string> pictures;
std::string folder;

long ProcStatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  }
  return 0;
}

// Lets the peak resident memory start again from the present one (Linux 4.0 and later).
void ResetPeakMemory() {
  const int file = open("/proc/self/clear_refs", O_WRONLY);
  if (file < 0) return;
  if (write(file, "5", 1) != 1) std::perror("clear_refs");
  close(file);
}

// A JPEG's EXIF block with only the orientation, placed right after its start-of-image marker.
void AddOrientation(const std::string& path, std::uint8_t orientation) {
  std::ifstream in(path, std::ios::binary);
  std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string exif(
      "\xFF\xE1\x00\x22"
      "Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0",
      28);
  std::string block = exif + static_cast<char>(orientation) + std::string(7, '\0');
  jpeg.insert(2, block);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << jpeg;
}

// Pixels in rows of changing colour, saved by gdk-pixbuf: something for the encoders to do,
// quickly.
void Save(int width, int height, const std::string& path, const char* type, const char* option,
          const char* value) {
  GdkPixbuf* pixels = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  const int stride = gdk_pixbuf_get_rowstride(pixels);
  guchar* row = gdk_pixbuf_get_pixels(pixels);
  for (int y = 0; y < height; ++y, row += stride) {
    for (int x = 0; x < width * 3; ++x) row[x] = static_cast<guchar>((x / 3 + y) & 0xFF);
  }
  GError* error = nullptr;
  const bool saved = gdk_pixbuf_save(pixels, path.c_str(), type, &error, option, value, nullptr);
  g_object_unref(pixels);
  if (!saved) {
    const std::string message = path + ": " + error->message;
    g_error_free(error);
    throw std::runtime_error(message);
  }
}

// A GIF with a palette of 256 greys, its pixels in codes of 9 bits that the LZW compression
// leaves as they are (a clear code before the table would need wider ones): quick to write at
// any size, which ImageMagick is not.
void WriteGif(int width, int height, const std::string& path) {
  std::string gif = "GIF89a";
  const auto u16 = [&gif](int value) {
    gif += static_cast<char>(value & 0xFF);
    gif += static_cast<char>(value >> 8 & 0xFF);
  };
  u16(width);
  u16(height);
  gif += "\xF7";  // a global palette of 256 colours
  gif += std::string("\0\0", 2);
  for (int grey = 0; grey < 256; ++grey) gif += std::string(3, static_cast<char>(grey));
  gif += ',';
  u16(0);
  u16(0);
  u16(width);
  u16(height);
  gif += std::string("\0\x08", 2);  // no local palette; codes start at 8 bits and a clear
  std::string codes;
  std::uint32_t bits = 0;
  int count = 0;
  const auto put = [&](std::uint32_t code) {
    bits |= code << count;
    count += 9;
    while (count >= 8) {
      codes += static_cast<char>(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
  };
  constexpr std::uint32_t kClear = 256;
  constexpr std::uint32_t kEnd = 257;
  int since_clear = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (since_clear == 0) put(kClear);
      put(static_cast<std::uint32_t>((x + y) & 0xFF));
      since_clear = (since_clear + 1) % 250;
    }
  }
  put(kEnd);
  if (count > 0) codes += static_cast<char>(bits & 0xFF);
  for (std::size_t at = 0; at < codes.size(); at += 255) {
    const std::size_t block = std::min<std::size_t>(255, codes.size() - at);
    gif += static_cast<char>(block);
    gif.append(codes, at, block);
  }
  gif += std::string("\0;", 2);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << gif;
}

// The whole picture, by gdk-pixbuf's loaders.
bool DecodeWithPixbuf(const std::string& path) {
  GdkPixbuf* picture = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  if (picture == nullptr) return false;
  benchmark::DoNotOptimize(gdk_pixbuf_get_pixels(picture));
  g_object_unref(picture);
  return true;
}

#ifdef QUILLFEN_BENCH_HEIF
// HEIC and AVIF pictures in the encoders' fastest settings: 50 megapixels take seconds.
void WriteHeic(int width, int height, const std::string& path) {
  picture_writer::WriteHeif(path, picture_writer::HeifCodec::kHevc,
                            {.width = width, .height = height, .fastest = true});
}

void WriteAvif(int width, int height, const std::string& path) {
  picture_writer::WriteHeif(path, picture_writer::HeifCodec::kAv1,
                            {.width = width, .height = height, .fastest = true});
}

// The primary image, decoded by libheif to 8-bit RGB as gdk-pixbuf's HEIF loader asks for it.
bool DecodeHeif(const std::string& path) {
  heif_context* context = heif_context_alloc();
  heif_image_handle* handle = nullptr;
  heif_image* image = nullptr;
  const bool decoded =
      heif_context_read_from_file(context, path.c_str(), nullptr).code == heif_error_Ok &&
      heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok &&
      heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr)
              .code == heif_error_Ok;
  if (image != nullptr) {
    int stride = 0;
    benchmark::DoNotOptimize(
        heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride));
    heif_image_release(image);
  }
  if (handle != nullptr) heif_image_handle_release(handle);
  heif_context_free(context);
  return decoded;
}
#endif

#ifdef QUILLFEN_BENCH_RAW
// A DNG with a small preview first, its raw picture of the size asked for.
void WriteDng(int width, int height, const std::string& path) {
  picture_writer::WriteDng(path, {.preview_width = 256,
                                  .preview_height = 192,
                                  .raw_width = static_cast<std::uint32_t>(width),
                                  .raw_height = static_cast<std::uint32_t>(height)});
}

// The raw picture developed by LibRaw in its default settings: unpacked, demosaiced (AHD),
// white-balanced and converted to sRGB.
bool DecodeRaw(const std::string& path) {
  const auto raw = std::make_unique<LibRaw>();
  const bool decoded = raw->open_file(path.c_str()) == LIBRAW_SUCCESS &&
                       raw->unpack() == LIBRAW_SUCCESS && raw->dcraw_process() == LIBRAW_SUCCESS;
  benchmark::DoNotOptimize(raw->imgdata.image);
  return decoded;
}
#endif

constexpr Kind kKinds[] = {
    {"jpeg", ".jpg",
     [](int width, int height, const std::string& path) {
       Save(width, height, path, "jpeg", "quality", "90");
       AddOrientation(path, 6);
     },
     DecodeWithPixbuf},
    {"png", ".png",
     [](int width, int height, const std::string& path) {
       Save(width, height, path, "png", "compression", "1");
     },
     DecodeWithPixbuf},
    {"tiff", ".tif",
     [](int width, int height, const std::string& path) {
       Save(width, height, path, "tiff", "compression", "5");
     },
     DecodeWithPixbuf},
    {"webp", ".webp",
     [](int width, int height, const std::string& path) {
       Save(width, height, path, "webp", "quality", "90");
     },
     DecodeWithPixbuf},
    {"gif", ".gif", WriteGif, DecodeWithPixbuf},
#ifdef QUILLFEN_BENCH_HEIF
    {"heic", ".heic", WriteHeic, DecodeHeif},
    {"avif", ".avif", WriteAvif, DecodeHeif},
#endif
#ifdef QUILLFEN_BENCH_RAW
    {"dng", ".dng", WriteDng, DecodeRaw},
#endif
};

void MakePicture(const Kind& kind, int width, int height, const std::string& name) {
  std::string file = name;
  file[file.find('/')] = '-';
  const std::string path = folder + "/" + file + kind.suffix;
  pictures[name] = path;  // removed at the end, even if half written
  kind.write(width, height, path);
}

// Sparse files (a few KiB on the disk) that start as pictures and go on for gigabytes.
struct Giant {
  const char* name;
  std::string_view start;
  off_t size;
};

constexpr off_t kGiB = off_t{1} << 30;
const Giant kGiants[] = {
    {"giant/icns-4GB.icns", std::string_view("icns\xFF\xFF\xFF\xFF", 8), 4 * kGiB},
    {"giant/svg-1GB.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)",
     kGiB},
    {"giant/xpm-3GB.xpm", "/* XPM */\nstatic char *x[] = {\n\"10 10 2 1\",\n", 3 * kGiB},
    {"giant/avif-1GB.avif",
     std::string_view("\0\0\0\x1C"
                      "ftypavif\0\0\0\0avifmif1miaf",
                      28),
     kGiB},
    {"giant/jpeg-10GB.jpg", "\xFF\xD8", 10 * kGiB},
};

void MakeGiant(const Giant& giant) {
  std::string file = giant.name;
  file[file.find('/')] = '-';
  const std::string path = folder + "/" + file;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << giant.start;
  if (truncate(path.c_str(), giant.size) != 0) throw std::runtime_error(path + ": not made");
  pictures[giant.name] = path;
}

// The pictures' names, each with its kind.
std::vector<std::pair<const Kind*, std::string>> MakePictures() {
  char pattern[] = "/tmp/quillfen-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
  folder = pattern;
  std::vector<std::pair<const Kind*, std::string>> names;
  for (const Kind& kind : kKinds) {
    for (const auto& [megapixels, width, height] :
         {std::tuple{"12", 4032, 3024}, std::tuple{"50", 8192, 6144}}) {
      const std::string name = std::string(kind.name) + "/" + megapixels;
      MakePicture(kind, width, height, name);
      names.emplace_back(&kind, name);
    }
  }
  for (const Giant& giant : kGiants) MakeGiant(giant);
  return names;
}

void RemovePictures() {
  for (const auto& [name, path] : pictures) std::remove(path.c_str());
  rmdir(folder.c_str());
}

void ReportPeak(benchmark::State& state, long resident_at_start) {
  state.counters["peak_KiB"] =
      benchmark::Counter(static_cast<double>(ProcStatusKiB("VmHWM") - resident_at_start));
}

// A giant need not give a size, only an answer.
void ReadSize(benchmark::State& state, const std::string& name) {
  const picture::Location location = picture::LocationOfArgument(pictures.at(name));
  const bool giant = name.starts_with("giant/");
  ResetPeakMemory();
  const long resident = ProcStatusKiB("VmRSS");
  for (auto _ : state) {
    const picture::SizeOrFailure size = picture::ReadSize(location);
    if (!giant && !std::holds_alternative<picture::Size>(size)) state.SkipWithError("no size");
    benchmark::DoNotOptimize(size);
  }
  ReportPeak(state, resident);
}

void Decode(benchmark::State& state, const Kind& kind, const std::string& name) {
  const std::string path = pictures.at(name);
  ResetPeakMemory();
  const long resident = ProcStatusKiB("VmRSS");
  for (auto _ : state) {
    if (!kind.decode(path)) state.SkipWithError("not decoded");
  }
  ReportPeak(state, resident);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<std::pair<const Kind*, std::string>> names;
  try {
    names = MakePictures();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_picture_size: %s\n", error.what());
    RemovePictures();
    return 1;
  }
  for (const auto& [kind, name] : names) {
    benchmark::RegisterBenchmark(("ReadSize/" + name).c_str(), ReadSize, name)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Decode/" + name).c_str(), Decode, *kind, name)
        ->Unit(benchmark::kMillisecond);
  }
  for (const Giant& giant : kGiants) {
    benchmark::RegisterBenchmark((std::string("ReadSize/") + giant.name).c_str(), ReadSize,
                                 std::string(giant.name))
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemovePictures();
  return 0;
}
