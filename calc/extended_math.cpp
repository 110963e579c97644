/*
 * Puts the calling thread's x87 control word into the state extended arithmetic needs; without
 * that unit it does nothing.
 */
#include "calc/extended_math.h"

#include <cstdint>

namespace calc {

void UseExtendedArithmetic() {
#if QUILLFEN_X87_UNIT
  constexpr std::uint16_t kPrecisionAndRounding = 0x0F00;  // precision bits 8-9, rounding 10-11
  constexpr std::uint16_t kExtendedToNearest = 0x0300;     // 64-bit significand, to nearest
  std::uint16_t control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  // Other bits keep their values: 0x027F becomes 0x037F.
  control = static_cast<std::uint16_t>((control & ~kPrecisionAndRounding) | kExtendedToNearest);
  asm volatile("fldcw %0" : : "m"(control));
#endif
}

}  // namespace calc
