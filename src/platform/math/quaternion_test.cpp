#include "platform/math/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vector_expect.h"

namespace vorlan {
namespace {
namespace quaternion_test {

void ExpectQuaternion(const Quaternion& q, float w, float x, float y, float z, float eps) {
  EXPECT_NEAR(q.w, w, eps);
  EXPECT_NEAR(q.x, x, eps);
  EXPECT_NEAR(q.y, y, eps);
  EXPECT_NEAR(q.z, z, eps);
}

TEST(Quaternion, StartsAtWZeroXOneAndFallsBackThere) {
  Quaternion q;
  ExpectQuaternion(q, 0, 1, 0, 0, 0);
  q.w = 5;
  q.FromAxisAngle(0, 0, 0, 1);
  ExpectQuaternion(q, 0, 1, 0, 0, 0);
  q.FromAxisAngle(NAN, 0, 0, 1);
  ExpectQuaternion(q, 0, 1, 0, 0, 0);
}

TEST(Quaternion, AxisAngleGivesARotationAboutTheAxis) {
  Quaternion q;
  q.FromAxisAngle(0, 3, 0, 1.2f);
  ExpectQuaternion(q, std::cos(0.6f), 0, -std::sin(0.6f), 0, 1e-6f);
  Matrix m;
  q.ToMatrix(m);
  // The negated half angle turns against MatrixRotY.
  Matrix expected;
  MatrixRotY(expected, -1.2f);
  test::ExpectMatrixNear(m, expected, 1e-6f);
  // Any unit quaternion gives an orthonormal matrix that keeps its axis.
  q.FromAxisAngle(1, -2, 0.5f, 2.3f);
  q.ToMatrix(m);
  EXPECT_EQ(MatrixIsUniform(m), 1);
  EXPECT_NEAR(Vector::Length(m.v1), 1, 1e-6f);
  Vector axis(1, -2, 0.5f), turned;
  Vector::MulMatrixDirection(turned, axis, m);
  EXPECT_NEAR(turned.x, axis.x, 1e-5f);
  EXPECT_NEAR(turned.y, axis.y, 1e-5f);
  EXPECT_NEAR(turned.z, axis.z, 1e-5f);
}

TEST(Quaternion, SlerpEndsAndMidpoint) {
  Quaternion a, b, out;
  a.FromAxisAngle(0, 1, 0, 0.2f);
  b.FromAxisAngle(0, 1, 0, 1.4f);
  QuaternionSlerp(out, a, b, 0);
  ExpectQuaternion(out, a.w, a.x, a.y, a.z, 1e-6f);
  QuaternionSlerp(out, a, b, 1);
  ExpectQuaternion(out, b.w, b.x, b.y, b.z, 1e-6f);
  Quaternion mid;
  mid.FromAxisAngle(0, 1, 0, 0.8f);
  QuaternionSlerp(out, a, b, 0.5f);
  ExpectQuaternion(out, mid.w, mid.x, mid.y, mid.z, 1e-6f);
  // Equal operands take the linear path; out may be an operand.
  out = a;
  QuaternionSlerp(out, out, a, 0.3f);
  ExpectQuaternion(out, a.w, a.x, a.y, a.z, 1e-6f);
}

TEST(Quaternion, SlerpKeepsTheLongArc) {
  // b and -b are the same rotation; no flip is made, so the path from a to -b
  // passes through other rotations than the path from a to b.
  Quaternion a, b, negB, viaB, viaNegB;
  a.FromAxisAngle(0, 0, 1, 0.1f);
  b.FromAxisAngle(0, 0, 1, 0.5f);
  negB = b;
  negB.w = -b.w;
  negB.x = -b.x;
  negB.y = -b.y;
  negB.z = -b.z;
  QuaternionSlerp(viaB, a, b, 0.5f);
  QuaternionSlerp(viaNegB, a, negB, 0.5f);
  float dot = viaB.w * viaNegB.w + viaB.x * viaNegB.x + viaB.y * viaNegB.y + viaB.z * viaNegB.z;
  EXPECT_LT(std::fabs(dot), 0.5f);
}

}  // namespace quaternion_test
}  // namespace
}  // namespace vorlan
