// Small helpers of the header readers: numbers in either byte order, and reads through a ReadAt.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "picture/tiff_directory.h"

namespace picture {

inline std::uint32_t BigEndian16(const std::uint8_t* p) { return std::uint32_t{p[0]} << 8 | p[1]; }

inline std::uint32_t BigEndian32(const std::uint8_t* p) {
  return BigEndian16(p) << 16 | BigEndian16(p + 2);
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

inline bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() &&
         std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

inline std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline bool ReadExactly(const ReadAt& read, std::uint64_t offset, std::span<std::uint8_t> into) {
  return read(offset, into) == into.size();
}

}  // namespace picture
