/*
 * Checks the unscaled and scaled mappings on both sides of the 16384 limit, then the position
 * conversion and an extreme range.
 */
#include "platform/gui/scroll_range.h"

#include <gtest/gtest.h>

#include <climits>

namespace vorlan {

TEST(ScrollRangeTest, RangesBeyond16384StepsAreScaled) {
  struct Case {
    int32_t min, max;
    float scale;
    int32_t barMin, barMax;
  } cases[] = {
      {0, 0, 0.0f, 0, 0},
      {0, 100, 0.0f, 0, 99},
      {0, 16384, 0.0f, 0, 16383},
      {0, 16385, 16385.0f / 16384.0f, 0, 200 + 16383},
      {0, 32768, 2.0f, 0, 200 + 16383},
      {1000, 32768, 2.0f, 500, 200 + 16383},
  };
  for (const Case& c : cases) {
    const ScrollRange r = MapScrollRange(c.min, c.max, 200);
    EXPECT_FLOAT_EQ(r.scale, c.scale) << c.max;
    EXPECT_EQ(r.min, c.barMin) << c.max;
    EXPECT_EQ(r.max, c.barMax) << c.max;
  }
  EXPECT_EQ(ScrollBarPosition(1000, 2.0f), 500);
  EXPECT_EQ(ScrollBarPosition(1000, 0.0f), 1000);
  // float(INT_MAX) rounds up to 2147483648, so the scale is 131072 and INT_MIN maps to -16384,
  // which still fits int32_t.
  const ScrollRange huge = MapScrollRange(INT_MIN, INT_MAX, 200);
  EXPECT_GT(huge.scale, 0.0f);
}

}  // namespace vorlan
