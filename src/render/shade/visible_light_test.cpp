#include "render/shade/visible_light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "materials/shading/shading_record.h"
#include "python_script.h"
#include "render/camera/central_projection.h"
#include "render/camera/parallel_projection.h"
#include "render/context/render_context.h"
#include "render/convert/render_light.h"
#include "render/prepare/light_values.h"
#include "render/shadow/shadow_map.h"
#include "render/trace/trace_ray.h"
#include "render/trace/trace_test_scene.h"

namespace vorlan {
namespace {
namespace visible_light_test {

constexpr double kPi = 3.14159265358979323846;

// A visible light at the frame's place with the derived values the light
// preparation would give it.
RenderLight VisibleLight(uint8_t mode, const Vector& radii, float rate, const Matrix& frame = Matrix()) {
  RenderLight l{};
  l.matrix = frame;
  MatrixInvert(l.inverseMatrix, frame);
  l.visibleMode = mode;
  l.visibleRadii = radii;
  l.visibleColour = Vector(1, 1, 1);
  l.rate = rate;
  l.sampleX1 = l.sampleY1 = 0;
  l.sampleX2 = l.sampleY2 = 100;
  const uint8_t decay = mode == VISIBLE_LIGHT_SPHERE ? uint8_t(VISIBLE_LIGHT_XYZ_DECREASING) : mode;
  l.meanRadius = MeanDecayRadius(decay, radii.x, radii.y, radii.z, 0.0);
  l.decayNormalisation = DecayNormalisation(rate, l.meanRadius);
  l.inverseRadiusXSquared = 1.0 / (double(radii.x) * radii.x);
  l.inverseRadiusYSquared = 1.0 / (double(radii.y) * radii.y);
  l.inverseRadiusZSquared = 1.0 / (double(radii.z) * radii.z);
  return l;
}

Matrix At(const Vector& position) {
  Matrix m;
  m.offset = position;
  return m;
}

// A context whose visible-light range is the given lights, seen through a
// perspective (clipping) or parallel view.
struct VisibleScene {
  explicit VisibleScene(std::vector<RenderLight> list, bool perspective = true) : lights(std::move(list)) {
    central.clipFlag = 1;
    context.projection = perspective ? static_cast<CameraProjection*>(&central) : &parallel;
    context.scene.firstVisible = lights.data();
    context.scene.visibleCount = int32_t(lights.size());
    context.visibleLightX1 = context.visibleLightY1 = 0;
    context.visibleLightX2 = context.visibleLightY2 = 100;
    context.sampleX = context.sampleY = 50;
  }
  ~VisibleScene() {
    context.projection = nullptr;
    context.ReleaseShadowMaps();
  }
  // The colour along the ray, and its transmittance.
  Vector Trace(const Vector& origin, const Vector& direction, float distance, int32_t depth = 1) {
    Ray ray;
    Vector d;
    Vector::Normalized(d, direction);
    ray.origin.Set(origin.x, origin.y, origin.z);
    ray.direction.Set(d.x, d.y, d.z);
    Vector colour(9, 9, 9);
    AddVisibleLight(&context, &colour, depth, distance, nullptr, &ray, &transmittance);
    return colour;
  }
  std::vector<RenderLight> lights;
  PerspectiveProjection central;
  ParallelProjection parallel;
  RenderContext context;
  Vector transmittance;
};

// N times the integral of the decay profile along o + t d, by Simpson's rule,
// for the light-space quadratic q(t) = K t^2 + J t + I over [a, b].
double NumericValue(const RenderLight& l, double K, double J, double I, double a, double b) {
  const double k = l.rate;
  auto f = [&](double t) { return 1.0 / (1.0 + k * (K * t * t + J * t + I)) - 1.0 / (k + 1.0); };
  const int n = 20000;
  const double h = (b - a) / n;
  double s = f(a) + f(b);
  for (int i = 1; i < n; ++i) s += f(a + i * h) * (i % 2 ? 4.0 : 2.0);
  return s * h / 3.0 * l.decayNormalisation;
}

// Six cube-face maps with no depths: every sample lit.
void AddEmptyMaps(RenderLight* light) {
  for (ShadowMap*& slot : light->shadowMaps) slot = new (11000) ShadowMap;
  light->shadowType = 1;
}

TEST(VisibleLightTest, SphereSeenThroughItsCentreGivesOneForEveryRateAndForm) {
  struct Case {
    float rate;
    bool volumetric;
    float sampleDistance;
  };
  const Case cases[] = {{0.5f, false, 0.0f}, {10.0f, false, 0.0f}, {1000.0f, false, 0.0f},
                        {10.0f, true, 7.0f},  {1000.0f, true, 0.0f}, {0.5f, true, -3.0f}};
  for (const Case& c : cases) {
    RenderLight l = VisibleLight(VISIBLE_LIGHT_SPHERE, {40, 40, 40}, c.rate, At({10, 20, 30}));
    l.visibleColour = Vector(0.25f, 0.5f, 0.75f);
    l.sampleDistance = c.sampleDistance;
    if (c.volumetric) {
      l.volumetric = 1;
      AddEmptyMaps(&l);
    }
    VisibleScene scene({l});
    const Vector colour = scene.Trace({-90, 20, 30}, {1, 0, 0}, 1000.0f);
    EXPECT_NEAR(colour.x, 0.25f, 2e-5f) << c.rate << " " << c.volumetric;
    EXPECT_NEAR(colour.y, 0.5f, 2e-5f) << c.rate << " " << c.volumetric;
    EXPECT_NEAR(colour.z, 0.75f, 2e-5f) << c.rate << " " << c.volumetric;
  }
}

TEST(VisibleLightTest, VolumetricSamplesFollowTheShadowMaps) {
  RenderLight l = VisibleLight(VISIBLE_LIGHT_SPHERE, {40, 40, 40}, 10.0f);
  l.volumetric = 1;
  l.sampleDistance = 0.5f;
  AddEmptyMaps(&l);
  // The face towards +x sees an occluder before everything.
  ShadowMap* dark = l.shadowMaps[2];
  ASSERT_EQ(dark->Init(CubeFaceMatrix(2, l.matrix), 25.0f, 128, 3, 0.0f, 1), 1);
  std::fill(dark->depthBuffer, dark->depthBuffer + 128 * 128, -1e9f);
  dark->Finish(nullptr, nullptr);
  VisibleScene scene({l});
  // Half of the diameter lies in the shadowed face; by symmetry v = 0.5.
  EXPECT_NEAR(scene.Trace({-100, 0, 0}, {1, 0, 0}, 1000.0f).x, 0.5f, 0.01f);
  EXPECT_NEAR(scene.Trace({-100, 0, 0}, {1, 0, 0}, 100.0f).x, 0.5f, 0.01f);
  EXPECT_NEAR(scene.Trace({100, 0, 0}, {-1, 0, 0}, 1000.0f).x, 0.5f, 0.01f);
  EXPECT_NEAR(scene.Trace({0, 100, 0}, {0, -1, 0}, 1000.0f).x, 1.0f, 1e-4f);
}

TEST(VisibleLightTest, ConstantLightAddsItsFullColourWhereverTheRayCrossesItsCone) {
  RenderLight l = VisibleLight(VISIBLE_LIGHT_CONSTANT, {10, 10, 10}, 1.0f);
  l.spot = 1;
  l.angle = float(kPi / 3);
  const double t = std::tan(l.angle / 2);
  l.tanHalfAngleSquared = t * t;
  l.visibleColour = Vector(0.2f, 0.3f, 0.4f);
  VisibleScene scene({l});
  for (const float distance : {1000.0f, 110.0f, 101.0f}) {
    const Vector c = scene.Trace({-100, 0, 100}, {1, 0, 0}, distance);
    EXPECT_FLOAT_EQ(c.y, 0.3f) << distance;
  }
  // Ends before the cone, passes beside it, or behind the light.
  EXPECT_EQ(scene.Trace({-100, 0, 100}, {1, 0, 0}, 30.0f).y, 0.0f);
  EXPECT_EQ(scene.Trace({-100, 50, 10}, {1, 0, 0}, 1000.0f).y, 0.0f);
  EXPECT_EQ(scene.Trace({-100, 0, -100}, {1, 0, 0}, 1000.0f).y, 0.0f);
  // From the apex along the axis, and from inside the cone outwards.
  EXPECT_FLOAT_EQ(scene.Trace({0, 0, 0}, {0, 0, 1}, 50.0f).y, 0.3f);
  EXPECT_FLOAT_EQ(scene.Trace({0, 0, 50}, {0.2f, 0.1f, -1}, 500.0f).y, 0.3f);
}

TEST(VisibleLightTest, ParallelLightBehindThePerspectiveEyeIsNotCounted) {
  // A parallel light at the origin shining along +z; the ray starts inside its
  // volume and looks along the light.
  RenderLight l = VisibleLight(VISIBLE_LIGHT_SPHERE, {100, 100, 100}, 4.0f);
  l.parallel = 1;
  VisibleScene perspective({l}, true);
  VisibleScene parallel({l}, false);
  const double expected = NumericValue(l, 1e-4, 2 * 50e-4, 0.25, 0.0, 50.0);
  EXPECT_NEAR(perspective.Trace({0, 0, 50}, {0, 0, 1}, 1e6f).x, expected, 1e-5);
  // The parallel view counts the part from the light (z = 0) on: half the diameter.
  EXPECT_NEAR(parallel.Trace({0, 0, 50}, {0, 0, 1}, 1e6f).x, 0.5, 1e-5);
  // Reflected rays start at their origin in every view.
  EXPECT_NEAR(parallel.Trace({0, 0, 50}, {0, 0, 1}, 1e6f, 2).x, expected, 1e-5);
}

TEST(VisibleLightTest, FogDustAndDegenerateVolumes) {
  struct FogCase {
    float fogDistance;
    float expected;
  };
  for (const FogCase& c : {FogCase{300.0f, 0.0f}, FogCase{800.0f, 0.5f}, FogCase{400.0f, 0.0f}}) {
    VisibleScene scene({VisibleLight(VISIBLE_LIGHT_SPHERE, {100, 100, 100}, 1.0f, At({0, 0, 500}))});
    scene.context.scene.fogOn = 1;
    scene.context.scene.fogDistance = c.fogDistance;
    // The volume starts 400 along the ray.
    EXPECT_NEAR(scene.Trace({0, 0, 0}, {0, 0, 1}, 1e4f).x, c.expected, 1e-5f) << c.fogDistance;
  }

  for (const float dust : {0.0f, 0.5f}) {
    RenderLight l = VisibleLight(VISIBLE_LIGHT_SPHERE, {100, 100, 100}, 1.0f);
    l.dust = dust;
    l.visibleColour = Vector(0.5f, 0.5f, 0.5f);
    VisibleScene scene({l});
    scene.Trace({-200, 0, 0}, {1, 0, 0}, 1e4f);
    EXPECT_NEAR(scene.transmittance.x, 1.0f - dust, 1e-5f);
    EXPECT_EQ(scene.transmittance.x, scene.transmittance.z);
  }

  // Seen along its axis, an XY light's density never changes: skipped.
  VisibleScene xy({VisibleLight(VISIBLE_LIGHT_XY_DECREASING, {50, 50, 50}, 1.0f)});
  EXPECT_EQ(xy.Trace({10, 0, -300}, {0, 0, 1}, 1e4f).x, 0.0f);
  EXPECT_GT(xy.Trace({-300, 0, 0}, {1, 0, 0}, 1e4f).x, 0.0f);

  // Seen across its axis, a Z light's density is constant along the ray.
  for (const bool volumetric : {false, true}) {
    RenderLight l = VisibleLight(VISIBLE_LIGHT_Z_DECREASING, {50, 50, 80}, 3.0f);
    if (volumetric) {
      l.volumetric = 1;
      AddEmptyMaps(&l);
    }
    VisibleScene z({l});
    const double i = 30.0 * 30.0 / (80.0 * 80.0);
    const double expected = 400.0 * (1.0 / (1.0 + 3.0 * i) - 1.0 / 4.0) * l.decayNormalisation;
    const Vector c = z.Trace({-200, 0, 30}, {1, 0, 0}, 400.0f);
    EXPECT_TRUE(std::isfinite(c.x));
    EXPECT_NEAR(c.x, expected, 1e-5 * expected) << volumetric;
    // Nearly across: the analytic form joins the constant one.
    EXPECT_NEAR(z.Trace({-200, 0, 30}, {1, 0, 1e-7f}, 400.0f).x, expected, 1e-4 * expected) << volumetric;
  }
}

TEST(VisibleLightTest, SampleRectanglesAndLightsWithoutVolume) {
  RenderLight none = VisibleLight(VISIBLE_LIGHT_SPHERE, {0, 0, 0}, 1.0f);
  // What the light preparation leaves of a light of radius 0.
  none.visibleMode = VISIBLE_LIGHT_NONE;
  RenderLight sphere = VisibleLight(VISIBLE_LIGHT_SPHERE, {40, 40, 40}, 1.0f);
  sphere.sampleX1 = 60;
  VisibleScene scene({none, sphere});
  // Outside the light's rectangle a camera ray skips it; a reflected one does not.
  EXPECT_EQ(scene.Trace({-100, 0, 0}, {1, 0, 0}, 1e4f).x, 0.0f);
  const Vector reflected = scene.Trace({-100, 0, 0}, {1, 0, 0}, 1e4f, 2);
  EXPECT_NEAR(reflected.x, 1.0f, 1e-5f);
  scene.context.sampleX = 70;
  EXPECT_NEAR(scene.Trace({-100, 0, 0}, {1, 0, 0}, 1e4f).x, 1.0f, 1e-5f);
  scene.context.visibleLightX2 = 65;
  EXPECT_EQ(scene.Trace({-100, 0, 0}, {1, 0, 0}, 1e4f).x, 0.0f);
  EXPECT_EQ(scene.transmittance.x, 1.0f);
}

TEST(VisibleLightTest, DamagedLightsGiveFiniteColours) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<RenderLight> lights;
  Matrix broken;
  broken.v2.x = nan;
  lights.push_back(VisibleLight(VISIBLE_LIGHT_XYZ_DECREASING, {30, 40, 50}, 1.0f, broken));
  lights.push_back(VisibleLight(VISIBLE_LIGHT_SPHERE, {40, 40, 40}, 1.0f));
  lights.back().spot = 1;  // a zero cone angle
  lights.push_back(VisibleLight(VISIBLE_LIGHT_Z_DECREASING, {40, 40, 40}, 1.0f));
  lights.back().parallel = lights.back().spot = 1;  // a cylinder of radius 0
  lights.push_back(VisibleLight(VISIBLE_LIGHT_SPHERE, {40, 40, 40}, 1.0f));
  lights.back().volumetric = 1;
  lights.back().sampleDistance = nan;
  AddEmptyMaps(&lights.back());
  lights.push_back(VisibleLight(VISIBLE_LIGHT_Z_DECREASING, {40, 40, 40}, 1.0f));
  VisibleScene scene(lights, false);
  const Vector directions[] = {{1, 0, 0}, {0, 0, 1}, {0.3f, 0.4f, 0.5f}};
  for (const Vector& d : directions) {
    for (const float distance : {1e4f, 0.0f, nan, std::numeric_limits<float>::infinity()}) {
      const Vector c = scene.Trace({-100, 0, 0}, d, distance);
      EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z)) << d.x << " " << distance;
      EXPECT_TRUE(std::isfinite(scene.transmittance.x)) << d.x << " " << distance;
    }
  }
}

// The tracer adds a visible light in front of the camera to what the ray
// sees, and its dust dims the surface behind.
TEST(VisibleLightTest, TracedRaysCollectTheVisibleLightOfABuiltScene) {
  testing::TraceScene scene;
  scene.Sphere(Vector(0, 0, 300), 50.0f, scene.AddMaterial(VOL_COLOR, Vector(0, 0, 1)));
  RenderLight light{};
  light.matrix.offset = Vector(0, 0, 150);
  light.visibleMode = VISIBLE_LIGHT_XYZ_DECREASING;
  light.visibleRadii = Vector(30, 30, 30);
  light.visibleColour = Vector(0.6f, 0.0f, 0.0f);
  light.rate = 10.0f;
  light.dust = 0.5f;
  scene.Scene().lights = &light;
  scene.Scene().lightCount = 1;
  RenderContext* context = scene.Build();
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(context->scene.visibleCount, 1);
  EXPECT_EQ(context->scene.firstVisible->visibleMode, VISIBLE_LIGHT_SPHERE);
  // The ray of the picture's centre passes near the volume's centre.
  Ray ray;
  context->projection->ScreenToRay(16, 12, &ray, nullptr);
  RasterizeSampleLine(context, 12);
  context->sampleX = 16;
  context->sampleY = 12;
  Vector colour;
  TraceRay(context, colour, &ray, 1, 0, 0, 1, context->depthLine + 16, context->elementLine + 16);
  EXPECT_GT(colour.x, 0.5f);
  EXPECT_LT(colour.x, 0.61f);
  EXPECT_GT(colour.z, 0.0f);
  EXPECT_LT(colour.z, 0.8f);  // the sphere's blue behind the dust
  // A corner's ray passes beside the volume and sees neither.
  context->projection->ScreenToRay(0, 0, &ray, nullptr);
  RasterizeSampleLine(context, 0);
  context->sampleX = context->sampleY = 0;
  TraceRay(context, colour, &ray, 1, 0, 0, 1, context->depthLine, context->elementLine);
  EXPECT_EQ(colour.x, 0.0f);
}

constexpr const char* kEllipsoidScript = R"(
import sys
try:
    import numpy as np
    from scipy.integrate import quad
except ImportError:
    sys.exit(3)
for line in sys.stdin:
    v = list(map(float, line.split()))
    k, norm = v[0], v[1]
    radii = np.array(v[2:5])
    frame = np.array(v[5:17]).reshape(4, 3)
    origin, direction, s = np.array(v[17:20]), np.array(v[20:23]), v[23]
    axes = frame[1:]
    o = axes @ (origin - frame[0])
    d = axes @ direction
    w = 1.0 / radii ** 2
    K, J, I = (w * d * d).sum(), 2.0 * (w * o * d).sum(), (w * o * o).sum()
    r1, r2 = sorted(np.roots([K, J, I - 1.0]).real)
    a, b = max(r1, 0.0), min(r2, s)
    f = lambda t: 1.0 / (1.0 + k * (K * t * t + J * t + I)) - 1.0 / (k + 1.0)
    value, _ = quad(f, a, b, epsabs=1e-13, epsrel=1e-12, limit=200)
    print("%.12f" % (value * norm))
)";

Matrix RandomFrame(std::mt19937& random, const Vector& position) {
  std::uniform_real_distribution<float> angle(0.0f, float(2 * kPi));
  const float a = angle(random), b = angle(random);
  Vector v3(std::cos(a) * std::cos(b), std::sin(b), std::sin(a) * std::cos(b));
  Vector v1, v2;
  MakePerpendicularAxes(v3.x, v3.y, v3.z, v1, v2);
  Vector::Normalized(v1, v1);
  VectorCross(v2, v3, v1);
  return Matrix(position, v1, v2, v3);
}

TEST(VisibleLightTest, EllipsoidValuesAgreeWithScipyAlongRandomRays) {
  std::mt19937 random(69);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> size(10.0f, 80.0f);
  std::uniform_real_distribution<float> rate(0.2f, 200.0f);
  std::ostringstream input;
  input.precision(9);
  std::vector<float> ours;
  for (int32_t n = 0; n < 20; ++n) {
    const Vector centre(unit(random) * 100, unit(random) * 100, unit(random) * 100);
    RenderLight l = VisibleLight(VISIBLE_LIGHT_XYZ_DECREASING, {size(random), size(random), size(random)},
                                 rate(random), RandomFrame(random, centre));
    // A ray from outside aimed at a point well inside the volume.
    Vector target(unit(random) * 0.4f, unit(random) * 0.4f, unit(random) * 0.4f);
    target = Vector(target.x * l.visibleRadii.x, target.y * l.visibleRadii.y, target.z * l.visibleRadii.z);
    Vector::MulMatrixTo(target, target, l.matrix);
    Vector from(unit(random), unit(random), unit(random));
    Vector::Normalized(from, from);
    const Vector origin(target.x + 250 * from.x, target.y + 250 * from.y, target.z + 250 * from.z);
    Vector direction(-from.x, -from.y, -from.z);
    const float distance = n % 3 == 0 ? 250.0f : 1e4f;  // some rays end at the target
    VisibleScene scene({l});
    ours.push_back(scene.Trace(origin, direction, distance).x);
    const Matrix& m = l.matrix;
    input << l.rate << " " << l.decayNormalisation << " " << l.visibleRadii.x << " " << l.visibleRadii.y << " "
          << l.visibleRadii.z;
    for (const Vector& v : {m.offset, m.v1, m.v2, m.v3}) input << " " << v.x << " " << v.y << " " << v.z;
    input << " " << origin.x << " " << origin.y << " " << origin.z << " " << direction.x << " " << direction.y
          << " " << direction.z << " " << distance << "\n";
  }
  const test::PythonResult result = test::RunPythonScript(kEllipsoidScript, input.str());
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream lines(result.output);
  for (size_t n = 0; n < ours.size(); ++n) {
    double expected = 0.0;
    ASSERT_TRUE(lines >> expected) << n;
    EXPECT_NEAR(ours[n], expected, 1e-6 + 2e-7 * expected) << n;
  }
}

}  // namespace visible_light_test
}  // namespace
}  // namespace vorlan
