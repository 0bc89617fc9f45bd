// The wavefront on small outlines whose answers are known exactly, and on input
// that must neither crash nor hang.
#include "geometry/triangulation/polygon_rings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "geometry/triangulation/ring_node.h"
#include "geometry/triangulation/ring_shrinker.h"
#include "geometry/triangulation/ring_test_support.h"
#include "platform/os/memory.h"
#include "trace_capture.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace polygon_rings_test {

using test::ExpectVectorNear;
using testing::DistanceToOutline;
using testing::ShrinkOutline;
using testing::Square;

SceneObject* const kSpline = reinterpret_cast<SceneObject*>(0x5101);

TEST(PolygonRingsTest, SquareShrinksToTheInnerSquareWithItsCornersAsOrigins) {
  const testing::RingResult r = ShrinkOutline(Square(10.0f), 1.0f, kSpline);
  ASSERT_EQ(r.answer, 1);
  EXPECT_EQ(r.shrunkSpline, kSpline);
  EXPECT_EQ(r.originSpline, kSpline);
  ASSERT_EQ(r.shrunk.size(), 4u);
  const float expected[4][2] = {{1, 1}, {9, 1}, {9, 9}, {1, 9}};
  const std::vector<Vector> corners = Square(10.0f);
  for (int i = 0; i < 4; ++i) {
    ExpectVectorNear(r.shrunk[i], expected[i][0], expected[i][1], 0.0f, 1e-5f);
    ExpectVectorNear(r.origins[i], corners[i].x, corners[i].y, 0.0f, 0.0f);
    EXPECT_NEAR(std::hypot(r.shrunk[i].x - corners[i].x, r.shrunk[i].y - corners[i].y),
                std::sqrt(2.0f), 1e-5f);
  }
}

TEST(PolygonRingsTest, SquareShrunkPastItsCentreKeepsFourNodesAtTheCentre) {
  const testing::RingResult r = ShrinkOutline(Square(10.0f), 6.0f);
  ASSERT_EQ(r.answer, 1);
  ASSERT_EQ(r.shrunk.size(), 4u);
  const std::vector<Vector> corners = Square(10.0f);
  for (int i = 0; i < 4; ++i) {
    ExpectVectorNear(r.shrunk[i], 5.0f, 5.0f, 0.0f, 1e-4f);
    ExpectVectorNear(r.origins[i], corners[i].x, corners[i].y, 0.0f, 0.0f);
  }
}

TEST(PolygonRingsTest, EitherOrientationShrinksInwardInItsOwnOrder) {
  // An L shape: one reflex corner that must move outward of the convex corners.
  std::vector<Vector> l = {{0, 0, 0}, {6, 0, 0}, {6, 2, 0}, {2, 2, 0}, {2, 6, 0}, {0, 6, 0}};
  const float inset[6][2] = {{0.5f, 0.5f}, {5.5f, 0.5f}, {5.5f, 1.5f},
                             {1.5f, 1.5f}, {1.5f, 5.5f}, {0.5f, 5.5f}};
  for (bool reversed : {false, true}) {
    std::vector<Vector> points = l;
    if (reversed) points.assign(l.rbegin(), l.rend());
    const testing::RingResult r = ShrinkOutline(points, 0.5f);
    ASSERT_EQ(r.answer, 1);
    ASSERT_EQ(r.shrunk.size(), 6u);
    for (int i = 0; i < 6; ++i) {
      const int k = reversed ? 5 - i : i;
      ExpectVectorNear(r.shrunk[i], inset[k][0], inset[k][1], 0.0f, 1e-5f);
      ExpectVectorNear(r.origins[i], points[i].x, points[i].y, 0.0f, 0.0f);
    }
  }
}

// A rectangle with a narrow notch from the top: the notch's bottom corner runs
// into the bottom edge and cuts the outline into a left and a right part.
std::vector<Vector> NotchedRectangle() {
  return {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {11, 10, 0}, {10, 2, 0}, {9, 10, 0}, {0, 10, 0}};
}

TEST(PolygonRingsTest, CornerHittingAnEdgeCutsTheRingAndBothPartsShrinkOn) {
  const std::vector<Vector> outline = NotchedRectangle();
  TraceCapture trace;
  const testing::RingResult r = ShrinkOutline(outline, 2.0f, kSpline);
  ASSERT_EQ(r.answer, 1);
  EXPECT_TRUE(trace.Saw("001 make two polys"));
  ASSERT_EQ(r.shrunk.size(), r.origins.size());
  ASSERT_GT(r.shrunk.size(), outline.size());

  // The notch's corner and its copy stay where they met the bottom edge; every
  // other corner of both parts ends 2 away from the outline (mitre offsets).
  int32_t atCut = 0;
  for (const Vector& p : r.shrunk) {
    EXPECT_EQ(p.z, 0.0f);
    if (std::fabs(p.x - 10.0f) < 1e-4f && p.y < 1.0f) {
      ++atCut;
      continue;
    }
    EXPECT_NEAR(DistanceToOutline(outline, p), 2.0f, 2e-3f) << p.x << ", " << p.y;
  }
  EXPECT_EQ(atCut, 2);

  // The input corners come in their own order; the copies after the bottom
  // edge's start stand for the point of that edge nearest to them, the others
  // for points of the notch's edges. Every origin lies on the outline.
  int32_t nextIndex = 0, edgeCopies = 0;
  for (size_t i = 0; i < r.shrunk.size(); ++i) {
    const Vector& o = r.origins[i];
    EXPECT_LT(DistanceToOutline(outline, o), 1e-4f) << i;
    if (nextIndex < 7 && o.x == outline[nextIndex].x && o.y == outline[nextIndex].y) {
      ++nextIndex;
    } else if (nextIndex == 1) {
      ++edgeCopies;
      EXPECT_EQ(o.y, 0.0f);
      EXPECT_NEAR(o.x, r.shrunk[i].x, 1e-4f);
    }
  }
  EXPECT_EQ(nextIndex, 7);
  EXPECT_EQ(edgeCopies, 3) << "the copy of the corner and one on each side of it";
}

TEST(PolygonRingsTest, CutRingNodesComeBackLinkedBothWays) {
  const std::vector<Vector> outline = NotchedRectangle();
  RingNode* head = nullptr;
  ASSERT_EQ(BuildRing(&head, outline.data(), 7, 2.0f), 1);
  RingNode* first = head;
  const Vector normal(0, 0, 1);
  ComputeRingBisectors(head, normal);
  ASSERT_EQ(ProcessRing(&head, normal, 2.0f, 7), 1);
  EXPECT_EQ(head, first);
  int32_t count = 0, copies = 0;
  const RingNode* node = head;
  do {
    EXPECT_EQ(node->next->prev, node);
    copies += node->index < 0;
    ++count;
    node = node->next;
  } while (node != head && count < 1000);
  EXPECT_EQ(node, head);
  // The hitting corner's copy and the two copies on each side of both cut nodes.
  EXPECT_EQ(copies, 5);
  FreeRing(&first);
  EXPECT_EQ(MemGetTagUsage(kRingNodeTag).blocks, 0);
}

TEST(PolygonRingsTest, EventBoundEndsTheShrinkWithEveryNodeLinkedBack) {
  // 100 equal points take 99 merges; a bound sized for no points allows 64.
  const std::vector<Vector> same(100, Vector(1, 1, 0));
  RingNode* head = nullptr;
  ASSERT_EQ(BuildRing(&head, same.data(), 100, 1.0f), 1);
  RingNode* first = head;
  const Vector normal(0, 0, -1);
  ComputeRingBisectors(head, normal);
  TraceCapture trace;
  ASSERT_EQ(ProcessRing(&head, normal, 1.0f, 0), 1);
  EXPECT_TRUE(trace.Saw("066 Too many events: 65"));
  int32_t index = 0;
  const RingNode* node = head;
  do {
    EXPECT_EQ(node->index, index++);
    EXPECT_EQ(node->next->prev, node);
    node = node->next;
  } while (node != head && index < 1000);
  EXPECT_EQ(index, 100);
  FreeRing(&first);
}

TEST(PolygonRingsTest, TooFewPointsAnswerZeroWithBothSetsEmpty) {
  for (const std::vector<Vector>& points :
       {std::vector<Vector>{}, std::vector<Vector>{{3, 4, 5}}}) {
    const testing::RingResult r = ShrinkOutline(points, 1.0f, kSpline);
    EXPECT_EQ(r.answer, 0);
    ASSERT_TRUE(r.madeBothSets);
    EXPECT_TRUE(r.shrunk.empty());
    EXPECT_EQ(r.shrunkSpline, kSpline);
    EXPECT_EQ(r.originSpline, kSpline);
  }
  ContourSet* shrunk = nullptr;
  ContourSet* origins = nullptr;
  EXPECT_EQ(SplitPolygonRings(nullptr, 1.0f, &shrunk, &origins), 0);
  ASSERT_TRUE(shrunk && origins);
  EXPECT_EQ(shrunk->count, 1);
  EXPECT_EQ(shrunk->entries[0].count, 0);
  FreeContourSet(&shrunk);
  FreeContourSet(&origins);
}

TEST(PolygonRingsTest, OutputIsFlatWhateverTheInputHeight) {
  std::vector<Vector> points = Square(4.0f);
  for (Vector& p : points) p.z = 7.0f;
  const testing::RingResult r = ShrinkOutline(points, 1.0f);
  ASSERT_EQ(r.answer, 1);
  for (size_t i = 0; i < r.shrunk.size(); ++i) {
    EXPECT_EQ(r.shrunk[i].z, 0.0f);
    EXPECT_EQ(r.origins[i].z, 0.0f);
  }
}

// Whatever comes in: two sets of equal count, nothing left allocated.
void ExpectSaneResult(const std::vector<Vector>& points, float distance, const char* what) {
  const testing::RingResult r = ShrinkOutline(points, distance);
  EXPECT_TRUE(r.madeBothSets) << what;
  EXPECT_EQ(r.shrunk.size(), r.origins.size()) << what;
  if (r.answer) {
    EXPECT_GT(r.shrunk.size(), 0u) << what;
  }
  for (const Vector& p : r.shrunk) EXPECT_EQ(p.z, 0.0f) << what;
  EXPECT_EQ(MemGetTagUsage(kRingNodeTag).blocks, 0) << what;
  EXPECT_EQ(MemGetTagUsage(kRingPointsTag).blocks, 0) << what;
}

TEST(PolygonRingsTest, BadInputEndsWithSaneSets) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<Vector> square = Square(10.0f);
  struct Case {
    const char* what;
    std::vector<Vector> points;
    float distance;
  };
  const Case cases[] = {
      {"distance 0", square, 0.0f},
      {"distance -1", square, -1.0f},
      {"distance 1e30", square, 1e30f},
      {"distance NaN", square, nan},
      {"distance infinite", square, inf},
      {"notch 1e30", NotchedRectangle(), 1e30f},
      {"two points", {{0, 0, 0}, {1, 0, 0}}, 1.0f},
      {"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, 1.0f},
      {"collinear back and forth", {{0, 0, 0}, {5, 0, 0}, {2, 0, 0}, {8, 0, 0}, {1, 0, 0}}, 1.0f},
      {"all equal", {{2, 2, 0}, {2, 2, 0}, {2, 2, 0}, {2, 2, 0}, {2, 2, 0}}, 1.0f},
      {"duplicates in a square",
       {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10, 10, 0}, {0, 10, 0}},
       3.0f},
      {"NaN corner", {{0, 0, 0}, {10, 0, 0}, {nan, 10, 0}, {0, 10, 0}}, 1.0f},
      {"infinite corner", {{0, 0, 0}, {inf, 0, 0}, {10, 10, 0}, {0, -inf, 0}}, 1.0f},
      {"self-crossing bow tie", {{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}}, 2.0f},
      {"spike",
       {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 10, 0}, {5, 1, 0}, {5, 10, 0}, {0, 10, 0}},
       2.0f},
  };
  for (const Case& c : cases) ExpectSaneResult(c.points, c.distance, c.what);
}

TEST(PolygonRingsTest, RandomTangledOutlinesEndWithSaneSets) {
  // Points on a coarse grid: duplicates, collinear runs, spikes and crossings.
  std::mt19937 random(1039);
  std::uniform_int_distribution<int> grid(0, 6), size(3, 24);
  const float distances[] = {0.3f, 1.0f, 2.5f, 100.0f};
  for (int32_t k = 0; k < 400; ++k) {
    std::vector<Vector> points(size_t(size(random)));
    for (Vector& p : points) p = Vector(float(grid(random)), float(grid(random)), 0.0f);
    ExpectSaneResult(points, distances[k % 4], "random");
  }
}

TEST(PolygonRingsTest, HundredThousandPointsNeedNoDeepStack) {
  // Every point the same: one merge per point, each nested in the one before.
  std::vector<Vector> same(100000, Vector(1, 1, 0));
  const testing::RingResult merged = ShrinkOutline(same, 1.0f);
  ASSERT_EQ(merged.answer, 1);
  EXPECT_EQ(merged.shrunk.size(), same.size());

  // A circle (points 0.06 apart, so none merge) that is not asked to move.
  std::vector<Vector> circle;
  for (int i = 0; i < 100000; ++i) {
    const double a = 2.0 * M_PI * i / 100000;
    circle.emplace_back(float(1000 * std::cos(a)), float(1000 * std::sin(a)), 0.0f);
  }
  for (float distance : {0.0f, -1.0f}) {
    const testing::RingResult r = ShrinkOutline(circle, distance);
    ASSERT_EQ(r.answer, 1);
    EXPECT_EQ(r.shrunk.size(), circle.size());
    EXPECT_EQ(r.shrunk[12345].x, circle[12345].x);
  }
}

TEST(PolygonRingsTest, RunningOutOfMemoryAnywhereLeavesNothingBehind) {
  const std::vector<Vector> outline = NotchedRectangle();
  int32_t succeeded = 0;
  for (int32_t n = 1; n < 60; ++n) {
    const testing::RingResult r = ShrinkOutline(outline, 2.0f, nullptr, n);
    succeeded += r.answer;
    EXPECT_EQ(r.shrunk.size(), r.origins.size());
    EXPECT_EQ(MemGetTagUsage(kRingNodeTag).blocks, 0) << n;
    EXPECT_EQ(MemGetTagUsage(kRingPointsTag).blocks, 0) << n;
    EXPECT_EQ(MemGetTagUsage(kRingSetTag).blocks, 0) << n;
  }
  EXPECT_GT(succeeded, 0) << "late failures hit nothing";
}

}  // namespace polygon_rings_test
}  // namespace
}  // namespace vorlan
