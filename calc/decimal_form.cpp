// A value's scientific form: the whole part's digits from its quotients by powers of ten, else
// the fraction scaled up to its first digit; then the fraction rounded at the last digit and the
// rest of its digits. A carry out of the first digit goes into a spare digit before it.
#include "calc/decimal_form.h"

#include <algorithm>

#include "calc/extended_math.h"
#include "calc/fraction_digits.h"

namespace calc::detail {

namespace {

// 10^R for the R digits still to produce, exact (as if built from 1 by R multiplications by 10).
template <ExtendedFloat Float>
constexpr std::array<Float, kSignificantDigits + 1> kPowersOfTen = {
    1e0L, 1e1L, 1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,
    1e8L, 1e9L, 1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L};

template <ExtendedFloat Float>
Float Frac(Float x) {
  return x - Truncate(x);
}

// trunc(x) for 0 <= x < 2^63, without leaving the x87 registers: adding and taking away 2^63
// rounds x to the nearest whole number, which is one too high when x was rounded up. The walk
// over the whole digits uses it so that no round trip through memory lies on its chain of
// dependent operations. The integer backend truncates the bits, which is cheaper there.
template <ExtendedFloat Float>
Float TruncateSmall(Float x) {
  if constexpr (std::same_as<Float, SoftExtended>) {
    return Truncate(x);
  } else {
    constexpr Float kTwoTo63 = 0x1p63L;
    Float whole = (x + kTwoTo63) - kTwoTo63;
    if (whole > x) whole -= Float(1);
    return whole;
  }
}

template <ExtendedFloat Float>
int DigitOf(Float x) {
  const ExtendedBits bits = ExtendedBits::Of(x);
  const int exponent = bits.Exponent();
  if (exponent < 0 || exponent > 62) return 0;  // below one; or no digit at all (NaN)
  const auto magnitude = static_cast<int>(bits.significand >> (63 - exponent));
  return bits.Negative() ? -magnitude : magnitude;
}

// The digits produced so far, after a spare leading digit that takes a carry out of the first.
class DigitBuffer {
 public:
  int Missing() const { return kSignificantDigits + 1 - size_; }

  void Append(int digit) {
    if (digit >= 10) {
      CarryAtLast();
      digit -= 10;
    }
    digits_[size_++] = static_cast<char>('0' + digit);
  }

  // Adds one at the last digit, the spare one when no digit has been appended yet.
  void CarryAtLast() {
    for (int place = size_ - 1; place >= 0; --place) {
      if (digits_[place] != '9') {
        ++digits_[place];
        return;
      }
      digits_[place] = '0';
    }
  }

  // The form with these digits: without the spare digit, unless a carry reached it, which also
  // moves the first digit one place up.
  DecimalForm Form(bool negative, int exponent) const {
    const bool carried = digits_[0] != '0';
    const int first = carried ? 0 : 1;
    DecimalForm form;
    form.negative = negative;
    form.count = size_ - first;
    std::copy(digits_.begin() + first, digits_.begin() + size_, form.digits.begin());
    form.exponent = carried ? exponent + 1 : exponent;
    return form;
  }

 private:
  std::array<char, kSignificantDigits + 1> digits_{'0'};
  int size_ = 1;
};

// The quotients m, m/10, m/100, ... of a magnitude m, each rounded, for as long as they stay
// above the lowered bound of one: their count places the first digit. Only the smallest few are
// kept, as the digits need no more.
template <ExtendedFloat Float>
class WholeQuotients {
 public:
  WholeQuotients(Float magnitude, Float one_less_bias) {
    for (Float q = magnitude; q > one_less_bias; q /= Float(10)) smallest_[count_++ % kKept] = q;
  }

  int Count() const { return count_; }
  // m/10^power, for one of the kKept largest powers.
  Float Quotient(int power) const { return smallest_[power % kKept]; }

 private:
  // One for each significant digit and one for the digit that rounds them.
  static constexpr int kKept = kSignificantDigits + 1;

  std::array<Float, kKept> smallest_{};
  int count_ = 0;
};

// Appends the whole part's digits, first digit first, while digits are missing. Returns true when
// the whole part has more digits than that, after rounding the last one by the next.
template <ExtendedFloat Float>
bool AppendWholeDigits(const WholeQuotients<Float>& quotients, DigitBuffer& digits) {
  Float written_times_ten = 0;  // the digits written so far as a whole number, times 10
  int power = quotients.Count() - 1;
  for (; power >= 0 && digits.Missing() > 0; --power) {
    const Float quotient = quotients.Quotient(power);
    digits.Append(DigitOf(quotient - written_times_ten));
    written_times_ten = TruncateSmall(quotient) * Float(10);  // below 10^16: only the smallest kept
  }
  if (power < 0) return false;
  if (DigitOf(quotients.Quotient(power) - written_times_ten) >= 5) digits.CarryAtLast();
  return true;
}

// Multiplies a nonzero fraction by ten until it reaches the lowered bound of a tenth; returns the
// exponent of its first digit.
template <ExtendedFloat Float>
int ScaleToFirstDigit(Float& fraction, Float tenth_less_bias) {
  int exponent = -1;
  while (fraction < tenth_less_bias) {
    fraction *= Float(10);
    --exponent;
  }
  return exponent;
}

// Rounds the fraction at the last missing digit: raised by the bias, and by half a unit of that
// digit when it reaches half a unit at all. A fraction that reaches one carries into the digits
// already there and keeps only what lies below one.
template <ExtendedFloat Float>
Float RoundAtLastDigit(Float fraction, Float bias, DigitBuffer& digits) {
  const Float half_unit =
      Float(0.5L) / kPowersOfTen<Float>[static_cast<std::size_t>(digits.Missing())];
  fraction = fraction * bias + fraction;
  if (fraction >= half_unit) fraction = fraction + half_unit;
  if (DigitOf(fraction) == 1) {
    digits.CarryAtLast();
    fraction = Frac(fraction);
  }
  return fraction;
}

template <ExtendedFloat Float>
void AppendFractionDigits(Float fraction, DigitBuffer& digits) {
  FractionDigits steps(ExtendedBits::Of(fraction));
  while (digits.Missing() > 0) digits.Append(steps.Next());
}

}  // namespace

template <class Float>
DecimalForm DecimalFormOf(Float value, Float rounding_bias) {
  const bool negative = SignBit(value);
  const Float magnitude = Abs(value);
  const Float one_less_bias = Float(1) - rounding_bias;
  DigitBuffer digits;
  int exponent = 0;
  Float fraction = magnitude;
  if (magnitude > one_less_bias) {
    const WholeQuotients<Float> quotients(magnitude, one_less_bias);
    exponent = quotients.Count() - 1;
    if (AppendWholeDigits(quotients, digits)) return digits.Form(negative, exponent);
    fraction = Frac(magnitude);
  } else if (magnitude != Float(0)) {
    exponent = ScaleToFirstDigit(fraction, Float(0.1L) - rounding_bias);
  }
  fraction = RoundAtLastDigit(fraction, rounding_bias, digits);
  AppendFractionDigits(fraction, digits);
  return digits.Form(negative, exponent);
}

template DecimalForm DecimalFormOf(SoftExtended value, SoftExtended rounding_bias);
#if QUILLFEN_X87_UNIT
template DecimalForm DecimalFormOf(X87Extended value, X87Extended rounding_bias);
#endif

}  // namespace calc::detail
