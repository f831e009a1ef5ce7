#include "play/anchor.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Anchor, AMapBlockIsPlacedFromA32BitPixelThatWraps) {
  // (block + 10) x 32 + dot wraps at 32 bits before the camera is taken away and the result
  // truncated; a result outside the int range is INT32_MIN.
  const struct {
    std::int32_t block, dot;
    double scroll;
    int want;
  } cases[] = {
      {2, 5, 100.75, 288},
      {67108854, 100, 0, -2147483548},              // 2^31 + 100 wraps
      {0, 2147483600, -1000.5, -2147482375},        // 2147483920 wraps, then less the camera
      {-67108875, -1, 0, 2147483615},               // -2147483681 wraps up
      {0, 2147483000, -1000.0, INT32_MIN},          // no wrap, but past the int range
  };
  for (const auto& c : cases) {
    int x = 0, y = 0;
    PlaceOnScreen(PLACE_MAP_BLOCK, {c.block, c.block, c.dot, c.dot, 0, 0}, {c.scroll, c.scroll}, x,
                  y);
    EXPECT_EQ(x, c.want) << c.block << " " << c.dot;
    EXPECT_EQ(y, c.want) << c.block << " " << c.dot;
  }
}

}  // namespace
