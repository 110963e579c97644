#include "picture/tiff_directory.h"

#include <algorithm>
#include <array>

namespace picture {

namespace {

constexpr std::uint16_t kImageWidth = 256;
constexpr std::uint16_t kImageLength = 257;
constexpr std::uint16_t kOrientation = 274;
constexpr std::uint16_t kNewSubfileType = 254;
constexpr std::uint16_t kCompression = 259;
constexpr std::uint16_t kPhotometric = 262;
constexpr std::uint16_t kSubIfds = 330;
constexpr std::uint16_t kDngVersion = 50706;
constexpr std::uint32_t kShort = 3;
constexpr std::uint32_t kLong = 4;
constexpr std::uint32_t kLong8 = 16;
constexpr std::uint32_t kClassicVersion = 42;
constexpr std::uint32_t kBigTiffVersion = 43;
// libtiff refuses a directory of more entries than this as no directory.
constexpr std::uint64_t kMostEntries = 65535;
// No file is this long: a directory offset beyond it is damage, and the sums below stay small.
constexpr std::uint64_t kFarthestDirectory = std::uint64_t{1} << 60;

// Where classic TIFF and BigTIFF differ: the width of offsets, counts and entries.
struct Layout {
  bool big;

  std::size_t EntryBytes() const { return big ? 20 : 12; }
  std::uint64_t Number(const ByteOrder& order, const std::uint8_t* p) const {
    return big ? order.U64(p) : order.U32(p);
  }
};

// A value of type SHORT, LONG or LONG8 held in the entry itself; none for any other type or
// count, or a number beyond 32 bits.
std::optional<std::uint32_t> InlineNumber(const ByteOrder& order, const Layout& layout,
                                          const std::uint8_t* entry) {
  if (layout.Number(order, entry + 4) != 1) return std::nullopt;
  const std::uint8_t* value = entry + (layout.big ? 12 : 8);
  std::uint64_t number = 0;
  switch (order.U16(entry + 2)) {
    case kShort:
      number = order.U16(value);
      break;
    case kLong:
      number = order.U32(value);
      break;
    case kLong8:
      if (!layout.big) return std::nullopt;
      number = order.U64(value);
      break;
    default:
      return std::nullopt;
  }
  if (number > 0xFFFFFFFF) return std::nullopt;
  return static_cast<std::uint32_t>(number);
}

// The byte order, the layout and the first directory's offset, from the header.
struct Header {
  ByteOrder order;
  Layout layout;
  std::uint64_t directory;
};

std::optional<Header> ReadHeader(const ReadAt& read) {
  std::array<std::uint8_t, 4> mark;
  if (!ReadExactly(read, 0, mark) || !StartsLikeTiff(mark)) return std::nullopt;
  const ByteOrder order(mark[0] == 'M');
  ByteCursor header(read, 2, order);
  if (header.U16() == kClassicVersion) {
    const std::uint64_t directory = header.U32();
    if (!header.Ok()) return std::nullopt;
    return Header{order, Layout{false}, directory};
  }
  // BigTIFF: the size of an offset (8), a reserved 0, then the offset.
  const std::uint32_t offset_bytes = header.U16();
  const std::uint32_t reserved = header.U16();
  const std::uint64_t directory = header.U64();
  if (!header.Ok() || offset_bytes != 8 || reserved != 0) return std::nullopt;
  return Header{order, Layout{true}, directory};
}

}  // namespace

bool StartsLikeTiff(std::span<const std::uint8_t> head) {
  if (head.size() < 4 || !(HasAt(head, 0, "II") || HasAt(head, 0, "MM"))) return false;
  const std::uint32_t version = ByteOrder(head[0] == 'M').U16(&head[2]);
  return version == kClassicVersion || version == kBigTiffVersion;
}

bool StartsLikeBigTiff(std::span<const std::uint8_t> head) {
  return StartsLikeTiff(head) && ByteOrder(head[0] == 'M').U16(&head[2]) == kBigTiffVersion;
}

std::optional<DirectoryFields> ReadFirstDirectory(const ReadAt& read) {
  const std::optional<Header> header = ReadHeader(read);
  if (!header) return std::nullopt;
  const auto& [order, layout, directory] = *header;
  std::array<std::uint8_t, 8> count_bytes;
  const std::size_t count_size = layout.big ? 8 : 2;
  if (!ReadExactly(read, directory, std::span(count_bytes).first(count_size))) return std::nullopt;
  const std::uint64_t count =
      layout.big ? order.U64(count_bytes.data()) : order.U16(count_bytes.data());
  if (count > kMostEntries || directory > kFarthestDirectory) return std::nullopt;
  const std::size_t entry_bytes = layout.EntryBytes();

  DirectoryFields fields;
  // The entries, read a few at a time.
  constexpr std::size_t kEntriesRead = 64;
  std::array<std::uint8_t, kEntriesRead * 20> entries;
  for (std::uint64_t first = 0; first < count; first += kEntriesRead) {
    const std::span<std::uint8_t> some = std::span(entries).first(
        std::min<std::uint64_t>(count - first, kEntriesRead) * entry_bytes);
    if (!ReadExactly(read, directory + count_size + first * entry_bytes, some)) {
      return std::nullopt;
    }
    for (std::size_t at = 0; at < some.size(); at += entry_bytes) {
      const std::uint8_t* entry = &some[at];
      const std::optional<std::uint32_t> number = InlineNumber(order, layout, entry);
      switch (order.U16(entry)) {
        case kImageWidth:
          fields.width = number;
          break;
        case kImageLength:
          fields.height = number;
          break;
        case kOrientation:
          if (number && *number >= 1 && *number <= 8)
            fields.orientation = static_cast<int>(*number);
          break;
        case kNewSubfileType:
          fields.new_subfile_type = number.value_or(0);
          break;
        case kCompression:
          fields.compression = number;
          break;
        case kPhotometric:
          fields.photometric = number;
          break;
        case kSubIfds:
          fields.sub_directories = true;
          break;
        case kDngVersion:
          fields.dng_version = true;
          break;
        default:
          break;
      }
    }
  }
  return fields;
}

bool SwapsWidthAndHeight(int orientation) { return orientation >= 5 && orientation <= 8; }

}  // namespace picture
