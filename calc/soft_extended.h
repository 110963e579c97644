// The 80-bit extended format computed on integers: sign, 15-bit exponent and a 64-bit significand
// with its explicit integer bit. Every operation rounds exactly as the x87 unit does with 64-bit
// precision control and rounding to nearest, ties to even, all exceptions masked: subnormal
// results, overflow to an infinity, the default NaN for an invalid operation, and the x87 unit's
// choice among NaN operands. Encodings that only raw bits give are read as the x87 unit reads
// them: a pseudo-denormal by its value, a pseudo-infinity, pseudo-NaN or unnormal as an invalid
// operand.
#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace calc {

class SoftExtended {
 public:
  constexpr SoftExtended() = default;  // +0

  // Exact.
  template <std::integral Integer>
  constexpr SoftExtended(Integer n) {  // implicit, as to long double
    bool negative = false;
    if constexpr (std::is_signed_v<Integer>) negative = n < 0;
    const auto magnitude =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    if (magnitude == 0) return;
    const int shift = std::countl_zero(magnitude);
    significand_ = magnitude << shift;
    sign_and_exponent_ = Fields(negative, kBias + 63 - shift);
  }

  // Exact; a signalling NaN is made quiet, as the x87 unit loads it.
  constexpr explicit SoftExtended(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (exponent == 0x7FF) {
      significand_ = kIntegerBit | (fraction << 11) | (fraction != 0 ? kQuietBit : 0);
      sign_and_exponent_ = Fields(negative, kMaxExponent);
      return;
    }
    if (exponent == 0 && fraction == 0) {
      sign_and_exponent_ = Fields(negative, 0);
      return;
    }
    // The value is significand * 2^(exponent - 1075), the significand's top bit normalised to 63.
    const std::uint64_t significand =
        exponent == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int shift = std::countl_zero(significand);
    significand_ = significand << shift;
    sign_and_exponent_ =
        Fields(negative, (exponent == 0 ? 1 : exponent) - 1023 + kBias + 11 - shift);
  }

  // A constant written as a long double literal, rounded to 64 significant bits where long double
  // has more of them (on x86 it is this format already). A decimal literal is rounded twice
  // there, which gives another value only for one within 2^-113 of halfway between two 64-bit
  // values; the program's constants are not.
  consteval SoftExtended(long double literal) {  // implicit, for constants in expressions
    static_assert(std::numeric_limits<long double>::digits >= 64);
    const bool negative = __builtin_copysignl(1.0L, literal) < 0;
    long double magnitude = negative ? -literal : literal;
    if (magnitude != magnitude) {
      *this = QuietNaN(negative);
    } else if (magnitude > std::numeric_limits<long double>::max()) {
      *this = Infinity(negative);
    } else if (magnitude != 0) {
      // Scaled to 2^63 <= magnitude < 2^64, or to units of the smallest subnormal below the
      // normal range.
      int exponent = kBias + 63;
      constexpr long double kSmallestNormal = 0x1p-16382L;
      const bool subnormal = magnitude < kSmallestNormal;
      if (subnormal) {
        for (int i = 0; i < 16445; ++i) magnitude *= 2;
        exponent = 0;
      } else {
        for (; magnitude >= 0x1p64L; ++exponent) magnitude /= 2;
        for (; magnitude < 0x1p63L; --exponent) magnitude *= 2;
      }
      auto whole = static_cast<std::uint64_t>(magnitude);
      const long double rest = magnitude - static_cast<long double>(whole);
      if (rest > 0.5L || (rest == 0.5L && (whole & 1) != 0)) {
        if (++whole == 0) {
          whole = kIntegerBit;
          ++exponent;
        }
      }
      if (subnormal && (whole & kIntegerBit) != 0) exponent = 1;
      significand_ = whole;
      sign_and_exponent_ = Fields(negative, exponent);
      if (exponent >= kMaxExponent) *this = Infinity(negative);
    } else {
      sign_and_exponent_ = Fields(negative, 0);
    }
  }

  static constexpr SoftExtended FromFields(std::uint64_t significand,
                                           std::uint16_t sign_and_exponent) {
    SoftExtended value;
    value.significand_ = significand;
    value.sign_and_exponent_ = sign_and_exponent;
    return value;
  }
  constexpr std::uint64_t Significand() const { return significand_; }
  constexpr std::uint16_t SignAndExponent() const { return sign_and_exponent_; }

  static constexpr SoftExtended Infinity(bool negative = false) {
    return FromFields(kIntegerBit, Fields(negative, kMaxExponent));
  }
  static constexpr SoftExtended QuietNaN(bool negative = false) {
    return FromFields(kIntegerBit | kQuietBit, Fields(negative, kMaxExponent));
  }

  // Rounded to nearest 64-bit as the x87 unit stores it: subnormal 64-bit results rounded once,
  // an infinity beyond the range, a NaN's upper significand bits kept and made quiet.
  constexpr explicit operator double() const {
    const Unpacked u = Unpack();
    const std::uint64_t sign = u.negative ? std::uint64_t{1} << 63 : 0;
    constexpr std::uint64_t kInfinityBits = std::uint64_t{0x7FF} << 52;
    constexpr std::uint64_t kQuietBit64 = std::uint64_t{1} << 51;
    switch (u.kind) {
      case Kind::kInvalid:
        return std::bit_cast<double>(std::uint64_t{1} << 63 | kInfinityBits | kQuietBit64);
      case Kind::kNaN:
        return std::bit_cast<double>(sign | kInfinityBits | kQuietBit64 |
                                     ((u.significand >> 11) & (kQuietBit64 * 2 - 1)));
      case Kind::kInfinity:
        return std::bit_cast<double>(sign | kInfinityBits);
      case Kind::kZero:
        return std::bit_cast<double>(sign);
      case Kind::kFinite:
        break;
    }
    // The significand's bits below the 53 kept, more below the 64-bit normal range.
    int exponent = u.exponent - kBias + 1023;
    if (exponent >= 0x7FF) return std::bit_cast<double>(sign | kInfinityBits);
    int dropped = 11;
    if (exponent < 1) {
      dropped += 1 - exponent;
      exponent = 1;
    }
    const Rounded rounded = RoundAt(static_cast<Wide>(u.significand) << 64, dropped + 64);
    // A carry out of the kept bits moves into the exponent field by itself.
    const std::uint64_t bits = (static_cast<std::uint64_t>(exponent - 1) << 52) + rounded.kept;
    if (bits >= kInfinityBits) return std::bit_cast<double>(sign | kInfinityBits);
    return std::bit_cast<double>(sign | bits);
  }

  constexpr SoftExtended operator-() const {
    return FromFields(significand_, sign_and_exponent_ ^ kSignBit);
  }

  friend constexpr SoftExtended operator+(SoftExtended a, SoftExtended b) {
    return Add(a, b, false);
  }
  friend constexpr SoftExtended operator-(SoftExtended a, SoftExtended b) {
    return Add(a, b, true);
  }
  friend constexpr SoftExtended operator*(SoftExtended a, SoftExtended b) { return Multiply(a, b); }
  friend constexpr SoftExtended operator/(SoftExtended a, SoftExtended b) { return Divide(a, b); }
  constexpr SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
  constexpr SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }
  constexpr SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }
  constexpr SoftExtended& operator/=(SoftExtended b) { return *this = *this / b; }

  // NaNs and invalid encodings are unordered; the zeros are equal.
  friend constexpr bool operator==(SoftExtended a, SoftExtended b) {
    return Compare(a, b) == std::partial_ordering::equivalent;
  }
  friend constexpr std::partial_ordering operator<=>(SoftExtended a, SoftExtended b) {
    return Compare(a, b);
  }

  friend constexpr bool SignBit(SoftExtended value) {
    return (value.sign_and_exponent_ & kSignBit) != 0;
  }
  friend constexpr SoftExtended Abs(SoftExtended value) {
    return FromFields(value.significand_, value.sign_and_exponent_ & ~kSignBit);
  }
  // As the x87 unit classifies: an invalid encoding is unordered like a NaN, and not finite.
  friend constexpr bool IsNaN(SoftExtended value) {
    const Kind kind = value.Unpack().kind;
    return kind == Kind::kNaN || kind == Kind::kInvalid;
  }
  friend constexpr bool IsInf(SoftExtended value) { return value.Unpack().kind == Kind::kInfinity; }
  friend constexpr bool IsFinite(SoftExtended value) {
    const Kind kind = value.Unpack().kind;
    return kind == Kind::kZero || kind == Kind::kFinite;
  }

 private:
  using Wide = unsigned __int128;

  static constexpr int kBias = 16383;
  static constexpr int kMaxExponent = 0x7FFF;
  static constexpr std::uint16_t kSignBit = 0x8000;
  static constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
  static constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;

  enum class Kind { kZero, kFinite, kInfinity, kNaN, kInvalid };

  // An operand as the arithmetic reads it. A finite one is significand * 2^(exponent - kBias - 63)
  // with the significand's top bit set, its exponent below 1 for a subnormal.
  struct Unpacked {
    Kind kind;
    bool negative;
    int exponent;
    std::uint64_t significand;
  };

  struct Rounded {
    std::uint64_t kept;
    bool carried;  // rounded up to the next power of two
  };

  static constexpr std::uint16_t Fields(bool negative, int biased_exponent) {
    return static_cast<std::uint16_t>((negative ? kSignBit : 0) | biased_exponent);
  }

  constexpr Unpacked Unpack() const {
    const bool negative = (sign_and_exponent_ & kSignBit) != 0;
    const int exponent = sign_and_exponent_ & kMaxExponent;
    const bool integer_bit = (significand_ & kIntegerBit) != 0;
    if (exponent == kMaxExponent) {
      if (!integer_bit) return {Kind::kInvalid, negative, 0, 0};  // pseudo-infinity or -NaN
      return {significand_ == kIntegerBit ? Kind::kInfinity : Kind::kNaN, negative, 0,
              significand_};
    }
    if (exponent == 0) {
      // A subnormal, or a pseudo-denormal with the integer bit set: both at the exponent of 1.
      if (significand_ == 0) return {Kind::kZero, negative, 0, 0};
      const int shift = std::countl_zero(significand_);
      return {Kind::kFinite, negative, 1 - shift, significand_ << shift};
    }
    if (!integer_bit) return {Kind::kInvalid, negative, 0, 0};  // unnormal
    return {Kind::kFinite, negative, exponent, significand_};
  }

  // m shifted right by the given amount, the bits shifted out kept as a sticky lowest bit.
  static constexpr Wide ShiftRightSticky(Wide m, int shift) {
    if (shift <= 0) return m;
    if (shift >= 128) return m != 0 ? 1 : 0;
    return (m >> shift) | ((m << (128 - shift)) != 0 ? 1 : 0);
  }

  // m's bits from `dropped` up, rounded to nearest by the bits below, ties to even.
  static constexpr Rounded RoundAt(Wide m, int dropped) {
    const Wide shifted = ShiftRightSticky(m, dropped - 64);
    auto kept = static_cast<std::uint64_t>(shifted >> 64);
    const auto rest = static_cast<std::uint64_t>(shifted);
    if (rest > kIntegerBit || (rest == kIntegerBit && (kept & 1) != 0)) {
      if (++kept == 0) return {kIntegerBit, true};
    }
    return {kept, false};
  }

  // The value m * 2^(exponent - kBias - 127), m's top bit set, rounded to this format.
  static constexpr SoftExtended RoundAndPack(bool negative, int exponent, Wide m) {
    if (exponent >= 1) {
      const Rounded rounded = RoundAt(m, 64);
      if (rounded.carried) ++exponent;
      if (exponent >= kMaxExponent) return Infinity(negative);
      return FromFields(rounded.kept, Fields(negative, exponent));
    }
    // Below the normal range the last place is that of the smallest subnormal. A subnormal that
    // rounds up to the integer bit is the smallest normal value.
    const Rounded rounded = RoundAt(m, 64 + 1 - exponent);
    return FromFields(rounded.kept, Fields(negative, (rounded.kept & kIntegerBit) != 0 ? 1 : 0));
  }

  static constexpr SoftExtended Indefinite() { return QuietNaN(true); }

  // The result when an operand is a NaN or invalid: the default NaN for an invalid encoding; else
  // a quiet NaN before a signalling one, then the larger significand, then the positive sign;
  // made quiet.
  static constexpr SoftExtended PropagateNaN(SoftExtended a, const Unpacked& ua, SoftExtended b,
                                             const Unpacked& ub) {
    if (ua.kind == Kind::kInvalid || ub.kind == Kind::kInvalid) return Indefinite();
    SoftExtended chosen = a;
    if (ua.kind != Kind::kNaN) {
      chosen = b;
    } else if (ub.kind == Kind::kNaN) {
      const bool a_quiet = (a.significand_ & kQuietBit) != 0;
      const bool b_quiet = (b.significand_ & kQuietBit) != 0;
      if (a_quiet != b_quiet) {
        chosen = a_quiet ? a : b;
      } else if (a.significand_ != b.significand_) {
        chosen = a.significand_ > b.significand_ ? a : b;
      } else if (ua.negative) {
        chosen = b;
      }
    }
    chosen.significand_ |= kQuietBit;
    return chosen;
  }

  static constexpr bool IsNaNOrInvalid(const Unpacked& u) {
    return u.kind == Kind::kNaN || u.kind == Kind::kInvalid;
  }

  static constexpr bool IsNormal(SoftExtended value) {
    const int exponent = value.sign_and_exponent_ & kMaxExponent;
    return exponent != 0 && exponent != kMaxExponent && (value.significand_ & kIntegerBit) != 0;
  }

  // The common sums of two normal values on 64-bit words: where the bits shifted out of the
  // smaller operand fit one word and a difference stays normal. False for the rest.
  static constexpr bool AddNormal(SoftExtended a, SoftExtended b, bool subtract,
                                  SoftExtended& result) {
    int exponent = a.sign_and_exponent_ & kMaxExponent;
    int smaller_exponent = b.sign_and_exponent_ & kMaxExponent;
    bool negative = (a.sign_and_exponent_ & kSignBit) != 0;
    bool smaller_negative = ((b.sign_and_exponent_ & kSignBit) != 0) != subtract;
    std::uint64_t larger = a.significand_;
    std::uint64_t smaller = b.significand_;
    if (exponent < smaller_exponent || (exponent == smaller_exponent && larger < smaller)) {
      std::swap(exponent, smaller_exponent);
      std::swap(negative, smaller_negative);
      std::swap(larger, smaller);
    }
    const int distance = exponent - smaller_exponent;
    if (distance > 63 || (distance == 1 && negative != smaller_negative)) return false;
    const std::uint64_t aligned = smaller >> distance;
    const std::uint64_t shifted_out = distance == 0 ? 0 : smaller << (64 - distance);
    std::uint64_t kept = 0;
    std::uint64_t rest = 0;  // the bits below kept, the rounding bit at the top
    if (negative == smaller_negative) {
      const std::uint64_t sum = larger + aligned;
      if (sum >= larger) {
        kept = sum;
        rest = shifted_out;
      } else {  // a carry out of the top bit
        kept = sum >> 1 | kIntegerBit;
        rest = sum << 63 | shifted_out >> 1;  // no bit lost: at most 63 were shifted out
        ++exponent;
      }
    } else {
      // Exact when the exponents are equal; at least 2^62 when they are two or more apart.
      const std::uint64_t difference = larger - aligned - (shifted_out != 0 ? 1 : 0);
      rest = 0 - shifted_out;
      if (difference == 0) {
        result = SoftExtended();  // exact cancellation: +0 when rounding to nearest
        return true;
      }
      const int shift = std::countl_zero(difference);
      if (shift >= exponent) return false;  // a subnormal result
      kept = shift == 0 ? difference : difference << shift | rest >> (64 - shift);
      rest <<= shift;
      exponent -= shift;
    }
    if (rest > kIntegerBit || (rest == kIntegerBit && (kept & 1) != 0)) {
      if (++kept == 0) {
        kept = kIntegerBit;
        ++exponent;
      }
    }
    result = exponent >= kMaxExponent ? Infinity(negative)
                                      : FromFields(kept, Fields(negative, exponent));
    return true;
  }

  static constexpr SoftExtended Add(SoftExtended a, SoftExtended b, bool subtract) {
    if (SoftExtended sum; IsNormal(a) && IsNormal(b) && AddNormal(a, b, subtract, sum)) return sum;
    Unpacked ua = a.Unpack();
    Unpacked ub = b.Unpack();
    if (IsNaNOrInvalid(ua) || IsNaNOrInvalid(ub)) return PropagateNaN(a, ua, b, ub);
    ub.negative ^= subtract;
    if (ua.kind == Kind::kInfinity) {
      if (ub.kind == Kind::kInfinity && ua.negative != ub.negative) return Indefinite();
      return Infinity(ua.negative);
    }
    if (ub.kind == Kind::kInfinity) return Infinity(ub.negative);
    if (ua.kind == Kind::kZero && ub.kind == Kind::kZero) {
      return FromFields(0, Fields(ua.negative && ub.negative, 0));
    }
    if (ua.kind == Kind::kZero) ua = {Kind::kFinite, ua.negative, ub.exponent, 0};
    if (ub.kind == Kind::kZero) ub = {Kind::kFinite, ub.negative, ua.exponent, 0};
    // The larger magnitude first; both significands one bit below the top, for a carry.
    if (ua.exponent < ub.exponent ||
        (ua.exponent == ub.exponent && ua.significand < ub.significand)) {
      const Unpacked larger = ub;
      ub = ua;
      ua = larger;
    }
    const Wide larger = static_cast<Wide>(ua.significand) << 63;
    const Wide smaller =
        ShiftRightSticky(static_cast<Wide>(ub.significand) << 63, ua.exponent - ub.exponent);
    const Wide sum = ua.negative == ub.negative ? larger + smaller : larger - smaller;
    if (sum == 0) return SoftExtended();  // exact cancellation: +0 when rounding to nearest
    const int shift = CountLeadingZeros(sum);
    return RoundAndPack(ua.negative, ua.exponent + 1 - shift, sum << shift);
  }

  static constexpr SoftExtended Multiply(SoftExtended a, SoftExtended b) {
    const Unpacked ua = a.Unpack();
    const Unpacked ub = b.Unpack();
    if (IsNaNOrInvalid(ua) || IsNaNOrInvalid(ub)) return PropagateNaN(a, ua, b, ub);
    const bool negative = ua.negative != ub.negative;
    if (ua.kind == Kind::kInfinity || ub.kind == Kind::kInfinity) {
      if (ua.kind == Kind::kZero || ub.kind == Kind::kZero) return Indefinite();
      return Infinity(negative);
    }
    if (ua.kind == Kind::kZero || ub.kind == Kind::kZero) return FromFields(0, Fields(negative, 0));
    Wide product = static_cast<Wide>(ua.significand) * ub.significand;
    int exponent = ua.exponent + ub.exponent - kBias + 1;
    if ((product >> 127) == 0) {
      product <<= 1;
      --exponent;
    }
    return RoundAndPack(negative, exponent, product);
  }

  static constexpr SoftExtended Divide(SoftExtended a, SoftExtended b) {
    const Unpacked ua = a.Unpack();
    const Unpacked ub = b.Unpack();
    if (IsNaNOrInvalid(ua) || IsNaNOrInvalid(ub)) return PropagateNaN(a, ua, b, ub);
    const bool negative = ua.negative != ub.negative;
    if (ua.kind == Kind::kInfinity) {
      return ub.kind == Kind::kInfinity ? Indefinite() : Infinity(negative);
    }
    if (ub.kind == Kind::kInfinity) return FromFields(0, Fields(negative, 0));
    if (ub.kind == Kind::kZero) return ua.kind == Kind::kZero ? Indefinite() : Infinity(negative);
    if (ua.kind == Kind::kZero) return FromFields(0, Fields(negative, 0));
    // A 64-bit quotient with its top bit set, then one more bit and whether anything remains.
    const bool at_least_one = ua.significand >= ub.significand;
    const Division division =
        at_least_one ? DivideWide(ua.significand >> 1, ua.significand << 63, ub.significand)
                     : DivideWide(ua.significand, 0, ub.significand);
    const std::uint64_t quotient = division.quotient;
    const Wide twice_remainder = static_cast<Wide>(division.remainder) << 1;
    const bool next_bit = twice_remainder >= ub.significand;
    const bool inexact = twice_remainder != (next_bit ? ub.significand : 0);
    const Wide m = static_cast<Wide>(quotient) << 64 | static_cast<Wide>(next_bit) << 63 |
                   static_cast<Wide>(inexact);
    return RoundAndPack(negative, ua.exponent - ub.exponent + kBias - (at_least_one ? 0 : 1), m);
  }

  struct Division {
    std::uint64_t quotient;
    std::uint64_t remainder;
  };

  // (high * 2^64 + low) / divisor, for a divisor with its top bit set and high below it, by
  // multiplying with the divisor's reciprocal (Moller and Granlund, "Improved division by
  // invariant integers"). The reciprocal depends on the divisor alone, so that a chain of
  // divisions by one value, such as by ten, waits on multiplications rather than on divisions.
  static constexpr Division DivideWide(std::uint64_t high, std::uint64_t low,
                                       std::uint64_t divisor) {
    const auto reciprocal = static_cast<std::uint64_t>(
        (static_cast<Wide>(~divisor) << 64 | ~std::uint64_t{0}) / divisor);
    const Wide estimate =
        static_cast<Wide>(reciprocal) * high + (static_cast<Wide>(high) << 64 | low);
    std::uint64_t quotient = static_cast<std::uint64_t>(estimate >> 64) + 1;
    std::uint64_t remainder = low - quotient * divisor;
    if (remainder > static_cast<std::uint64_t>(estimate)) {
      --quotient;
      remainder += divisor;
    }
    if (remainder >= divisor) [[unlikely]] {
      ++quotient;
      remainder -= divisor;
    }
    return {quotient, remainder};
  }

  static constexpr int CountLeadingZeros(Wide m) {
    const auto high = static_cast<std::uint64_t>(m >> 64);
    return high != 0 ? std::countl_zero(high)
                     : 64 + std::countl_zero(static_cast<std::uint64_t>(m));
  }

  static constexpr std::partial_ordering Compare(SoftExtended a, SoftExtended b) {
    if (IsNormal(a) && IsNormal(b)) {
      // Normal values of one sign are ordered as their exponent and significand fields.
      const bool negative = SignBit(a);
      if (negative != SignBit(b)) {
        return negative ? std::partial_ordering::less : std::partial_ordering::greater;
      }
      const Wide magnitude_a =
          static_cast<Wide>(a.sign_and_exponent_ & kMaxExponent) << 64 | a.significand_;
      const Wide magnitude_b =
          static_cast<Wide>(b.sign_and_exponent_ & kMaxExponent) << 64 | b.significand_;
      return negative ? magnitude_b <=> magnitude_a : magnitude_a <=> magnitude_b;
    }
    const Unpacked ua = a.Unpack();
    const Unpacked ub = b.Unpack();
    if (IsNaNOrInvalid(ua) || IsNaNOrInvalid(ub)) return std::partial_ordering::unordered;
    if (ua.kind == Kind::kZero && ub.kind == Kind::kZero) return std::partial_ordering::equivalent;
    if (ua.negative != ub.negative) {
      return ua.negative ? std::partial_ordering::less : std::partial_ordering::greater;
    }
    const std::partial_ordering magnitude = CompareMagnitudes(ua, ub);
    return ua.negative ? 0 <=> magnitude : magnitude;
  }

  static constexpr std::partial_ordering CompareMagnitudes(const Unpacked& ua, const Unpacked& ub) {
    if (ua.kind != ub.kind) {
      return static_cast<int>(ua.kind) <=> static_cast<int>(ub.kind);  // zero, finite, infinity
    }
    if (ua.kind != Kind::kFinite) return std::partial_ordering::equivalent;
    if (ua.exponent != ub.exponent) return ua.exponent <=> ub.exponent;
    return ua.significand <=> ub.significand;
  }

  std::uint64_t significand_ = 0;
  std::uint16_t sign_and_exponent_ = 0;
};

// Found by qualified names too, like the functions of the x87 backend.
constexpr bool SignBit(SoftExtended value);
constexpr SoftExtended Abs(SoftExtended value);
constexpr bool IsNaN(SoftExtended value);
constexpr bool IsInf(SoftExtended value);
constexpr bool IsFinite(SoftExtended value);

}  // namespace calc
