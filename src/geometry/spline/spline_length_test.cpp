/*
 * Checks the length table of splines and the lists of intermediate points cut from them. Many
 * expectations rest on a three-point corner whose edges of 1 and 3 add up to 4, so shares of the
 * length can be worked out by hand. The length tests build a table with InitSplineLength before
 * asking for lengths. The point tests change the spline's record in place and compare the
 * resulting list with GetSplinePos, with the separate count or with known coordinates.
 */
#include "geometry/spline/spline_length.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>

#include "geometry/spline/intermediate_points.h"
#include "geometry/spline/spline_tags.h"
#include "geometry/spline/spline_test_support.h"
#include "platform/os/memory.h"

namespace vorlan {
namespace {
namespace spline_length_test {

using testing::MakeSpline;
using testing::RegularPolygon;

const std::vector<Vector> kCorner = {{0, 0, 0}, {1, 0, 0}, {1, 3, 0}};

// Null when the spline has no length tag. For a linear spline, entry i is the share of the total
// length reached at point i, from 0 to 1; a closed spline has one entry more, for the edge back to
// the first point.
const float* Table(SceneObject* spline) {
  Tag* tag = spline->GetTag(TAG_SPLINE_LENGTH);
  return tag ? static_cast<const float*>(tag->GetData()) : nullptr;
}

TEST(SplineLengthTest, LinearTables) {
  auto open = MakeSpline(kCorner, SPL_LINEAR);
  ASSERT_EQ(InitSplineLength(open.get()), 1);
  const float* e = Table(open.get());
  EXPECT_FLOAT_EQ(e[0], 0.0f);
  EXPECT_FLOAT_EQ(e[1], 0.25f);
  EXPECT_FLOAT_EQ(e[2], 1.0f);
  EXPECT_FLOAT_EQ(GetSplineLength(open.get()), 4.0f);
  EXPECT_FLOAT_EQ(GetSplineSegmentLength(open.get(), 0, 1), 0.25f);
  EXPECT_FLOAT_EQ(GetSplineSegmentLength(open.get(), -3, 99), 1.0f);
  // The share 0.625 lies halfway between the entries 0.25 and 1: (0.625 - 0.25) / 0.75 = 0.5.
  // Halfway through the second of two segments is the parameter (1 + 0.5) / 2 = 0.75.
  EXPECT_FLOAT_EQ(SplineNaturalToUniform(open.get(), 0.625f), 0.75f);
  EXPECT_FLOAT_EQ(SplineNaturalToUniform(open.get(), 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(SplineNaturalToUniform(open.get(), 1.0f), 1.0f);

  auto closed = MakeSpline(kCorner, SPL_LINEAR, 1);
  ASSERT_EQ(InitSplineLength(closed.get()), 1);
  const float total = 4.0f + std::sqrt(10.0f);
  e = Table(closed.get());
  EXPECT_FLOAT_EQ(e[1], 1.0f / total);
  EXPECT_FLOAT_EQ(e[2], 4.0f / total);
  EXPECT_FLOAT_EQ(e[3], 1.0f);
  EXPECT_FLOAT_EQ(GetSplineLength(closed.get()), total);

  auto one = MakeSpline({{5, 5, 5}}, SPL_CUBIC);
  ASSERT_EQ(InitSplineLength(one.get()), 1);
  EXPECT_FLOAT_EQ(Table(one.get())[0], 0.0f);
  EXPECT_FLOAT_EQ(GetSplineLength(one.get()), 0.0f);
  EXPECT_FLOAT_EQ(SplineNaturalToUniform(one.get(), 0.5f), 0.0f);
}

TEST(SplineLengthTest, InterpolatedTablesAndMissingTables) {
  // Natural cubic through evenly spaced collinear points is the straight line.
  auto cubic = MakeSpline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, SPL_CUBIC);
  ASSERT_EQ(InitSplineLength(cubic.get()), 1);
  EXPECT_EQ(cubic->GetTag(TAG_SPLINE_LENGTH)->GetCount(), 42);
  EXPECT_NEAR(GetSplineLength(cubic.get()), 3.0f, 1e-5f);
  // The result is a share and not a length: the middle segment is 1 long out of 3.
  EXPECT_NEAR(GetSplineSegmentLength(cubic.get(), 1, 2), 1.0f / 3.0f, 1e-5f);
  EXPECT_NEAR(SplineNaturalToUniform(cubic.get(), 0.5f), 0.5f, 1e-5f);

  auto closed = MakeSpline(RegularPolygon(6), SPL_AKIMA, 1);
  ASSERT_EQ(InitSplineLength(closed.get()), 1);
  // The circumference of the unit circle is about 6.283, while the straight hexagon inscribed in
  // it measures 6, so a tolerance of 0.05 would reject a length summed over the bare chords.
  EXPECT_NEAR(GetSplineLength(closed.get()), 2.0f * float(M_PI), 0.05f);

  // Without a fitting table: no length, and a share maps to itself (limited).
  auto bare = MakeSpline(kCorner, SPL_LINEAR);
  bare->MakeTag(TAG_SPLINE_LENGTH, 0, nullptr);  // as a file leaves it
  EXPECT_FLOAT_EQ(GetSplineLength(bare.get()), 0.0f);
  EXPECT_FLOAT_EQ(GetSplineSegmentLength(bare.get(), 0, 1), 0.0f);
  EXPECT_FLOAT_EQ(SplineNaturalToUniform(bare.get(), 0.3f), 0.3f);
  EXPECT_FLOAT_EQ(SplineNaturalToUniform(bare.get(), -2.0f), 0.0f);
  EXPECT_FLOAT_EQ(SplineNaturalToUniform(bare.get(), std::numeric_limits<float>::quiet_NaN()), 0.0f);
  EXPECT_FLOAT_EQ(GetSplineLength(nullptr), 1.0f);
}

struct ListGuard {
  IntermediatePointList list{};
  // Runs on an early return from a failed ASSERT too, and on a list that was never filled, which
  // the zeroed members must allow.
  ~ListGuard() { FreeIntermediatePoints(&list); }
};

SplineData* Record(testing::SplinePtr& spline) {
  // Writing through this pointer bypasses SetSplineData, so no cache is rebuilt; the tests use it
  // for the cutting mode, count and angle and not for the curve type.
  return &spline->data;
}

TEST(IntermediatePointsTest, NaturalNoneAndUniform) {
  for (int32_t closed : {0, 1}) {
    auto spline = MakeSpline(kCorner, SPL_CUBIC, closed);
    Record(spline)->inter = INT_NATURAL;
    Record(spline)->number = 5;
    EXPECT_EQ(CountIntermediatePoints(spline.get()), 5);
    ListGuard g;
    ASSERT_EQ(GetIntermediatePoints(spline.get(), &g.list, -1, 1, 1), 1);
    ASSERT_EQ(g.list.count, 5);
    EXPECT_EQ(g.list.spline, spline.get());
    for (int32_t k = 0; k < 5; ++k) {
      // An open spline puts its last point at t = 1 and steps by 1/4; on a closed one t = 1 is the
      // first point again, so five points step by 1/5 and end at 0.8.
      const float t = float(k) / (closed ? 5.0f : 4.0f);
      EXPECT_FLOAT_EQ(g.list.parameters[k], t);
      const Vector p = GetSplinePos(spline.get(), t);
      EXPECT_FLOAT_EQ(g.list.points[k].x, p.x);
      EXPECT_FLOAT_EQ(g.list.points[k].y, p.y);
    }
    EXPECT_FLOAT_EQ(g.list.fractions[0], 0.0f);
    if (closed) {
      EXPECT_LT(g.list.fractions[4], 1.0f);
    } else {
      EXPECT_FLOAT_EQ(g.list.fractions[4], 1.0f);
    }
  }

  // An explicit count cuts evenly whatever the mode says.
  auto none = MakeSpline(kCorner, SPL_LINEAR);
  Record(none)->inter = INT_NONE;
  EXPECT_EQ(CountIntermediatePoints(none.get()), 3);
  ListGuard g;
  ASSERT_EQ(GetIntermediatePoints(none.get(), &g.list, 5, 1, 0), 1);
  EXPECT_EQ(g.list.fractions, nullptr);
  // Five points step t by 1/4: t = 0.25 is halfway along the first of two segments and t = 0.75
  // halfway along the second, hence x = 0.5 and y = 1.5.
  EXPECT_FLOAT_EQ(g.list.points[1].x, 0.5f);
  EXPECT_FLOAT_EQ(g.list.points[3].y, 1.5f);

  // Uniform: evenly spaced along the length; the table is gone afterwards.
  auto uniform = MakeSpline(kCorner, SPL_LINEAR);
  Record(uniform)->inter = INT_UNIFORM;
  ListGuard u;
  ASSERT_EQ(GetIntermediatePoints(uniform.get(), &u.list, 5, 0, 1), 1);
  // Length 4 cut by five points gives a spacing of 1: the second point is the corner (1, 0) and
  // the rest climb the long edge.
  const float expectedY[] = {0, 0, 1, 2, 3};
  for (int32_t k = 0; k < 5; ++k) {
    EXPECT_NEAR(u.list.points[k].y, expectedY[k], 1e-5f) << k;
    EXPECT_NEAR(u.list.fractions[k], k * 0.25f, 1e-5f) << k;
  }
  EXPECT_EQ(uniform->GetTag(TAG_SPLINE_LENGTH), nullptr);
}

TEST(IntermediatePointsTest, AdaptiveListMatchesItsCount) {
  auto straight = MakeSpline({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}}, SPL_CUBIC);
  EXPECT_EQ(CountAdaptivePoints(straight.get(), kDefaultSplineAngle), 2);
  auto linear = MakeSpline(kCorner, SPL_LINEAR);
  EXPECT_EQ(CountAdaptivePoints(linear.get(), kDefaultSplineAngle), 3);

  std::mt19937 random(37);
  std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
  for (int32_t type = SPL_LINEAR; type <= SPL_HERMITE; ++type) {
    for (int32_t closed : {0, 1}) {
      for (float degrees : {1.0f, 5.0f, 20.0f, 90.0f}) {
        std::vector<Vector> points;
        const int32_t n = 3 + int32_t(random() % 8);
        for (int32_t i = 0; i < n; ++i) points.emplace_back(coordinate(random), coordinate(random), coordinate(random));
        if (n > 4) points[2] = points[1];  // coinciding points give zero tangents
        auto spline = MakeSpline(points, type, closed);
        Record(spline)->angle = degrees * float(M_PI) / 180.0f;
        const int32_t count = CountIntermediatePoints(spline.get());
        ListGuard g;
        ASSERT_EQ(GetIntermediatePoints(spline.get(), &g.list, -1, 1, 1), 1);
        ASSERT_EQ(g.list.count, count) << type << " " << closed << " " << degrees;
        for (int32_t k = 1; k < count; ++k) EXPECT_GT(g.list.parameters[k], g.list.parameters[k - 1]);
        if (type != SPL_LINEAR && !closed) {
          EXPECT_FLOAT_EQ(g.list.parameters[count - 1], 1.0f);
        }
      }
    }
  }
}

TEST(IntermediatePointsTest, BadRecordsAllocateNothing) {
  auto spline = MakeSpline(kCorner, SPL_CUBIC);
  // Taken after the spline exists, so the comparison at the end shows what the refused calls left
  // behind.
  const MemUsage before = MemGetTotalUsage();
  for (int32_t number : {-5, 0, INT_MAX}) {
    Record(spline)->inter = INT_NATURAL;
    Record(spline)->number = number;
    ListGuard g;
    EXPECT_EQ(GetIntermediatePoints(spline.get(), &g.list, -1, 1, 1), 0) << number;
    EXPECT_EQ(g.list.points, nullptr);
    EXPECT_EQ(g.list.parameters, nullptr);
  }
  EXPECT_EQ(MemGetTotalUsage().blocks, before.blocks);

  // An unknown mode takes the record's number, cut evenly.
  Record(spline)->inter = -4;
  Record(spline)->number = 4;
  ListGuard g;
  ASSERT_EQ(GetIntermediatePoints(spline.get(), &g.list, -1, 0, 0), 1);
  EXPECT_EQ(g.list.count, 4);
  EXPECT_EQ(CountIntermediatePoints(nullptr), 0);
}

TEST(IntermediatePointsTest, VeryLongAdaptiveSplineEnds) {
  // 50 steps per segment no longer move t in single precision before 1: the walk
  // must stop there instead of running forever.
  const int32_t n = 700000;
  // The step is 1 / (699999 * 50), about 2.86e-8. From 0.5 on, neighbouring floats are 5.96e-8
  // apart, and a step below half of that rounds back to the same t.
  std::vector<Vector> points(n);
  for (int32_t i = 0; i < n; ++i) points[i] = Vector(float(i), float(i % 3), 0.0f);
  auto spline = MakeSpline(points, SPL_CUBIC);
  const int32_t count = CountAdaptivePoints(spline.get(), kDefaultSplineAngle);
  EXPECT_GT(count, 2);
  EXPECT_LE(count, 50 * n + 2);
}

}  // namespace spline_length_test
}  // namespace
}  // namespace vorlan
