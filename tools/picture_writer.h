// Writers of the HEIF, AVIF, DNG and JPEG XL pictures that the tests and the benchmarks read, so
// that none is kept in the repository. Each throws std::runtime_error when it cannot write the
// file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace picture_writer {

enum class HeifCodec { kHevc, kAv1 };  // a HEIC, an AVIF

struct HeifPicture {
  int width = 0;
  int height = 0;
  // How the container (irot, imir) turns the stored picture: 1 to 8, numbered as EXIF numbers
  // them.
  int orientation = 1;
  // An EXIF block stored with the picture; none if empty.
  std::vector<std::uint8_t> exif;
  // The encoder's fastest settings, for large pictures: x265's ultrafast preset, aom's real-time
  // mode at speed 9.
  bool fastest = false;
};

void WriteHeif(const std::string& path, HeifCodec codec, const HeifPicture& picture);

// An EXIF block (a big-endian TIFF structure) whose one field is the orientation.
std::vector<std::uint8_t> ExifWithOrientation(int orientation);

// A small HEIC whose EXIF item claims 512 MiB, the file made that long with a hole.
void WriteHeicWithHugeExif(const std::string& path);

// A DNG as cameras write them: a small RGB preview in the first directory (NewSubfileType 1),
// the raw colour-filter samples (16 bits, RGGB, not compressed) in a SubIFD, the orientation in
// the first directory. The raw samples are a hole in the file, costing no disk.
struct DngPicture {
  std::uint32_t preview_width = 0;
  std::uint32_t preview_height = 0;
  std::uint32_t raw_width = 0;
  std::uint32_t raw_height = 0;
  std::uint32_t orientation = 1;
};

void WriteDng(const std::string& path, const DngPicture& picture);

// A JPEG XL picture stored WIDTH x HEIGHT, to be shown turned as ORIENTATION (1 to 8, numbered as
// EXIF numbers them) says: a bare codestream, or one in the file format's container.
void WriteJxl(const std::string& path, std::uint32_t width, std::uint32_t height,
              std::uint32_t orientation, bool container);

}  // namespace picture_writer
