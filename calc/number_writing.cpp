// Writing a number: special values first, then the digits of the scientific form (whole digits
// by repeated division, the fraction by repeated multiplication, rounding by a small bias),
// then the layout of that form in the general format.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "calc/fraction_digits.h"
#include "calc/number_text.h"

namespace calc {

namespace {

constexpr int kSignificantDigits = 15;

struct WriterParams {
  long double rounding_bias;
  int exponent_width;
};

constexpr WriterParams kWriter80{1.0842021725E-19L, 4};
constexpr WriterParams kWriter64{2.2204460493E-16L, 3};

// 10^R for the digits still to produce, exact (as if built from 1 by R multiplications by 10).
constexpr std::array<long double, kSignificantDigits + 1> kPowersOfTen = {
    1e0L, 1e1L, 1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,
    1e8L, 1e9L, 1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L};

long double Frac(long double x) { return x - Truncate(x); }

// trunc(x) for 0 <= x < 2^63, without leaving the x87 registers: adding and taking away 2^63
// rounds x to the nearest whole number, which is one too high when x was rounded up. The walk
// over the whole digits uses it so that no round trip through memory lies on its chain of
// dependent operations.
long double TruncateSmall(long double x) {
  constexpr long double kTwoTo63 = 0x1p63L;
  long double whole = (x + kTwoTo63) - kTwoTo63;
  if (whole > x) whole -= 1.0L;
  return whole;
}

// trunc(x) of a digit-sized value as an int, read from the bits: a plain conversion would switch
// the x87 rounding mode there and back on every digit.
int DigitOf(long double x) {
  const ExtendedBits bits = ExtendedBits::Of(x);
  const int exponent = bits.Exponent();
  if (exponent < 0 || exponent > 62) return 0;  // below one; or no digit at all (NaN)
  const auto magnitude = static_cast<int>(bits.significand >> (63 - exponent));
  return bits.Negative() ? -magnitude : magnitude;
}

// The digits of the scientific form with its exponent, before they are written out.
struct DecimalForm {
  bool negative = false;
  std::array<char, kSignificantDigits + 1> digits{};  // 16 after a carry into a new first digit
  int count = 0;
  int exponent = 0;

  std::string_view Digits(int from = 0) const {
    return {digits.data() + from, static_cast<std::size_t>(count - from)};
  }
};

// A spare leading digit that takes a carry out of the first digit, and the digits produced so
// far.
class DigitBuffer {
 public:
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

  // Moves the digits into form, without the spare digit unless a carry reached it; returns
  // whether one did.
  bool MoveDigitsTo(DecimalForm& form) const {
    const bool carried = digits_[0] != '0';
    const int skip = carried ? 0 : 1;
    form.count = size_ - skip;
    std::copy(digits_.begin() + skip, digits_.begin() + size_, form.digits.begin());
    return carried;
  }

 private:
  std::array<char, kSignificantDigits + 1> digits_{'0'};
  int size_ = 1;
};

class DigitGenerator {
 public:
  DigitGenerator(long double magnitude, long double bias)
      : d_(magnitude), bias_(bias), t1_(1.0L - bias), t2_(0.1L - bias) {}

  // Returns the digits and the exponent of the value given at construction.
  DecimalForm Run(bool negative) {
    bool rounded = false;
    if (d_ > t1_) rounded = WholeDigits();
    if (!rounded) {
      NormaliseFraction();
      RoundAndFinishDigits();
    }
    DecimalForm form;
    form.negative = negative;
    if (buffer_.MoveDigitsTo(form)) ++exponent_;
    form.exponent = exponent_;
    return form;
  }

 private:
  static constexpr int kKeptQuotients = kSignificantDigits + 1;

  // Digits of the whole part, from the quotients d, d/10, d/100, ... above T1, smallest first.
  // Returns true when they already used up every digit and settled the rounding.
  bool WholeDigits() {
    std::array<long double, kKeptQuotients> smallest{};
    int count = 0;
    for (long double q = d_; q > t1_; q /= 10.0L) smallest[count++ % kKeptQuotients] = q;
    exponent_ = count - 1;

    long double p = 0.0L;
    int i = count - 1;
    for (; i >= 0 && remaining_ > 0; --i) {
      const long double q = smallest[i % kKeptQuotients];
      buffer_.Append(DigitOf(q - p));
      --remaining_;
      p = TruncateSmall(q) * 10.0L;  // q < 10^16: only the 16 smallest are walked
    }
    if (i < 0) return false;
    if (DigitOf(smallest[i % kKeptQuotients] - p) >= 5) buffer_.CarryAtLast();
    return true;
  }

  void NormaliseFraction() {
    if (d_ > t1_) {
      d_ = Frac(d_);
    } else if (d_ != 0.0L) {
      while (d_ < t2_) {
        d_ *= 10.0L;
        --exponent_;
      }
      --exponent_;
    }
  }

  void RoundAndFinishDigits() {
    const long double half_unit = 0.5L / kPowersOfTen[static_cast<std::size_t>(remaining_)];
    d_ = d_ * bias_ + d_;
    if (d_ >= half_unit) d_ = d_ + half_unit;
    if (DigitOf(d_) == 1) {
      buffer_.CarryAtLast();
      d_ = Frac(d_);
    }
    detail::FractionDigits fraction(d_);
    for (; remaining_ > 0; --remaining_) buffer_.Append(fraction.Next());
  }

  long double d_;
  const long double bias_;
  const long double t1_;
  const long double t2_;
  DigitBuffer buffer_;
  int exponent_ = 0;
  int remaining_ = kSignificantDigits;
};

DecimalForm Digits(long double value, const WriterParams& params) {
  return DigitGenerator(std::fabs(value), params.rounding_bias).Run(std::signbit(value));
}

void AppendExponent(std::string& text, int exponent, int min_width) {
  const std::string magnitude = std::to_string(std::abs(exponent));
  if (static_cast<int>(magnitude.size()) < min_width)
    text.append(min_width - magnitude.size(), '0');
  text += magnitude;
}

std::string ScientificText(const DecimalForm& form, int exponent_width) {
  std::string text(1, form.negative ? '-' : ' ');
  text += form.digits[0];
  text += '.';
  text += form.Digits(1);
  text += 'E';
  text += form.exponent < 0 ? '-' : '+';
  AppendExponent(text, form.exponent, exponent_width);
  return text;
}

std::string_view WithoutTrailingZeros(std::string_view digits) {
  while (!digits.empty() && digits.back() == '0') digits.remove_suffix(1);
  return digits;
}

// Appends whole, then "." and the fraction when the fraction has a digit other than a trailing 0.
void AppendNumber(std::string& text, std::string_view whole, std::string_view fraction) {
  text += whole;
  fraction = WithoutTrailingZeros(fraction);
  if (!fraction.empty()) (text += '.') += fraction;
}

void AppendFixed(std::string& text, const DecimalForm& form) {
  const int x = form.exponent;
  if (x >= 0) {
    AppendNumber(text, form.Digits().substr(0, x + 1), form.Digits(x + 1));
    return;
  }
  const std::string_view digits = WithoutTrailingZeros(form.Digits());
  if (digits.empty()) {
    text += '0';
    return;
  }
  text += "0.";
  text.append(-x - 1, '0');
  text += digits;
}

void AppendWithExponent(std::string& text, const DecimalForm& form) {
  AppendNumber(text, form.Digits().substr(0, 1), form.Digits(1));
  text += 'E';
  if (form.exponent < 0) text += '-';
  AppendExponent(text, form.exponent, 1);
}

bool IsZeroText(std::string_view text) {
  return text.find_first_not_of("0+E.,") == std::string_view::npos;
}

std::string GeneralLayout(const DecimalForm& form) {
  std::string text;
  text.reserve(24);
  text += '-';
  if (form.exponent > -6 && form.exponent < form.count) {
    AppendFixed(text, form);
  } else {
    AppendWithExponent(text, form);
  }
  if (!form.negative || IsZeroText(std::string_view(text).substr(1))) text.erase(0, 1);
  return text;
}

// Read from the bits: all exponent bits set is an infinity when the significand below the
// integer bit is zero, else a NaN (the integer bit itself does not count).
const char* SpecialText(long double value) {
  const ExtendedBits bits = ExtendedBits::Of(value);
  if (!bits.ExponentAllOnes()) return nullptr;
  constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
  if ((bits.significand & ~kIntegerBit) != 0) return "Nan";
  return bits.Negative() ? "-Inf" : "+Inf";
}

std::string Format(long double value, const WriterParams& params) {
  if (const char* special = SpecialText(value)) return special;
  return GeneralLayout(Digits(value, params));
}

std::string Scientific(long double value, const WriterParams& params) {
  if (const char* special = SpecialText(value)) return special;
  return ScientificText(Digits(value, params), params.exponent_width);
}

}  // namespace

std::string FormatNumber80(long double value) { return Format(value, kWriter80); }

std::string FormatNumber64(double value) { return Format(value, kWriter64); }

long double WholePart(long double value) { return Truncate(value); }

namespace detail {

std::string ScientificForm80(long double value) { return Scientific(value, kWriter80); }
std::string ScientificForm64(double value) { return Scientific(value, kWriter64); }

}  // namespace detail

}  // namespace calc
