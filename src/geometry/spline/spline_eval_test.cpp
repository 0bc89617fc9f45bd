/*
 * Compares spline positions, unit tangents and cache tags with values worked out by hand. Each
 * test builds small splines with MakeSpline, and some then edit or damage the tags before
 * evaluating again. Several tests read the coefficient and tangent tags directly, so they also fix
 * the layout and the element counts of the caches. Tangent pointers are fetched anew after a
 * record change, because a rebuild replaces the tag.
 */
#include "geometry/spline/spline_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/spline/spline_tags.h"
#include "geometry/spline/spline_test_support.h"
#include "scene/tags/tangent_tag.h"

namespace vorlan {
namespace {
namespace spline_eval_test {

using testing::ExpectNear;
using testing::MakeSpline;
using testing::RegularPolygon;

constexpr int32_t kAllTypes[] = {SPL_LINEAR, SPL_CUBIC, SPL_AKIMA, SPL_BSPLINE, SPL_HERMITE};

// The first segment runs from (0, 0, 0) to (1, 2, 0), so its middle (0.5, 1, 0) is the linear
// value that later tests look for.
const std::vector<Vector> kWave = {{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, -1, 2}, {6, 0, 1}};

TEST(SplineEvalTest, ShortSplines) {
  for (int32_t type : kAllTypes) {
    auto one = MakeSpline({{1, 2, 3}}, type);
    for (float t : {0.0f, 0.4f, 1.0f}) ExpectNear(GetSplinePos(one.get(), t), Vector(1, 2, 3), 0.0f, "one point");
    ExpectNear(GetSplineTangent(one.get(), 0.5f), Vector(), 0.0f, "one point tangent");
  }
  // Two points: interpolated types fall back to linear, Hermite keeps its tangents.
  auto cubic = MakeSpline({{0, 0, 0}, {4, 0, 0}}, SPL_CUBIC, 1);
  EXPECT_EQ(GetSplineType(cubic.get()), SPL_LINEAR);
  EXPECT_EQ(IsSplineClosed(cubic.get()), 0);
  ExpectNear(GetSplinePos(cubic.get(), 0.25f), Vector(1, 0, 0), 0.0f, "2-point cubic");
  auto hermite = MakeSpline({{0, 0, 0}, {4, 0, 0}}, SPL_HERMITE);
  EXPECT_EQ(GetSplineType(hermite.get()), SPL_HERMITE);
  auto* tangents = static_cast<Tangent*>(hermite->GetTag(TAG_TANGENT)->GetData());
  // Between two points only the inner sides count: the right tangent of the first and the left
  // tangent of the second.
  tangents[0].right = Vector(0, 1, 0);
  tangents[1].left = Vector(0, 1, 0);
  // h10 (4 vr) - h11 (4 vl) at u = 0.5: 4 (0.125 + 0.125) = 1.
  ExpectNear(GetSplinePos(hermite.get(), 0.5f), Vector(2, 1, 0), 1e-6f, "2-point Hermite");
}

TEST(SplineEvalTest, CurvesMeetTheirPointsAndCloseOnThemselves) {
  for (int32_t type : kAllTypes) {
    for (int32_t closed : {0, 1}) {
      auto spline = MakeSpline(kWave, type, closed);
      const int32_t segments = closed ? 5 : 4;
      // A B-spline is drawn towards its control points without having to pass through the inner
      // ones, so it is left out here.
      if (type != SPL_BSPLINE) {
        for (int32_t k = 0; k < segments; ++k) {
          ExpectNear(GetSplinePos(spline.get(), float(k) / segments), kWave[k], 2e-5f, "control point");
        }
      }
      const Vector end = GetSplinePos(spline.get(), 1.0f);
      if (closed) {
        // Parameter 1 of a closed curve has to give the same position as 0, with no tolerance, so
        // that no gap shows at the seam.
        ExpectNear(end, GetSplinePos(spline.get(), 0.0f), 0.0f, "closed end");
      } else if (type != SPL_BSPLINE) {
        ExpectNear(end, kWave.back(), 1e-4f, "open end");
      }
      // Every type's tangent is a unit vector along the chord's general direction.
      const Vector tangent = GetSplineTangent(spline.get(), 0.3f);
      EXPECT_NEAR(Vector::Length(tangent), 1.0f, 1e-5f) << type << " " << closed;
    }
  }
  // The open B-spline meets its first and last points.
  auto open = MakeSpline(kWave, SPL_BSPLINE);
  ExpectNear(GetSplinePos(open.get(), 0.0f), kWave[0], 0.0f, "B-spline start");
  ExpectNear(GetSplinePos(open.get(), 1.0f), kWave.back(), 1e-4f, "B-spline end");
}

TEST(SplineEvalTest, BSplines) {
  for (int32_t n : {5, 8}) {
    const auto points = RegularPolygon(n);
    auto closed = MakeSpline(points, SPL_BSPLINE, 1);
    // The weights 1/8, 6/8 and 1/8 on the last, first and second point are those of a uniform
    // quadratic B-spline in the middle of a span. The start offset comes from a search with a
    // limited number of steps, hence the wide tolerance.
    Vector expected;
    for (const Vector& p : {points[n - 1], points[1]}) expected.Add(p);
    expected.Add(Vector(6 * points[0].x, 6 * points[0].y, 6 * points[0].z));
    expected.Scale(1.0f / 8.0f);
    ExpectNear(GetSplinePos(closed.get(), 0.0f), expected, 2e-3f, "closed B-spline start");
  }
  const std::vector<Vector> p = {{0, 0, 0}, {2, 4, 0}, {4, 0, 2}};
  auto three = MakeSpline(p, SPL_BSPLINE);
  for (float t : {0.0f, 0.3f, 0.5f, 0.8f}) {
    // At t = 0.5 the weights are 0.25, 0.5 and 0.25, which gives (2, 2, 0.5): three open points
    // form one quadratic arc from the first to the last.
    const float a = (1 - t) * (1 - t), b = 2 * t * (1 - t), c = t * t;
    ExpectNear(GetSplinePos(three.get(), t),
               Vector(a * p[0].x + b * p[1].x + c * p[2].x, a * p[0].y + b * p[1].y + c * p[2].y,
                      a * p[0].z + b * p[1].z + c * p[2].z),
               1e-5f, "quadratic Bezier");
  }
}

TEST(SplineEvalTest, HermiteTangentsDefaultAndSurviveRecordChanges) {
  auto spline = MakeSpline({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}}, SPL_HERMITE);
  auto tangents = [&] { return static_cast<Tangent*>(spline->GetTag(TAG_TANGENT)->GetData()); };
  // The neighbours are 4 apart along x and each 2 away, so the default points along x with length
  // 2 / 4 = 0.5, and left is its mirror image.
  ExpectNear(tangents()[1].right, Vector(0.5f, 0, 0), 1e-6f, "middle right");
  ExpectNear(tangents()[1].left, Vector(-0.5f, 0, 0), 1e-6f, "middle left");

  tangents()[1].right = Vector(0, 3, 0);
  // The changes go into a copy, since SetSplineData compares the new type with the one still held
  // by the record.
  SplineData data = spline->data;
  data.closed = 1;
  EXPECT_EQ(SetSplineData(spline.get(), data), 1);
  ExpectNear(tangents()[1].right, Vector(0, 3, 0), 0.0f, "kept by Hermite to Hermite");

  data.type = SPL_LINEAR;
  SetSplineData(spline.get(), data);
  EXPECT_EQ(spline->GetTag(TAG_TANGENT), nullptr);
  data.type = SPL_HERMITE;
  data.closed = 0;
  SetSplineData(spline.get(), data);
  ExpectNear(tangents()[1].right, Vector(0.5f, 0, 0), 1e-6f, "defaults again from linear");
}

TEST(SplineEvalTest, AkimaCornerTakesTheSecondLinesSlope) {
  // The first three points lie flat and the last three rise with slope 1. At the corner the two
  // slopes on either side agree with each other, so both of the usual Akima weights are 0 and a
  // separate rule has to pick the slope.
  const std::vector<Vector> points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1, 0}, {4, 2, 0}};
  auto spline = MakeSpline(points, SPL_AKIMA);
  const float* records = static_cast<float*>(spline->GetTag(TAG_SPLINE_COEFFICIENT)->GetData());
  // Each coordinate has its own block of n + 5 records with 4 reals each, here 40 reals; the
  // derivative is real 1 of a record.
  const int32_t block = (5 + 5) * 4;
  EXPECT_FLOAT_EQ(records[2 * 4 + 1], 1.0f);          // x derivative at the corner
  EXPECT_FLOAT_EQ(records[block + 2 * 4 + 1], 1.0f);  // y derivative at the corner
  ExpectNear(GetSplineTangent(spline.get(), 0.5f), Vector(float(M_SQRT1_2), float(M_SQRT1_2), 0), 1e-6f,
             "corner tangent");
}

TEST(SplineEvalTest, BadParametersAndCachesStayInBounds) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int32_t type : kAllTypes) {
    for (int32_t closed : {0, 1}) {
      auto spline = MakeSpline(kWave, type, closed);
      const Vector start = GetSplinePos(spline.get(), 0.0f);
      ExpectNear(GetSplinePos(spline.get(), -1.0f), start, 0.0f, "t -1");
      ExpectNear(GetSplinePos(spline.get(), nan), start, 0.0f, "t NaN");
      ExpectNear(GetSplinePos(spline.get(), 1e30f), GetSplinePos(spline.get(), 1.0f), 0.0f, "t 1e30");
      for (float t : {-1.0f, nan, 1e30f, -std::numeric_limits<float>::infinity()}) {
        const Vector tangent = GetSplineTangent(spline.get(), t);
        EXPECT_TRUE(std::isfinite(tangent.x) && std::isfinite(tangent.y) && std::isfinite(tangent.z));
      }
    }
  }

  // A coefficient tag that does not fit the points (as a file leaves it) is not
  // read: the curve evaluates as linear until it is rebuilt.
  for (int32_t type : {SPL_CUBIC, SPL_AKIMA, SPL_BSPLINE}) {
    auto spline = MakeSpline(kWave, type, 1);
    spline->MakeTag(TAG_SPLINE_COEFFICIENT, 4, nullptr);
    // t = 0.1 of 5 segments is the middle of the first one, so linear evaluation gives (0.5, 1,
    // 0).
    ExpectNear(GetSplinePos(spline.get(), 0.1f), Vector(0.5f, 1.0f, 0.0f), 1e-6f, "wrong coefficient count");
    spline->Update();
    EXPECT_GT(std::fabs(GetSplinePos(spline.get(), 0.1f).x - 0.5f), 1e-3f) << "rebuilt " << type;
  }
  auto hermite = MakeSpline(kWave, SPL_HERMITE);
  hermite->MakeTag(TAG_TANGENT, 2, nullptr);
  // Unlike the types above, Hermite has no linear fallback: two tangents for five points give (0,
  // 0, 0).
  ExpectNear(GetSplinePos(hermite.get(), 0.3f), Vector(), 0.0f, "wrong tangent count");
  ExpectNear(GetSplineTangent(hermite.get(), 0.3f), Vector(), 0.0f, "wrong tangent count");
  SetSplineData(hermite.get(), hermite->data);  // Hermite to Hermite rebuilds what does not fit
  EXPECT_EQ(hermite->GetTag(TAG_TANGENT)->GetCount(), 5);
  hermite->KillTag(TAG_TANGENT, 0);
  ExpectNear(GetSplinePos(hermite.get(), 0.3f), Vector(), 0.0f, "no tangents");

  // An unknown type evaluates as linear and builds no cache.
  auto odd = MakeSpline(kWave, 99);
  EXPECT_EQ(odd->GetTag(TAG_SPLINE_COEFFICIENT), nullptr);
  ExpectNear(GetSplinePos(odd.get(), 0.125f), Vector(0.5f, 1.0f, 0.0f), 1e-6f, "type 99");
  EXPECT_EQ(GetSplineCacheSize(odd.get()), 0);
}

TEST(SplineEvalTest, CacheSizesAndReset) {
  auto cubic = MakeSpline(kWave, SPL_CUBIC);
  EXPECT_EQ(GetSplineCacheSize(cubic.get()), 6 * 48);
  EXPECT_EQ(cubic->GetTag(TAG_SPLINE_COEFFICIENT)->GetCount(), 6 * 4);
  auto akima = MakeSpline(kWave, SPL_AKIMA, 1);
  EXPECT_EQ(GetSplineCacheSize(akima.get()), 10 * 48);
  auto bspline = MakeSpline(kWave, SPL_BSPLINE, 1);
  // One element is enough for the closed B-spline, whose first real holds the start offset; an
  // open one needs no tag.
  EXPECT_EQ(GetSplineCacheSize(bspline.get()), 12);
  auto open = MakeSpline(kWave, SPL_BSPLINE);
  EXPECT_EQ(open->GetTag(TAG_SPLINE_COEFFICIENT), nullptr);

  ResetSplineInterpolation(cubic.get());
  EXPECT_EQ(cubic->GetTag(TAG_SPLINE_COEFFICIENT), nullptr);
  EXPECT_EQ(cubic->data.type, SPL_LINEAR);
  EXPECT_EQ(GetSplineData(nullptr), nullptr);
  ExpectNear(GetSplinePos(nullptr, 0.5f), Vector(), 0.0f, "null");
}

}  // namespace spline_eval_test
}  // namespace
}  // namespace vorlan
