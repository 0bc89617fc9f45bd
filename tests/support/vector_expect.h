#pragma once
// Component-wise comparisons of vectors and matrices for tests.
#include <gtest/gtest.h>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace vorlan::test {

inline void ExpectVectorNear(const Vector& v, float x, float y, float z, float eps = 1e-6f) {
  EXPECT_NEAR(v.x, x, eps);
  EXPECT_NEAR(v.y, y, eps);
  EXPECT_NEAR(v.z, z, eps);
}

// All twelve floats, offset first.
inline void ExpectMatrixNear(const Matrix& a, const Matrix& b, float eps) {
  const float* pa = &a.offset.x;
  const float* pb = &b.offset.x;
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(pa[i], pb[i], eps) << "component " << i;
}

}  // namespace vorlan::test
