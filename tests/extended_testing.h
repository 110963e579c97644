// Helpers for comparing 80-bit values exactly, sign of zero and NaN included.
#pragma once

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

namespace calc::testing {

inline std::string Describe(long double value) {
  std::ostringstream out;
  out.precision(21);
  out << value << (std::signbit(value) && value == 0 ? " (negative zero)" : "");
  return out.str();
}

// Same value, or both NaN; a zero matches only a zero of the same sign.
inline bool SameValue(long double a, long double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

inline constexpr long double kMax80 = std::numeric_limits<long double>::max();
inline constexpr long double kInf = std::numeric_limits<long double>::infinity();
inline constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();

}  // namespace calc::testing
