#include "foundation/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>

TEST(Random, KeepsTheRuntimeSequencePerThread) {
  RandSeed(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int value : expected) EXPECT_EQ(RandNext(), value);

  // A new thread starts from state 1 and leaves this thread's state alone.
  int first = -1;
  std::thread([&] { first = RandNext(); }).join();
  EXPECT_EQ(first, 41);
  RandSeed(1);
  RandNext();
  EXPECT_EQ(RandNext(), 18467);
}

TEST(Random, RangeInEitherOrderAndWithoutOverflow) {
  RandSeed(7);
  for (int i = 0; i < 200; ++i) {
    int a = RandRange(5, 2);
    int b = RandRange(2, 5);
    EXPECT_TRUE(a >= 2 && a <= 5 && b >= 2 && b <= 5);
  }
  // The same draws whichever end comes first.
  RandSeed(9);
  int forward = RandRange(2, 5);
  RandSeed(9);
  EXPECT_EQ(RandRange(5, 2), forward);

  // A one-value range still advances the generator.
  RandSeed(1);
  EXPECT_EQ(RandRange(3, 3), 3);
  EXPECT_EQ(RandNext(), 18467);

  // The widest ranges: only the lowest 32768 values, and no overflow on the way.
  RandSeed(1);
  EXPECT_EQ(RandRange(INT_MIN, INT_MAX), INT_MIN + 41);
  EXPECT_EQ(RandRange(INT_MAX, INT_MIN), INT_MIN + 18467);
  EXPECT_EQ(RandRange(-1, INT_MAX), -1 + 6334);
  // The count of values hi - lo + 1 is a 32-bit int that wraps: a range a little short of the
  // whole int range counts -30, -100 or -1295 values, and the draw is taken modulo that.
  RandSeed(1);
  EXPECT_EQ(RandRange(INT_MIN, INT_MAX - 30), INT_MIN + 11);         // 41 % -30
  EXPECT_EQ(RandRange(INT_MIN + 100, INT_MAX), INT_MIN + 100 + 67);  // 18467 % -100
  EXPECT_EQ(RandRange(-2147483000, 2147483000), -2147483000 + 1154);  // 6334 % -1295
}
