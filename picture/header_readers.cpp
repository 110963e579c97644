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

// However a file is made, a walk over its segments or chunks takes at most this many steps, each
// one read of a few bytes (a JPEG's search for its next marker past stray or fill bytes reads up
// to 4 KiB a step): a few milliseconds per thousand on a local disk.
constexpr int kMaxJpegSegments = 1000;
// libpng writes the image data in chunks of 8 KiB: this covers 1.6 GB of it.
constexpr int kMaxPngChunks = 200000;
constexpr int kMaxWebpChunks = 10000;
// An XPM's values line comes after the comment and the declaration that open the file.
constexpr std::size_t kXpmHeadBytes = 64 * 1024;

constexpr std::string_view kExifStart("Exif\0\0", 6);

// The bytes of a structure that starts at `base` and is `length` bytes long.
ReadAt Within(const ReadAt& read, std::uint64_t base, std::uint64_t length) {
  return [&read, base, length](std::uint64_t offset, std::span<std::uint8_t> into) {
    if (offset >= length) return std::size_t{0};
    return read(base + offset, into.first(std::min<std::uint64_t>(into.size(), length - offset)));
  };
}

}  // namespace

SizeOrFailure AsShown(std::uint64_t width, std::uint64_t height, int orientation) {
  constexpr std::uint64_t kLargest = std::numeric_limits<int>::max();
  if (width == 0 || height == 0 || width > kLargest || height > kLargest) {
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
// before its code and a stuffed FF 00. Each read here is a step of the walk; none when the steps
// run out or the file ends first.
std::optional<std::uint64_t> NextMarkerCode(const ReadAt& read, std::uint64_t at, int& steps) {
  // Most markers follow the segment before them at once: a short read finds them.
  std::array<std::uint8_t, 4096> bytes;
  std::size_t wanted = 16;
  bool after_ff = false;
  while (steps < kMaxJpegSegments) {
    ++steps;
    const std::size_t got = read(at, std::span(bytes).first(wanted));
    if (got == 0) return std::nullopt;
    for (std::size_t i = 0; i < got; ++i) {
      if (after_ff && bytes[i] != 0xFF) {
        if (bytes[i] != 0) return at + i;
        after_ff = false;  // FF 00 is no marker
      } else if (bytes[i] == 0xFF) {
        after_ff = true;
      }
    }
    at += got;
    wanted = bytes.size();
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
  std::uint64_t at = 2;                 // after the start-of-image marker
  std::array<std::uint8_t, 8> segment;  // marker code, length, and a frame header's first fields
  for (int steps = 0; steps < kMaxJpegSegments;) {
    const std::optional<std::uint64_t> code = NextMarkerCode(read, at, steps);
    if (!code || !ReadExactly(read, *code, std::span(segment).first(3))) break;
    const std::uint8_t marker = segment[0];
    if (marker == kStartOfScan || marker == kEndOfImage) break;
    const bool standalone = marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
    if (standalone) {
      at = *code + 1;
      continue;
    }
    const std::uint64_t length = std::uint64_t{segment[1]} << 8 | segment[2];
    if (length < 2) break;
    // Start of frame: every kind but the Huffman tables (C4), the extension (C8) and the
    // arithmetic coding conditions (CC).
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7 || !ReadExactly(read, *code + 3, std::span(segment).subspan(3))) break;
      const std::uint32_t height = std::uint32_t{segment[4]} << 8 | segment[5];
      const std::uint32_t width = std::uint32_t{segment[6]} << 8 | segment[7];
      return AsShown(width, height, orientation);
    }
    if (marker == kApp1 && !exif_seen) {
      std::array<std::uint8_t, kExifStart.size()> start;
      if (ReadExactly(read, *code + 3, start) && StartsWith(start, kExifStart)) {
        exif_seen = true;
        orientation = ExifOrientation(read, *code + 3, length - 2);
      }
    }
    at = *code + 1 + length;
  }
  return Failure::kDamagedHeader;
}

bool StartsLikePng(std::span<const std::uint8_t> head) {
  return StartsWith(head, "\x89PNG\r\n\x1A\n");
}

namespace {

int PngOrientation(const ReadAt& read) {
  std::uint64_t at = 8;  // after the signature
  std::array<std::uint8_t, 8> chunk;
  for (int chunks = 0; chunks < kMaxPngChunks; ++chunks) {
    if (!ReadExactly(read, at, chunk)) return 1;
    const std::uint64_t length = BigEndian32(chunk.data());
    const std::string_view type(reinterpret_cast<const char*>(&chunk[4]), 4);
    // A chunk's type is four letters; anything else is not a chunk.
    const bool letters = std::all_of(type.begin(), type.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    if (!letters || length > 0x7FFFFFFF || type == "IEND") return 1;
    if (type == "eXIf") return ExifOrientation(read, at + chunk.size(), length);
    at += chunk.size() + length + 4;  // the chunk's CRC follows its data
  }
  return 1;
}

}  // namespace

SizeOrFailure ReadPng(const ReadAt& read) {
  // The signature, then the header chunk: its length (13), its type, the width and the height.
  std::array<std::uint8_t, 8 + 8 + 8> start;
  if (!ReadExactly(read, 0, start) || !StartsWith(std::span(start).subspan(8), "\0\0\0\x0DIHDR")) {
    return Failure::kDamagedHeader;
  }
  const std::uint32_t width = BigEndian32(&start[16]);
  const std::uint32_t height = BigEndian32(&start[20]);
  // A damaged header says so before the walk over the chunks.
  if (std::holds_alternative<Failure>(AsShown(width, height, 1))) return Failure::kDamagedHeader;
  return AsShown(width, height, PngOrientation(read));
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

// A C source's text: skips blanks and comments.
class CText {
 public:
  explicit CText(std::string_view text) : text_(text) {}

  // Moves past blanks and comments, and then past `c` if it is next. Whether it was.
  bool Take(char c) {
    SkipBlanksAndComments();
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  // Moves to the first `c` outside a comment, and past it. Whether there was one.
  bool SkipPast(char c) {
    while (at_ < text_.size()) {
      if (Take(c)) return true;
      if (at_ < text_.size()) ++at_;
    }
    return false;
  }

  std::string_view Rest() const { return text_.substr(std::min(at_, text_.size())); }

 private:
  void SkipBlanksAndComments() {
    for (;;) {
      while (at_ < text_.size() &&
             std::string_view(" \t\r\n").find(text_[at_]) != std::string_view::npos) {
        ++at_;
      }
      if (text_.substr(at_).starts_with("/*")) {
        const std::size_t end = text_.find("*/", at_ + 2);
        at_ = end == std::string_view::npos ? text_.size() : end + 2;
      } else if (text_.substr(at_).starts_with("//")) {
        const std::size_t end = text_.find('\n', at_);
        at_ = end == std::string_view::npos ? text_.size() : end + 1;
      } else {
        return;
      }
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// The first four unsigned decimal numbers of `line`, separated by blanks; none when one is
// missing or longer than ten digits.
std::optional<std::array<std::uint64_t, 4>> ValuesIn(std::string_view line) {
  std::array<std::uint64_t, 4> values{};
  std::size_t at = 0;
  for (std::uint64_t& value : values) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const std::size_t start = at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
      if (at - start == 10) return std::nullopt;
      value = value * 10 + static_cast<std::uint64_t>(line[at] - '0');
      ++at;
    }
    if (at == start) return std::nullopt;
  }
  if (at < line.size() && line[at] != ' ' && line[at] != '\t') return std::nullopt;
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
    CText source(text);
    if (!source.SkipPast('{') || !source.Take('"')) return Failure::kDamagedHeader;
    line = source.Rest();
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
