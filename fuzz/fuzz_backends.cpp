// Any bytes as two 80-bit values and a 64-bit one, through both backends of the extended format:
// every operation must give the same bits from the integer code as from the x87 unit.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "calc/extended_math.h"

namespace {

using calc::ExtendedBits;
using calc::SoftExtended;
using calc::X87Extended;

// Compares the stored fields, not the numbers: as numbers, +0 and -0 would pass as equal and a NaN
// would differ from itself.
void RequireSame(ExtendedBits x87, ExtendedBits soft) {
  if (x87.significand != soft.significand || x87.sign_and_exponent != soft.sign_and_exponent) {
    std::abort();
  }
}

// Takes the bool and 64-bit integer results; ExtendedBits arguments prefer the overload above,
// which is not a template.
template <class Result>
void RequireSame(Result x87, Result soft) {
  if (x87 != soft) std::abort();
}

// Up to 10 bytes from data at offset, the significand's first.
ExtendedBits ValueAt(const std::uint8_t* data, std::size_t size, std::size_t offset) {
  // Zeros stand in for missing input: with 13 bytes, the value at offset 10 gets three significand
  // bytes and zeros for the rest.
  std::uint8_t bytes[10] = {};
  // Without the offset check, size - offset would wrap around for short input and the copy would
  // read past its end.
  if (offset < size) std::memcpy(bytes, data + offset, std::min<std::size_t>(size - offset, 10));
  ExtendedBits bits;
  std::memcpy(&bits.significand, bytes, 8);
  std::memcpy(&bits.sign_and_exponent, bytes + 8, 2);
  return bits;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  calc::UseExtendedArithmetic();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ExtendedBits a = ValueAt(data, size, 0);
  const ExtendedBits b = ValueAt(data, size, 10);
  std::uint64_t bits64 = 0;
  if (size > 20) std::memcpy(&bits64, data + 20, std::min<std::size_t>(size - 20, 8));
  // The same 64 bits serve below as a double and as a signed integer.
  const auto d = std::bit_cast<double>(bits64);

  const X87Extended xa = a.Value<X87Extended>();
  const X87Extended xb = b.Value<X87Extended>();
  const SoftExtended sa = a.Value<SoftExtended>();
  const SoftExtended sb = b.Value<SoftExtended>();
  RequireSame(ExtendedBits::Of(xa + xb), ExtendedBits::Of(sa + sb));
  RequireSame(ExtendedBits::Of(xa - xb), ExtendedBits::Of(sa - sb));
  RequireSame(ExtendedBits::Of(xa * xb), ExtendedBits::Of(sa * sb));
  RequireSame(ExtendedBits::Of(xa / xb), ExtendedBits::Of(sa / sb));
  // Each comparison is checked by itself, since with a NaN operand a false < does not imply a true
  // >=.
  RequireSame(xa == xb, sa == sb);
  RequireSame(xa < xb, sa < sb);
  RequireSame(xa <= xb, sa <= sb);
  RequireSame(xa > xb, sa > sb);
  RequireSame(xa >= xb, sa >= sb);
  // Compared as integers, because two identical NaN doubles would be unequal and abort the run.
  RequireSame(std::bit_cast<std::uint64_t>(static_cast<double>(xa)),
              std::bit_cast<std::uint64_t>(static_cast<double>(sa)));
  RequireSame(ExtendedBits::Of(static_cast<X87Extended>(d)), ExtendedBits::Of(SoftExtended(d)));
  RequireSame(ExtendedBits::Of(static_cast<X87Extended>(static_cast<std::int64_t>(bits64))),
              ExtendedBits::Of(SoftExtended(static_cast<std::int64_t>(bits64))));
  return 0;
}
