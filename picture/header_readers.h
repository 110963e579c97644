// The program's own readers of picture headers: each reads a bounded number of bytes, at offsets
// that the file's structure gives, through a ReadAt (which stops answering once the reading is
// cancelled), and never decodes a picture.
#pragma once

#include <cstdint>
#include <span>

#include "picture/bytes.h"
#include "picture/picture_size.h"
#include "picture/tiff_directory.h"

namespace picture {

// The size as shown, from a stored size and an EXIF orientation; a damaged header when either
// side is 0 or larger than an int holds.
SizeOrFailure AsShown(std::uint64_t width, std::uint64_t height, int orientation);

// The orientation in an EXIF block of `length` bytes at `base`: a TIFF structure, or one after
// the "Exif\0\0" that some writers put before it. 1 when there is none.
int ExifOrientation(const ReadAt& read, std::uint64_t base, std::uint64_t length);

// A TIFF or BigTIFF file: its first directory's size and orientation.
SizeOrFailure ReadTiff(const ReadAt& read);

// A JPEG file (it starts FF D8): the size in its frame header and the orientation in the first
// APP1 EXIF block before the scan (before or after the frame header), found by walking the
// segments by their lengths. However many segments there are, the walk reads the file at most
// kJpegWalkReads times, a few KiB each: segments that lie close together (a thousand comments)
// come from one read.
constexpr int kJpegWalkReads = 1024;
bool StartsLikeJpeg(std::span<const std::uint8_t> head);
SizeOrFailure ReadJpeg(const ReadAt& read);

// A PNG file: the size in its header chunk (IHDR, the first, or the second after an iOS PNG's
// CgBI chunk), and the orientation in an eXIf chunk before the image data (IDAT).
bool StartsLikePng(std::span<const std::uint8_t> head);
SizeOrFailure ReadPng(const ReadAt& read);

// A WebP file (RIFF, "WEBP"): the size in its VP8, VP8L or VP8X chunk, and the orientation in
// its EXIF chunk.
bool StartsLikeWebp(std::span<const std::uint8_t> head);
SizeOrFailure ReadWebp(const ReadAt& read);

// An XPM file ("/* XPM */", or "! XPM2"): the width and height in its values line. The file,
// `file_size` bytes long, must be long enough for the rows of pixels that the line promises.
bool StartsLikeXpm(std::span<const std::uint8_t> head);
SizeOrFailure ReadXpm(const ReadAt& read, std::uint64_t file_size);

// A Windows icon or cursor (ICO, CUR): the largest picture in its directory, a PNG entry's size
// from its own header (IHDR), which may exceed the directory's 256; entries whose picture is not
// within the file (`file_size` bytes) are passed over.
bool StartsLikeIco(std::span<const std::uint8_t> head);
SizeOrFailure ReadIco(const ReadAt& read, std::uint64_t file_size);

// A GIF file ("GIF8", then 7a or 9a): its logical screen's size; a side that the screen leaves at
// 0 is the first picture's.
bool StartsLikeGif(std::span<const std::uint8_t> head);
SizeOrFailure ReadGif(const ReadAt& read);

// A Windows or OS/2 bitmap ("BM"): the size in its information header, which the file must hold
// whole; a picture stored top-down (a negative height) has the same size.
bool StartsLikeBmp(std::span<const std::uint8_t> head);
SizeOrFailure ReadBmp(const ReadAt& read);

// A GIMP picture (XCF): the canvas's size, after "gimp xcf" and the version.
bool StartsLikeXcf(std::span<const std::uint8_t> head);
SizeOrFailure ReadXcf(const ReadAt& read);

// A Truevision TGA file, which has no mark at its start: its 18-byte header must describe a
// picture that the file is long enough for (an uncompressed one's pixels included), or its
// footer (the file's last 26 bytes) must end "TRUEVISION-XFILE".
bool LooksLikeTga(std::span<const std::uint8_t> head, const ReadAt& read, std::uint64_t file_size);
SizeOrFailure ReadTga(const ReadAt& read);

// The Netpbm formats: PBM, PGM, PPM (P1 to P6), PAM (P7, its WIDTH and HEIGHT lines) and PFM
// (PF, Pf): the numbers of the text header, which may hold comments of any length.
bool StartsLikePnm(std::span<const std::uint8_t> head);
SizeOrFailure ReadPnm(const ReadAt& read);

// A Photoshop document, PSD (version 1) or PSB (version 2, the large document format): the size
// in its header, height first, big-endian, within the format's bounds (30 000 pixels a side for
// PSD, 300 000 for PSB).
bool StartsLikePsd(std::span<const std::uint8_t> head);
bool StartsLikePsb(std::span<const std::uint8_t> head);
SizeOrFailure ReadPsd(const ReadAt& read);

// An X bitmap (XBM): C source that opens (after comments) with "#define NAME_width W" and
// "#define NAME_height H" and declares the bits ("NAME_bits[]").
bool StartsLikeXbm(std::span<const std::uint8_t> head);
SizeOrFailure ReadXbm(const ReadAt& read);

}  // namespace picture
