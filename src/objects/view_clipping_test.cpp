#include "objects/view_clipping.h"

#include <gtest/gtest.h>

#include <vector>

#include "objects/camera_object.h"
#include "objects/view_projection.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace view_clipping_test {

using test::ExpectVectorNear;

constexpr int32_t kCapacity = ViewProjection::kClipCapacity;

ViewProjection ViewWithRect(int32_t projection, int32_t l, int32_t t, int32_t r, int32_t b) {
  ViewProjection view;
  view.projection = projection;
  view.SetViewRect(l, t, r, b);
  return view;
}

// Parallel arrays with room for the clippers' results; the colours are
// (index, 0, 1), the texture coordinates (0, index, 0).
struct Polygon {
  explicit Polygon(std::vector<Vector> corners) : count(int32_t(corners.size())) {
    for (int32_t i = 0; i < count; ++i) {
      points[i] = corners[size_t(i)];
      colours[i] = Vector(float(i), 0.0f, 1.0f);
      uvs[i] = Vector(0.0f, float(i), 0.0f);
    }
  }
  Vector points[kCapacity];
  Vector colours[kCapacity];
  Vector uvs[kCapacity];
  int32_t count;
};

TEST(ViewClippingTest, NearPlaneCutsPolygonsOfCentralAndParallelViews) {
  const ViewProjection central = ViewWithRect(PROJECTION_CENTRAL, 0, 0, 100, 100);
  // One vertex behind: a quadrangle, the crossings at z = 0 with their colours.
  Polygon p({{0, 0, 10}, {10, 0, -10}, {0, 10, 10}});
  int32_t out = -1;
  central.ClipPolygonNearUV(p.count, p.points, p.colours, p.uvs, &out);
  ASSERT_EQ(out, 4);
  ExpectVectorNear(p.points[0], 0, 0, 10);
  ExpectVectorNear(p.points[1], 5, 0, 0);
  ExpectVectorNear(p.colours[1], 0.5f, 0, 1);
  ExpectVectorNear(p.uvs[1], 0, 0.5f, 0);
  ExpectVectorNear(p.points[2], 5, 5, 0);
  ExpectVectorNear(p.colours[2], 1.5f, 0, 1);
  ExpectVectorNear(p.uvs[2], 0, 1.5f, 0);
  ExpectVectorNear(p.points[3], 0, 10, 10);
  ExpectVectorNear(p.colours[3], 2, 0, 1);

  // Two behind: a triangle; all behind: nothing.
  Polygon two({{0, 0, 30}, {10, 0, -10}, {0, 10, -30}});
  central.ClipPolygonNear(two.count, two.points, two.colours, &out);
  ASSERT_EQ(out, 3);
  ExpectVectorNear(two.points[1], 7.5f, 0, 0);
  ExpectVectorNear(two.points[2], 0, 5, 0);
  Polygon behind({{0, 0, -1}, {1, 0, -1}, {0, 1, -2}});
  central.ClipPolygonNear(behind.count, behind.points, behind.colours, &out);
  EXPECT_EQ(out, 0);

  // A vertex on the plane and none behind: untouched. The Top view and the
  // other fixed views never clip against the plane.
  const std::vector<Vector> onPlane = {{0, 0, 0}, {1, 0, 5}, {0, 1, 5}};
  Polygon touching(onPlane);
  central.ClipPolygonNear(3, touching.points, touching.colours, &out);
  EXPECT_EQ(out, 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(touching.points[i].z, onPlane[size_t(i)].z);
  for (int32_t projection : {int32_t(PROJECTION_TOP), int32_t(PROJECTION_GENTLEMAN), 99}) {
    const ViewProjection fixed = ViewWithRect(projection, 0, 0, 100, 100);
    Polygon any({{0, 0, -5}, {10, 0, 5}, {0, 10, -1}});
    fixed.ClipPolygonNearUV(3, any.points, any.colours, any.uvs, &out);
    EXPECT_EQ(out, 3);
    ExpectVectorNear(any.points[0], 0, 0, -5);
    Vector a(0, 0, -5), b(1, 1, -7);
    EXPECT_EQ(fixed.ClipLineNear(&a, &b), 1);
    ExpectVectorNear(a, 0, 0, -5);
    EXPECT_EQ(fixed.IsInFront(&b), 1);
  }

  // The parallel view clips like the central one.
  const ViewProjection parallel = ViewWithRect(PROJECTION_PARALLEL, 0, 0, 100, 100);
  Polygon again({{0, 0, 10}, {10, 0, -10}, {0, 10, 10}});
  parallel.ClipPolygonNear(3, again.points, again.colours, &out);
  EXPECT_EQ(out, 4);
}

TEST(ViewClippingTest, NearPlaneCutsLines) {
  const ViewProjection view = ViewWithRect(PROJECTION_CENTRAL, 0, 0, 100, 100);
  struct Case {
    Vector a, b;
    int32_t result;
    Vector clippedA, clippedB;
  };
  for (const Case& c : {
           Case{{1, 2, 3}, {4, 5, 0}, 1, {1, 2, 3}, {4, 5, 0}},
           Case{{1, 2, -3}, {4, 5, -1}, 0, {1, 2, -3}, {4, 5, -1}},
           Case{{0, 0, 10}, {10, 20, -10}, 1, {0, 0, 10}, {5, 10, 0}},
           Case{{10, 20, -10}, {0, 0, 10}, 1, {5, 10, 0}, {0, 0, 10}},
       }) {
    Vector a = c.a, b = c.b;
    EXPECT_EQ(view.ClipLineNear(&a, &b), c.result);
    ExpectVectorNear(a, c.clippedA.x, c.clippedA.y, c.clippedA.z);
    ExpectVectorNear(b, c.clippedB.x, c.clippedB.y, c.clippedB.z);
  }
  Vector front(0, 0, 0), back(0, 0, -0.5f);
  EXPECT_EQ(view.IsInFront(&front), 1);
  EXPECT_EQ(view.IsInFront(&back), 0);
}

TEST(ViewClippingTest, LinesAreClippedToTheRectangle) {
  const ViewProjection view = ViewWithRect(PROJECTION_CENTRAL, 10, 20, 110, 220);
  struct Case {
    Vector a, b;
    int32_t result;
    Vector clippedA, clippedB;
  };
  for (const Case& c : {
           // Wholly left, above, right or below: rejected, ends unchanged.
           Case{{0, 50, 1}, {9, 150, 2}, 0, {0, 50, 1}, {9, 150, 2}},
           Case{{50, 0, 1}, {60, 19.5f, 2}, 0, {50, 0, 1}, {60, 19.5f, 2}},
           Case{{200, 50, 1}, {111, 60, 2}, 0, {200, 50, 1}, {111, 60, 2}},
           Case{{50, 300, 1}, {60, 221, 2}, 0, {50, 300, 1}, {60, 221, 2}},
           // Inside: unchanged; on the inclusive edges: inside.
           Case{{20, 30, 1}, {100, 200, 2}, 1, {20, 30, 1}, {100, 200, 2}},
           Case{{10, 20, 1}, {110, 220, 2}, 1, {10, 20, 1}, {110, 220, 2}},
           // From inside to the right: ends exactly at x = right, depth interpolated.
           Case{{60, 100, 0}, {160, 200, 10}, 1, {60, 100, 0}, {110, 150, 5}},
           // From the left through to below, both ends moved.
           Case{{0, 100, 0}, {40, 260, 4}, 1, {10, 140, 1}, {30, 220, 3}},
           // Through the top-left corner region but missing the rectangle.
           // (the first end has been moved when the miss shows).
           Case{{0, 25, 0}, {15, 10, 0}, 0, {10, 15, 0}, {15, 10, 0}},
           // Across the whole view, left to right.
           Case{{0, 120, 0}, {120, 120, 12}, 1, {10, 120, 1}, {110, 120, 11}},
           // Right to left, above to below.
           Case{{120, 0, 0}, {0, 240, 0}, 1, {110, 20, 0}, {10, 220, 0}},
       }) {
    Vector a = c.a, b = c.b;
    EXPECT_EQ(view.ClipLineToView(&a, &b), c.result) << c.a.x << "," << c.a.y;
    ExpectVectorNear(a, c.clippedA.x, c.clippedA.y, c.clippedA.z, 1e-4f);
    ExpectVectorNear(b, c.clippedB.x, c.clippedB.y, c.clippedB.z, 1e-4f);
  }

  int32_t codeA = -1, codeB = -1;
  Vector a(0, 0, 0), b(200, 300, 0);
  EXPECT_EQ(view.ComputeOutcodes(&a, &b, &codeA, &codeB), 1);
  EXPECT_EQ(codeA, 1 | 4);
  EXPECT_EQ(codeB, 2 | 8);
  float x = 110.0f, y = 20.0f, outside = 110.5f;
  EXPECT_EQ(view.IsInsideView(&x, &y), 1);
  EXPECT_EQ(view.IsInsideView(&outside, &y), 0);
}

TEST(ViewClippingTest, PolygonsAreClippedToTheRectangle) {
  const ViewProjection view = ViewWithRect(PROJECTION_CENTRAL, 0, 0, 10, 10);
  int32_t out = -1;
  // Inside, or beyond one edge: decided before any pass.
  Polygon inside({{1, 1, 0}, {9, 1, 0}, {5, 9, 0}});
  view.ClipPolygonToView(3, inside.points, inside.colours, &out);
  EXPECT_EQ(out, 3);
  Polygon beyond({{11, -5, 0}, {20, 1, 0}, {15, 30, 0}});
  view.ClipPolygonToView(3, beyond.points, beyond.colours, &out);
  EXPECT_EQ(out, 0);

  // A quadrangle over the whole view becomes the rectangle's corners, in the
  // order the left, top, right and bottom passes make them.
  Polygon cover({{-5, -5, 2}, {15, -5, 2}, {15, 15, 2}, {-5, 15, 2}});
  view.ClipPolygonToViewUV(4, cover.points, cover.colours, cover.uvs, &out);
  ASSERT_EQ(out, 4);
  ExpectVectorNear(cover.points[0], 0, 10, 2);
  ExpectVectorNear(cover.points[1], 0, 0, 2);
  ExpectVectorNear(cover.points[2], 10, 0, 2);
  ExpectVectorNear(cover.points[3], 10, 10, 2);
  // Each pass interpolates the attributes of the points it makes from those the
  // pass before made: (10, 10) comes from (10, 0) and (10, 15), whose colours
  // 1.125 and 2.25 came from the right pass.
  ExpectVectorNear(cover.colours[3], 1.875f, 0, 1);
  ExpectVectorNear(cover.uvs[3], 0, 1.875f, 0);
  ExpectVectorNear(cover.colours[1], 0.875f, 0, 1);

  // A triangle over one edge: the cut edge gets its two crossings.
  Polygon corner({{5, 5, 0}, {15, 5, 10}, {5, 8, 0}});
  view.ClipPolygonToView(3, corner.points, corner.colours, &out);
  ASSERT_EQ(out, 4);
  ExpectVectorNear(corner.points[0], 5, 5, 0);
  ExpectVectorNear(corner.points[1], 10, 5, 5);
  ExpectVectorNear(corner.colours[1], 0.5f, 0, 1);
  ExpectVectorNear(corner.points[2], 10, 6.5f, 5);
  ExpectVectorNear(corner.points[3], 5, 8, 0);
}

TEST(ViewClippingTest, VerticesOnEdgesRepeatWithinTheWorkingStorage) {
  const ViewProjection view = ViewWithRect(PROJECTION_CENTRAL, 0, 0, 10, 10);
  // Every vertex on the rectangle's corners is also an intersection: 21 points,
  // one more than storage of 20 would hold.
  Polygon pentagon({{-5, -5, 0}, {0, 0, 0}, {10, 10, 0}, {0, 0, 0}, {10, 10, 0}});
  for (int32_t i = pentagon.count; i < kCapacity; ++i) pentagon.points[i] = Vector(99, 99, 99);
  int32_t out = -1;
  view.ClipPolygonToView(pentagon.count, pentagon.points, pentagon.colours, &out);
  ASSERT_EQ(out, 21);
  const char* expected = "ooooTTTTTooooo" "TTTTToo";
  for (int32_t i = 0; i < out; ++i) {
    const float v = expected[i] == 'T' ? 10.0f : 0.0f;
    ExpectVectorNear(pentagon.points[i], v, v, 0);
  }
  for (int32_t i = out; i < kCapacity; ++i) ExpectVectorNear(pentagon.points[i], 99, 99, 99);

  // A result that would not fit the storage is dropped whole, and the arrays
  // stay as they were. A zigzag of n points over the bottom edge keeps n / 2 of
  // them and gains n crossings: 60 points for 40, 66 for 44.
  for (int32_t n : {40, 44}) {
    std::vector<Vector> zigzag;
    for (int32_t i = 0; i < n; ++i) zigzag.push_back(Vector(1.0f + 0.2f * i, i % 2 ? 12.0f : 8.0f, 0.0f));
    Polygon big(zigzag);
    view.ClipPolygonToView(big.count, big.points, big.colours, &out);
    EXPECT_EQ(out, n == 40 ? 60 : 0);
    if (n == 44) ExpectVectorNear(big.points[1], 1.2f, 12.0f, 0.0f);
  }

  // Near-plane results beyond the storage are dropped the same way: every edge
  // of the sawtooth crosses the plane, 22 + 44 points.
  std::vector<Vector> teeth;
  for (int32_t i = 0; i < 44; ++i) teeth.push_back(Vector(float(i), 0.0f, i % 2 ? -1.0f : 1.0f));
  Polygon sawtooth(teeth);
  view.ClipPolygonNear(sawtooth.count, sawtooth.points, sawtooth.colours, &out);
  EXPECT_EQ(out, 0);
  // Half the teeth fit.
  Polygon fewer(std::vector<Vector>(teeth.begin(), teeth.begin() + 20));
  view.ClipPolygonNear(fewer.count, fewer.points, fewer.colours, &out);
  EXPECT_EQ(out, 30);
}

TEST(ViewClippingTest, BoxVisibility) {
  const CameraInfo camera;
  ViewProjection view;
  Matrix eye;
  eye.offset = Vector(0, 0, -100);
  view.SetCamera(&camera, eye, 0, 0, 400, 300, 320, 240, 1, 1, 1, 1, 0);
  struct Case {
    Vector centre, half;
    int32_t visible, border, camera;
  };
  for (const Case& c : {
           Case{{0, 0, 0}, {10, 10, 10}, 1, 0, 0},
           Case{{60, 0, 0}, {10, 10, 10}, 1, 1, 0},
           Case{{0, 0, -300}, {10, 10, 10}, 0, 1, 1},
           Case{{500, 0, 0}, {10, 10, 10}, 0, 1, 0},
           Case{{0, 0, -100}, {10, 10, 10}, 1, 1, 1},
       }) {
    int32_t border = -1, behind = -1;
    EXPECT_EQ(view.IsBoxVisible(c.centre, c.half, Matrix(), &border, &behind), c.visible) << c.centre.x;
    EXPECT_EQ(border, c.border) << c.centre.x;
    EXPECT_EQ(behind, c.camera) << c.centre.z;
  }
  // The object matrix places the box; a fixed view sees boxes behind its eye.
  Matrix away;
  away.offset = Vector(0, 0, -300);
  int32_t border = -1, behind = -1;
  EXPECT_EQ(view.IsBoxVisible(Vector(0, 0, 300), Vector(1, 1, 1), away, &border, &behind), 1);
  CameraInfo front;
  front.SetProjection(PROJECTION_FRONT);
  view.SetCamera(&front, eye, 0, 0, 400, 300, 320, 240, 1, 1, 1, 1, 0);
  EXPECT_EQ(view.IsBoxVisible(Vector(0, 0, -300), Vector(10, 10, 10), Matrix(), &border, &behind), 1);
  EXPECT_EQ(behind, 0);
}

TEST(ViewClippingTest, WholePolygonClassification) {
  const std::vector<Vector> points = {{1, 1, -1}, {-1, 5, 2}, {5, 12, -3}};
  EXPECT_EQ(CountBehindCamera(3, points.data()), 2);
  EXPECT_EQ(ClassifyAgainstView(3, points.data(), -2, 0, 10, 20), 0);
  EXPECT_EQ(ClassifyAgainstView(3, points.data(), 0, 0, 10, 20), 2);
  EXPECT_EQ(ClassifyAgainstView(3, points.data(), 6, 0, 10, 20), 1);
  EXPECT_EQ(ClassifyAgainstView(3, points.data(), -5, 13, 10, 20), 1);
}

}  // namespace view_clipping_test
}  // namespace
}  // namespace vorlan
