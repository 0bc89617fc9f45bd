/*
 * Compares the two ways of computing the basis with each other over small knot vectors, and a
 * whole patch with the closed formula of bilinear interpolation.
 */
#include "filters/quickdraw3d/nurb_patch.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlan {
namespace {
namespace nurb_patch_test {

// The spans computed bottom-up give the recursion's values bit for bit, and
// nothing outside them.
TEST(NurbPatchTest, SpansHoldTheRecursionsValues) {
  for (int32_t n = 1; n <= 9; ++n) {
    for (int32_t k = 1; k <= n; ++k) {
      std::vector<float> knots(size_t(n + k));
      MakeUniformKnots(knots.data(), n, k);
      EXPECT_EQ(knots.front(), 0.0f);
      EXPECT_EQ(knots.back(), 1.0f);
      // The 41 parameters include both ends and also hit inner knots, such as 0.5 at s = 20 for n
      // = 3 and k = 2.
      for (int32_t s = 0; s <= 40; ++s) {
        const float t = float(s) / 40.0f;
        NurbSpan span;
        span.Compute(t, n, k, knots.data());
        for (int32_t i = 0; i < n; ++i) {
          const int32_t at = i - span.first;
          const bool inside = span.first >= 0 && at >= 0 && at < int32_t(span.values.size());
          // Both ways run the same BasisStep on the same operands, so exact equality is expected,
          // without a tolerance.
          const float expected = NurbBasis(t, i, k, knots.data());
          if (inside) EXPECT_EQ(span.values[size_t(at)], expected) << n << " " << k << " " << t << " " << i;
          else EXPECT_EQ(expected, 0.0f) << n << " " << k << " " << t << " " << i;
        }
      }
    }
  }
}

TEST(NurbPatchTest, TwoByTwoOfOrderTwoIsBilinear) {
  // Two rows of two points, each with weight 1, so the division by the total changes nothing.
  const float points[16] = {0, 0, 0, 1, 4, 1, 0, 1, 1, 3, 2, 1, 5, 5, 7, 1};
  float rowKnots[4], columnKnots[4];
  MakeUniformKnots(rowKnots, 2, 2);
  MakeUniformKnots(columnKnots, 2, 2);
  NurbPatch patch;
  patch.lastColumn = patch.lastRow = 1;
  patch.columnOrder = patch.rowOrder = 2;
  patch.controlPoints = points;
  patch.rowKnots = rowKnots;
  patch.columnKnots = columnKnots;
  for (int32_t r = 0; r <= 10; ++r) {
    for (int32_t c = 0; c <= 10; ++c) {
      const float v = r / 10.0f, u = c / 10.0f;
      Vector p;
      patch.Evaluate(p, v, u);
      for (int32_t axis = 0; axis < 3; ++axis) {
        // The knots 0 0 1 1 reduce the basis to 1 - t and t. In the middle, x is (0 + 4 + 1 + 5) /
        // 4 = 2.5.
        const float expected = (1 - v) * ((1 - u) * points[axis] + u * points[4 + axis]) +
                               v * ((1 - u) * points[8 + axis] + u * points[12 + axis]);
        EXPECT_NEAR((&p.x)[axis], expected, 1e-6) << v << " " << u << " " << axis;
      }
    }
  }
}

}  // namespace nurb_patch_test
}  // namespace
}  // namespace vorlan
