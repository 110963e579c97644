// Writing a number: special values first; else the value's scientific form (calc/decimal_form.h),
// laid out either as it is or in the general format.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "calc/decimal_form.h"
#include "calc/number_text.h"

namespace calc {

namespace {

using detail::DecimalForm;

// The epsilons of the 80-bit and the 64-bit format, 2^-63 and 2^-52, rounded to 11 significant
// digits (both up in the last digit: 2^-63 is 1.08420217248550...E-19, 2^-52 is
// 2.22044604925031...E-16). The writers round with these decimals, not with the powers of two
// themselves.
constexpr long double kEpsilon80In11Digits = 1.0842021725E-19L;
constexpr long double kEpsilon64In11Digits = 2.2204460493E-16L;

// What differs between writing an 80-bit and a 64-bit value.
template <ExtendedFloat Float>
struct WrittenFormat {
  Float rounding_bias;
  int exponent_width;  // the fewest digits of the exponent in the scientific form
};

template <ExtendedFloat Float>
constexpr WrittenFormat<Float> kWritten80{kEpsilon80In11Digits, 4};
template <ExtendedFloat Float>
constexpr WrittenFormat<Float> kWritten64{kEpsilon64In11Digits, 3};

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
  const int exponent = form.exponent;
  if (exponent >= 0) {
    AppendNumber(text, form.Digits().substr(0, exponent + 1), form.Digits(exponent + 1));
    return;
  }
  const std::string_view digits = WithoutTrailingZeros(form.Digits());
  if (digits.empty()) {
    text += '0';
    return;
  }
  text += "0.";
  text.append(-exponent - 1, '0');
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

// Fixed notation from the fifth place after the point up to the last digit, else with an exponent.
// The minus sign goes in first and comes out again when only zeros follow it.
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
template <ExtendedFloat Float>
const char* SpecialText(Float value) {
  const ExtendedBits bits = ExtendedBits::Of(value);
  if (!bits.ExponentAllOnes()) return nullptr;
  constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
  if ((bits.significand & ~kIntegerBit) != 0) return "Nan";
  return bits.Negative() ? "-Inf" : "+Inf";
}

template <ExtendedFloat Float>
std::string Format(Float value, const WrittenFormat<Float>& format) {
  if (const char* special = SpecialText(value)) return special;
  return GeneralLayout(detail::DecimalFormOf(value, format.rounding_bias));
}

template <ExtendedFloat Float>
std::string Scientific(Float value, const WrittenFormat<Float>& format) {
  if (const char* special = SpecialText(value)) return special;
  return ScientificText(detail::DecimalFormOf(value, format.rounding_bias), format.exponent_width);
}

}  // namespace

std::string FormatNumber80(Extended value) { return Format(value, kWritten80<Extended>); }

std::string FormatNumber64(double value) { return Format(Extended(value), kWritten64<Extended>); }

Extended WholePart(Extended value) { return Truncate(value); }

Extended WholePartAsWritten(Extended value) {
  if (SpecialText(value)) return WholePart(value);
  const DecimalForm form = detail::DecimalFormOf(value, kWritten80<Extended>.rounding_bias);
  // Written with an exponent, the value has no more digits than its whole part already shows.
  if (form.exponent >= form.count) return WholePart(value);
  std::uint64_t whole = 0;
  for (int place = 0; place <= form.exponent; ++place) {
    whole = whole * 10 + static_cast<std::uint64_t>(form.digits[place] - '0');
  }
  // Exact: at most 16 digits, well within the 64-bit significand.
  const Extended magnitude = whole;
  return form.negative ? -magnitude : magnitude;
}

template <ExtendedFloat Float>
std::string FormatNumber80In(Float value) {
  return Format(value, kWritten80<Float>);
}

template <ExtendedFloat Float>
std::string FormatNumber64In(double value) {
  return Format(Float(value), kWritten64<Float>);
}

template std::string FormatNumber80In(SoftExtended value);
template std::string FormatNumber64In<SoftExtended>(double value);
#if QUILLFEN_X87_UNIT
template std::string FormatNumber80In(X87Extended value);
template std::string FormatNumber64In<X87Extended>(double value);
#endif

namespace detail {

std::string ScientificForm80(Extended value) { return Scientific(value, kWritten80<Extended>); }
std::string ScientificForm64(double value) {
  return Scientific(Extended(value), kWritten64<Extended>);
}

}  // namespace detail

}  // namespace calc
