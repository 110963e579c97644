// The first directory of a TIFF structure, as TIFF files hold it (classic TIFF and BigTIFF) and as
// the EXIF block of a JPEG or PNG file does: the fields that give a picture's size and how it is
// to be turned.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "picture/bytes.h"

namespace picture {

struct DirectoryFields {
  std::optional<std::uint32_t> width;   // ImageWidth
  std::optional<std::uint32_t> height;  // ImageLength
  int orientation = 1;                  // 1 to 8 as EXIF numbers them; 1 when absent or unknown
  // What tells a raw camera file from a plain TIFF.
  std::uint32_t new_subfile_type = 0;        // NewSubfileType; bit 0 marks a reduced copy
  std::optional<std::uint32_t> compression;  // Compression
  std::optional<std::uint32_t> photometric;  // PhotometricInterpretation
  bool dng_version = false;                  // a DNGVersion field
  bool sub_directories = false;              // a SubIFDs field (further pictures)
};

// Whether the bytes begin a TIFF structure in either byte order: classic TIFF ("II*\0" or
// "MM\0*"), or BigTIFF (version 43, with offsets of 8 bytes).
bool StartsLikeTiff(std::span<const std::uint8_t> head);
bool StartsLikeBigTiff(std::span<const std::uint8_t> head);

// The fields of the first directory, or none when the structure is not TIFF or is cut short
// before the end of that directory.
std::optional<DirectoryFields> ReadFirstDirectory(const ReadAt& read);

// Orientations 5 to 8 turn the picture by a quarter: its width is shown as its height.
bool SwapsWidthAndHeight(int orientation);

}  // namespace picture
