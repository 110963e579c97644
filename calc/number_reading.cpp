// Reading a number: refuse the thousands separator, strip, scan the text, build the significand
// from its digits, scale it by a power of ten, and only then check what is left of the text.
#include <array>
#include <cstdint>
#include <optional>

#include "calc/number_text.h"

namespace calc {

namespace {

constexpr char kThousandsSeparator = ',';
constexpr std::size_t kMaxTextLength = 255;
// The largest power of ten applied in one go; a larger scale is applied in two steps.
constexpr std::int64_t kSplitPower = 4930;
// Exponents are read up to this value and no further: every scale beyond it overflows anyway,
// and the text's length bounds the digits after the point to far less.
constexpr std::int64_t kExponentCeiling = 1'000'000;

struct ScannedNumber {
  bool negative = false;
  std::string_view whole_digits;
  std::string_view fraction_digits;
  bool exponent_negative = false;
  std::int64_t exponent = 0;
  std::size_t length = 0;  // bytes taken by the scan
};

struct Scale {
  bool divide = false;
  std::int64_t power = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsStrippable(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string_view StripControlBytes(std::string_view text) {
  while (!text.empty() && IsStrippable(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsStrippable(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view TakeDigits(std::string_view text, std::size_t& pos) {
  const std::size_t begin = pos;
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  return text.substr(begin, pos - begin);
}

bool TakeSign(std::string_view text, std::size_t& pos) {
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) return text[pos++] == '-';
  return false;
}

std::int64_t ExponentValue(std::string_view digits) {
  std::int64_t value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    if (value >= kExponentCeiling) return kExponentCeiling;
  }
  return value;
}

// Scans sign, digits, point and digits, and exponent; nullopt when the text is refused here.
std::optional<ScannedNumber> ScanNumber(std::string_view text) {
  ScannedNumber number;
  std::size_t pos = 0;
  number.negative = TakeSign(text, pos);
  number.whole_digits = TakeDigits(text, pos);
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    number.fraction_digits = TakeDigits(text, pos);
  }
  if (number.whole_digits.empty() && number.fraction_digits.empty()) return std::nullopt;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    number.exponent_negative = TakeSign(text, pos);
    const std::string_view exponent_digits = TakeDigits(text, pos);
    if (exponent_digits.empty()) return std::nullopt;
    number.exponent = ExponentValue(exponent_digits);
  }
  number.length = pos;
  return number;
}

// m := m * 10 + digit over all digits, each operation rounded. The first 19 digits are exact,
// so they are gathered as an integer, which gives the same value faster.
template <ExtendedFloat Float>
Float Significand(const ScannedNumber& number) {
  constexpr int kExactDigits = 19;
  std::uint64_t exact = 0;
  int exact_count = 0;
  Float m = 0;
  for (std::string_view run : {number.whole_digits, number.fraction_digits}) {
    for (char c : run) {
      const int digit = c - '0';
      if (exact_count < kExactDigits) {
        exact = exact * 10 + static_cast<std::uint64_t>(digit);
        if (++exact_count == kExactDigits) m = Float(exact);
      } else {
        m = m * Float(10) + Float(digit);
      }
    }
  }
  if (exact_count < kExactDigits) m = Float(exact);
  return number.negative ? -m : m;
}

Scale ScaleOf(const ScannedNumber& number) {
  const auto fraction_length = static_cast<std::int64_t>(number.fraction_digits.size());
  if (number.exponent_negative) return {true, number.exponent + fraction_length};
  const std::int64_t k = number.exponent - fraction_length;
  return k >= 0 ? Scale{false, k} : Scale{true, -k};
}

// The powers of ten up to 10^27, all exact in 80 bits.
template <ExtendedFloat Float>
constexpr std::array<Float, 28> kExactPowersOfTen = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
    1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

// 10^k built from 1 by k rounded multiplications by 10; overflows from 10^4933 on. The steps up
// to 10^27 are exact, so they come from the table.
template <ExtendedFloat Float>
Float PowerOfTen(std::int64_t k) {
  constexpr const auto& kExact = kExactPowersOfTen<Float>;
  constexpr auto kLastExact = static_cast<std::int64_t>(kExact.size()) - 1;
  if (k <= kLastExact) return kExact[static_cast<std::size_t>(k)];
  Float power = kExact.back();
  for (std::int64_t i = kLastExact; i < k; ++i) power = CheckedProduct(power, Float(10));
  return power;
}

template <ExtendedFloat Float>
Float ApplyPower(Float m, Float power, bool divide) {
  return divide ? m / power : CheckedProduct(m, power);
}

template <ExtendedFloat Float>
Float ApplyScale(Float m, Scale scale) {
  if (scale.power > kSplitPower) {
    m = ApplyPower(m, PowerOfTen<Float>(kSplitPower), scale.divide);
    scale.power -= kSplitPower;
  }
  return ApplyPower(m, PowerOfTen<Float>(scale.power), scale.divide);
}

// Inlined into ParseNumber, so that an error's stack starts there.
template <ExtendedFloat Float>
[[gnu::always_inline]] inline Float Read(std::string_view text) {
  if (text.find(kThousandsSeparator) != std::string_view::npos) throw ConversionError(text);
  const std::string_view body = StripControlBytes(text);
  if (body.size() > kMaxTextLength) throw ConversionError(text);
  const std::optional<ScannedNumber> number = ScanNumber(body);
  if (!number) throw ConversionError(text);
  const Float value = ApplyScale(Significand<Float>(*number), ScaleOf(*number));
  if (number->length != body.size()) throw ConversionError(text);
  return value;
}

}  // namespace

Extended ParseNumber(std::string_view text) { return Read<Extended>(text); }

// The program's own backend reads through ParseNumber, so that its reading is compiled once.
template <ExtendedFloat Float>
Float ParseNumberIn(std::string_view text) {
  if constexpr (std::same_as<Float, Extended>) {
    return ParseNumber(text);
  } else {
    return Read<Float>(text);
  }
}

template SoftExtended ParseNumberIn<SoftExtended>(std::string_view text);
#if QUILLFEN_X87_UNIT
template X87Extended ParseNumberIn<X87Extended>(std::string_view text);
#endif

}  // namespace calc
