// Reading a picture's size from its headers against decoding the picture with gdk-pixbuf, for
// JPEG (with an EXIF orientation, as phones write it), TIFF and PNG files of 12 and 50
// megapixels, made in a temporary folder when the benchmark starts. Besides the time, each
// benchmark reports `peak_KiB`: how far the process's peak resident memory rose above its
// resident memory at the start of the benchmark.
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
#include <vector>

#include "picture/picture_size.h"

namespace {

struct Kind {
  const char* format;  // gdk-pixbuf's name for it
  const char* suffix;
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
  GError* error = nullptr;
  const std::string format = kind.format;
  const bool saved =
      format == "jpeg"
          ? gdk_pixbuf_save(pixels, path.c_str(), "jpeg", &error, "quality", "90", nullptr)
      : format == "png"
          ? gdk_pixbuf_save(pixels, path.c_str(), "png", &error, "compression", "1", nullptr)
          : gdk_pixbuf_save(pixels, path.c_str(), "tiff", &error, "compression", "5", nullptr);
  g_object_unref(pixels);
  if (!saved) throw std::runtime_error(path + ": " + error->message);
  if (format == "jpeg") AddOrientation(path, 6);
  pictures[name] = path;
}

void MakePictures() {
  char pattern[] = "/tmp/quillfen-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
  folder = pattern;
  for (const Kind& kind : {Kind{"jpeg", ".jpg"}, Kind{"tiff", ".tif"}, Kind{"png", ".png"}}) {
    MakePicture(kind, 4032, 3024, std::string(kind.format) + "/12");
    MakePicture(kind, 8192, 6144, std::string(kind.format) + "/50");
  }
}

void RemovePictures() {
  for (const auto& [name, path] : pictures) std::remove(path.c_str());
  rmdir(folder.c_str());
}

void ReportPeak(benchmark::State& state, long resident_at_start) {
  state.counters["peak_KiB"] =
      benchmark::Counter(static_cast<double>(ProcStatusKiB("VmHWM") - resident_at_start));
}

void ReadSize(benchmark::State& state, const std::string& name) {
  const picture::Location location = picture::LocationOfArgument(pictures.at(name));
  ResetPeakMemory();
  const long resident = ProcStatusKiB("VmRSS");
  for (auto _ : state) {
    const picture::SizeOrFailure size = picture::ReadSize(location);
    if (!std::holds_alternative<picture::Size>(size)) state.SkipWithError("no size");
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
  MakePictures();
  for (const char* name : {"jpeg/12", "jpeg/50", "png/12", "png/50", "tiff/12", "tiff/50"}) {
    benchmark::RegisterBenchmark((std::string("ReadSize/") + name).c_str(), ReadSize,
                                 std::string(name))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Decode/") + name).c_str(), Decode, std::string(name))
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemovePictures();
  return 0;
}
