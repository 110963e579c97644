// Arithmetic on the 80-bit extended format with the program's overflow rule: a result beyond
// the range of the format it lands in raises FloatOverflowError; underflow, division by zero and
// 0 / 0 stay silent (a subnormal or zero, an infinity, a NaN).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "calc/errors.h"

namespace calc {

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "long double must be the x87 80-bit extended format");

// a * b rounded to 80 bits; raises FloatOverflowError when finite operands give an infinity.
inline long double CheckedProduct(long double a, long double b) {
  const long double product = a * b;
  if (std::isinf(product) && std::isfinite(a) && std::isfinite(b)) [[unlikely]] {
    throw FloatOverflowError();
  }
  return product;
}

// value rounded to nearest 64-bit, as stored into a 64-bit variable; raises FloatOverflowError
// when a finite value rounds beyond the 64-bit range.
inline double NarrowTo64(long double value) {
  const double narrowed = static_cast<double>(value);
  if (std::isinf(narrowed) && std::isfinite(value)) [[unlikely]] {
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

  static ExtendedBits Of(long double value) {
    ExtendedBits bits;
    std::memcpy(&bits.significand, &value, sizeof bits.significand);
    std::memcpy(&bits.sign_and_exponent, reinterpret_cast<const char*>(&value) + 8,
                sizeof bits.sign_and_exponent);
    return bits;
  }

  long double Value() const {
    long double value = 0.0L;
    std::memcpy(&value, &significand, sizeof significand);
    std::memcpy(reinterpret_cast<char*>(&value) + 8, &sign_and_exponent, sizeof sign_and_exponent);
    return value;
  }

  bool Negative() const { return (sign_and_exponent & kSignMask) != 0; }
  bool ExponentAllOnes() const { return (sign_and_exponent & kExponentMask) == kExponentMask; }
  // The power of two of the integer bit.
  int Exponent() const { return (sign_and_exponent & kExponentMask) - kBias; }
};

// value rounded toward zero to a whole number, keeping its sign; exact, and independent of the
// rounding mode in force. Works on the bits, which is far cheaper than switching the x87
// rounding mode and back for every call.
inline long double Truncate(long double value) {
  constexpr int kFractionBitsOfOne = 63;  // the significand's integer bit is explicit
  ExtendedBits bits = ExtendedBits::Of(value);
  const int exponent = bits.Exponent();
  if (exponent >= kFractionBitsOfOne) return value;  // whole already, or infinite, or NaN
  if (exponent < 0) return bits.Negative() ? -0.0L : 0.0L;
  bits.significand &= ~((std::uint64_t{1} << (kFractionBitsOfOne - exponent)) - 1);
  return bits.Value();
}

// Sets the x87 unit to 64-bit significands and rounding to nearest, leaving every exception
// masked, so that all extended arithmetic rounds as the number texts expect.
void UseExtendedArithmetic();

}  // namespace calc
