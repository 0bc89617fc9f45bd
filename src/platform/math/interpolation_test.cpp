/*
 * Checks the scalar segment's end values and slopes, then that the vector form agrees with it per
 * component.
 */
#include "platform/math/interpolation.h"

#include <gtest/gtest.h>

namespace vorlan {
namespace {
namespace interpolation_test {

TEST(Interpolation, CubicSegmentEndsAndSlopes) {
  struct Case {
    float p0, p1, p2;
  } cases[] = {{0, 1, 3}, {-2, 5, 5}, {4, 4, 4}, {10, -1, 2}};
  // One-sided differences are inexact: for {10, -1, 2}, b is 15.5, so the start slope is off by
  // about 0.0155, within the 0.05 allowed.
  const float h = 1e-3f;
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(InterpolateCubic(0, c.p0, c.p1, c.p2), c.p1);
    EXPECT_NEAR(InterpolateCubic(1, c.p0, c.p1, c.p2), c.p2, 1e-5f);
    float startSlope = (InterpolateCubic(h, c.p0, c.p1, c.p2) - c.p1) / h;
    float endSlope = (c.p2 - InterpolateCubic(1 - h, c.p0, c.p1, c.p2)) / h;
    EXPECT_NEAR(startSlope, (c.p2 - c.p0) / 2, 0.05f);
    EXPECT_NEAR(endSlope, (c.p2 - c.p1) / 2, 0.05f);
  }
}

TEST(Interpolation, VectorSegmentIsPerComponent) {
  Vector out;
  // Arguments go point by point: p0 = (0, -2, 10), p1 = (1, 5, -1), p2 = (3, 5, 2).
  InterpolateCubicVector(out, 0.4f, 0, -2, 10, 1, 5, -1, 3, 5, 2);
  EXPECT_FLOAT_EQ(out.x, InterpolateCubic(0.4f, 0, 1, 3));
  EXPECT_FLOAT_EQ(out.y, InterpolateCubic(0.4f, -2, 5, 5));
  EXPECT_FLOAT_EQ(out.z, InterpolateCubic(0.4f, 10, -1, 2));
}

}  // namespace interpolation_test
}  // namespace
}  // namespace vorlan
