/*
 * Checks the calculator's errors where they are raised: the recorded stack, the exact messages,
 * and which narrowed or multiplied values count as overflow. An infinity already in the input
 * passes through without raising.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "calc/number_text.h"
#include "tests/extended_testing.h"

namespace calc {
namespace {

// Exported (the test program exports its symbols) so that the frame can be named.
extern "C" [[gnu::noinline]] void quillfen_test_raise_overflow() { throw FloatOverflowError(); }

// Names come from the dynamic symbol table, unmangled only for extern "C" functions such as the
// one raised from here.
std::string FunctionAt(void* address) {
  Dl_info info{};
  // A return address points just past its call; step back into the calling function.
  if (dladdr(static_cast<char*>(address) - 1, &info) == 0 || info.dli_sname == nullptr) return "?";
  return info.dli_sname;
}

TEST(Error, StackStartsAtTheRaisingCode) {
  try {
    quillfen_test_raise_overflow();
    FAIL() << "not raised";
  } catch (const base::Error& error) {
    ASSERT_GT(error.stack().count, 1);
    // Frame 0 must be the function that throws, not the error's constructor.
    EXPECT_EQ(FunctionAt(error.stack().frames[0]), "quillfen_test_raise_overflow");
  }
}

TEST(Error, MessagesAreExact) {
  EXPECT_STREQ(FloatOverflowError().what(), "Floating point overflow");
  EXPECT_STREQ(ConversionError("").what(), "\"\" is an invalid float");
  EXPECT_STREQ(ConversionError(" 300,5\t").what(), "\" 300,5\t\" is an invalid float");
  EXPECT_STREQ(ConversionError("%n<b>&").what(), "\"%n<b>&\" is an invalid float");
}

TEST(NarrowTo64, RaisesOnlyWhenAFiniteValueRoundsBeyondTheRange) {
  const Extended max64 = Extended(DBL_MAX);
  EXPECT_EQ(NarrowTo64(Extended(2.5L)), 2.5);
  EXPECT_EQ(NarrowTo64(Extended(1e-400L)), 0.0);
  // The excess is about 2^964, well under half the spacing of doubles there (2^970), so it rounds
  // back to DBL_MAX.
  EXPECT_EQ(NarrowTo64(max64 * Extended(1 + 0x1p-60L)), DBL_MAX);
  EXPECT_TRUE(std::isinf(NarrowTo64(testing::kInf)));
  EXPECT_TRUE(std::isnan(NarrowTo64(testing::kNaN)));
  EXPECT_THROW(NarrowTo64(Extended(1e400L)), FloatOverflowError);
  EXPECT_THROW(NarrowTo64(-max64 * 2), FloatOverflowError);
}

TEST(CheckedProduct, RaisesOnlyWhenFiniteOperandsOverflow) {
  // Neither power of ten is exact in binary, so the product is only near 1 and is compared with a
  // margin.
  EXPECT_EQ(CheckedProduct<Extended>(1e4000L, 1e-4000L) > 0.99L, true);
  EXPECT_TRUE(IsInf(CheckedProduct<Extended>(testing::kInf, 2)));
  // 1e8000 lies beyond the 80-bit maximum of about 1.19e4932.
  EXPECT_THROW(CheckedProduct<Extended>(1e4000L, 1e4000L), FloatOverflowError);
  EXPECT_THROW(CheckedProduct<Extended>(-1e4000L, 1e4000L), FloatOverflowError);
}

}  // namespace
}  // namespace calc
