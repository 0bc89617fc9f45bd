#include "render/prepare/sample_box.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorlan {
namespace {
namespace sample_box_test {

// A pinhole of focal 100 centred on (320, 240) whose divisor never falls
// below 0.05, as the perspective projection's.
Vector Pinhole(const Vector& p) {
  const float q = p.z > 0.0f ? p.z + 0.05f : 0.05f;
  return Vector(320.0f + 100.0f * p.x / q, 240.0f - 100.0f * p.y / q, p.z);
}

TEST(ClipPolygonEdgeTest, AppendsInsideStartsAndCrossings) {
  struct Case {
    Vector start, end;
    int32_t count;
    Vector first, second;
  } cases[] = {
      {{1, 2, 3}, {4, 5, 6}, 1, {1, 2, 3}, {}},             // both inside
      {{0, 0, -1}, {2, 4, 1}, 1, {1, 2, 0}, {}},            // entering
      {{2, 4, 1}, {0, 0, -3}, 2, {2, 4, 1}, {1.5f, 3, 0}},  // leaving
      {{0, 0, -1}, {5, 5, -2}, 0, {}, {}},                  // both behind
  };
  for (const Case& c : cases) {
    Vector out[2];
    int32_t count = 0;
    ClipPolygonEdge(out, c.start, c.end, c.start.z >= 0.0f, c.end.z >= 0.0f, &count);
    ASSERT_EQ(count, c.count);
    if (count > 0) {
      EXPECT_FLOAT_EQ(out[0].x, c.first.x);
      EXPECT_FLOAT_EQ(out[0].y, c.first.y);
      EXPECT_FLOAT_EQ(out[0].z, c.first.z);
    }
    if (count > 1) {
      EXPECT_FLOAT_EQ(out[1].x, c.second.x);
      EXPECT_FLOAT_EQ(out[1].y, c.second.y);
      EXPECT_FLOAT_EQ(out[1].z, 0.0f);
    }
  }
}

TEST(TriangleSampleBoxTest, PointsBehindTheCameraAreClippedNotProjected) {
  const Vector behind(0, 0, -1), right(1, 0, 1), left(-1, 0, 1);
  // Clipped at z = 0 the triangle reaches x = +-0.5 on the camera plane,
  // which the divisor 0.05 throws 1000 samples out.
  const SampleBox clipped = TriangleSampleBox(behind, right, left, 1, Pinhole);
  EXPECT_EQ(clipped.x1, -680);
  EXPECT_EQ(clipped.x2, 1320);
  EXPECT_EQ(clipped.y1, 240);
  EXPECT_EQ(clipped.y2, 240);
  // Without the clip flag the three points are projected as they are.
  const SampleBox axisView = TriangleSampleBox(behind, right, left, 0, Pinhole);
  EXPECT_EQ(axisView.x1, 224);
  EXPECT_EQ(axisView.x2, 415);
  const SampleBox gone = TriangleSampleBox(Vector(0, 0, -1), Vector(1, 0, -2), Vector(0, 1, -3), 1, Pinhole);
  EXPECT_EQ(gone.x1, kSampleBoxEmpty);
  EXPECT_EQ(gone.y2, -kSampleBoxEmpty);
}

TEST(SampleBoxTest, LinesRoundInwardAndHugeOrNanCoordinatesSaturate) {
  const Vector screen[] = {{-3.7f, 10.2f, 1}, {5.9f, 20.8f, 1}, {1, 15, 1}};
  const SampleBox box = BoundSamples(screen, 3);
  EXPECT_EQ(box.x1, -3);
  EXPECT_EQ(box.x2, 5);
  EXPECT_EQ(box.y1, 11);
  EXPECT_EQ(box.y2, 20);
  const Vector huge[] = {{-1e12f, 0, 1}, {1e12f, 3e9f, 1}};
  const SampleBox wide = BoundSamples(huge, 2);
  EXPECT_EQ(wide.x1, -2147483647);
  EXPECT_EQ(wide.x2, 2147483647);
  EXPECT_EQ(wide.y2, 2147483647);
  const Vector nan[] = {{std::nanf(""), 0, 1}, {1, 1, 1}};
  const SampleRegion region{0, 0, 639, 479};
  EXPECT_TRUE(BoxOutside(BoundSamples(nan, 2), region));
  SampleBox untouched;
  EXPECT_FALSE(ClampedPointBox(nan, 2, region, &untouched));
}

TEST(SampleBoxTest, OneSampleOutsideIsRejectedAndOneLineInsideIsKept) {
  const SampleRegion region{10, 20, 99, 79};
  struct Case {
    SampleBox box;
    bool outside;
    int32_t y1, y2;
  } cases[] = {
      {{0, 0, 9, 50}, true, 0, 0},         // ends left of the first column
      {{50, 80, 60, 90}, true, 0, 0},      // starts below the last line
      {{50, 0, 60, 19}, true, 0, 0},       // ends above the top
      {{50, 79, 60, 200}, false, 79, 79},  // overlaps by the last line
      {{50, -5, 60, 20}, false, 20, 20},   // overlaps by the top line
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BoxOutside(c.box, region), c.outside);
    if (c.outside) continue;
    const SampleBox clamped = ClampBox(c.box, region);
    EXPECT_EQ(clamped.y1, c.y1);
    EXPECT_EQ(clamped.y2, c.y2);
  }
  const Vector sphere[] = {{5.5f, 78.5f, 1}, {120.0f, 100.0f, 1}};
  SampleBox box;
  ASSERT_TRUE(ClampedPointBox(sphere, 2, region, &box));
  EXPECT_EQ(box.x1, 10);
  EXPECT_EQ(box.y1, 78);
  EXPECT_EQ(box.x2, 99);
  EXPECT_EQ(box.y2, 79);
}

TEST(SampleBoxTest, BoxCornersSpanEverySignCombination) {
  Vector corners[8];
  BoxCorners(Vector(10, 20, 30), Vector(1, 0, 0), Vector(0, 2, 0), Vector(0, 0, 3), corners);
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_FLOAT_EQ(corners[i].x, (i & 1) ? 11.0f : 9.0f);
    EXPECT_FLOAT_EQ(corners[i].y, (i & 2) ? 22.0f : 18.0f);
    EXPECT_FLOAT_EQ(corners[i].z, (i & 4) ? 33.0f : 27.0f);
  }
}

TEST(SphereScreenTest, BehindThePerspectiveCameraOnlyAnAxisViewKeepsIt) {
  const SampleRegion region{0, 0, 639, 479};
  int32_t screen[4] = {7, 7, 7, 7};
  EXPECT_FALSE(FillSphereScreenRecord(Vector(0, 0, -10), 2.0f, 1, region, Pinhole, screen));
  EXPECT_EQ(screen[0], -1);
  ASSERT_TRUE(FillSphereScreenRecord(Vector(0, 0, -10), 2.0f, 0, region, Pinhole, screen));
  // In front: the cube's near face (z = 8) bounds it, +-2 x 100 / 8.05.
  ASSERT_TRUE(FillSphereScreenRecord(Vector(0, 0, 10), 2.0f, 1, region, Pinhole, screen));
  EXPECT_EQ(screen[0], 215);
  EXPECT_EQ(screen[1], 264);
  EXPECT_EQ(screen[2], 295);
  EXPECT_EQ(screen[3], 344);
  // Straddling the camera plane: the corners behind are flattened onto it, so
  // the box fills the region.
  ASSERT_TRUE(FillSphereScreenRecord(Vector(0, 0, 0.5f), 2.0f, 1, region, Pinhole, screen));
  EXPECT_EQ(screen[0], 0);
  EXPECT_EQ(screen[3], 639);
  // Wholly off to the side.
  EXPECT_FALSE(FillSphereScreenRecord(Vector(100, 0, 10), 2.0f, 1, region, Pinhole, screen));
}

}  // namespace sample_box_test
}  // namespace
}  // namespace vorlan
