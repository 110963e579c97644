// The calculator's tests run in the arithmetic mode that the program sets at start.
#include <gtest/gtest.h>

#include "calc/extended_math.h"

int main(int argc, char** argv) {
  calc::UseExtendedArithmetic();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
