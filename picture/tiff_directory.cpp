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
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
constexpr std::size_t kEntryBytes = 12;
constexpr std::size_t kHeaderBytes = 8;

class ByteOrder {
 public:
  explicit ByteOrder(bool big_endian) : big_endian_(big_endian) {}

  std::uint16_t U16(const std::uint8_t* p) const {
    return static_cast<std::uint16_t>(big_endian_ ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
  }
  std::uint32_t U32(const std::uint8_t* p) const {
    return big_endian_ ? std::uint32_t{U16(p)} << 16 | U16(p + 2)
                       : std::uint32_t{U16(p + 2)} << 16 | U16(p);
  }

 private:
  bool big_endian_;
};

// A value of type SHORT or LONG held in the entry itself; none for any other type or count.
std::optional<std::uint32_t> InlineNumber(const ByteOrder& order, const std::uint8_t* entry) {
  if (order.U32(entry + 4) != 1) return std::nullopt;
  switch (order.U16(entry + 2)) {
    case kShort:
      return order.U16(entry + 8);
    case kLong:
      return order.U32(entry + 8);
    default:
      return std::nullopt;
  }
}

bool ReadExactly(const ReadAt& read, std::uint64_t offset, std::span<std::uint8_t> into) {
  return read(offset, into) == into.size();
}

}  // namespace

bool StartsLikeTiff(std::span<const std::uint8_t> head) {
  constexpr std::array<std::uint8_t, 4> kLittle = {'I', 'I', 42, 0};
  constexpr std::array<std::uint8_t, 4> kBig = {'M', 'M', 0, 42};
  return head.size() >= 4 && (std::equal(kLittle.begin(), kLittle.end(), head.begin()) ||
                              std::equal(kBig.begin(), kBig.end(), head.begin()));
}

std::optional<DirectoryFields> ReadFirstDirectory(const ReadAt& read) {
  std::array<std::uint8_t, kHeaderBytes> header;
  if (!ReadExactly(read, 0, header) || !StartsLikeTiff(header)) return std::nullopt;
  const ByteOrder order(header[0] == 'M');
  const std::uint32_t directory = order.U32(&header[4]);
  std::array<std::uint8_t, 2> count_bytes;
  if (!ReadExactly(read, directory, count_bytes)) return std::nullopt;
  const std::size_t count = order.U16(count_bytes.data());

  DirectoryFields fields;
  // The entries, read a few at a time.
  std::array<std::uint8_t, 64 * kEntryBytes> entries;
  for (std::size_t first = 0; first < count; first += entries.size() / kEntryBytes) {
    const std::span<std::uint8_t> some = std::span(entries).first(
        std::min(count - first, entries.size() / kEntryBytes) * kEntryBytes);
    if (!ReadExactly(read, std::uint64_t{directory} + 2 + first * kEntryBytes, some)) {
      return std::nullopt;
    }
    for (std::size_t at = 0; at < some.size(); at += kEntryBytes) {
      const std::uint8_t* entry = &some[at];
      const std::optional<std::uint32_t> number = InlineNumber(order, entry);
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
