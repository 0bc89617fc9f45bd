/*
 * Checks path frames on a straight line, a flat ring and a helix, then the rail frame, the outline
 * normal that gives a path its first up axis, and the release of chained contour sets. The
 * expected vectors are worked out by hand for simple shapes; for the helix only the rules are
 * checked that each carried frame has to keep.
 */
#include "geometry/spline/path_frames.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/contour_set.h"
#include "geometry/outline_normal.h"
#include "geometry/spline/spline_test_support.h"
#include "platform/os/memory.h"

namespace vorlan {
namespace {
namespace path_frames_test {

using testing::ExpectNear;
using testing::MakeSpline;
using testing::RegularPolygon;

// A straight line spans no plane, so its outline normal is the fallback (1, 0, 0). That becomes
// v2, and v1 = (1, 0, 0) x (0, 0, 1) = (0, -1, 0) in every frame.
TEST(PathFramesTest, StraightPathAlongZ) {
  auto path = MakeSpline({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 5}}, SPL_CUBIC);
  PathFrames* table = BuildPathFrames(path.get());
  ASSERT_NE(table, nullptr);
  // Four points with ten frames each.
  EXPECT_EQ(table->frameCount, 40);
  EXPECT_EQ(table->twist, 0.0f);
  for (int32_t i = 0; i < table->frameCount; ++i) {
    const Matrix& m = table->frames[i];
    ExpectNear(m.v1, Vector(0, -1, 0), 1e-6f, "v1 " + std::to_string(i));
    ExpectNear(m.v2, Vector(1, 0, 0), 1e-6f, "v2");
    ExpectNear(m.v3, Vector(0, 0, 1), 1e-6f, "v3");
  }
  const Matrix end = GetPathFrame(table, 1.0f);
  ExpectNear(end.offset, GetSplinePos(path.get(), 1.0f), 0.0f, "end offset");
  // A parameter below 0 is held at 0, the start of the path at the origin.
  ExpectNear(GetPathFrame(table, -3.0f).offset, Vector(), 0.0f, "t below 0");
  FreePathFrames(&table);
  EXPECT_EQ(table, nullptr);
  // The first call has set the pointer to null, so this one must do nothing.
  FreePathFrames(&table);

  const Matrix identity = GetPathFrame(nullptr, 0.5f);
  ExpectNear(identity.v1, Vector(1, 0, 0), 0.0f, "identity");
  ExpectNear(identity.v3, Vector(0, 0, 1), 0.0f, "identity");
  auto single = MakeSpline({{1, 1, 1}}, SPL_LINEAR);
  EXPECT_EQ(BuildPathFrames(single.get()), nullptr);
}

TEST(PathFramesTest, ClosedPlanarPathAndHelix) {
  // The ring lies in one plane, so its up axis is the normal everywhere and the last frame meets
  // the first without a twist.
  auto ring = MakeSpline(RegularPolygon(8), SPL_CUBIC, 1);
  PathFrames* table = BuildPathFrames(ring.get());
  ASSERT_NE(table, nullptr);
  for (float t : {0.0f, 0.3f, 0.77f, 1.0f}) {
    const Matrix m = GetPathFrame(table, t);
    ExpectNear(m.v2, Vector(0, 0, 1), 1e-4f, "up axis is the plane's normal");
    EXPECT_NEAR(VectorDot(m.v1, m.v3), 0.0f, 1e-5f);
  }
  EXPECT_NEAR(table->twist, 0.0f, 1e-3f);
  FreePathFrames(&table);

  std::vector<Vector> helix;
  for (int32_t i = 0; i < 24; ++i) {
    // Half a radian per point makes nearly two full turns over the 24 points, and the rise in z
    // keeps the path out of any single plane.
    const float a = float(i) * 0.5f;
    helix.emplace_back(std::cos(a), std::sin(a), 0.3f * float(i));
  }
  auto open = MakeSpline(helix, SPL_AKIMA);
  table = BuildPathFrames(open.get());
  ASSERT_NE(table, nullptr);
  // Twist is measured on closed paths only, so an open one keeps exactly 0.
  EXPECT_EQ(table->twist, 0.0f);
  for (int32_t i = 1; i < table->frameCount; ++i) {
    const Matrix& m = table->frames[i];
    EXPECT_NEAR(Vector::Length(m.v2), 1.0f, 1e-5f);
    EXPECT_NEAR(VectorDot(m.v2, m.v3), 0.0f, 1e-5f);
    // Carried frames turn only a little from one to the next.
    EXPECT_GT(VectorDot(m.v2, table->frames[i - 1].v2), 0.9f) << i;
  }
  FreePathFrames(&table);
}

TEST(PathFramesTest, RailFrameStretchesTheProfile) {
  auto path = MakeSpline({{0, 0, 0}, {0, 0, 10}}, SPL_LINEAR);
  auto rail = MakeSpline({{3, 0, 0}, {3, 0, 10}}, SPL_LINEAR);
  const Matrix identity;
  Matrix railMatrix;
  railMatrix.offset = Vector(1, 0, 0);  // the rail sits 4 away
  // The profile is 2 wide and the rail 4 away, so the frame scales by 2. At t = 0.5 both straight
  // splines are at z = 5.
  const Matrix m = GetRailFrame(path.get(), rail.get(), 0.5f, 2.0f, 4.0f, identity, railMatrix);
  Vector a, b;
  MatrixMulVector(a, m, Vector(2, 0, 0));
  MatrixMulVector(b, m, Vector(4, 0, 0));
  ExpectNear(a, Vector(0, 0, 5), 1e-5f, "x0 lands on the path");
  ExpectNear(b, Vector(4, 0, 5), 1e-5f, "x1 lands on the rail");
  EXPECT_NEAR(Vector::Length(m.v2), 2.0f, 1e-5f);

  // x0 = x1 would divide by 0; the least width of 0.001 takes over and the axis gets a length of 4
  // / 0.001 = 4000. The tolerance of 1 leaves room for single precision at that size.
  const Matrix narrow = GetRailFrame(path.get(), rail.get(), 0.5f, 1.0f, 1.0f, identity, railMatrix);
  EXPECT_NEAR(Vector::Length(narrow.v1), 4.0f / 0.001f, 1.0f);
}

// Reversing the order of the points flips the normal. Points on one line, or none, give the x
// axis, on which the straight path above relies.
TEST(OutlineNormalTest, NewellNormals) {
  const Vector square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const Vector reversed[] = {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
  const Vector line[] = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
  ExpectNear(ComputeOutlineNormal(square, 4), Vector(0, 0, 1), 1e-6f, "square");
  ExpectNear(ComputeOutlineNormal(reversed, 4), Vector(0, 0, -1), 1e-6f, "reversed");
  ExpectNear(ComputeOutlineNormal(line, 3), Vector(1, 0, 0), 0.0f, "collinear");
  Vector out;
  ExpectNear(ComputeOutlineNormal(out, nullptr, 0), Vector(1, 0, 0), 0.0f, "none");
}

TEST(ContourSetTest, FreesEveryBlockAndEntry) {
  auto spline = MakeSpline(RegularPolygon(5), SPL_CUBIC, 1);
  // Taken after the spline is made, so that its own memory does not count in the comparison.
  const MemUsage before = MemGetTotalUsage();
  ContourSet* first = static_cast<ContourSet*>(MemAlloc(int32_t(sizeof(ContourSet)), 1));
  ASSERT_NE(first, nullptr);
  first->next = static_cast<ContourSet*>(MemAlloc(int32_t(sizeof(ContourSet)), 1));
  ASSERT_NE(first->next, nullptr);
  first->count = 2;
  first->next->count = 1;
  // The three lists ask for different arrays: points, parameters and fractions, then points alone,
  // then points and parameters. That makes six arrays and two sets to release.
  ASSERT_EQ(GetIntermediatePoints(spline.get(), &first->entries[0], 8, 1, 1), 1);
  ASSERT_EQ(GetIntermediatePoints(spline.get(), &first->entries[1], 4, 0, 0), 1);
  ASSERT_EQ(GetIntermediatePoints(spline.get(), &first->next->entries[0], 6, 1, 0), 1);
  FreeContourGroups(&first);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(MemGetTotalUsage().blocks, before.blocks);
  // Both a pointer to null and a null argument must be accepted.
  FreeContourSet(&first);
  FreeContourSet(nullptr);
}

}  // namespace path_frames_test
}  // namespace
}  // namespace vorlan
