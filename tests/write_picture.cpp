// Writes the HEIF, AVIF and raw pictures that tests/pictures/make_pictures.sh needs, with
// tools/picture_writer:
//   write_picture heic|avif FILE WIDTH HEIGHT [ORIENTATION [EXIF_ORIENTATION]]
//     a picture stored WIDTH x HEIGHT, turned by the container (irot, imir) as ORIENTATION says
//     (1 to 8, numbered as EXIF numbers them), with an EXIF block holding EXIF_ORIENTATION
//   write_picture heic-huge-exif FILE
//     a small HEIC whose EXIF item claims 512 MiB, the file made that long with a hole
//   write_picture dng FILE PREVIEW_WIDTH PREVIEW_HEIGHT RAW_WIDTH RAW_HEIGHT ORIENTATION
//     a DNG with a small preview in the first directory and the raw picture in a SubIFD
//   write_picture jxl|jxl-container FILE WIDTH HEIGHT ORIENTATION
//     a JPEG XL picture stored WIDTH x HEIGHT, to be shown as ORIENTATION says
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <vector>

#include "tools/picture_writer.h"

namespace {

int Number(const char* text) { return std::atoi(text); }

std::uint32_t Unsigned(const char* text) { return static_cast<std::uint32_t>(Number(text)); }

}  // namespace

int main(int argc, char** argv) try {
  using namespace picture_writer;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() >= 4 && args.size() <= 6 && (args[0] == "heic" || args[0] == "avif")) {
    HeifPicture picture{.width = Number(argv[3]), .height = Number(argv[4])};
    if (args.size() > 4) picture.orientation = Number(argv[5]);
    if (args.size() > 5) picture.exif = ExifWithOrientation(Number(argv[6]));
    WriteHeif(argv[2], args[0] == "heic" ? HeifCodec::kHevc : HeifCodec::kAv1, picture);
  } else if (args.size() == 2 && args[0] == "heic-huge-exif") {
    WriteHeicWithHugeExif(argv[2]);
  } else if (args.size() == 7 && args[0] == "dng") {
    WriteDng(argv[2], {.preview_width = Unsigned(argv[3]),
                       .preview_height = Unsigned(argv[4]),
                       .raw_width = Unsigned(argv[5]),
                       .raw_height = Unsigned(argv[6]),
                       .orientation = Unsigned(argv[7])});
  } else if (args.size() == 5 && (args[0] == "jxl" || args[0] == "jxl-container")) {
    WriteJxl(argv[2], Unsigned(argv[3]), Unsigned(argv[4]), Unsigned(argv[5]),
             args[0] == "jxl-container");
  } else {
    std::fprintf(stderr, "usage: write_picture heic|avif|heic-huge-exif|dng|jxl FILE ...\n");
    return 1;
  }
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "write_picture: %s\n", error.what());
  return 1;
}
