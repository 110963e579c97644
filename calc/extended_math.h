// The 80-bit extended format that all number texts compute in, and arithmetic on it with the
// program's overflow rule: a result beyond the range of the format it lands in raises
// FloatOverflowError; underflow, division by zero and 0 / 0 stay silent (a subnormal or zero, an
// infinity, a NaN).
//
// Two backends give the same bits: the x87 unit, where long double is its format (x86), and
// SoftExtended, on integers, everywhere else or when the build asks for it. Both exist where there
// is an x87 unit, so that they can be compared.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <limits>

#include "calc/errors.h"
#include "calc/soft_extended.h"

namespace calc {

#if QUILLFEN_X87_UNIT
static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "long double must be the x87 80-bit extended format");

using X87Extended = long double;

inline bool SignBit(X87Extended value) { return std::signbit(value); }
inline X87Extended Abs(X87Extended value) { return std::fabs(value); }
inline bool IsNaN(X87Extended value) { return std::isnan(value); }
inline bool IsInf(X87Extended value) { return std::isinf(value); }
inline bool IsFinite(X87Extended value) { return std::isfinite(value); }
#endif

#if QUILLFEN_X87_UNIT && !QUILLFEN_SOFT_EXTENDED
using Extended = X87Extended;
#else
using Extended = SoftExtended;
#endif

// A backend's value type.
template <class Float>
concept ExtendedFloat = std::same_as<Float, SoftExtended>
#if QUILLFEN_X87_UNIT
    || std::same_as<Float, X87Extended>
#endif
    ;

// a * b rounded to 80 bits; raises FloatOverflowError when finite operands give an infinity.
// Like NarrowTo64, always inlined: an error's stack starts in the function that computes.
template <ExtendedFloat Float>
[[gnu::always_inline]] inline Float CheckedProduct(Float a, Float b) {
  const Float product = a * b;
  if (IsInf(product) && IsFinite(a) && IsFinite(b)) [[unlikely]] {
    throw FloatOverflowError();
  }
  return product;
}

// value rounded to nearest 64-bit, as stored into a 64-bit variable; raises FloatOverflowError
// when a finite value rounds beyond the 64-bit range.
template <ExtendedFloat Float>
[[gnu::always_inline]] inline double NarrowTo64(Float value) {
  const double narrowed = static_cast<double>(value);
  if (std::isinf(narrowed) && IsFinite(value)) [[unlikely]] {
    throw FloatOverflowError();
  }
  return narrowed;
}

// The fields of an 80-bit value: the significand with its explicit integer bit, then the sign
// and the biased exponent.
struct ExtendedBits {
  static constexpr int kBias = 16383;
  static constexpr std::uint16_t kExponentMask = 0x7FFF;
  static constexpr std::uint16_t kSignMask = 0x8000;

  std::uint64_t significand = 0;
  std::uint16_t sign_and_exponent = 0;

  static constexpr ExtendedBits Of(SoftExtended value) {
    return {value.Significand(), value.SignAndExponent()};
  }

#if QUILLFEN_X87_UNIT
  static ExtendedBits Of(X87Extended value) {
    ExtendedBits bits;
    std::memcpy(&bits.significand, &value, sizeof bits.significand);
    std::memcpy(&bits.sign_and_exponent, reinterpret_cast<const char*>(&value) + 8,
                sizeof bits.sign_and_exponent);
    return bits;
  }
#endif

  template <ExtendedFloat Float = Extended>
  constexpr Float Value() const {
    if constexpr (std::same_as<Float, SoftExtended>) {
      return SoftExtended::FromFields(significand, sign_and_exponent);
    } else {
      Float value = 0;
      std::memcpy(&value, &significand, sizeof significand);
      std::memcpy(reinterpret_cast<char*>(&value) + 8, &sign_and_exponent,
                  sizeof sign_and_exponent);
      return value;
    }
  }

  constexpr bool Negative() const { return (sign_and_exponent & kSignMask) != 0; }
  constexpr bool ExponentAllOnes() const {
    return (sign_and_exponent & kExponentMask) == kExponentMask;
  }
  // The power of two of the integer bit.
  constexpr int Exponent() const { return (sign_and_exponent & kExponentMask) - kBias; }
};

// value rounded toward zero to a whole number, keeping its sign; exact, and independent of the
// rounding mode in force. Works on the bits, which is far cheaper than switching the x87
// rounding mode and back for every call.
template <ExtendedFloat Float>
Float Truncate(Float value) {
  constexpr int kFractionBitsOfOne = 63;  // the significand's integer bit is explicit
  ExtendedBits bits = ExtendedBits::Of(value);
  const int exponent = bits.Exponent();
  if (exponent >= kFractionBitsOfOne) return value;  // whole already, or infinite, or NaN
  if (exponent < 0) return bits.Negative() ? -Float(0) : Float(0);
  bits.significand &= ~((std::uint64_t{1} << (kFractionBitsOfOne - exponent)) - 1);
  return bits.template Value<Float>();
}

// Sets the x87 unit, where there is one, to 64-bit significands and rounding to nearest, leaving
// every exception masked, so that all extended arithmetic on it rounds as the number texts expect.
void UseExtendedArithmetic();

}  // namespace calc
