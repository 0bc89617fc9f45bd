// The plane helpers at the thresholds that decide events.
#include "geometry/triangulation/ring_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/triangulation/ring_node.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace ring_geometry_test {

using test::ExpectVectorNear;

TEST(RingGeometryTest, OrientationFollowsTheSignedArea) {
  const Vector ccw[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const Vector cw[] = {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
  const Vector line[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  ExpectVectorNear(RingOrientation(ccw, 4), 0, 0, 1);
  ExpectVectorNear(RingOrientation(cw, 4), 0, 0, -1);
  ExpectVectorNear(RingOrientation(line, 3), 0, 0, -1);  // no area is not positive
}

TEST(RingGeometryTest, IntersectLines2DAnswersParametersOrParallel) {
  struct Case {
    Vector a, da, b, db;
    int32_t meets;
    float ta, tb;
  };
  const Case cases[] = {
      {{0, 0, 0}, {2, 0, 0}, {1, -1, 0}, {0, 4, 0}, 1, 0.5f, 0.25f},
      {{0, 0, 0}, {1, 1, 0}, {4, 0, 0}, {-1, 1, 0}, 1, 2.0f, 2.0f},
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, 0, 0, 0},
      // |l| = 0.001 still counts as parallel, a little more does not.
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0.001f, 0}, 0, 0, 0},
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0.0011f, 0}, 1, -909.0909f, -909.0909f},
  };
  for (const Case& c : cases) {
    float ta = 7, tb = 7;
    ASSERT_EQ(IntersectLines2D(c.a, c.da, c.b, c.db, &ta, &tb), c.meets) << c.db.y;
    if (!c.meets) continue;
    EXPECT_NEAR(ta, c.ta, 1e-2f);
    EXPECT_NEAR(tb, c.tb, 1e-2f);
  }
}

TEST(RingGeometryTest, NearestPointOnSegmentClampsToTheSegment) {
  const Vector start(1, 1, 0), direction(4, 0, 0);
  ExpectVectorNear(NearestPointOnSegment(start, direction, Vector(3, 5, 0)), 3, 1, 0);
  ExpectVectorNear(NearestPointOnSegment(start, direction, Vector(-3, 0, 0)), 1, 1, 0);
  ExpectVectorNear(NearestPointOnSegment(start, direction, Vector(9, 2, 0)), 5, 1, 0);
  // Shorter than 0.001: the start, wherever the point is.
  ExpectVectorNear(NearestPointOnSegment(start, Vector(0.0009f, 0, 0), Vector(1.0009f, 0, 0)), 1, 1,
                   0);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ExpectVectorNear(NearestPointOnSegment(start, direction, Vector(nan, 0, 0)), 1, 1, 0);
}

TEST(RingGeometryTest, PointInQuadCoversBothTrianglesWithSlackOnTheDiagonal) {
  const Vector q0(0, 0, 0), q1(1, 0, 0), q2(1, 1, 0), q3(0, 1, 0);
  struct Case {
    float x, y;
    int32_t inside;
  };
  const Case cases[] = {
      {0.25f, 0.25f, 1}, {0.75f, 0.75f, 1},       {0.0f, 0.0f, 1},
      {1.0f, 1.0f, 1},   {0.50005f, 0.50005f, 1},  // coordinates summing to 1.0001 in the first
                                                   // triangle
      {0.6f, 0.6f, 1},                             // in the second
      {1.01f, 0.5f, 0},  {-0.01f, 0.5f, 0},       {0.5f, 1.2f, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PointInQuad(q0, q1, q2, q3, Vector(c.x, c.y, 0)), c.inside) << c.x << ", " << c.y;
  // The first triangle alone (the second has no area): coordinates summing to
  // 1.0001 are inside, to 1.0002 outside.
  const Vector far(2, 0, 0), top(0, 2, 0);
  EXPECT_EQ(PointInQuad(q0, far, far, top, Vector(1.0001f, 1.0001f, 0)), 1);
  EXPECT_EQ(PointInQuad(q0, far, far, top, Vector(1.0004f, 1.0f, 0)), 0);
  // Corners that met: a triangle without area holds nothing, however near the origin.
  EXPECT_EQ(PointInQuad(Vector(5, 5, 0), Vector(5, 5, 0), Vector(5, 5, 0), Vector(5, 5, 0),
                        Vector(0.1f, 0.1f, 0)),
            0);
}

TEST(RingGeometryTest, BisectorsMoveEdgesAtUnitSpeed) {
  // A right-angled corner, an obtuse one and a reflex one of an L-shaped ring.
  const Vector points[] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {2, 2, 0}, {2, 4, 0}, {0, 4, 0}};
  RingNode* head = nullptr;
  ASSERT_EQ(BuildRing(&head, points, 6, 1.0f), 1);
  RingNode* first = head;
  ComputeRingBisectors(head, Vector(0, 0, 1));
  const RingNode* corner = head;
  const RingNode* reflex = head->next->next->next;
  ExpectVectorNear(corner->bisector, std::sqrt(0.5f), std::sqrt(0.5f), 0, 1e-6f);
  EXPECT_NEAR(corner->halfAngleCos, std::sqrt(0.5f), 1e-6f);
  EXPECT_EQ(corner->blunt, 0);
  ExpectVectorNear(reflex->bisector, -std::sqrt(0.5f), -std::sqrt(0.5f), 0, 1e-6f);
  EXPECT_EQ(reflex->blunt, 1);

  EXPECT_EQ(AdvanceRing(head, 0.5f), 1);
  ExpectVectorNear(corner->position, 0.5f, 0.5f, 0, 1e-6f);
  ExpectVectorNear(reflex->position, 1.5f, 1.5f, 0, 1e-6f);
  // The last step stops where the distance runs out; then nothing moves.
  EXPECT_EQ(AdvanceRing(head, 2.0f), 1);
  ExpectVectorNear(corner->position, 1, 1, 0, 1e-6f);
  EXPECT_EQ(AdvanceRing(head, 1.0f), 0);
  FreeRing(&first);
}

}  // namespace ring_geometry_test
}  // namespace
}  // namespace vorlan
