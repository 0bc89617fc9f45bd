/*
 * Checks SnapToStep and TruncReal against hand-worked values, among them halves, negative values
 * and steps that cannot be used.
 */
#include "platform/math/snap_to_step.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorlan {
namespace {
namespace snap_to_step_test {

// For 0.0126 with step 0.005 the quotient 2.52 plus 0.5 truncates to 3, giving 0.015.
TEST(SnapToStep, NearestMultipleWithHalvesAwayFromZero) {
  struct Case {
    float value, step, snapped;
  } cases[] = {
      {2.5f, 1, 3},      {-2.5f, 1, -3},    {7.4f, 5, 5},   {7.6f, 5, 10},  {-7.6f, 5, -10},
      {0.2f, 1, 0},      {-0.2f, 1, 0},     {12, 10, 10},   {15, 10, 20},   {0.0126f, 0.005f, 0.015f},
      {123.4567f, 0.001f, 123.457f},
  };
  for (const Case& c : cases) {
    float v = c.value;
    SnapToStep(v, c.step);
    // Floats near 123 lie about 7.6e-6 apart, so this tolerance allows hardly more than one
    // rounding step.
    EXPECT_NEAR(v, c.snapped, 1e-5f) << c.value << " step " << c.step;
  }
}

TEST(SnapToStep, ZeroStepLeavesTheValue) {
  for (float step : {0.0f, -0.0f, NAN, INFINITY}) {
    float v = 3.7f;
    SnapToStep(v, step);
    EXPECT_EQ(v, 3.7f);
  }
}

TEST(SnapToStep, TruncRealTowardsZero) {
  EXPECT_EQ(TruncReal(2.9f), 2);
  EXPECT_EQ(TruncReal(-2.9f), -2);
  EXPECT_EQ(TruncReal(-0.5f), 0);
}

}  // namespace snap_to_step_test
}  // namespace
}  // namespace vorlan
