// The sign, digits and exponent of a value's scientific form, which both writers lay out.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace calc::detail {

constexpr int kSignificantDigits = 15;

struct DecimalForm {
  bool negative = false;
  std::array<char, kSignificantDigits + 1> digits{};  // 16 after a carry into a new first digit
  int count = 0;
  int exponent = 0;  // of the first digit

  std::string_view Digits(int from = 0) const {
    return {digits.data() + from, static_cast<std::size_t>(count - from)};
  }
};

// The scientific form of a finite value, rounded at the 15th significant digit. The bounds 1 and
// 0.1 that place the first digit are lowered by rounding_bias, and a fraction left for the last
// digits is raised by rounding_bias times itself before it is rounded; the writers pass their
// format's epsilon.
template <class Float>
DecimalForm DecimalFormOf(Float value, Float rounding_bias);

}  // namespace calc::detail
