// Helpers for comparing 80-bit values exactly, sign of zero and NaN included.
#pragma once

#include <cstdio>
#include <limits>
#include <string>

#include "calc/extended_math.h"
#include "calc/number_text.h"

namespace calc::testing {

// The value's text and its fields, such as "2.5 (4000 a000000000000000)".
template <ExtendedFloat Float = Extended>
std::string Describe(Float value) {
  const ExtendedBits bits = ExtendedBits::Of(value);
  char fields[40];
  std::snprintf(fields, sizeof fields, " (%04x %016llx)", bits.sign_and_exponent,
                static_cast<unsigned long long>(bits.significand));
  return FormatNumber80In(value) + fields;
}

// Same value, or both NaN; a zero matches only a zero of the same sign.
template <ExtendedFloat Float = Extended>
bool SameValue(Float a, Float b) {
  if (IsNaN(a) || IsNaN(b)) return IsNaN(a) && IsNaN(b);
  return a == b && SignBit(a) == SignBit(b);
}

inline constexpr Extended kMax80 = 0x1.fffffffffffffffep16383L;
inline constexpr Extended kMin80 = 0x1p-16382L;
inline constexpr Extended kTrueMin80 = 0x1p-16445L;
inline constexpr Extended kInf = std::numeric_limits<long double>::infinity();
inline constexpr Extended kNaN = std::numeric_limits<long double>::quiet_NaN();

}  // namespace calc::testing
