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

// value rounded toward zero to a whole number, keeping its sign; exact, and independent of the
// rounding mode in force. Works on the bits, which is far cheaper than switching the x87
// rounding mode and back for every call.
inline long double Truncate(long double value) {
  constexpr int kBias = 16383;
  constexpr int kFractionBitsOfOne = 63;  // the significand's integer bit is explicit
  std::uint64_t significand;
  std::uint16_t sign_and_exponent;
  std::memcpy(&significand, &value, sizeof significand);
  std::memcpy(&sign_and_exponent, reinterpret_cast<const char*>(&value) + 8,
              sizeof sign_and_exponent);
  const int exponent = (sign_and_exponent & 0x7FFF) - kBias;
  if (exponent >= kFractionBitsOfOne) return value;  // whole already, or infinite, or NaN
  if (exponent < 0) return std::signbit(value) ? -0.0L : 0.0L;
  significand &= ~((std::uint64_t{1} << (kFractionBitsOfOne - exponent)) - 1);
  long double result = 0.0L;
  std::memcpy(&result, &significand, sizeof significand);
  std::memcpy(reinterpret_cast<char*>(&result) + 8, &sign_and_exponent, sizeof sign_and_exponent);
  return result;
}

// Sets the x87 unit to 64-bit significands and rounding to nearest, leaving every exception
// masked, so that all extended arithmetic rounds as the number texts expect.
void UseExtendedArithmetic();

}  // namespace calc
