// The last step of writing a number's digits, on integers.
#pragma once

#include <cstdint>

#include "calc/extended_math.h"

namespace calc::detail {

// Yields the digits of a fraction d, 0 <= d < 1 (anything else counts as 0), one at a time: d :=
// Frac(d) * 10 when d > 1, else d := d * 10, and the digit is trunc(d) (10 when d reaches ten
// exactly). Each product is rounded to 64 significant bits, to nearest with ties to even, exactly
// as the x87 unit rounds it; on integers the chain of dependent steps is several times shorter than
// on the x87 unit.
class FractionDigits {
 public:
  explicit FractionDigits(ExtendedBits d);
  int Next();
  // The current d.
  ExtendedBits Bits() const;

 private:
  bool GreaterThanOne() const;
  void DropWholePart();
  void TimesTen();

  std::uint64_t significand_;  // value = significand * 2^(exponent - 63), normalised, or zero
  int exponent_;
};

}  // namespace calc::detail
