// The integer backend against the x87 unit, which defines the results: the same operands through
// both, operation by operation, and the same bits out. The operands lean toward what integer
// code gets wrong: ties at the rounding bit, carries out of the significand, cancellation,
// subnormal and overflowing results, exact quotients, the edges of the 64-bit range, and
// encodings that only raw bits give.
#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <random>
#include <string>

#include "calc/extended_math.h"
#include "calc/number_text.h"

namespace calc {
namespace {

constexpr int kBias = ExtendedBits::kBias;
constexpr int kDoubleBias = 1023;

std::string Hex(ExtendedBits bits) {
  char text[32];
  std::snprintf(text, sizeof text, "%04x:%016" PRIx64, bits.sign_and_exponent, bits.significand);
  return text;
}

std::string Hex(double value) {
  char text[24];
  std::snprintf(text, sizeof text, "%016" PRIx64, std::bit_cast<std::uint64_t>(value));
  return text;
}

// A result of either backend: a 64-bit value by its bits (a NaN is the same NaN), told in
// hexadecimal; anything else by ==, told as it streams.
bool Same(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
template <class Result>
bool Same(const Result& a, const Result& b) {
  return a == b;
}
std::string Told(double value) { return Hex(value); }
template <class Result>
const Result& Told(const Result& value) {
  return value;
}

// Operands drawn at random, each of its kind with the same chance.
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : random_(seed) {}

  std::uint64_t Bits() { return random_(); }
  int Below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
  bool Coin() { return (random_() & 1) != 0; }

  // A significand with its integer bit mostly set, with a pattern that makes ties, carries and
  // exact results likely.
  std::uint64_t Significand() {
    constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
    std::uint64_t s = random_();
    const int low = Below(64);
    switch (Below(6)) {
      case 0:  // the low bits all zero
        s &= ~((std::uint64_t{1} << low) - 1);
        break;
      case 1:  // the low bits all one
        s |= (std::uint64_t{1} << low) - 1;
        break;
      case 2:  // exactly half at some place
        s = (s & ~((std::uint64_t{1} << low) - 1)) | (std::uint64_t{1} << low >> 1);
        break;
      case 3:  // few significant bits: products and quotients come out exact
        s = (s | 1) << (63 - Below(34));
        break;
      default:
        break;
    }
    if (Below(8) != 0) s |= kIntegerBit;  // else a subnormal, or an invalid encoding
    return s;
  }

  // A biased exponent: at the ends of the range, around one, or anywhere.
  int Exponent() {
    switch (Below(6)) {
      case 0:
        return Below(70);
      case 1:
        return 0x7FFF - Below(70);
      case 2:
        return kBias - 70 + Below(140);
      case 3:
        return Coin() ? 0 : 0x7FFF;
      default:
        return Below(0x8000);
    }
  }

  ExtendedBits Value(int exponent) {
    const int sign = Coin() ? ExtendedBits::kSignMask : 0;
    return {Significand(), static_cast<std::uint16_t>(sign | (exponent & 0x7FFF))};
  }
  ExtendedBits Value() { return Value(Exponent()); }

  // A second operand to go with the first: unrelated; its exponent near the first's (a sum with
  // carries, ties and cancellation); or such that the product or quotient lands at the ends of
  // the range.
  ExtendedBits Partner(ExtendedBits first) {
    const int exponent = first.sign_and_exponent & ExtendedBits::kExponentMask;
    switch (Below(6)) {
      case 0: {
        ExtendedBits near = Value(exponent + Below(5) - 2);
        if (Coin()) near.significand = first.significand + static_cast<std::uint64_t>(Below(7)) - 3;
        return near;
      }
      case 1:
        return Value(exponent - 60 + Below(10));
      case 2:  // the product near the subnormals or the largest values
        return Value((Coin() ? kBias - 16383 : 2 * kBias) - exponent + Below(140) - 70);
      case 3:  // the quotient likewise
        return Value(exponent - (Coin() ? kBias - 16383 : kBias + 16383) + Below(140) - 70);
      default:
        return Value();
    }
  }

  // A value near the 64-bit format's largest or smallest, or its subnormals, with low bits at
  // its rounding place that make ties.
  ExtendedBits NearDoubleEdges() {
    const int exponents[] = {kBias + kDoubleBias, kBias - kDoubleBias + 1,
                             kBias - kDoubleBias - 52};
    ExtendedBits value = Value(exponents[Below(3)] + Below(8) - 4);
    value.significand = (value.significand & ~std::uint64_t{0xFFF}) |
                        static_cast<std::uint64_t>(0x400 + Below(3) - 1 + (Coin() ? 0x800 : 0));
    return value;
  }

  double Double() {
    std::uint64_t bits = random_();
    if (Coin()) {
      const std::uint64_t exponents[] = {0, 0x7FF, 1, 0x7FE};
      bits = (bits & ~(std::uint64_t{0x7FF} << 52)) | exponents[Below(4)] << 52;
    }
    return std::bit_cast<double>(bits);
  }

 private:
  std::mt19937_64 random_;
};

// Stops a test after a few differences, each told with its operands.
class Differences {
 public:
  bool TooMany() const { return count_ >= 10; }

  void Expect(const char* operation, ExtendedBits a, ExtendedBits b, ExtendedBits x87,
              ExtendedBits soft) {
    if (x87.significand == soft.significand && x87.sign_and_exponent == soft.sign_and_exponent) {
      return;
    }
    ++count_;
    ADD_FAILURE() << Hex(a) << " " << operation << " " << Hex(b) << ": x87 " << Hex(x87)
                  << ", integers " << Hex(soft);
  }

  // The same answer from both backends, for the operands that the failure names. Nothing is
  // written out unless they differ: this runs millions of times.
  template <class Result, class... Operand>
  void ExpectEqual(const char* operation, Result x87, Result soft, Operand... operands) {
    if (Same(x87, soft)) return;
    ++count_;
    std::string named;
    ((named += " " + Hex(operands)), ...);
    ADD_FAILURE() << operation << named << ": x87 " << Told(x87) << ", integers " << Told(soft);
  }

 private:
  int count_ = 0;
};

void CompareArithmetic(ExtendedBits a, ExtendedBits b, Differences& differences) {
  // The compiler may fold an operation on values it can see, with the rules of no unit (x * 1 is
  // x, even for a signalling NaN, which the unit quiets): values it must load each time are
  // computed on the unit itself.
  const volatile X87Extended xa = a.Value<X87Extended>();
  const volatile X87Extended xb = b.Value<X87Extended>();
  const SoftExtended sa = a.Value<SoftExtended>();
  const SoftExtended sb = b.Value<SoftExtended>();
  differences.Expect("+", a, b, ExtendedBits::Of(xa + xb), ExtendedBits::Of(sa + sb));
  differences.Expect("-", a, b, ExtendedBits::Of(xa - xb), ExtendedBits::Of(sa - sb));
  differences.Expect("*", a, b, ExtendedBits::Of(xa * xb), ExtendedBits::Of(sa * sb));
  differences.Expect("/", a, b, ExtendedBits::Of(xa / xb), ExtendedBits::Of(sa / sb));
  differences.ExpectEqual("==", xa == xb, sa == sb, a, b);
  differences.ExpectEqual("!=", xa != xb, sa != sb, a, b);
  differences.ExpectEqual("<", xa < xb, sa < sb, a, b);
  differences.ExpectEqual("<=", xa <= xb, sa <= sb, a, b);
  differences.ExpectEqual(">", xa > xb, sa > sb, a, b);
  differences.ExpectEqual(">=", xa >= xb, sa >= sb, a, b);
}

void CompareNarrowing(ExtendedBits a, Differences& differences) {
  const X87Extended xa = a.Value<X87Extended>();
  const SoftExtended sa = a.Value<SoftExtended>();
  differences.ExpectEqual("to 64-bit", static_cast<double>(xa), static_cast<double>(sa), a);
  differences.ExpectEqual("is finite", IsFinite(xa), IsFinite(sa), a);
  differences.ExpectEqual("is NaN", IsNaN(xa), IsNaN(sa), a);
}

TEST(Backends, AgreeOnEveryOperation) {
  Operands operands(20261216);
  Differences differences;
  for (int i = 0; i < 1'500'000 && !differences.TooMany(); ++i) {
    const ExtendedBits a = operands.Value();
    CompareArithmetic(a, operands.Partner(a), differences);
    CompareNarrowing(a, differences);
  }
}

TEST(Backends, AgreeOnExactQuotients) {
  Operands operands(16445);
  Differences differences;
  for (int i = 0; i < 300'000 && !differences.TooMany(); ++i) {
    // Significands of at most 32 bits: the product is exact, and so its quotients.
    const int exponent = kBias - 8000 + operands.Below(16000);
    ExtendedBits b = operands.Value(exponent);
    ExtendedBits c = operands.Value(2 * kBias - exponent + operands.Below(100) - 50);
    b.significand = (b.significand | std::uint64_t{1} << 63) & ~std::uint64_t{0xFFFFFFFF};
    c.significand = (c.significand | std::uint64_t{1} << 63) & ~std::uint64_t{0xFFFFFFFF};
    const ExtendedBits a = ExtendedBits::Of(b.Value<X87Extended>() * c.Value<X87Extended>());
    CompareArithmetic(a, b, differences);
    CompareArithmetic(a, c, differences);
  }
}

TEST(Backends, AgreeOnConversionsFrom64BitAndIntegers) {
  Operands operands(1023);
  Differences differences;
  for (int i = 0; i < 300'000 && !differences.TooMany(); ++i) {
    CompareNarrowing(operands.NearDoubleEdges(), differences);
    const double d = operands.Double();
    differences.Expect("from 64-bit", {}, {}, ExtendedBits::Of(static_cast<X87Extended>(d)),
                       ExtendedBits::Of(SoftExtended(d)));
    const auto n = static_cast<std::int64_t>(operands.Bits() >> operands.Below(64));
    const std::int64_t signed_n = operands.Coin() ? n : -n;
    differences.Expect("from integer", {}, {}, ExtendedBits::Of(static_cast<X87Extended>(signed_n)),
                       ExtendedBits::Of(SoftExtended(signed_n)));
    const std::uint64_t u = operands.Bits() >> operands.Below(64);
    differences.Expect("from unsigned", {}, {}, ExtendedBits::Of(static_cast<X87Extended>(u)),
                       ExtendedBits::Of(SoftExtended(u)));
  }
  for (std::int64_t n : {INT64_MIN, INT64_MAX, std::int64_t{0}, std::int64_t{-1}}) {
    differences.Expect("from integer", {}, {}, ExtendedBits::Of(static_cast<X87Extended>(n)),
                       ExtendedBits::Of(SoftExtended(n)));
  }
}

// The NaN rules of the x87 unit, told apart: which of two NaNs comes out, quiet or not, and with
// which sign.
TEST(Backends, ChooseAmongNaNsAsTheX87Unit) {
  const std::uint64_t significands[] = {0xC000000000000000, 0xC000000000000001, 0x8000000000000001,
                                        0x8000000000000002, 0xFFFFFFFFFFFFFFFF, 0x4000000000000000,
                                        0x0000000000000000, 0x8000000000000000};
  Differences differences;
  for (std::uint64_t sa : significands) {
    for (std::uint64_t sb : significands) {
      for (std::uint16_t signs = 0; signs < 4; ++signs) {
        const ExtendedBits a{sa, static_cast<std::uint16_t>(0x7FFF | (signs & 1) << 15)};
        const ExtendedBits b{sb, static_cast<std::uint16_t>(0x7FFF | (signs & 2) << 14)};
        CompareArithmetic(a, b, differences);
        CompareArithmetic(a, ExtendedBits{0x8000000000000000, 0x3FFF}, differences);
      }
    }
  }
}

// The text's value, or the bits of the default NaN when it overflows.
template <ExtendedFloat Float>
ExtendedBits Reading(const std::string& text) {
  try {
    return ExtendedBits::Of(ParseNumberIn<Float>(text));
  } catch (const FloatOverflowError&) {
    return ExtendedBits::Of(SoftExtended::QuietNaN(true));
  }
}

// The number texts written and read by both backends, for the templates that compute them.
TEST(Backends, WriteAndReadTheSameTexts) {
  Operands operands(4951);
  Differences differences;
  for (int i = 0; i < 5'000 && !differences.TooMany(); ++i) {
    const ExtendedBits value = operands.Value();
    const std::string text = FormatNumber80In(value.Value<X87Extended>());
    differences.ExpectEqual("write", text, FormatNumber80In(value.Value<SoftExtended>()), value);
    const double d = operands.Double();
    differences.ExpectEqual("write 64-bit", FormatNumber64In<X87Extended>(d),
                            FormatNumber64In<SoftExtended>(d), d);
    if (text.find_first_of("IN") != std::string::npos) continue;
    differences.Expect("read", value, {}, Reading<X87Extended>(text), Reading<SoftExtended>(text));
  }
}

}  // namespace
}  // namespace calc
