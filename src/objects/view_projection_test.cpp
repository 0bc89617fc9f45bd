/*
 * Checks how a camera, a view rectangle and a film frame turn into window scales, a centre and
 * film bars, and how points then travel from world to camera to window and back. The point tests
 * take their projection from ViewOf, which runs SetCamera first, because the conversions read the
 * matrices, centre and scales stored there. Expected values are worked out by hand from the
 * formulas or come from a round trip. The last two tests feed in non-finite numbers and reach the
 * projection through the virtual calls of ViewDraw.
 */
#include "objects/view_projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "objects/camera_object.h"
#include "platform/math/random.h"
#include "platform/math/rotation.h"
#include "scene/view_draw.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace view_projection_test {

using test::ExpectVectorNear;

// The type is a plain int32_t so that callers can pass numbers outside the known projections, such
// as -1 and 99.
CameraInfo Camera(int32_t projection, float focal = 50.0f) {
  CameraInfo info;
  info.SetProjection(projection);
  info.SetFocal(focal);
  return info;
}

// A camera at (10, 20, -300) turned a little, looking into a view of 400 x 300.
Matrix TurnedCamera() {
  // Three non-zero angles keep the axes off the world axes, so a swapped or transposed axis
  // changes the results.
  Matrix m;
  HpbToMatrix(m, 0.3f, -0.2f, 0.1f);
  m.offset = Vector(10.0f, 20.0f, -300.0f);
  return m;
}

// The 320 x 240 film has the same 4:3 shape as the 400 x 300 view, so no bars appear and the scale
// is not shrunk. With focal 50 a Central view gets 50 * 400 * 0.02 = 400 pixels per unit, the
// other types 50 * 400 / 1024 = 19.53; the centre is (200, 150).
ViewProjection ViewOf(int32_t projection, float focal = 50.0f, Matrix matrix = TurnedCamera()) {
  const CameraInfo camera = Camera(projection, focal);
  ViewProjection view;
  view.SetCamera(&camera, matrix, 0, 0, 400, 300, 320.0f, 240.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0);
  return view;
}

Vector Cross(const Vector& a, const Vector& b) {
  Vector out;
  return VectorCross(out, a, b);
}

TEST(ViewProjectionTest, SetCameraFitsTheFilmIntoTheView) {
  struct Case {
    int32_t right, bottom;
    float filmWidth, filmHeight, filmPixelX;
    int32_t bars, start, end;
    float scaleX;
  };
  // Central, focal 50: scale.x is W, shrunk by the aspect factor when the film is taller.
  for (const Case& c : {
           // The film to view ratio is 320/240 * 200/400 = 0.667, below 1, so the scale drops from
           // 400 to 266.67. The film is then 266 whole pixels wide, which leaves (400 - 266) / 2 =
           // 67 on either side and an end at 400 - 67 = 333. In the 400 x 400 case the ratio is
           // 1.33: the scale stays, the film is 300 high and the bars are 50.
           Case{400, 200, 320, 240, 1, FILM_BARS_LEFT_RIGHT, 67, 333, 266.6667f},
           Case{400, 300, 320, 240, 1, FILM_BARS_NONE, 0, 0, 400.0f},
           Case{400, 400, 320, 240, 1, FILM_BARS_TOP_BOTTOM, 50, 350, 400.0f},
           // Film pixels twice as wide make the 320 x 240 film as wide as 640 x 240.
           Case{400, 300, 320, 240, 2, FILM_BARS_TOP_BOTTOM, 75, 225, 400.0f},
       }) {
    const CameraInfo camera = Camera(PROJECTION_CENTRAL);
    ViewProjection view;
    view.SetCamera(&camera, Matrix(), 0, 0, c.right, c.bottom, c.filmWidth, c.filmHeight, 1.0f, 1.0f, c.filmPixelX,
                   1.0f, 0);
    EXPECT_EQ(view.filmBars, c.bars) << c.bottom;
    EXPECT_EQ(view.filmStart, c.start) << c.bottom;
    EXPECT_EQ(view.filmEnd, c.end) << c.bottom;
    EXPECT_NEAR(view.scale.x, c.scaleX, 1e-3f);
    // The vertical scale is negative because camera y points up and window y down. With square
    // view pixels both have the same size.
    EXPECT_NEAR(view.scale.y, -c.scaleX, 1e-3f);
    // SetCamera takes exclusive right and bottom edges, so a view 400 wide ends at the stored
    // pixel 399.
    EXPECT_EQ(view.right, c.right - 1);
    EXPECT_EQ(view.bottom, c.bottom - 1);
    // The centre comes from the exclusive size, 400 * 0.5 = 200, and not from the stored inclusive
    // edge, which would give 199.5.
    EXPECT_FLOAT_EQ(view.centre.x, c.right * 0.5f);
    EXPECT_FLOAT_EQ(view.centre.y, c.bottom * 0.5f);
  }

  const CameraInfo camera = Camera(PROJECTION_CENTRAL);
  ViewProjection view;
  view.SetCamera(&camera, Matrix(), 0, 0, 400, 200, 320, 240, 1, 1, 1, 1, 0);
  int32_t l, t, r, b;
  view.GetFrame(&l, &t, &r, &b);
  // Only the barred axis is narrowed: left and right come from filmStart and filmEnd, while top
  // and bottom stay the inclusive edges of the view, 0 and 199.
  EXPECT_EQ(l, 67);
  EXPECT_EQ(r, 333);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(b, 199);

  // Without film bars the scale stays; a parallel type scales by 1/1024; wide
  // screen pixels shrink the vertical scale.
  view.SetCamera(&camera, Matrix(), 0, 0, 400, 200, 320, 240, 1, 1, 1, 1, 1);
  EXPECT_EQ(view.filmBars, FILM_BARS_NONE);
  EXPECT_FLOAT_EQ(view.scale.x, 400.0f);
  const CameraInfo front = Camera(PROJECTION_FRONT, 1024.0f);
  // Focal 1024 cancels the parallel divisor, so scale.x is the width, 410 - 10 = 400. View pixels
  // twice as wide as high double the vertical scale to -800. The centre includes the origin of the
  // view: 10 + 200 and 20 + 100.
  view.SetCamera(&front, Matrix(), 10, 20, 410, 220, 320, 240, 2, 1, 1, 1, 1);
  EXPECT_FLOAT_EQ(view.scale.x, 400.0f);
  EXPECT_FLOAT_EQ(view.scale.y, -800.0f);
  EXPECT_FLOAT_EQ(view.centre.x, 210.0f);
  EXPECT_FLOAT_EQ(view.centre.y, 120.0f);
  EXPECT_EQ(view.GetViewType(), PROJECTION_FRONT);
}

TEST(ViewProjectionTest, EmptyViewsAndUnusableFilmsKeepFiniteScales) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    int32_t left, top, right, bottom;
    float filmWidth, filmHeight, viewPixelY, filmPixelX;
  };
  for (const Case& c : {
           // The rows cover empty and reversed rectangles, film sizes and pixel sizes that are
           // zero, negative or not finite, and rectangles whose width does not fit in 32 bits,
           // such as INT32_MAX - INT32_MIN.
           Case{0, 0, 0, 0, 320, 240, 1, 1},
           Case{100, 100, 50, -20, 320, 240, 1, 1},
           Case{0, 0, 400, 300, 0, 240, 1, 1},
           Case{0, 0, 400, 300, 320, -240, 1, 1},
           Case{0, 0, 400, 300, nan, 240, 1, 1},
           Case{0, 0, 400, 300, 320, inf, 1, 1},
           Case{0, 0, 400, 300, 320, 240, 0, 1},
           Case{0, 0, 400, 300, 320, 240, 1, nan},
           Case{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 1e-30f, 1e30f, 1, 1},
           Case{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, 320, 240, 1, 1},
       }) {
    // Both scale formulas are covered, Central and parallel, together with type numbers below and
    // above the known range.
    for (int32_t projection : {-1, int32_t(PROJECTION_CENTRAL), int32_t(PROJECTION_MILITARY), 99}) {
      const CameraInfo camera = Camera(projection);
      ViewProjection view;
      view.SetCamera(&camera, Matrix(), c.left, c.top, c.right, c.bottom, c.filmWidth, c.filmHeight, 1.0f,
                     c.viewPixelY, c.filmPixelX, 1.0f, 0);
      EXPECT_TRUE(std::isfinite(view.scale.x) && std::isfinite(view.scale.y)) << c.right << " " << c.filmWidth;
      EXPECT_TRUE(std::isfinite(view.centre.x) && std::isfinite(view.centre.y));
      EXPECT_GE(view.filmStart, 0);
      // Picks the rows with a good 400 x 300 rectangle, where only the film or a pixel size is
      // unusable. No film frame can be worked out there, so the view has to stay without bars.
      if (c.left == 0 && c.right == 400 && c.bottom == 300) {
        EXPECT_EQ(view.filmBars, FILM_BARS_NONE) << c.filmWidth << " " << c.filmHeight;
      }
    }
  }

  // An empty rectangle counts as one pixel; a camera with a broken focal and a
  // missing camera take usable focal lengths.
  CameraInfo broken = Camera(PROJECTION_CENTRAL);
  // Written straight to the field, so that the NaN reaches SetCamera without passing through
  // SetFocal.
  broken.focal = nan;
  ViewProjection view;
  view.SetCamera(&broken, Matrix(), 5, 5, 5, 5, 320, 240, 1, 1, 1, 1, 1);
  // The empty rectangle counts as 1 pixel and the NaN focal as 1, so the scale is 1 * 1 * 0.02.
  // The centre lies half a pixel in, at 5 + 0.5.
  EXPECT_FLOAT_EQ(view.scale.x, 0.02f);
  EXPECT_FLOAT_EQ(view.centre.x, 5.5f);
  view.SetCamera(nullptr, Matrix(), 0, 0, 100, 100, 320, 240, 1, 1, 1, 1, 1);
  // A null camera behaves as a Central one with focal 50: 50 * 100 * 0.02 = 100.
  EXPECT_FLOAT_EQ(view.scale.x, 100.0f);
}

TEST(ViewProjectionTest, ViewTypeMatricesGiveTheTableAxes) {
  struct Case {
    int32_t projection;
    Vector v1, v2, v3;
  };
  const Case cases[] = {
      {PROJECTION_LEFT, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
      {PROJECTION_RIGHT, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
      {PROJECTION_FRONT, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {PROJECTION_BACK, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
      {PROJECTION_TOP, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
      {PROJECTION_BOTTOM, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {PROJECTION_MILITARY, {-0.8660254f, 0, 0.5f}, {-0.5f, 0, -0.8660254f}, {0, -1, 0}},
      {PROJECTION_BIRD, {-0.8660254f, 0, 0.5f}, {-0.5f, 0, -0.8660254f}, {0, -1, 0}},
      {PROJECTION_GENTLEMAN, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {PROJECTION_ISOMETRIC, {-0.7071068f, 0, 0.7071068f}, {-0.5f, 0.7071068f, -0.5f}, {-0.5f, -0.7071068f, -0.5f}},
      {PROJECTION_DIMETRIC,
       {-0.9370863f, 0, 0.3490979f},
       {-0.1150597f, 0.9441236f, -0.3088557f},
       {-0.3295916f, -0.3295916f, -0.8847253f}},
      {-1, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {99, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
  };
  const Matrix camera = TurnedCamera();
  for (const Case& c : cases) {
    Matrix out;
    // The 7 and 8 are markers. They must survive the types without shear, since GetViewTypeMatrix
    // writes the two reals for the oblique types alone.
    float shear[2] = {7.0f, 8.0f};
    GetViewTypeMatrix(camera, c.projection, &out, shear);
    ExpectVectorNear(out.offset, camera.offset.x, camera.offset.y, camera.offset.z);
    ExpectVectorNear(out.v1, c.v1.x, c.v1.y, c.v1.z);
    ExpectVectorNear(out.v2, c.v2.x, c.v2.y, c.v2.z);
    ExpectVectorNear(out.v3, c.v3.x, c.v3.y, c.v3.z);
    // The axes must satisfy v1 x v2 = v3. A flipped sign in one axis would mirror the picture and
    // fail here, even if the table held the same slip.
    const Vector n = Cross(out.v1, out.v2);
    ExpectVectorNear(n, out.v3.x, out.v3.y, out.v3.z);
    const bool oblique = c.projection >= PROJECTION_MILITARY && c.projection <= PROJECTION_GENTLEMAN;
    if (!oblique) {
      EXPECT_EQ(shear[0], 7.0f) << c.projection;
      EXPECT_EQ(shear[1], 8.0f) << c.projection;
    }
  }

  for (int32_t projection : {PROJECTION_CENTRAL, PROJECTION_PARALLEL}) {
    Matrix out;
    float shear[2] = {0, 0};
    GetViewTypeMatrix(camera, projection, &out, shear);
    // Zero tolerance: for these two types the camera matrix has to come through unchanged, axes
    // included.
    test::ExpectMatrixNear(out, camera, 0.0f);
  }
  struct ShearCase {
    int32_t projection;
    float x, y;
  };
  for (const ShearCase& s : {ShearCase{PROJECTION_MILITARY, 0, 1}, ShearCase{PROJECTION_FROG, 0, 2},
                             ShearCase{PROJECTION_BIRD, 0, 0.5f},
                             ShearCase{PROJECTION_GENTLEMAN, 0.35355339f, -0.35355339f}}) {
    Matrix out;
    float shear[2] = {7.0f, 8.0f};
    GetViewTypeMatrix(camera, s.projection, &out, shear);
    // GENTLEMAN shears by sqrt(0.125) = 0.3536 in both directions, that is half the depth along a
    // 45 degree diagonal. The y value is negative so that deeper points move up the window.
    EXPECT_FLOAT_EQ(shear[0], s.x);
    EXPECT_FLOAT_EQ(shear[1], s.y);
  }

  Matrix m = TurnedCamera();
  ResetMatrixAxes(&m);
  test::ExpectMatrixNear(m, Matrix(TurnedCamera().offset, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 0.0f);
}

TEST(ViewProjectionTest, ObliqueViewsShiftDeeperPoints) {
  struct Case {
    int32_t projection;
    float right, up;  // pixels per unit of depth, in units of |scale|
  };
  for (const Case& c : {Case{PROJECTION_GENTLEMAN, 0.3535534f, 0.3535534f}, Case{PROJECTION_MILITARY, 0, -1},
                        Case{PROJECTION_FROG, 0, -2}, Case{PROJECTION_BIRD, 0, -0.5f},
                        Case{PROJECTION_FRONT, 0, 0}}) {
    const ViewProjection view = ViewOf(c.projection);
    Vector near, far;
    // The two points differ by one unit of depth only, so the window distance between them is the
    // shear times the scale. Position and centre cancel out.
    view.CameraToScreen(&near, 3.0f, -2.0f, 10.0f, 1);
    view.CameraToScreen(&far, 3.0f, -2.0f, 11.0f, 1);
    EXPECT_NEAR(far.x - near.x, c.right * view.scale.x, 1e-3f) << c.projection;
    // Taken as near minus far, since window y grows downward: a positive value means that the
    // deeper point lies higher in the picture.
    EXPECT_NEAR(near.y - far.y, c.up * std::fabs(view.scale.y), 1e-3f) << c.projection;
    // Depth replacement is requested, but these types are not Central and keep the camera depth.
    EXPECT_EQ(far.z, 11.0f);
  }
}

TEST(ViewProjectionTest, CentralProjectionAndDepthReplacement) {
  const ViewProjection view = ViewOf(PROJECTION_CENTRAL);
  Vector s;
  view.CameraToScreen(&s, 1.0f, 0.0f, 1.0f, 0);
  // The Central factor is 1 / (z + 0.05), so at depth 1 a point one unit to the right lands
  // scale.x / 1.05 from the centre.
  EXPECT_FLOAT_EQ(s.x, view.centre.x + view.scale.x / 1.05f);
  EXPECT_EQ(s.z, 1.0f);
  struct Case {
    float z, depth;
  };
  // At z = 99.95 the depth is -5,000,000 / 100 = -50,000. At z = 0 it is -5,000,000 / 0.05 =
  // -100,000,000, and negative or NaN depths give that same value instead of changing sign or
  // spreading the NaN.
  for (const Case& c : {Case{1.0f, -5000000.0f / 1.05f}, Case{99.95f, -50000.0f}, Case{0.0f, -100000000.0f},
                        Case{-3.0f, -100000000.0f}, Case{std::nanf(""), -100000000.0f}}) {
    view.CameraToScreen(&s, 2.0f, 1.0f, c.z, 1);
    EXPECT_FLOAT_EQ(s.z, c.depth) << c.z;
  }
  // Behind the eye the factor of z = 0 holds: magnified 20 times.
  view.CameraToScreen(&s, 1.0f, 1.0f, -7.0f, 0);
  EXPECT_FLOAT_EQ(s.x, view.centre.x + 20.0f * view.scale.x);
  EXPECT_FLOAT_EQ(s.y, view.centre.y + 20.0f * view.scale.y);

  Vector points[2] = {{1.0f, 2.0f, 3.0f}, {-1.0f, 0.5f, 0.0f}};
  // Works in place, so the expected values are computed from the literals and not from the array.
  view.ProjectPoints(2, points);
  Vector expected;
  view.CameraToScreen(&expected, 1.0f, 2.0f, 3.0f, 1);
  ExpectVectorNear(points[0], expected.x, expected.y, expected.z);
  EXPECT_FLOAT_EQ(points[1].z, -100000000.0f);
}

TEST(ViewProjectionTest, ScreenToCameraUndoesCameraToScreenForEveryType) {
  Random random;
  // A fixed seed gives the same points on each run, so a failure can be repeated.
  random.Init(4711);
  for (int32_t projection = -1; projection <= 14; ++projection) {
    const ViewProjection view = ViewOf(projection, 35.0f);
    for (int32_t i = 0; i < 50; ++i) {
      Vector p(random.Get11() * 500.0f, random.Get11() * 500.0f, random.Get11() * 800.0f);
      // Keeps Central points at least 0.5 in front of the eye, where the factor still varies with
      // depth and has to be inverted.
      if (projection == PROJECTION_CENTRAL) p.z = 0.5f + std::fabs(p.z);
      Vector s, back;
      // Replacement stays off because ScreenToCamera needs the camera depth as its z to undo the
      // projection.
      view.CameraToScreen(&s, p.x, p.y, p.z, 0);
      view.ScreenToCamera(&back, s.x, s.y, s.z);
      // The tolerance grows with the distance from the origin, as float rounding does: a point
      // 1000 units away may be off by 0.1.
      const float tolerance = 1e-4f * std::max(1.0f, Vector::Length(p));
      ExpectVectorNear(back, p.x, p.y, p.z, tolerance);

      // World round trip at the same depth.
      Vector world, screen, again;
      view.CameraToWorld(&world, p.x, p.y, p.z);
      view.WorldToScreen(&screen, world.x, world.y, world.z);
      view.ScreenToWorld(&again, screen.x, screen.y, screen.z);
      ExpectVectorNear(again, world.x, world.y, world.z, 2e-4f * std::max(1.0f, Vector::Length(world)));
    }
  }
}

TEST(ViewProjectionTest, WorldCameraConversionsAndScreenToWorldAt) {
  const ViewProjection view = ViewOf(PROJECTION_CENTRAL);
  const Matrix camera = TurnedCamera();
  Vector c, w, d;
  // Five units from the eye along the viewing direction must become (0, 0, 5), which tests the
  // offset and the axes together.
  view.WorldToCamera(&c, camera.offset.x + camera.v3.x * 5, camera.offset.y + camera.v3.y * 5,
                     camera.offset.z + camera.v3.z * 5);
  ExpectVectorNear(c, 0, 0, 5, 1e-4f);
  view.CameraToWorldDirection(&w, 0, 0, 1);
  ExpectVectorNear(w, camera.v3.x, camera.v3.y, camera.v3.z);
  view.DirectionToCamera(&d, camera.v1.x, camera.v1.y, camera.v1.z);
  ExpectVectorNear(d, 1, 0, 0);

  // Object points through the object's matrix, in place.
  Matrix object;
  MatrixRotY(object, 0.7f);
  object.offset = Vector(5, 6, 7);
  Vector points[3] = {{1, 2, 3}, {-4, 0, 2}, {0, 0, 0}};
  Vector expected[3];
  for (int32_t i = 0; i < 3; ++i) {
    Vector world;
    MatrixMulVector(world, object, points[i]);
    view.WorldToCamera(&expected[i], world.x, world.y, world.z);
  }
  // Input and output are the same array, so the expected points had to be computed beforehand from
  // the untouched input.
  view.PointsToCamera(object, points, points, 3);
  for (int32_t i = 0; i < 3; ++i) ExpectVectorNear(points[i], expected[i].x, expected[i].y, expected[i].z, 1e-4f);
  // A count of 0 must leave the array alone. Otherwise the points would be transformed a second
  // time.
  view.PointsToCamera(object, points, points, 0);
  ExpectVectorNear(points[0], expected[0].x, expected[0].y, expected[0].z, 1e-4f);

  // A reference in front keeps its depth; behind a Central or Parallel camera the
  // camera plane is used, while a Front view keeps the negative depth.
  struct Case {
    int32_t projection;
    float depth, expected;
  };
  for (const Case& k : {Case{PROJECTION_CENTRAL, 40, 40}, Case{PROJECTION_CENTRAL, -40, 0},
                        Case{PROJECTION_PARALLEL, -40, 0}, Case{PROJECTION_FRONT, -40, -40}}) {
    const ViewProjection v = ViewOf(k.projection);
    Vector reference, at, atCamera;
    v.CameraToWorld(&reference, 3, 4, k.depth);
    v.ScreenToWorldAt(&at, 150, 100, reference);
    v.WorldToCamera(&atCamera, at.x, at.y, at.z);
    EXPECT_NEAR(atCamera.z, k.expected, 1e-3f) << k.projection;
    Vector screen;
    // Whichever depth was chosen, the answer must still project to the requested pixel (150, 100).
    v.WorldToScreen(&screen, at.x, at.y, at.z);
    // At the camera plane a Central pixel is 1/(20 scale) camera units, not far
    // above the float spacing of world coordinates near 300.
    EXPECT_NEAR(screen.x, 150.0f, 0.1f);
    EXPECT_NEAR(screen.y, 100.0f, 0.1f);
  }

  ViewProjection singular;
  Matrix flat;
  // A zero third axis makes the matrix singular, so it has no inverse and worldToCamera falls back
  // to the identity.
  flat.v3 = Vector();
  flat.offset = Vector(1, 2, 3);
  singular.SetCameraMatrix(flat);
  Matrix inverse;
  singular.GetWorldToCameraMatrix(&inverse);
  test::ExpectMatrixNear(inverse, Matrix(), 0.0f);
  Matrix back;
  singular.GetCameraMatrix(&back);
  // The camera matrix itself is kept as given; only the inverse is replaced.
  test::ExpectMatrixNear(back, flat, 0.0f);
  // Bottom lies above top here. The edges must be stored without sorting or the exclusive to
  // inclusive step that SetCamera applies.
  singular.SetViewRect(-5, 3, 2, -1);
  EXPECT_EQ(singular.left, -5);
  EXPECT_EQ(singular.bottom, -1);
}

TEST(ViewProjectionTest, BadNumbersNeverBreakTheConversions) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float values[] = {nan, inf, -inf, 1e30f, -1e30f, 0.0f};
  for (int32_t projection : {-1, 0, 1, 6, 8, 11, 13, 99}) {
    const ViewProjection view = ViewOf(projection);
    for (float a : values) {
      for (float b : values) {
        Vector out;
        view.CameraToScreen(&out, a, b, a, 1);
        view.ScreenToCamera(&out, a, b, b);
        view.WorldToScreen(&out, a, 1.0f, b);
        view.ScreenToWorldAt(&out, a, b, Vector(b, a, 1e30f));
        Vector line[2] = {{a, b, 1.0f}, {b, a, -1.0f}};
        view.ClipLineNear(&line[0], &line[1]);
        view.ClipLineToView(&line[0], &line[1]);
        // The arrays have the full clip capacity, because the clippers write back in place and may
        // return more points than the three passed in.
        Vector polygon[ViewProjection::kClipCapacity] = {{a, b, -1.0f}, {b, a, 2.0f}, {1.0f, 2.0f, a}};
        Vector colours[ViewProjection::kClipCapacity];
        int32_t count = 0;
        view.ClipPolygonNear(3, polygon, colours, &count);
        // The output count of the near clip is the input count here, the same order a drawing path
        // needs: near plane in camera space first, rectangle afterwards.
        view.ClipPolygonToView(count, polygon, colours, &count);
        // With such input the positions have no meaningful value to compare. What must hold is
        // that the calls return and the count stays within the arrays.
        EXPECT_LE(count, ViewProjection::kClipCapacity);
        int32_t border = 0, behind = 0;
        view.IsBoxVisible(Vector(a, 0, b), Vector(b, b, a), Matrix(), &border, &behind);
      }
    }
  }
}

// A pane is a ViewDraw whose projection calls go to its ViewProjection.
class ProjectingPane : public ViewDraw, public ViewProjection {
 public:
  void DrawBoundingBox(SceneObject*, Matrix, int32_t, int32_t) override {}
  void SetColor(float, float, float) override {}
  Vector& GetObjectColor(Vector& out, SceneObject*, Material*) override { return out; }
  int32_t IsBoxVisible(Vector centre, Vector halfSize, Matrix m, int32_t* crossesBorder,
                       int32_t* crossesCamera) override {
    // The qualified name is required. A plain IsBoxVisible would find this override again and
    // recurse without end; the same goes for the three forwards below.
    return ViewProjection::IsBoxVisible(centre, halfSize, m, crossesBorder, crossesCamera);
  }
  void PointsToCamera(Matrix m, const Vector* in, Vector* out, int32_t count) override {
    ViewProjection::PointsToCamera(m, in, out, count);
  }
  Vector* ScreenToWorldAt(Vector* out, float x, float y, Vector reference) override {
    return ViewProjection::ScreenToWorldAt(out, x, y, reference);
  }
  Vector* WorldToScreen(Vector* out, float x, float y, float z) override {
    return ViewProjection::WorldToScreen(out, x, y, z);
  }
};

TEST(ViewProjectionTest, PaneAnswersTheSceneThroughItsProjection) {
  ProjectingPane pane;
  // Assigns the ViewProjection base alone and leaves the ViewDraw part of the pane as it is.
  static_cast<ViewProjection&>(pane) = ViewOf(PROJECTION_CENTRAL);
  ViewDraw* view = &pane;
  Vector s;
  view->WorldToScreen(&s, 10.0f, 20.0f, 0.0f);
  Vector expected;
  ViewOf(PROJECTION_CENTRAL).WorldToScreen(&expected, 10.0f, 20.0f, 0.0f);
  ExpectVectorNear(s, expected.x, expected.y, expected.z);
  int32_t border = 0, behind = 0;
  // The box lies about 300 units in front of the eye at z = -300, small and well inside the
  // rectangle, so it is visible without crossing the border. The one at z = -600 lies as far
  // behind.
  EXPECT_EQ(view->IsBoxVisible(Vector(10, 20, 0), Vector(1, 1, 1), Matrix(), &border, &behind), 1);
  EXPECT_EQ(border, 0);
  // Behind the camera.
  EXPECT_EQ(view->IsBoxVisible(Vector(10, 20, -600), Vector(1, 1, 1), Matrix(), &border, &behind), 0);
}

}  // namespace view_projection_test
}  // namespace
}  // namespace vorlan
