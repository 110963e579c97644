// The header readers of the formats whose size lies in a few bytes or lines at the start: ICO and
// CUR, GIF, BMP, XCF, PSD and PSB, TGA, the Netpbm family and XBM.
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "picture/bytes.h"
#include "picture/header_readers.h"

namespace picture {

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1A\n", 8);
// An XBM's defines lie in its first lines; comments may come between them.
constexpr std::size_t kTextHeadBytes = 4096;
constexpr std::size_t kLongTextHeadBytes = 64 * 1024;
// How far into a Netpbm file its header may go: netpbm reads comments of any length; this bounds
// the time one file takes (a few milliseconds).
constexpr std::uint64_t kLongestNetpbmHeader = 4 << 20;

// The first bytes of a file as text: a short read first, and a longer one only when the header
// goes on past it. `parse` answers none when the text ends before the header does.
template <typename Parse>
SizeOrFailure ParseTextHead(const ReadAt& read, Parse parse) {
  for (std::size_t wanted = kTextHeadBytes;; wanted = kLongTextHeadBytes) {
    std::vector<std::uint8_t> bytes(wanted);
    bytes.resize(read(0, bytes));
    if (std::optional<SizeOrFailure> result = parse(AsText(bytes))) return *result;
    if (bytes.size() < wanted || wanted == kLongTextHeadBytes) return Failure::kDamagedHeader;
  }
}

}  // namespace

bool StartsLikeIco(std::span<const std::uint8_t> head) {
  // Reserved 0, the type (1 an icon, 2 a cursor), and at least one entry. A TGA file may start
  // as a cursor does, but its next two bytes are then 0. Every such file is read here, never by
  // gdk-pixbuf's loader, which believes what a damaged directory claims (gigabytes).
  return head.size() >= 6 && head[0] == 0 && head[1] == 0 && (head[2] == 1 || head[2] == 2) &&
         head[3] == 0 && LittleEndian16(&head[4]) > 0;
}

SizeOrFailure ReadIco(const ReadAt& read, std::uint64_t file_size) {
  std::array<std::uint8_t, 6> header;
  if (!ReadExactly(read, 0, header)) return Failure::kDamagedHeader;
  std::vector<std::uint8_t> directory(16 * std::size_t{LittleEndian16(&header[4])});
  if (directory.empty() || !ReadExactly(read, header.size(), directory)) {
    return Failure::kDamagedHeader;
  }
  std::uint64_t best_width = 0;
  std::uint64_t best_height = 0;
  for (std::size_t at = 0; at < directory.size(); at += 16) {
    const std::uint8_t* entry = &directory[at];
    // An entry whose picture does not lie in the file after the directory is damaged.
    const std::uint64_t bytes = LittleEndian32(entry + 8);
    const std::uint64_t offset = LittleEndian32(entry + 12);
    if (bytes == 0 || offset < header.size() + directory.size() || offset > file_size ||
        bytes > file_size - offset) {
      continue;
    }
    // 0 stands for 256.
    std::uint64_t width = entry[0] == 0 ? 256 : entry[0];
    std::uint64_t height = entry[1] == 0 ? 256 : entry[1];
    // A PNG entry: its signature and then its header chunk's width and height.
    std::array<std::uint8_t, 8 + 8 + 8> png;
    if (ReadExactly(read, offset, png) && StartsWith(png, kPngSignature) &&
        StartsWith(std::span(png).subspan(8), std::string_view("\0\0\0\x0DIHDR", 8))) {
      width = BigEndian32(&png[16]);
      height = BigEndian32(&png[20]);
    }
    // Beyond what an int holds, the entry is damaged (and the product would overflow).
    if (width > kLargestSide || height > kLargestSide) continue;
    if (width * height > best_width * best_height) {
      best_width = width;
      best_height = height;
    }
  }
  return AsShown(best_width, best_height, 1);
}

bool StartsLikeGif(std::span<const std::uint8_t> head) { return StartsWith(head, "GIF8"); }

namespace {

constexpr std::size_t kGifHeaderBytes = 13;
// A GIF's blocks before its first picture: extensions, each a label and sub-blocks of up to
// 255 bytes. Each step reads one byte.
constexpr int kMaxGifSteps = 10000;

struct Extent {
  std::uint64_t width;
  std::uint64_t height;
};

// The size in the first image descriptor, found after the global colour table by passing over
// the extensions' sub-blocks by their lengths; none when the file ends or holds no picture.
std::optional<Extent> FirstGifPicture(const ReadAt& read, std::uint8_t screen_flags) {
  std::uint64_t at = kGifHeaderBytes;
  if ((screen_flags & 0x80) != 0) at += std::uint64_t{3} << ((screen_flags & 7) + 1);
  constexpr std::uint8_t kExtension = 0x21;
  constexpr std::uint8_t kImageDescriptor = 0x2C;
  bool in_extension = false;
  for (int steps = 0; steps < kMaxGifSteps; ++steps) {
    std::array<std::uint8_t, 1> byte;
    if (!ReadExactly(read, at, byte)) return std::nullopt;
    if (in_extension) {
      // A sub-block's length, 0 at the end of the extension.
      in_extension = byte[0] != 0;
      at += 1 + byte[0];
    } else if (byte[0] == kExtension) {
      in_extension = true;
      at += 2;  // the introducer and the label
    } else if (byte[0] == kImageDescriptor) {
      // The picture's left and top on the screen, then its width and height.
      std::array<std::uint8_t, 8> place;
      if (!ReadExactly(read, at + 1, place)) return std::nullopt;
      return Extent{LittleEndian16(&place[4]), LittleEndian16(&place[6])};
    } else {
      return std::nullopt;  // the trailer, or bytes that are no block
    }
  }
  return std::nullopt;
}

}  // namespace

SizeOrFailure ReadGif(const ReadAt& read) {
  std::array<std::uint8_t, kGifHeaderBytes> header;
  // The versions: 87a and 89a.
  if (!ReadExactly(read, 0, header) ||
      !(StartsWith(header, "GIF87a") || StartsWith(header, "GIF89a"))) {
    return Failure::kDamagedHeader;
  }
  std::uint64_t width = LittleEndian16(&header[6]);
  std::uint64_t height = LittleEndian16(&header[8]);
  if (width == 0 || height == 0) {
    // ImageMagick (and so the desktop's tools that it serves) takes such a side from the first
    // picture; gdk-pixbuf refuses the file.
    const std::optional<Extent> first = FirstGifPicture(read, header[10]);
    if (!first) return Failure::kDamagedHeader;
    if (width == 0) width = first->width;
    if (height == 0) height = first->height;
  }
  return AsShown(width, height, 1);
}

namespace {

constexpr std::size_t kBmpFileHeaderBytes = 14;
// The information header's lengths: OS/2 1.x (16-bit sizes); OS/2 2.x, which may end early
// after 16 bytes; Windows' from 40 up to version 5's 124.
constexpr std::uint32_t kOs2InfoBytes = 12;
constexpr std::uint32_t kShortestInfoBytes = 16;
constexpr std::uint32_t kLongestInfoBytes = 124;

bool KnownBmpInfoLength(std::uint32_t length) {
  return length == kOs2InfoBytes || (length >= kShortestInfoBytes && length <= kLongestInfoBytes);
}

}  // namespace

// Every file that starts "BM" is read here, never by gdk-pixbuf's loader, which believes the
// length a damaged header claims (a gigabyte for a file of 169 bytes).
bool StartsLikeBmp(std::span<const std::uint8_t> head) { return StartsWith(head, "BM"); }

SizeOrFailure ReadBmp(const ReadAt& read) {
  std::array<std::uint8_t, kBmpFileHeaderBytes + kLongestInfoBytes> header{};
  if (!ReadExactly(read, 0, std::span(header).first(kBmpFileHeaderBytes + 4))) {
    return Failure::kDamagedHeader;
  }
  const std::uint32_t info_bytes = LittleEndian32(&header[kBmpFileHeaderBytes]);
  if (!KnownBmpInfoLength(info_bytes) ||
      !ReadExactly(read, 0, std::span(header).first(kBmpFileHeaderBytes + info_bytes))) {
    return Failure::kDamagedHeader;
  }
  const std::uint8_t* info = &header[kBmpFileHeaderBytes];
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint32_t bits = 0;
  if (info_bytes == kOs2InfoBytes) {
    width = LittleEndian16(info + 4);
    height = LittleEndian16(info + 6);
    bits = LittleEndian16(info + 10);
  } else {
    const auto signed_width = static_cast<std::int32_t>(LittleEndian32(info + 4));
    const auto signed_height = static_cast<std::int32_t>(LittleEndian32(info + 8));
    if (signed_width <= 0 || signed_height == 0 ||
        signed_height == std::numeric_limits<std::int32_t>::min()) {
      return Failure::kDamagedHeader;
    }
    width = static_cast<std::uint64_t>(signed_width);
    height = static_cast<std::uint64_t>(signed_height < 0 ? -signed_height : signed_height);
    bits = LittleEndian16(info + 14);
    // The compression, in every header longer than OS/2 2.x's shortest: the run-length codes,
    // bit fields, and a JPEG or PNG inside.
    constexpr std::uint32_t kLastCompression = 6;
    if (info_bytes >= 20 && LittleEndian32(info + 16) > kLastCompression) {
      return Failure::kDamagedHeader;
    }
  }
  const bool known_bits =
      bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
  if (!known_bits) return Failure::kDamagedHeader;
  return AsShown(width, height, 1);
}

bool StartsLikeXcf(std::span<const std::uint8_t> head) { return StartsWith(head, "gimp xcf "); }

SizeOrFailure ReadXcf(const ReadAt& read) {
  // "gimp xcf file" (version 0) or "gimp xcf v001" and on, a zero byte, then the width and the
  // height in 32 bits, most significant byte first.
  std::array<std::uint8_t, 14 + 8> header;
  if (!ReadExactly(read, 0, header) || header[13] != 0) return Failure::kDamagedHeader;
  const std::string_view version = AsText(std::span(header).subspan(9, 4));
  const bool known = version == "file" || (version[0] == 'v' && IsDigit(version[1]) &&
                                           IsDigit(version[2]) && IsDigit(version[3]));
  if (!known) return Failure::kDamagedHeader;
  return AsShown(BigEndian32(&header[14]), BigEndian32(&header[18]), 1);
}

namespace {

constexpr std::size_t kTgaHeaderBytes = 18;
constexpr std::string_view kTgaFooterMark("TRUEVISION-XFILE.\0", 18);

bool HasTgaFooter(const ReadAt& read, std::uint64_t file_size) {
  std::array<std::uint8_t, 26> footer;
  return file_size >= kTgaHeaderBytes + footer.size() &&
         ReadExactly(read, file_size - footer.size(), footer) &&
         StartsWith(std::span(footer).subspan(8), kTgaFooterMark);
}

}  // namespace

bool LooksLikeTga(std::span<const std::uint8_t> head, const ReadAt& read, std::uint64_t file_size) {
  if (head.size() < kTgaHeaderBytes) return false;
  const std::uint32_t id_length = head[0];
  const std::uint32_t map_type = head[1];
  const std::uint32_t type = head[2];
  const std::uint32_t map_length = LittleEndian16(&head[5]);
  const std::uint32_t map_entry_bits = head[7];
  const std::uint64_t width = LittleEndian16(&head[12]);
  const std::uint64_t height = LittleEndian16(&head[14]);
  const std::uint32_t depth = head[16];
  const std::uint32_t descriptor = head[17];
  // Types 1 and 9 hold indices into a colour map (uncompressed and run-length coded), 2 and 10
  // true colour, 3 and 11 grey.
  const std::uint32_t kind = type & ~8u;
  const bool mapped = kind == 1;
  const bool known_type = (type & 8u) == (type & ~7u) && kind >= 1 && kind <= 3;
  const bool known_map = map_type == 0 || (map_type == 1 && map_length > 0 &&
                                           (map_entry_bits == 15 || map_entry_bits == 16 ||
                                            map_entry_bits == 24 || map_entry_bits == 32));
  const bool known_depth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
  if (!known_type || !known_map || mapped != (map_type == 1) || !known_depth || width == 0 ||
      height == 0 || (descriptor & 0xC0) != 0 || (descriptor & 0x0F) > depth) {
    return false;
  }
  if (HasTgaFooter(read, file_size)) return true;
  // Without the footer: a file long enough for what the header describes.
  const std::uint64_t map_bytes = map_type == 1 ? map_length * ((map_entry_bits + 7) / 8) : 0;
  std::uint64_t least = kTgaHeaderBytes + id_length + map_bytes;
  if ((type & 8u) == 0) least += width * height * ((depth + 7) / 8);
  return file_size >= least;
}

SizeOrFailure ReadTga(const ReadAt& read) {
  std::array<std::uint8_t, kTgaHeaderBytes> header;
  if (!ReadExactly(read, 0, header)) return Failure::kDamagedHeader;
  return AsShown(LittleEndian16(&header[12]), LittleEndian16(&header[14]), 1);
}

bool StartsLikePsd(std::span<const std::uint8_t> head) { return StartsWith(head, "8BPS"); }

bool StartsLikePsb(std::span<const std::uint8_t> head) {
  return StartsWith(head, std::string_view("8BPS\0\2", 6));
}

SizeOrFailure ReadPsd(const ReadAt& read) {
  // After "8BPS": the version, six reserved bytes, the channels, the height, the width, the bits
  // per channel.
  ByteCursor header(read, 4, ByteOrder(true));
  const std::uint32_t version = header.U16();
  header.Skip(6);
  const std::uint32_t channels = header.U16();
  const std::uint64_t height = header.U32();
  const std::uint64_t width = header.U32();
  const std::uint32_t depth = header.U16();
  if (!header.Ok() || (version != 1 && version != 2) || channels < 1 || channels > 56 ||
      !(depth == 1 || depth == 8 || depth == 16 || depth == 32)) {
    return Failure::kDamagedHeader;
  }
  const std::uint64_t largest = version == 1 ? 30000 : 300000;
  if (width > largest || height > largest) return Failure::kDamagedHeader;
  return AsShown(width, height, 1);
}

bool StartsLikePnm(std::span<const std::uint8_t> head) {
  // The kind, then a blank or (as netpbm reads it) a comment straight after.
  if (head.size() < 3 || head[0] != 'P' ||
      !(IsBlank(static_cast<char>(head[2])) || head[2] == '#')) {
    return false;
  }
  return (head[1] >= '1' && head[1] <= '7') || head[1] == 'F' || head[1] == 'f';
}

namespace {

// The next number of a Netpbm header, after blanks and comments, as netpbm reads it: a blank or
// a comment must end it. `damaged` is set when there is none so ended.
std::uint64_t NetpbmNumber(TextCursor& text, bool& damaged) {
  text.SkipBlanksAndComments(Comments::kNetpbm);
  const std::optional<std::uint64_t> number = text.Number();
  const std::optional<char> next = text.Peek();
  if (!number || !next || !(IsBlank(*next) || *next == '#')) damaged = true;
  return number.value_or(0);
}

// The next word, after blanks and comments; empty where the header ends.
std::string NetpbmWord(TextCursor& text) {
  constexpr std::size_t kLongestKeyword = 16;
  text.SkipBlanksAndComments(Comments::kNetpbm);
  std::string word = text.Word(kLongestKeyword);
  return text.Peek() ? word : std::string();
}

SizeOrFailure ReadPam(TextCursor& text) {
  std::optional<std::uint64_t> width;
  std::optional<std::uint64_t> height;
  bool damaged = false;
  // Lines of a keyword and its value, up to ENDHDR; a TUPLTYPE's value is words of its own.
  for (;;) {
    const std::string word = NetpbmWord(text);
    if (word.empty()) return Failure::kDamagedHeader;
    if (word == "ENDHDR") break;
    if (word == "WIDTH" || word == "HEIGHT") {
      (word == "WIDTH" ? width : height) = NetpbmNumber(text, damaged);
    }
  }
  if (damaged || !width || !height) return Failure::kDamagedHeader;
  return AsShown(*width, *height, 1);
}

}  // namespace

SizeOrFailure ReadPnm(const ReadAt& read) {
  TextCursor text(read, kLongestNetpbmHeader);
  if (!text.Take('P') || !text.Peek()) return Failure::kDamagedHeader;
  const char kind = *text.Peek();
  text.Advance();
  if (kind == '7') return ReadPam(text);
  // The width, the height, and then (but in a bitmap, P1 and P4) the largest value, or the
  // scale and byte order of a PFM.
  bool damaged = false;
  const std::uint64_t width = NetpbmNumber(text, damaged);
  const std::uint64_t height = NetpbmNumber(text, damaged);
  if (kind == 'F' || kind == 'f') {
    damaged = damaged || NetpbmWord(text).empty();
  } else if (kind != '1' && kind != '4') {
    const std::uint64_t largest = NetpbmNumber(text, damaged);
    damaged = damaged || largest == 0 || largest > 65535;
  }
  if (damaged) return Failure::kDamagedHeader;
  return AsShown(width, height, 1);
}

namespace {

// Passes over blanks and C comments.
std::string_view AfterBlanksAndComments(std::string_view text) {
  const ReadAt read = OverText(text);
  TextCursor cursor(read, text.size());
  cursor.SkipBlanksAndComments(Comments::kC);
  return text.substr(cursor.Offset());
}

struct XbmSize {
  std::optional<std::uint64_t> width;
  std::optional<std::uint64_t> height;
  bool ended = false;    // the text ended within the defines
  bool damaged = false;  // a width or height that is not a number
};

// The "#define NAME_width W" and "#define NAME_height H" lines that open an XBM file (NAME
// may be missing), and whether its bits are declared after them.
XbmSize XbmDefines(std::string_view text, bool& bits_follow) {
  XbmSize size;
  text = AfterBlanksAndComments(text);
  while (text.starts_with("#define")) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      size.ended = true;
      break;
    }
    std::string_view line = text.substr(7, end - 7);
    text = AfterBlanksAndComments(text.substr(end + 1));
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    const std::size_t name_end = std::min(line.find_first_of(" \t"), line.size());
    const std::string_view name = line.substr(0, name_end);
    line.remove_prefix(name_end);
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    const auto named = [&name](std::string_view what) {
      return name == what || (name.size() > what.size() && name.ends_with(what) &&
                              name[name.size() - what.size() - 1] == '_');
    };
    std::optional<std::uint64_t>* field = named("width")    ? &size.width
                                          : named("height") ? &size.height
                                                            : nullptr;
    if (field == nullptr) continue;
    *field = WholeNumber(line);
    if (!*field) size.damaged = true;
  }
  bits_follow = text.find("bits[") != std::string_view::npos;
  return size;
}

}  // namespace

bool StartsLikeXbm(std::span<const std::uint8_t> head) {
  bool bits_follow = false;
  const XbmSize size = XbmDefines(AsText(head), bits_follow);
  return size.width && size.height && bits_follow;
}

SizeOrFailure ReadXbm(const ReadAt& read) {
  return ParseTextHead(read, [](std::string_view text) -> std::optional<SizeOrFailure> {
    bool bits_follow = false;
    const XbmSize size = XbmDefines(text, bits_follow);
    if (size.ended) return std::nullopt;
    if (size.damaged || !size.width || !size.height) return Failure::kDamagedHeader;
    return AsShown(*size.width, *size.height, 1);
  });
}

}  // namespace picture
