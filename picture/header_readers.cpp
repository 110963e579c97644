#include "picture/header_readers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "picture/bytes.h"

namespace picture {

namespace {

// What a PNG may hold before its image data (text, colour profiles, palettes): the chunks
// walked over to find an eXIf.
constexpr int kMaxPngChunks = 10000;
constexpr int kMaxWebpChunks = 10000;
// An XPM's values line comes after the comment and the declaration that open the file.
constexpr std::size_t kXpmHeadBytes = 64 * 1024;

constexpr std::string_view kExifStart("Exif\0\0", 6);

}  // namespace

SizeOrFailure AsShown(std::uint64_t width, std::uint64_t height, int orientation) {
  if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) {
    return Failure::kDamagedHeader;
  }
  const bool turned = SwapsWidthAndHeight(orientation);
  const int stored_width = static_cast<int>(width);
  const int stored_height = static_cast<int>(height);
  return turned ? Size{stored_height, stored_width, {}, true}
                : Size{stored_width, stored_height, {}, false};
}

int ExifOrientation(const ReadAt& read, std::uint64_t base, std::uint64_t length) {
  std::array<std::uint8_t, kExifStart.size()> start;
  if (length >= start.size() && ReadExactly(read, base, start) && StartsWith(start, kExifStart)) {
    base += start.size();
    length -= start.size();
  }
  const std::optional<DirectoryFields> fields = ReadFirstDirectory(Within(read, base, length));
  return fields ? fields->orientation : 1;
}

SizeOrFailure ReadTiff(const ReadAt& read) {
  const std::optional<DirectoryFields> fields = ReadFirstDirectory(read);
  if (!fields || !fields->width || !fields->height) return Failure::kDamagedHeader;
  return AsShown(*fields->width, *fields->height, fields->orientation);
}

bool StartsLikeJpeg(std::span<const std::uint8_t> head) { return StartsWith(head, "\xFF\xD8"); }

namespace {

// Where the next marker's code is, at or after `at`, as libjpeg finds it: bytes other than FF
// before it are passed over (stray bytes: libjpeg warns and reads on), as are the fill bytes FF
// before its code and a stuffed FF 00. None when the walk's reads run out or the file ends first.
std::optional<std::uint64_t> NextMarkerCode(ReadWindow& window, std::uint64_t at) {
  bool after_ff = false;
  for (; window.Reads() <= kJpegWalkReads; ++at) {
    const std::optional<std::uint8_t> byte = window.Byte(at);
    if (!byte) return std::nullopt;
    if (after_ff && *byte != 0xFF) {
      if (*byte != 0) return at;
      after_ff = false;  // FF 00 is no marker
    } else if (*byte == 0xFF) {
      after_ff = true;
    }
  }
  return std::nullopt;
}

}  // namespace

SizeOrFailure ReadJpeg(const ReadAt& read) {
  constexpr std::uint8_t kApp1 = 0xE1;
  constexpr std::uint8_t kStartOfScan = 0xDA;
  constexpr std::uint8_t kEndOfImage = 0xD9;
  int orientation = 1;
  bool exif_seen = false;
  std::optional<Size> stored;
  ReadWindow window(read);
  // The segments up to the scan: the frame header's size, and the orientation in an EXIF block
  // before the scan, which some writers put after the frame header.
  for (std::uint64_t at = 2; window.Reads() <= kJpegWalkReads;) {  // after start of image
    const std::optional<std::uint64_t> code = NextMarkerCode(window, at);
    const auto segment = code ? window.At(*code, 3) : std::nullopt;
    if (!segment) break;
    const std::uint8_t marker = (*segment)[0];
    if (marker == kStartOfScan || marker == kEndOfImage) break;
    const bool standalone = marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
    if (standalone) {
      at = *code + 1;
      continue;
    }
    const std::uint64_t length = BigEndian16(&(*segment)[1]);
    if (length < 2) break;
    // Start of frame: every kind but the Huffman tables (C4), the extension (C8) and the
    // arithmetic coding conditions (CC). The first one counts.
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && !stored) {
      // Precision, then the height and the width.
      const auto sides = length >= 7 ? window.At(*code + 4, 4) : std::nullopt;
      if (!sides) break;
      stored = Size{static_cast<int>(BigEndian16(&(*sides)[2])),
                    static_cast<int>(BigEndian16(sides->data()))};
    }
    if (marker == kApp1 && !exif_seen) {
      const auto start = window.At(*code + 3, kExifStart.size());
      if (start && StartsWith(*start, kExifStart)) {
        exif_seen = true;
        orientation = ExifOrientation(read, *code + 3, length - 2);
      }
    }
    at = *code + 1 + length;
  }
  if (!stored) return Failure::kDamagedHeader;
  return AsShown(static_cast<std::uint32_t>(stored->width),
                 static_cast<std::uint32_t>(stored->height), orientation);
}

bool StartsLikePng(std::span<const std::uint8_t> head) {
  return StartsWith(head, "\x89PNG\r\n\x1A\n");
}

namespace {

constexpr std::size_t kPngSignatureBytes = 8;

// The chunk at `at`; none when the file ends there or its type is not four letters (then it is
// no chunk) or its length beyond PNG's bound.
std::optional<std::pair<std::uint64_t, std::array<char, 4>>> ChunkAt(const ReadAt& read,
                                                                     std::uint64_t at) {
  std::array<std::uint8_t, 8> chunk;
  if (!ReadExactly(read, at, chunk)) return std::nullopt;
  const std::uint64_t length = BigEndian32(chunk.data());
  std::array<char, 4> type;
  std::memcpy(type.data(), &chunk[4], type.size());
  const bool letters = std::all_of(type.begin(), type.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
  if (!letters || length > kLargestSide) return std::nullopt;
  return std::pair(length, type);
}

bool Is(const std::array<char, 4>& type, std::string_view name) {
  return std::string_view(type.data(), type.size()) == name;
}

// The orientation in an eXIf chunk before the image data (IDAT), after the chunk at `at`: one
// after the image data is not read, as PNG's third edition says and as viewers do.
int PngOrientation(const ReadAt& read, std::uint64_t at) {
  for (int chunks = 0; chunks < kMaxPngChunks; ++chunks) {
    const auto chunk = ChunkAt(read, at);
    if (!chunk || Is(chunk->second, "IDAT") || Is(chunk->second, "IEND")) return 1;
    if (Is(chunk->second, "eXIf")) return ExifOrientation(read, at + 8, chunk->first);
    at += 8 + chunk->first + 4;  // the chunk's CRC follows its data
  }
  return 1;
}

}  // namespace

SizeOrFailure ReadPng(const ReadAt& read) {
  // The header chunk (IHDR) comes first; in Apple's iOS PNGs after a CgBI chunk of its own,
  // which exiftool and image-size pass over.
  std::uint64_t at = kPngSignatureBytes;
  auto chunk = ChunkAt(read, at);
  constexpr std::uint64_t kLongestCgbi = 16;
  if (chunk && Is(chunk->second, "CgBI") && chunk->first <= kLongestCgbi) {
    at += 8 + chunk->first + 4;
    chunk = ChunkAt(read, at);
  }
  std::array<std::uint8_t, 8> sides;
  if (!chunk || !Is(chunk->second, "IHDR") || chunk->first != 13 ||
      !ReadExactly(read, at + 8, sides)) {
    return Failure::kDamagedHeader;
  }
  const std::uint32_t width = BigEndian32(sides.data());
  const std::uint32_t height = BigEndian32(&sides[4]);
  // A damaged header says so before the walk over the chunks.
  if (std::holds_alternative<Failure>(AsShown(width, height, 1))) return Failure::kDamagedHeader;
  return AsShown(width, height, PngOrientation(read, at + 8 + 13 + 4));
}

bool StartsLikeWebp(std::span<const std::uint8_t> head) {
  return StartsWith(head, "RIFF") && head.size() >= 12 && StartsWith(head.subspan(8), "WEBP");
}

SizeOrFailure ReadWebp(const ReadAt& read) {
  std::array<std::uint8_t, 12> riff;
  if (!ReadExactly(read, 0, riff)) return Failure::kDamagedHeader;
  const std::uint64_t end = 8 + std::uint64_t{LittleEndian32(&riff[4])};
  std::array<std::uint8_t, 8 + 10> chunk;  // fourcc, size and the first bytes of the data
  std::uint64_t at = riff.size();
  if (!ReadExactly(read, at, chunk)) return Failure::kDamagedHeader;
  const std::string_view first(reinterpret_cast<const char*>(chunk.data()), 4);
  const std::uint64_t first_size = LittleEndian32(&chunk[4]);
  const std::uint8_t* data = &chunk[8];
  if (first == "VP8 ") {
    // A key frame's tag (its lowest bit clear), the start code, then 14-bit width and height.
    if (first_size < 10 || (data[0] & 1) != 0 ||
        !StartsWith(std::span(data + 3, 3), "\x9D\x01\x2A")) {
      return Failure::kDamagedHeader;
    }
    return AsShown(LittleEndian16(data + 6) & 0x3FFF, LittleEndian16(data + 8) & 0x3FFF, 1);
  }
  if (first == "VP8L") {
    // The signature, then the width and height less one in 14 bits each.
    if (first_size < 5 || data[0] != 0x2F) return Failure::kDamagedHeader;
    const std::uint32_t bits = LittleEndian32(data + 1);
    return AsShown((bits & 0x3FFF) + 1, (bits >> 14 & 0x3FFF) + 1, 1);
  }
  if (first != "VP8X" || first_size < 10) return Failure::kDamagedHeader;
  // Flags, three reserved bytes, then the canvas's width and height less one in 24 bits each.
  const std::uint32_t width = LittleEndian24(data + 4) + 1;
  const std::uint32_t height = LittleEndian24(data + 7) + 1;
  int orientation = 1;
  for (int chunks = 0; chunks < kMaxWebpChunks && at + 8 <= end; ++chunks) {
    if (!ReadExactly(read, at, std::span(chunk).first(8))) break;
    const std::uint64_t size = LittleEndian32(&chunk[4]);
    if (StartsWith(chunk, "EXIF")) {
      orientation = ExifOrientation(read, at + 8, size);
      break;
    }
    at += 8 + size + (size & 1);  // a chunk's data is padded to an even length
  }
  return AsShown(width, height, orientation);
}

bool StartsLikeXpm(std::span<const std::uint8_t> head) {
  // What gdk-pixbuf's XPM loader would be given: the marks that identify the XPM type.
  return StartsWith(head, "/* XPM */") || StartsWith(head, "! XPM2");
}

namespace {

// The first four unsigned decimal numbers of `line`, separated by blanks; none when one is
// missing or longer than ten digits.
std::optional<std::array<std::uint64_t, 4>> ValuesIn(std::string_view line) {
  const ReadAt read = OverText(line);
  TextCursor text(read, line.size());
  std::array<std::uint64_t, 4> values{};
  for (std::uint64_t& value : values) {
    text.SkipBlanks();
    const std::optional<std::uint64_t> number = text.Number();
    if (!number) return std::nullopt;
    value = *number;
  }
  if (text.Peek() && !IsBlank(*text.Peek())) return std::nullopt;
  return values;
}

}  // namespace

SizeOrFailure ReadXpm(const ReadAt& read, std::uint64_t file_size) {
  std::vector<std::uint8_t> bytes(kXpmHeadBytes);
  bytes.resize(read(0, bytes));
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string_view line;
  if (text.starts_with("! XPM2")) {
    // Lines; the first after the mark that is not a comment ("!") holds the values.
    std::size_t at = text.find('\n');
    while (at != std::string_view::npos && text.substr(at + 1).starts_with("!")) {
      at = text.find('\n', at + 1);
    }
    if (at == std::string_view::npos) return Failure::kDamagedHeader;
    line = text.substr(at + 1);
    line = line.substr(0, std::min(line.find('\n'), line.size()));
  } else {
    // A C array of strings, "static char *name[] = {", whose first string holds the values.
    const ReadAt read_text = OverBytes(bytes);
    TextCursor source(read_text, bytes.size());
    bool opened = false;
    while (!opened && source.Peek()) {
      source.SkipBlanksAndComments(Comments::kC);
      opened = source.Take('{');
      if (!opened) source.Advance();
    }
    source.SkipBlanksAndComments(Comments::kC);
    if (!opened || !source.Take('"')) return Failure::kDamagedHeader;
    line = text.substr(source.Offset());
    const std::size_t end = line.find('"');
    if (end == std::string_view::npos) return Failure::kDamagedHeader;
    line = line.substr(0, end);
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::optional<std::array<std::uint64_t, 4>> values = ValuesIn(line);
  if (!values) return Failure::kDamagedHeader;
  const auto [width, height, colours, characters_per_pixel] = *values;
  // gdk-pixbuf's XPM loader takes up to 31 characters for a pixel.
  if (colours == 0 || characters_per_pixel == 0 || characters_per_pixel > 31) {
    return Failure::kDamagedHeader;
  }
  // Each of `height` rows of pixels holds `width` pixels of that many characters.
  const std::uint64_t row = width * characters_per_pixel;
  if (row == 0 || row > file_size || file_size / row < height) return Failure::kDamagedHeader;
  return AsShown(width, height, 1);
}

}  // namespace picture
