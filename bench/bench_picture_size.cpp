// Reading a picture's size from its headers against decoding the picture with gdk-pixbuf, for
// JPEG (with an EXIF orientation, as phones write it), PNG, TIFF, WebP and GIF files of 12 and
// 50 megapixels, made in a temporary folder when the benchmark starts; and reading the size of
// sparse files of gigabytes that claim to be pictures. Besides the time, each benchmark reports
// `peak_KiB`: how far the process's peak resident memory rose above its resident memory at the
// start of the benchmark.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "picture/picture_size.h"

namespace {

// A kind of picture: a name, the file's suffix, and how a picture of that kind is written from
// pixels. Another kind is added by adding a line to kKinds.
struct Kind {
  const char* name;
  const char* suffix;
  void (*write)(GdkPixbuf* pixels, const std::string& path);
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

void Save(GdkPixbuf* pixels, const std::string& path, const char* type, const char* option,
          const char* value) {
  GError* error = nullptr;
  if (!gdk_pixbuf_save(pixels, path.c_str(), type, &error, option, value, nullptr)) {
    const std::string message = path + ": " + error->message;
    g_error_free(error);
    throw std::runtime_error(message);
  }
}

// A GIF with a palette of 256 greys, its pixels in codes of 9 bits that the LZW compression
// leaves as they are (a clear code before the table would need wider ones): quick to write at
// any size, which ImageMagick is not.
void WriteGif(GdkPixbuf* pixels, const std::string& path) {
  const int width = gdk_pixbuf_get_width(pixels);
  const int height = gdk_pixbuf_get_height(pixels);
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

constexpr Kind kKinds[] = {
    {"jpeg", ".jpg",
     [](GdkPixbuf* pixels, const std::string& path) {
       Save(pixels, path, "jpeg", "quality", "90");
       AddOrientation(path, 6);
     }},
    {"png", ".png",
     [](GdkPixbuf* pixels, const std::string& path) {
       Save(pixels, path, "png", "compression", "1");
     }},
    {"tiff", ".tif",
     [](GdkPixbuf* pixels, const std::string& path) {
       Save(pixels, path, "tiff", "compression", "5");
     }},
    {"webp", ".webp",
     [](GdkPixbuf* pixels, const std::string& path) {
       Save(pixels, path, "webp", "quality", "90");
     }},
    {"gif", ".gif", WriteGif},
};

void MakePicture(const Kind& kind, int width, int height, const std::string& name) {
  GdkPixbuf* pixels = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  // Rows of changing colour: something for the encoders to do, quickly.
  const int stride = gdk_pixbuf_get_rowstride(pixels);
  guchar* row = gdk_pixbuf_get_pixels(pixels);
  for (int y = 0; y < height; ++y, row += stride) {
    for (int x = 0; x < width * 3; ++x) row[x] = static_cast<guchar>((x / 3 + y) & 0xFF);
  }
  std::string file = name;
  file[file.find('/')] = '-';
  const std::string path = folder + "/" + file + kind.suffix;
  try {
    kind.write(pixels, path);
  } catch (...) {
    g_object_unref(pixels);
    throw;
  }
  g_object_unref(pixels);
  pictures[name] = path;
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

std::vector<std::string> MakePictures() {
  char pattern[] = "/tmp/quillfen-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
  folder = pattern;
  std::vector<std::string> names;
  for (const Kind& kind : kKinds) {
    for (const auto& [megapixels, width, height] :
         {std::tuple{"12", 4032, 3024}, std::tuple{"50", 8192, 6144}}) {
      const std::string name = std::string(kind.name) + "/" + megapixels;
      MakePicture(kind, width, height, name);
      names.push_back(name);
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

void Decode(benchmark::State& state, const std::string& name) {
  const std::string path = pictures.at(name);
  ResetPeakMemory();
  const long resident = ProcStatusKiB("VmRSS");
  for (auto _ : state) {
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
    if (picture == nullptr) state.SkipWithError("not decoded");
    benchmark::DoNotOptimize(picture);
    g_object_unref(picture);
  }
  ReportPeak(state, resident);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (const std::string& name : MakePictures()) {
    benchmark::RegisterBenchmark(("ReadSize/" + name).c_str(), ReadSize, name)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Decode/" + name).c_str(), Decode, name)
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
