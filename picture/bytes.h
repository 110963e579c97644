// How every reader of picture/ takes bytes from a file: reads at an offset (ReadAt), numbers in
// either byte order, a cursor that reads a structure field after field, the marks that formats
// start with, and the text of the formats whose header is text (Netpbm, XPM, XBM).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace picture {

// Reads bytes at an offset from the start of the file or structure into `into`; returns how many
// it read (fewer at the end of the data, none once the reading is cancelled).
using ReadAt = std::function<std::size_t(std::uint64_t offset, std::span<std::uint8_t> into)>;

// The largest width or height read from any header: what an int holds, as PNG's four-byte
// numbers are bounded (libspng's spng_u32max). A side beyond it is a damaged header.
constexpr std::uint64_t kLargestSide = 0x7FFFFFFF;

inline bool ReadExactly(const ReadAt& read, std::uint64_t offset, std::span<std::uint8_t> into) {
  return read(offset, into) == into.size();
}

// The bytes of a structure that starts at `base` and is `length` bytes long, at offsets from its
// own start.
inline ReadAt Within(const ReadAt& read, std::uint64_t base, std::uint64_t length) {
  return [&read, base, length](std::uint64_t offset, std::span<std::uint8_t> into) {
    if (offset >= length) return std::size_t{0};
    return read(base + offset, into.first(std::min<std::uint64_t>(into.size(), length - offset)));
  };
}

inline std::uint32_t BigEndian16(const std::uint8_t* p) { return std::uint32_t{p[0]} << 8 | p[1]; }

inline std::uint32_t BigEndian32(const std::uint8_t* p) {
  return BigEndian16(p) << 16 | BigEndian16(p + 2);
}

inline std::uint64_t BigEndian64(const std::uint8_t* p) {
  return std::uint64_t{BigEndian32(p)} << 32 | BigEndian32(p + 4);
}

inline std::uint32_t LittleEndian16(const std::uint8_t* p) {
  return std::uint32_t{p[1]} << 8 | p[0];
}

inline std::uint32_t LittleEndian24(const std::uint8_t* p) {
  return std::uint32_t{p[2]} << 16 | LittleEndian16(p);
}

inline std::uint32_t LittleEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[3]} << 24 | LittleEndian24(p);
}

inline std::uint64_t LittleEndian64(const std::uint8_t* p) {
  return std::uint64_t{LittleEndian32(p + 4)} << 32 | LittleEndian32(p);
}

// Numbers in the byte order that a file names (TIFF's "II" and "MM").
class ByteOrder {
 public:
  explicit ByteOrder(bool big_endian) : big_endian_(big_endian) {}

  std::uint32_t U16(const std::uint8_t* p) const {
    return big_endian_ ? BigEndian16(p) : LittleEndian16(p);
  }
  std::uint32_t U32(const std::uint8_t* p) const {
    return big_endian_ ? BigEndian32(p) : LittleEndian32(p);
  }
  std::uint64_t U64(const std::uint8_t* p) const {
    return big_endian_ ? BigEndian64(p) : LittleEndian64(p);
  }

 private:
  bool big_endian_;
};

// Reads bytes that are already in memory.
inline ReadAt OverBytes(std::span<const std::uint8_t> bytes) {
  return [bytes](std::uint64_t offset, std::span<std::uint8_t> into) {
    if (offset >= bytes.size()) return std::size_t{0};
    const std::size_t count = std::min<std::uint64_t>(into.size(), bytes.size() - offset);
    if (count > 0) std::memcpy(into.data(), bytes.data() + offset, count);
    return count;
  };
}

inline ReadAt OverText(std::string_view text) {
  return OverBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A file's bytes through a window of a few KiB, for a walk over many small segments: the fields
// of segments that lie close together come from one read. It counts its reads, the walk's steps.
class ReadWindow {
 public:
  explicit ReadWindow(const ReadAt& read) : read_(read) {}

  // `count` bytes (at most a window's) at `at`; none when the file ends first.
  std::optional<std::span<const std::uint8_t>> At(std::uint64_t at, std::size_t count) {
    if (at < start_ || at - start_ + count > filled_) {
      ++reads_;
      start_ = at;
      filled_ = read_(at, bytes_);
    }
    if (count > filled_ || at - start_ > filled_ - count) return std::nullopt;
    return std::span<const std::uint8_t>(bytes_).subspan(at - start_, count);
  }
  std::optional<std::uint8_t> Byte(std::uint64_t at) {
    const std::optional<std::span<const std::uint8_t>> byte = At(at, 1);
    if (!byte) return std::nullopt;
    return (*byte)[0];
  }

  int Reads() const { return reads_; }

 private:
  const ReadAt& read_;
  std::array<std::uint8_t, 4096> bytes_;
  std::uint64_t start_ = 0;
  std::size_t filled_ = 0;
  int reads_ = 0;
};

// A structure read field after field from an offset on, as stb_image's context reads: through a
// window, so that neighbouring fields come from one read; once a read comes up short, every later
// field is 0 and Ok() is false, so that a reader checks once after its fields rather than after
// each.
class ByteCursor {
 public:
  ByteCursor(const ReadAt& read, std::uint64_t at, ByteOrder order)
      : window_(read), at_(at), order_(order) {}

  std::uint32_t U16() { return order_.U16(Take<2>().data()); }
  std::uint32_t U32() { return order_.U32(Take<4>().data()); }
  std::uint64_t U64() { return order_.U64(Take<8>().data()); }
  void Skip(std::uint64_t count) { at_ += count; }

  bool Ok() const { return ok_; }

 private:
  template <std::size_t count>
  std::array<std::uint8_t, count> Take() {
    std::array<std::uint8_t, count> bytes{};
    const std::optional<std::span<const std::uint8_t>> field = window_.At(at_, count);
    ok_ = ok_ && field.has_value();
    if (ok_) std::copy(field->begin(), field->end(), bytes.begin());
    at_ += count;
    return bytes;
  }

  ReadWindow window_;
  std::uint64_t at_;
  ByteOrder order_;
  bool ok_ = true;
};

inline bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() &&
         std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// Whether `text` lies in the bytes at `at`.
inline bool HasAt(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view text) {
  return bytes.size() >= at && StartsWith(bytes.subspan(at), text);
}

inline std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The text headers.

inline bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Comments as the text formats write them: C's ("/* */", and "//" to the end of the line) in
// XPM and XBM files, "#" to the end of the line in Netpbm's.
enum class Comments { kC, kNetpbm };

// A file's text read in order from its start, in pieces, up to `limit` bytes: the numbers, words
// and marks of a text header, with blanks and comments between them.
class TextCursor {
 public:
  TextCursor(const ReadAt& read, std::uint64_t limit) : read_(read), limit_(limit) {}

  // The next character, or none where the text ends (the file, or the limit).
  std::optional<char> Peek() {
    if (next_ == filled_ && !Fill()) return std::nullopt;
    return static_cast<char>(piece_[next_]);
  }
  void Advance() {
    if (Peek()) ++next_;
  }

  // The next word: up to `longest` characters before a blank, a Netpbm comment or the end of the
  // text; the rest of a longer word is passed over.
  std::string Word(std::size_t longest) {
    std::string word;
    for (; Peek() && !IsBlank(*Peek()) && *Peek() != '#'; ++next_) {
      if (word.size() < longest) word += *Peek();
    }
    return word;
  }

  // Moves past `c` if it is next.
  bool Take(char c) {
    if (Peek() != c) return false;
    ++next_;
    return true;
  }

  // Where the next character is, from the start of the text.
  std::uint64_t Offset() const { return start_ + next_; }

  void SkipBlanks() {
    while (Peek() && IsBlank(*Peek())) ++next_;
  }

  // Moves past blanks and comments.
  void SkipBlanksAndComments(Comments comments) {
    for (;;) {
      SkipBlanks();
      if (comments == Comments::kNetpbm ? Take('#') : TakeC("//")) {
        while (Peek() && *Peek() != '\n') ++next_;
      } else if (comments == Comments::kC && TakeC("/*")) {
        for (bool star = false; Peek() && !(star && *Peek() == '/'); ++next_) star = *Peek() == '*';
        Advance();
      } else {
        return;
      }
    }
  }

  // An unsigned decimal number of at most ten digits; none when there is no digit, or more.
  std::optional<std::uint64_t> Number() {
    std::uint64_t value = 0;
    int digits = 0;
    for (; Peek() && IsDigit(*Peek()); ++next_, ++digits) {
      if (digits == 10) return std::nullopt;
      value = value * 10 + static_cast<std::uint64_t>(*Peek() - '0');
    }
    if (digits == 0) return std::nullopt;
    return value;
  }

 private:
  // Moves past a two-character mark if it is next; the mark's first character is taken alone
  // when the second does not follow, which in a header is damage anyway.
  bool TakeC(std::string_view mark) {
    if (Peek() != mark[0]) return false;
    if (next_ + 1 < filled_ ? piece_[next_ + 1] != mark[1] : !PeekSecond(mark[1])) return false;
    ++next_;
    Advance();
    return true;
  }
  bool PeekSecond(char c) {
    std::array<std::uint8_t, 1> byte;
    const std::uint64_t at = start_ + next_ + 1;
    return at < limit_ && ReadExactly(read_, at, byte) && byte[0] == c;
  }
  bool Fill() {
    start_ += filled_;
    next_ = 0;
    filled_ = 0;
    if (start_ >= limit_) return false;
    filled_ = read_(
        start_, std::span(piece_).first(std::min<std::uint64_t>(piece_.size(), limit_ - start_)));
    return filled_ > 0;
  }

  const ReadAt& read_;
  std::uint64_t limit_;
  std::array<std::uint8_t, 4096> piece_;
  std::uint64_t start_ = 0;  // of the piece in the file
  std::size_t filled_ = 0;
  std::size_t next_ = 0;
};

// `text` when it is one number as TextCursor::Number reads it, and nothing else.
inline std::optional<std::uint64_t> WholeNumber(std::string_view text) {
  const ReadAt read = OverText(text);
  TextCursor cursor(read, text.size());
  const std::optional<std::uint64_t> number = cursor.Number();
  if (cursor.Peek()) return std::nullopt;
  return number;
}

}  // namespace picture
