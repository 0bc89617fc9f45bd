/*
 * Pins down how ClipSegmentToBox shortens a segment to the part inside a box given by two corners.
 * The two ends are passed by pointer and changed in place, with 1 returned for a hit and 0 for a
 * miss. A table covers the geometry, and two further tests cover exactness and ends that are not
 * finite.
 */
#include "platform/math/box.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vector_expect.h"

namespace vorlan {
namespace {
namespace box_test {

using test::ExpectVectorNear;

TEST(ClipSegmentToBox, ClipsOntoTheFacesOrRefuses) {
  const Vector min(-1, -1, -1), max(1, 1, 1);
  struct Case {
    const char* what;
    Vector p1, p2;
    int32_t result;
    Vector clipped1, clipped2;  // when the result is 1
  } cases[] = {
      {"straight through x", {-5, 0, 0}, {5, 0, 0}, 1, {-1, 0, 0}, {1, 0, 0}},
      {"z face crossed outside the box, x face inside", {-3, 0, -2}, {3, 0, 2}, 1,
       {-1, 0, -2.0f / 3}, {1, 0, 2.0f / 3}},
      {"one end inside", {0.5f, 0.5f, 0.5f}, {0.5f, 4.5f, 0.5f}, 1, {0.5f, 0.5f, 0.5f}, {0.5f, 1, 0.5f}},
      {"wholly inside", {-0.5f, 0.2f, 0.9f}, {0.1f, -0.3f, 0}, 1, {-0.5f, 0.2f, 0.9f}, {0.1f, -0.3f, 0}},
      {"lying in a face", {1, -3, 0}, {1, 3, 0}, 1, {1, -1, 0}, {1, 1, 0}},
      {"both ends beyond the x min face", {-2, -2, -2}, {-3, 0.5f, 0}, 0, {}, {}},
      {"both ends beyond the z max face", {0, 0, 2}, {0, 0, 7}, 0, {}, {}},
      {"passing beside a corner", {-3, 0.5f, 0}, {0.5f, -3, 0}, 0, {}, {}},
      {"a point outside", {0, 2, 0}, {0, 2, 0}, 0, {}, {}},
  };
  // In the z face case z is 2/3 of x, so the line meets z = -1 at x = -1.5, outside the box, and
  // enters through x = -1 instead.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vector p1 = c.p1, p2 = c.p2;
    ASSERT_EQ(ClipSegmentToBox(min, max, &p1, &p2), c.result);
    // After a miss the ends are not compared, so those rows leave them empty.
    if (c.result != 1) continue;
    ExpectVectorNear(p1, c.clipped1.x, c.clipped1.y, c.clipped1.z, 1e-6f);
    ExpectVectorNear(p2, c.clipped2.x, c.clipped2.y, c.clipped2.z, 1e-6f);
  }
}

TEST(ClipSegmentToBox, EndsMovedOntoAFaceLieExactlyOnIt) {
  // Later faces must not see a moved end as outside by a rounding error.
  const Vector min(0.1f, 0.2f, 0.3f), max(10.7f, 3.3f, 9.1f);
  Vector p1(-13.3f, 1.7f, 4.4f), p2(23.9f, 2.9f, 5.2f);
  ASSERT_EQ(ClipSegmentToBox(min, max, &p1, &p2), 1);
  // Compared exactly, since a tolerance would hide the rounding error this test is about.
  EXPECT_EQ(p1.x, min.x);
  EXPECT_EQ(p2.x, max.x);
}

TEST(ClipSegmentToBox, NotFiniteEndsMissTheBox) {
  const Vector min(-1, -1, -1), max(1, 1, 1);
  const float nan = std::nanf("");
  Vector p1(nan, 0, 0), p2(0, 0, 0);
  EXPECT_EQ(ClipSegmentToBox(min, max, &p1, &p2), 0);
  // This line runs through the middle of the box, yet infinite ends must count as a miss.
  Vector q1(-INFINITY, 0, 0), q2(INFINITY, 0, 0);
  EXPECT_EQ(ClipSegmentToBox(min, max, &q1, &q2), 0);
}

}  // namespace box_test
}  // namespace
}  // namespace vorlan
