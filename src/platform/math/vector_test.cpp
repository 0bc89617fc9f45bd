/*
 * Checks the vector operations, the small helpers of vector_ops and the box functions against
 * values that can be worked by hand. Degenerate input such as zero or NaN vectors has its own
 * cases, because callers get zero vectors there rather than an error. Results are compared through
 * ExpectVectorNear, mostly with its default tolerance.
 */
#include "platform/math/vector.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/box.h"
#include "platform/math/vector_ops.h"
#include "platform/math/matrix.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace vector_test {

TEST(Vector, ArithmeticAndAliasedCross) {
  Vector a(1, 2, 3), b(4, 5, 6), out;
  test::ExpectVectorNear(VectorAdd(out, a, b), 5, 7, 9);
  test::ExpectVectorNear(VectorSub(out, a, b), -3, -3, -3);
  test::ExpectVectorNear(VectorMulReal(out, a, 2), 2, 4, 6);
  test::ExpectVectorNear(RealMulVector(out, 2, a), 2, 4, 6);
  test::ExpectVectorNear(VectorMulComponents(out, a, b), 4, 10, 18);
  test::ExpectVectorNear(VectorSubReal(out, a, 0.5f), 0.5, 1.5, 2.5);
  DVector d;
  d.Set(0.1, -2.5, 3.0);
  test::ExpectVectorNear(DVectorToVector(out, d), 0.1, -2.5, 3);
  EXPECT_FLOAT_EQ(VectorDot(a, b), 32);
  test::ExpectVectorNear(VectorCross(out, a, b), -3, 6, -3);
  // The cross product may write over an operand.
  Vector c = a;
  test::ExpectVectorNear(VectorCross(c, c, b), -3, 6, -3);
  EXPECT_FLOAT_EQ(Vector::Length(Vector(2, 3, 6)), 7);
  EXPECT_EQ(Vector::AnyDiffers(Vector(2, 2, 2), 2.0f), 0);
  EXPECT_EQ(Vector::AnyDiffers(Vector(2, 2, 2.5f), 2.0f), 1);
  // NaN compares unequal to every number, so such a vector counts as differing.
  EXPECT_EQ(Vector::AnyDiffers(Vector(NAN, 0, 0), 0.0f), 1);
}

TEST(Vector, DegenerateInputsGiveZero) {
  // Starts at nines so that the zeros expected below must really have been written.
  Vector out(9, 9, 9);
  test::ExpectVectorNear(Vector::Normalized(out, Vector()), 0, 0, 0);
  test::ExpectVectorNear(Vector::Normalized(out, Vector(NAN, 1, 0)), 0, 0, 0);
  test::ExpectVectorNear(Vector::Divided(out, Vector(1, 2, 3), 0), 0, 0, 0);
  test::ExpectVectorNear(Vector::Normalized(out, Vector(0, 3, 4)), 0, 0.6f, 0.8f);
  test::ExpectVectorNear(Vector::Divided(out, Vector(1, 2, 3), 2), 0.5f, 1, 1.5f);
}

TEST(Vector, PointAndDirectionThroughMatrix) {
  // Offset first, then the three axes. The direction (1, 2, 3) gives 1 * (0, 1, 0) + 2 * (-1, 0,
  // 0) + 3 * (0, 0, 2) = (-2, 1, 6); as a point it also gains the offset, giving (8, 21, 36).
  Matrix m(Vector(10, 20, 30), Vector(0, 1, 0), Vector(-1, 0, 0), Vector(0, 0, 2));
  Vector p(1, 2, 3), out;
  test::ExpectVectorNear(Vector::MulMatrixTo(out, p, m), 8, 21, 36);
  test::ExpectVectorNear(Vector::MulMatrixDirection(out, p, m), -2, 1, 6);
  p.MulMatrix(m);
  test::ExpectVectorNear(p, 8, 21, 36);
  // Turning ignores the offset and answers the vector itself.
  Vector q(1, 2, 3);
  EXPECT_EQ(&q.RotateByMatrix(m), &q);
  test::ExpectVectorNear(q, -2, 1, 6);
}

TEST(Vector, LinePointOffsetIsPerpendicular) {
  Vector out;
  // The point lies (4, 3, 3) from the line point, so t = 8 / 4 = 2 and the nearest point is (5, 1,
  // 0).
  LinePointOffset(out, Vector(1, 1, 0), Vector(2, 0, 0), Vector(5, 4, 3));
  test::ExpectVectorNear(out, 0, 3, 3);
}

TEST(Vector, PerpendicularAxesFormAFrame) {
  const Vector directions[] = {{0, 0, 1}, {1, 2, 3}, {-0.3f, 0.1f, 0.9f}, {0, 1, 0}, {5, 0, 0}};
  for (const Vector& n : directions) {
    Vector a, b, nn;
    MakePerpendicularAxes(n.x, n.y, n.z, a, b);
    // The directions are not all of unit length; normalising keeps the dot products below on one
    // scale for the tolerance.
    Vector::Normalized(nn, n);
    EXPECT_NEAR(Vector::Length(a), 1, 1e-5);
    EXPECT_NEAR(Vector::Length(b), 1, 1e-5);
    EXPECT_NEAR(VectorDot(a, nn), 0, 1e-5);
    EXPECT_NEAR(VectorDot(b, nn), 0, 1e-5);
    EXPECT_NEAR(VectorDot(a, b), 0, 1e-5);
  }
  Vector a, b;
  MakePerpendicularAxes(0, 0, 0, a, b);
  test::ExpectVectorNear(a, 0, 0, 0);
  test::ExpectVectorNear(b, 0, 0, 0);
}

TEST(Vector, ClampAndReflect) {
  Vector v(2e7f, -3e7f, 5);
  ClampVector(v);
  test::ExpectVectorNear(v, 1e7f, -1e7f, 5);
  Vector d(1, -1, 0);
  // The dot product is -1, so d is -2 and y becomes -1 + 2 = 1, while x stays.
  ReflectVector(d, 0, 1, 0);
  test::ExpectVectorNear(d, 1, 1, 0);
}

TEST(Box, ExtendsFromEmptyAndConvertsToCentreSize) {
  Vector min, max;
  // The empty box is inside out, so the first point added becomes both corners.
  BoxInit(min, max);
  EXPECT_GT(min.x, 1e18f);
  EXPECT_LT(max.z, -1e18f);
  BoxExtend(min, max, 1, -2, 3);
  test::ExpectVectorNear(min, 1, -2, 3);
  test::ExpectVectorNear(max, 1, -2, 3);
  BoxExtend(min, max, 5, 2, -1);
  Vector centre, half;
  // The corners are now (1, -2, -1) and (5, 2, 3); the size answered is half the extent, 2 on each
  // axis.
  BoxToCenterSize(min, max, centre, half);
  test::ExpectVectorNear(centre, 3, 0, 1);
  test::ExpectVectorNear(half, 2, 2, 2);
  BoxFromCenterSize(centre, half, min, max);
  test::ExpectVectorNear(min, 1, -2, -1);
  test::ExpectVectorNear(max, 5, 2, 3);
}

}  // namespace vector_test
}  // namespace
}  // namespace vorlan
