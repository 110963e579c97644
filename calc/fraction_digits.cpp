#include "calc/fraction_digits.h"

#include <bit>

namespace calc::detail {

namespace {

constexpr int kTopBit = 63;
constexpr std::uint64_t kOne = std::uint64_t{1} << kTopBit;

}  // namespace

// Anything but a normal value below one counts as zero: a subnormal's digits are all zeros,
// and so are the x87 unit's for a NaN or an invalid encoding (which only raw bits can give).
FractionDigits::FractionDigits(ExtendedBits bits) : significand_(0), exponent_(0) {
  const bool normal = (bits.significand & kOne) != 0 && (bits.sign_and_exponent & 0x7FFF) != 0;
  if (normal && !bits.Negative() && bits.Exponent() < 0) {
    significand_ = bits.significand;
    exponent_ = bits.Exponent();
  }
}

int FractionDigits::Next() {
  if (GreaterThanOne()) DropWholePart();
  TimesTen();
  if (significand_ == 0 || exponent_ < 0) return 0;
  return static_cast<int>(significand_ >> (kTopBit - exponent_));
}

ExtendedBits FractionDigits::Bits() const {
  if (significand_ == 0) return {};
  return {significand_, static_cast<std::uint16_t>(exponent_ + ExtendedBits::kBias)};
}

bool FractionDigits::GreaterThanOne() const {
  return significand_ != 0 && (exponent_ > 0 || (exponent_ == 0 && significand_ > kOne));
}

// Frac(d) for 1 < d < 16: exact, the bits below the binary point, normalised again.
void FractionDigits::DropWholePart() {
  significand_ &= (std::uint64_t{1} << (kTopBit - exponent_)) - 1;
  if (significand_ == 0) return;
  const int shift = std::countl_zero(significand_);
  significand_ <<= shift;
  exponent_ -= shift;
}

void FractionDigits::TimesTen() {
  if (significand_ == 0) return;
  const unsigned __int128 product = static_cast<unsigned __int128>(significand_) * 10;
  // A normalised significand times ten has 67 or 68 bits: drop the lowest 3 or 4.
  const int dropped = (product >> 67) != 0 ? 4 : 3;
  std::uint64_t kept = static_cast<std::uint64_t>(product >> dropped);
  const std::uint64_t rest = static_cast<std::uint64_t>(product) & ((1u << dropped) - 1);
  const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
  exponent_ += dropped;
  if (rest > half || (rest == half && (kept & 1) != 0)) {
    if (++kept == 0) {  // rounded up to the next power of two
      kept = kOne;
      ++exponent_;
    }
  }
  significand_ = kept;
}

}  // namespace calc::detail
