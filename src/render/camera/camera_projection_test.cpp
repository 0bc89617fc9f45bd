/*
 * Checks the planar projections and the panorama against hand-worked values and against each
 * other's mappings. Most tests build a ProjectionSetup with MakeSetup, give it to the three planar
 * classes through Planar, and compare screen mappings, primary rays, box tests and footprints.
 * Where rays or footprints depend on the scan line, SetLine comes before the query. The remaining
 * tests cover degenerate input, such as zero scales, a singular camera, surfaces seen edge-on and
 * NaN angles, and the memory accounting of clones.
 */
#include "render/camera/camera_projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "materials/shading/shading_record.h"
#include "platform/os/memory.h"
#include "render/camera/oblique_projection.h"
#include "render/camera/panorama_projection.h"
#include "render/camera/parallel_projection.h"
#include "render/camera/central_projection.h"

namespace vorlan {
namespace {
namespace camera_projection_test {

// Covers the classes that take a ProjectionSetup; the panorama is built separately because its
// Setup has other parameters.
enum class Kind { kPerspective, kParallel, kOblique };

const char* Name(Kind k) {
  return k == Kind::kPerspective ? "perspective" : k == Kind::kParallel ? "parallel" : "oblique";
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A turned and moved camera, so that axis mix-ups show.
Matrix TurnedCamera() {
  Matrix rx, ry, m;
  MatrixRotX(rx, 0.3f);
  MatrixRotY(ry, -0.7f);
  // The offset is assigned after the product, so the rotations do not move it.
  MatrixMul(m, ry, rx);
  m.offset = Vector(10.0f, -5.0f, 3.0f);
  return m;
}

// Width and height are multiplied by g here, because the setup expects sample counts: g = 3 gives
// 1920 x 1440 samples and a last column of 1919. The two offsets differ in size and sign, so
// swapping x and y would show.
ProjectionSetup MakeSetup(const Matrix& camera, int32_t g = 3) {
  ProjectionSetup s;
  s.camera = camera;
  s.shear = Vector(0.35355339f, -0.35355339f, 0.0f);
  s.focal = 50.0f;
  s.width = 640 * g;
  s.height = 480 * g;
  s.pixelAspect = 1.0f;
  s.offsetX = 0.25f;
  s.offsetY = -0.5f;
  s.oversampling = g;
  s.x1 = 0;
  s.y1 = 0;
  s.x2 = s.width - 1;
  s.y2 = s.height - 1;
  return s;
}

// The three planar classes, set up alike.
struct Planar {
  PerspectiveProjection perspective;
  ParallelProjection parallel;
  ObliqueProjection oblique;

  // One setup feeds all three, so a difference between their results comes from the projection and
  // not from the input.
  explicit Planar(const ProjectionSetup& s) {
    perspective.Setup(s);
    parallel.Setup(s);
    oblique.Setup(s);
  }
  // The reference points into this object, so the Planar has to outlive its use.
  CameraProjection& Get(Kind k) {
    if (k == Kind::kPerspective) return perspective;
    if (k == Kind::kParallel) return parallel;
    return oblique;
  }
};

constexpr Kind kPlanarKinds[] = {Kind::kPerspective, Kind::kParallel, Kind::kOblique};

// A tolerance of 0 asks for equal values, which the fallback and identity checks below rely on.
void ExpectNear(const Vector& a, const Vector& b, float tolerance, const char* what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

Vector ToVector(const DVector& d) { return Vector(float(d.x), float(d.y), float(d.z)); }

// With width 640 and focal 50 the product is 32000; the expected scales are that times 0.02 for
// perspective (640) and divided by 1024 for the other two (31.25). The aspect enters sy alone.
TEST(CameraProjectionTest, FocalScalesAndPixelAspect) {
  struct Case {
    Kind kind;
    float aspect;
    float sx, sy;
  } cases[] = {
      {Kind::kPerspective, 1.0f, 640.0f, -640.0f},
      {Kind::kParallel, 1.0f, 31.25f, -31.25f},
      {Kind::kOblique, 1.0f, 31.25f, -31.25f},
      {Kind::kPerspective, 2.0f, 640.0f, -1280.0f},
      // An aspect that is not a positive number counts as 1.
      {Kind::kPerspective, 0.0f, 640.0f, -640.0f},
      {Kind::kParallel, -2.0f, 31.25f, -31.25f},
      {Kind::kPerspective, kNaN, 640.0f, -640.0f},
      {Kind::kOblique, kInf, 31.25f, -31.25f},
  };
  for (const Case& c : cases) {
    ProjectionSetup s = MakeSetup(Matrix(), 1);
    s.pixelAspect = c.aspect;
    Planar p(s);
    const CameraProjection& q = p.Get(c.kind);
    EXPECT_FLOAT_EQ(q.sx, c.sx) << Name(c.kind) << " aspect " << c.aspect;
    EXPECT_FLOAT_EQ(q.sy, c.sy) << Name(c.kind) << " aspect " << c.aspect;
    EXPECT_EQ(q.sz, 0.0f);
    // The centre is half the picture minus the offset, so the negative y offset moves it from 240
    // to 240.5.
    EXPECT_FLOAT_EQ(q.cx, 320.0f - 0.25f);
    EXPECT_FLOAT_EQ(q.cy, 240.0f + 0.5f);
  }

  // An editor view's scales replace the focal ones whatever the aspect.
  ProjectionSetup s = MakeSetup(Matrix(), 2);
  s.viewScales = 1;
  s.viewScale = Vector(12.0f, -14.0f, 3.0f);
  // An aspect that would otherwise fall back to 1; sy must come out as the given -14, untouched by
  // it.
  s.pixelAspect = 0.0f;
  Planar p(s);
  EXPECT_EQ(p.perspective.sx, 12.0f);
  EXPECT_EQ(p.perspective.sy, -14.0f);
  EXPECT_EQ(p.perspective.sz, 3.0f);
  EXPECT_EQ(p.perspective.oversampling, 2);
  // The region is inclusive and counted in samples: 640 * 2 - 1.
  EXPECT_EQ(p.perspective.lastColumn, 1279);
}

// The expected numbers follow from an eye distance of 0.05 added to the depth, with the sum held
// at 0.05 or more. On or behind the plane the factor is therefore 1 / 0.05 = 20; at depth 9.95 the
// divisor is 10, so camera x 2 lands 0.2 scales from the centre.
TEST(CameraProjectionTest, PerspectiveDivisorNeverDropsBelowTheEyeDistance) {
  PerspectiveProjection p;
  p.Setup(MakeSetup(Matrix(), 1));
  Vector s;
  // On and behind the camera plane: 20 times the camera x and y from the centre.
  for (float z : {0.0f, -3.0f, -1e6f}) {
    p.CameraToScreen(s, 2.0f, -1.5f, z);
    EXPECT_FLOAT_EQ(s.x, p.cx + 20.0f * 2.0f * p.sx) << z;
    EXPECT_FLOAT_EQ(s.y, p.cy + 20.0f * -1.5f * p.sy) << z;
    EXPECT_EQ(s.z, z);
  }
  p.CameraToScreen(s, 2.0f, -1.5f, 9.95f);
  EXPECT_FLOAT_EQ(s.x, p.cx + 0.2f * p.sx);
  // The way back always adds the eye distance to the depth.
  Vector c;
  // This sample has u = 1 and v = 2. Depth -0.05 cancels the eye distance, so x and y shrink to 0,
  // whereas 0.95 gives a factor of 1 and returns (1, 2).
  p.ScreenToCamera(c, p.cx + p.sx, p.cy + 2.0f * p.sy, -0.05f);
  ExpectNear(c, Vector(0.0f, 0.0f, -0.05f), 1e-6f, "depth -0.05");
  p.ScreenToCamera(c, p.cx + p.sx, p.cy + 2.0f * p.sy, 0.95f);
  ExpectNear(c, Vector(1.0f, 2.0f, 0.95f), 1e-5f, "depth 0.95");
}

// For every planar class: a point ScreenToWorld places at a sample lies on that
// sample's primary ray, and WorldToScreen finds the sample and depth again.
TEST(CameraProjectionTest, ScreenPointsLieOnTheirRaysAndMapBack) {
  Planar p(MakeSetup(TurnedCamera()));
  // A fixed seed draws the same samples on each run, so a failure can be repeated.
  std::mt19937 random(63);
  std::uniform_int_distribution<int32_t> column(0, 1919), line(0, 1439);
  std::uniform_real_distribution<float> depth(0.5f, 300.0f);
  for (Kind kind : kPlanarKinds) {
    CameraProjection& q = p.Get(kind);
    for (int32_t i = 0; i < 50; ++i) {
      const int32_t x = column(random), y = line(random);
      const float d = depth(random);
      Ray ray;
      float length = 0.0f;
      q.ScreenToRay(x, y, &ray, &length);
      EXPECT_NEAR(std::sqrt(DVectorDot(ray.direction, ray.direction)), 1.0, 1e-12) << Name(kind);
      Vector world;
      q.ScreenToWorld(world, float(x), float(y), d);
      DVector offset;
      offset.Set(world.x - ray.origin.x, world.y - ray.origin.y, world.z - ray.origin.z);
      // The ray direction has unit length, so this dot product is the distance travelled along the
      // ray.
      const double along = DVectorDot(offset, ray.direction);
      EXPECT_GT(along, 0.0) << Name(kind);
      // Pythagoras gives the distance from the ray. Rounding can push the difference slightly
      // below zero for a point on the ray, and the square root would then be NaN, hence the clamp.
      const double off = std::sqrt(std::max(0.0, DVectorDot(offset, offset) - along * along));
      EXPECT_LT(off, 2e-3 * (1.0 + along)) << Name(kind) << " sample " << x << ", " << y;

      Vector back;
      q.WorldToScreen(back, world.x, world.y, world.z);
      // The allowance grows with the coordinate, as float error does; the + 1 keeps it above zero
      // for column 0.
      EXPECT_NEAR(back.x, float(x), 2e-3f * float(x + 1)) << Name(kind);
      EXPECT_NEAR(back.y, float(y), 2e-3f * float(y + 1)) << Name(kind);
      EXPECT_NEAR(back.z, d, 1e-3f * d) << Name(kind);
      // Parallel rays have nothing to normalise, so their reported length is exactly 1.
      if (kind != Kind::kPerspective) {
        EXPECT_EQ(length, 1.0f);
      }
    }
  }
}

TEST(CameraProjectionTest, PerspectiveRayAtTheCentreFollowsTheViewingAxis) {
  ProjectionSetup s = MakeSetup(TurnedCamera(), 1);
  // Without offsets the centre is exactly sample (320, 240), where u and v are both 0 and the
  // direction is the camera's z axis.
  s.offsetX = s.offsetY = 0.0f;
  PerspectiveProjection p;
  p.Setup(s);
  Ray ray;
  float length = 0.0f;
  p.ScreenToRay(320, 240, &ray, &length);
  EXPECT_FLOAT_EQ(length, 1.0f);
  ExpectNear(ToVector(ray.direction), s.camera.v3, 1e-6f, "direction");
  ExpectNear(ToVector(ray.origin), s.camera.offset, 1e-6f, "origin");
  // One picture width to the right: u = 0.5.
  p.ScreenToRay(640, 240, &ray, &length);
  // The direction before normalising is (0.5, 0, 1) in camera space, so its length is the root of
  // 0.25 + 1.
  EXPECT_FLOAT_EQ(length, std::sqrt(1.25f));
}

TEST(CameraProjectionTest, ObliqueDepthsRoundTrip) {
  ObliqueProjection p;
  p.Setup(MakeSetup(TurnedCamera()));
  std::mt19937 random(7);
  // Depths start at -50 so that points behind the camera plane take the round trip too.
  std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f), depth(-50.0f, 800.0f);
  for (int32_t i = 0; i < 200; ++i) {
    const Vector c(coordinate(random), coordinate(random), depth(random));
    Vector s, back;
    p.CameraToScreen(s, c.x, c.y, c.z);
    p.ScreenToCamera(back, s.x, s.y, s.z);
    // The error allowed is relative to the point's size, with a floor for points near the origin.
    const float scale = 1e-4f * std::max(1.0f, Vector::Length(c));
    ExpectNear(back, c, scale, "camera point");
  }
  // Depth runs along the sheared ray: a point one unit along it has depth 1.
  Vector s;
  p.CameraToScreen(s, p.rayDirection.x, p.rayDirection.y, p.rayDirection.z);
  EXPECT_NEAR(s.z, 1.0f, 1e-6f);
  // The shear moves this camera point sideways, but it lies on the centre sample's own ray and so
  // projects to the centre.
  EXPECT_NEAR(s.x, p.cx, 1e-3f);
  EXPECT_NEAR(s.y, p.cy, 1e-3f);
}

TEST(CameraProjectionTest, ZeroScalesDropTheirTerm) {
  ProjectionSetup s = MakeSetup(TurnedCamera(), 1);
  s.viewScales = 1;
  s.viewScale = Vector(0.0f, -2.0f, 0.0f);
  ParallelProjection p;
  p.Setup(s);
  Vector world, expected;
  p.ScreenToWorld(world, 100.0f, 40.0f, 7.0f);
  p.CameraToWorld(expected, 0.0f, (40.0f - p.cy) / -2.0f, 7.0f);
  ExpectNear(world, expected, 1e-4f, "u term dropped");

  // A picture without width gives finite rays and line values.
  s = MakeSetup(TurnedCamera(), 1);
  // No extent makes both focal scales zero, so a plain division by them would yield infinities or
  // NaN.
  s.width = s.height = 0;
  Planar zero(s);
  for (Kind kind : kPlanarKinds) {
    CameraProjection& q = zero.Get(kind);
    // Rays and footprints read values prepared per line, so the line has to be set first.
    q.SetLine(3);
    Ray ray;
    float length = 0.0f;
    q.ScreenToRay(5, 3, &ray, &length);
    // One sum tests all the terms at once: a NaN or infinity in one of them leaves the total
    // non-finite.
    EXPECT_TRUE(std::isfinite(ray.origin.x + ray.origin.y + ray.origin.z + ray.direction.x + ray.direction.y +
                              ray.direction.z + length))
        << Name(kind);
    q.PixelFootprint(5, Vector(0, 0, 10), Vector(0, 0, -1), &ray);
    for (const Vector& n : ray.neighbourPoints) EXPECT_TRUE(std::isfinite(n.x + n.y + n.z)) << Name(kind);
  }
}

TEST(CameraProjectionTest, SingularCameraGivesIdentityInverse) {
  Matrix singular = TurnedCamera();
  // Two equal axes make the determinant zero. The inverse then falls back to the identity, so
  // world points pass through unchanged instead of turning into NaN.
  singular.v2 = singular.v1;
  Planar p(MakeSetup(singular));
  for (Kind kind : kPlanarKinds) {
    Vector c;
    p.Get(kind).WorldToCamera(c, 4.0f, -2.0f, 9.0f);
    EXPECT_EQ(c.x, 4.0f) << Name(kind);
    EXPECT_EQ(c.y, -2.0f) << Name(kind);
    EXPECT_EQ(c.z, 9.0f) << Name(kind);
  }
}

// The boxes reach 1 unit from their centre each way. The one at z 0.5 spans -0.5 to 1.5, so four
// corners are lifted onto the plane and it stays visible. For the parallel view the scale is 64 *
// 50 / 1024 = 3.125: a box at x 200 starts near sample 654, past column 63, and one at y -200
// falls below the picture because sample y runs down. The oblique view accepts the box behind the
// plane with either flag.
TEST(CameraProjectionTest, BoxesBehindTheCamera) {
  // Camera at the origin looking along +z over a 64 x 48 picture.
  ProjectionSetup s = MakeSetup(Matrix(), 1);
  s.width = 64;
  s.height = 48;
  s.x2 = 63;
  s.y2 = 47;
  s.offsetX = s.offsetY = 0.0f;
  struct Case {
    Kind kind;
    int32_t clip;
    Vector centre;
    int32_t visible;
  } cases[] = {
      {Kind::kPerspective, 1, {0, 0, -10}, 0},
      {Kind::kPerspective, 1, {0, 0, 0.5f}, 1},  // straddles the camera plane
      {Kind::kPerspective, 1, {0, 0, 20}, 1},
      {Kind::kPerspective, 1, {500, 0, 20}, 0},
      {Kind::kParallel, 1, {0, 0, -10}, 0},
      // Axis views judge by the projected rectangle alone.
      {Kind::kParallel, 0, {0, 0, -10}, 1},
      {Kind::kParallel, 0, {200, 0, -10}, 0},
      {Kind::kParallel, 0, {0, -200, -10}, 0},
      {Kind::kOblique, 0, {0, 0, -10}, 1},
      {Kind::kOblique, 1, {0, 0, -10}, 1},
  };
  for (const Case& c : cases) {
    Planar p(s);
    CameraProjection& q = p.Get(c.kind);
    // The setup has no field for this flag, so it is set on the object before the test.
    q.clipFlag = c.clip;
    EXPECT_EQ(q.IsBoxVisible(c.centre.x, c.centre.y, c.centre.z, 1.0f, 1.0f, 1.0f), c.visible)
        << Name(c.kind) << " clip " << c.clip << " at " << c.centre.x << ", " << c.centre.y << ", " << c.centre.z;
  }
  // The region, not the picture, bounds the rectangle.
  s.x1 = 40;
  Planar p(s);
  // The box's nearest corners have a divisor of 19.05, so its right edge is at 32 + 64 / 19.05,
  // about 35.4, left of the region's first column 40.
  EXPECT_EQ(p.perspective.IsBoxVisible(0, 0, 20, 1, 1, 1), 0);
}

// Each neighbour's direction is that of the neighbouring sample's primary ray,
// and its point lies on the surface's plane along that direction.
TEST(CameraProjectionTest, FootprintsFollowTheNeighbourRays) {
  const int32_t g = 3;
  Planar planar(MakeSetup(TurnedCamera(), g));
  PanoramaProjection panorama;
  panorama.Setup(1.0f, 2.0f, 3.0f, 50.0f, 1920, 1440, 0.0f, 6.2831853f, 0.6f);
  CameraProjection* all[] = {&planar.perspective, &planar.parallel, &planar.oblique, &panorama};
  const int32_t x = 700, line = 500;
  for (CameraProjection* q : all) {
    // The panorama's Setup takes no oversampling factor, and its neighbours are one sample away
    // instead of g.
    const int32_t step = q->IsPanoramic() ? 1 : g;
    Ray neighbours[3];
    // In footprint order, for g = 3: (703, 500), (700, 503) and (703, 503).
    const int32_t columns[3] = {x + step, x, x + step};
    for (int32_t i = 0; i < 3; ++i) {
      // ScreenToRay works from the current line, so each neighbour's line is set before its ray is
      // asked for.
      q->SetLine(i == 0 ? line : line + step);
      q->ScreenToRay(columns[i], q->sampleLine, &neighbours[i], nullptr);
    }
    // Back to the hit's own line; otherwise the footprint would be built from line + step.
    q->SetLine(line);
    Ray ray;
    q->ScreenToRay(x, line, &ray, nullptr);
    // A surface 40 units along the ray, tilted against it.
    Vector hit(float(ray.origin.x + 40.0 * ray.direction.x), float(ray.origin.y + 40.0 * ray.direction.y),
               float(ray.origin.z + 40.0 * ray.direction.z));
    Vector normal;
    // Facing the ray but tilted, so no neighbour runs along the plane and an error in the plane
    // intersection shows.
    Vector::Normalized(normal, Vector(float(-ray.direction.x) + 0.3f, float(-ray.direction.y), float(-ray.direction.z) + 0.2f));
    q->PixelFootprint(x, hit, normal, &ray);
    for (int32_t i = 0; i < 3; ++i) {
      ExpectNear(ray.neighbourDirections[i], ToVector(neighbours[i].direction), 1e-5f, "direction");
      const Vector& p = ray.neighbourPoints[i];
      Vector toPlane;
      VectorSub(toPlane, p, hit);
      EXPECT_NEAR(VectorDot(toPlane, normal), 0.0f, 1e-3f) << i;
      // Parallel rays start at their own samples, the others at this ray's origin.
      const DVector& from = q == &planar.parallel || q == &planar.oblique ? neighbours[i].origin : ray.origin;
      Vector along(float(p.x - from.x), float(p.y - from.y), float(p.z - from.z)), across;
      // The cross product vanishes when the point lies along the neighbour's direction; the limit
      // scales with the distance.
      VectorCross(across, along, ray.neighbourDirections[i]);
      EXPECT_LT(Vector::Length(across), 1e-3f * (1.0f + Vector::Length(along))) << i;
      Vector apart;
      VectorSub(apart, p, hit);
      // A footprint that merely repeated the hit would pass the plane check, so the points also
      // have to differ from it.
      EXPECT_GT(Vector::Length(apart), 0.0f) << i;
    }
  }
}

TEST(CameraProjectionTest, FootprintOnASurfaceSeenEdgeOnKeepsTheHit) {
  ProjectionSetup s = MakeSetup(Matrix());
  s.offsetX = s.offsetY = 0.0f;
  Planar planar(s);
  const Vector hit(1.0f, 0.0f, 10.0f);
  // On the centre line the first neighbour's ray runs within the plane y = 0;
  // the rays of the line below do not.
  PerspectiveProjection& p = planar.perspective;
  // With g = 3 and no offset cy is 720, so this line has v = 0 and its rays keep y = 0.
  p.SetLine(int32_t(p.cy));
  Ray ray;
  // The ray is filled before the footprint is taken, because perspective neighbours start from its
  // origin.
  p.ScreenToRay(900, p.sampleLine, &ray, nullptr);
  p.PixelFootprint(900, hit, Vector(0.0f, 1.0f, 0.0f), &ray);
  // The neighbour's direction is perpendicular to the normal, so the hit itself comes back, bit
  // for bit.
  ExpectNear(ray.neighbourPoints[0], hit, 0.0f, "edge-on neighbour");
  EXPECT_NE(ray.neighbourPoints[1].z, hit.z);
  EXPECT_NE(ray.neighbourPoints[2].z, hit.z);

  // Parallel rays along a plane: every neighbour keeps the hit.
  ParallelProjection& q = planar.parallel;
  q.SetLine(100);
  q.ScreenToRay(900, 100, &ray, nullptr);
  q.PixelFootprint(900, hit, Vector(1.0f, 0.0f, 0.0f), &ray);
  // The third point is the sum of the first two minus the hit, which is again the hit when both
  // fell back to it.
  for (const Vector& n : ray.neighbourPoints) ExpectNear(n, hit, 0.0f, "parallel edge-on");
}

// The first table checks that the angle is held between 10 and 80 degrees and that NaN counts as
// 10. The vertical scale is half the height over the tangent, so 45 degrees on 600 lines gives
// -300.
TEST(CameraProjectionTest, PanoramaClampsAndCoversThePicture) {
  struct Case {
    float degrees, used;
  } cases[] = {{5.0f, 10.0f}, {85.0f, 80.0f}, {45.0f, 45.0f}, {kNaN, 10.0f}, {-30.0f, 10.0f}};
  for (const Case& c : cases) {
    PanoramaProjection p;
    p.Setup(0, 0, 0, 50.0f, 800, 600, 0.0f, 1.0f, c.degrees * 0.017453292f);
    EXPECT_NEAR(p.sy, -300.0f / std::tan(c.used * 0.017453292f), 1e-3f) << c.degrees;
    EXPECT_EQ(p.sx, -p.sy);
    EXPECT_EQ(p.cy, 300.0f);
  }
  PanoramaProjection p;
  p.Setup(1, 2, 3, 50.0f, 800, 600, 0.5f, 2.5f, 0.5f);
  EXPECT_EQ(p.firstColumn, 0);
  EXPECT_EQ(p.firstLine, 0);
  EXPECT_EQ(p.lastColumn, 799);
  EXPECT_EQ(p.lastLine, 599);
  // The picture's columns share the range from 0.5 to 2.5 evenly, 0.0025 per column.
  EXPECT_FLOAT_EQ(p.angleStep, 2.0f / 800.0f);
  // Without a screen mapping a box cannot be judged, so even one far away has to be reported as
  // visible.
  EXPECT_EQ(p.IsBoxVisible(1e6f, 1e6f, -1e6f, 1, 1, 1), 1);
  EXPECT_EQ(p.IsPanoramic(), 1);
  EXPECT_EQ(p.HasScreenMapping(), 0);
  Vector out;
  ExpectNear(p.CameraToScreen(out, 4, 5, 6), Vector(-1, -1, -1), 0.0f, "CameraToScreen");
  ExpectNear(p.WorldToScreen(out, 4, 5, 6), Vector(-1, -1, -1), 0.0f, "WorldToScreen");
  // Pointers to virtual members still dispatch on the object, so these calls reach the panorama's
  // overrides and not the base versions.
  for (auto map : {&CameraProjection::WorldToCamera, &CameraProjection::CameraToWorld,
                   &CameraProjection::ScreenToCamera, &CameraProjection::ScreenToWorld,
                   &CameraProjection::CameraToWorldDir, &CameraProjection::WorldToCameraDir}) {
    ExpectNear((p.*map)(out, 4, 5, 6), Vector(4, 5, 6), 0.0f, "identity map");
  }

  // A cylinder around the vertical axis at the camera.
  p.SetLine(100);
  const double w = 0.05 * (100.0 - 300.0) / p.sy;
  Ray ray;
  float length = 0.0f;
  p.ScreenToRay(200, 7, &ray, &length);
  // Column 200 is a quarter of the way through the range: 0.5 + 200 * 0.0025 = 1 radian.
  const double a = 0.5 + 200.0 * (2.0 / 800.0);
  // Length of the unnormalised direction: 0.05 horizontally, whose square is 0.0025, and w
  // vertically.
  const double n = std::sqrt(0.0025 + w * w);
  EXPECT_NEAR(ray.direction.x, 0.05 * std::cos(a) / n, 1e-6);
  EXPECT_NEAR(ray.direction.y, w / n, 1e-6);
  EXPECT_NEAR(ray.direction.z, -0.05 * std::sin(a) / n, 1e-6);
  EXPECT_NEAR(ray.origin.y, 2.0 + w, 1e-6);
  EXPECT_EQ(length, 1.0f);
}

TEST(CameraProjectionTest, CloneCopiesEveryFieldIntoItsOwnBlock) {
  ProjectionSetup s = MakeSetup(TurnedCamera());
  auto* perspective = new (kPerspectiveProjectionTag) PerspectiveProjection;
  auto* parallel = new (kProjectionTag) ParallelProjection;
  auto* oblique = new (kProjectionTag) ObliqueProjection;
  auto* panorama = new (kProjectionTag) PanoramaProjection;
  // The tagged new can answer null, so the pointers are tested before Setup is called through
  // them.
  ASSERT_TRUE(perspective && parallel && oblique && panorama);
  perspective->Setup(s);
  parallel->Setup(s);
  oblique->Setup(s);
  panorama->Setup(1, 2, 3, 50, 100, 80, 0.1f, 0.2f, 0.4f);
  struct Entry {
    CameraProjection* original;
    // The size of the concrete class, because the comparison goes through base pointers and sizeof
    // the base would miss the derived fields.
    size_t size;
  } entries[] = {{perspective, sizeof(PerspectiveProjection)},
                 {parallel, sizeof(ParallelProjection)},
                 {oblique, sizeof(ObliqueProjection)},
                 {panorama, sizeof(PanoramaProjection)}};
  // Counts are compared with this starting point, so clone blocks already alive elsewhere do not
  // disturb the test.
  const MemUsage before = MemGetTagUsage(kProjectionCloneTag);
  for (const Entry& e : entries) {
    e.original->clipFlag = 1;
    // Flag and line are moved off their defaults, so a clone that was merely constructed afresh
    // would fail the comparison.
    e.original->SetLine(17);
    CameraProjection* copy = e.original->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, e.original);
    // The bytes of the whole object, its table pointer too: a clone is a copy.
    EXPECT_EQ(std::memcmp(static_cast<const void*>(copy), static_cast<const void*>(e.original), e.size), 0);
    EXPECT_EQ(MemGetTagUsage(kProjectionCloneTag).blocks, before.blocks + 1);
    // Moving the copy to another line must leave the original on 17; that independence is what
    // lets workers run different lines.
    copy->SetLine(40);
    EXPECT_EQ(e.original->sampleLine, 17);
    // The virtual destructor makes deleting through the base pointer correct, and the class's own
    // delete returns the tracked block.
    delete copy;
    delete e.original;
  }
  EXPECT_EQ(MemGetTagUsage(kProjectionCloneTag).blocks, before.blocks);

  // Armed just before the clone, and the source object is a local, so the allocation that fails is
  // Clone's own.
  SetAllocFailureCountdown(1);
  ParallelProjection local;
  EXPECT_EQ(local.Clone(), nullptr);
  // Switched off again so that later allocations in the same process are not made to fail.
  SetAllocFailureCountdown(0);
}

}  // namespace camera_projection_test
}  // namespace
}  // namespace vorlan
