// The Terrain volume shader: its height field, against an independent Python
// computation, and the trace of rays through it.
#include "materials/shaders/terrain_shader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "alloc_failure.h"
#include "materials/noise/catmull_rom.h"
#include "materials/noise/noise_python_test_support.h"
#include "materials/shaders/volume_module_test_support.h"
#include "platform/math/random.h"
#include "platform/os/memory.h"
#include "python_script.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace terrain_shader_test {

using test::BoundModule;
using test::FakeRenderer;

// Needs a built field, and unlike the shader's own lookup it does not clamp, so both indices must
// lie in 0..500.
int32_t HeightAt(int32_t i, int32_t j) {
  return TerrainHeights()[i + kTerrainPoints * j];
}

// The landscape's height in terrain space at (x, z), from the two triangles of
// its cell split along the diagonal from the low corner.
float SurfaceAt(float x, float z, float height) {
  // At x = 1 the product is 500, one past the last cell; the limit of 499 gives fx = 1 there, the
  // far edge of the last cell.
  const int32_t cx = std::min(int32_t(x * 500.0f), 499), cz = std::min(int32_t(z * 500.0f), 499);
  const float fx = x * 500.0f - float(cx), fz = z * 500.0f - float(cz);
  const float s = height / 33000.0f;
  const float a = HeightAt(cx, cz) * s, b = HeightAt(cx + 1, cz) * s;
  const float c = HeightAt(cx + 1, cz + 1) * s, d = HeightAt(cx, cz + 1) * s;
  // Each branch is the plane through its triangle's three corners. At fx = fz = 1 both reduce to
  // c, and along the diagonal they agree, so the surface has no step there.
  return fx >= fz ? a + fx * (b - a) + fz * (c - b) : a + fz * (d - a) + fx * (c - d);
}

// The first point of p..q where it crosses the landscape, in fine steps.
bool MarchToSurface(const Vector& p, const Vector& q, float height, Vector* hit) {
  // The longest segment in a box of height 0.25 is about 1.44, so a step is at most 0.000036, over
  // fifty steps to a cell of 0.002.
  constexpr int32_t kSteps = 40000;
  bool above = false;
  for (int32_t k = 0; k <= kSteps; ++k) {
    const float t = float(k) / kSteps;
    const Vector at(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z + t * (q.z - p.z));
    const bool now = at.y > SurfaceAt(at.x, at.z, height);
    // Any change of side counts, so a ray that starts below the ground is found where it comes
    // out. The first sample has no earlier side to compare with.
    if (k > 0 && now != above) {
      *hit = at;
      return true;
    }
    above = now;
  }
  return false;
}

// Supplies the fake renderer, the record and a bound Terrain module, so each test begins with the
// height field already built.
class TerrainShaderTest : public test::FakeRendererTest {
 protected:
  void SetUp() override {
    FakeRendererTest::SetUp();
    // With no ambient light the colour depends on the diffuse light alone unless a test sets its
    // own.
    record.ambient = Vector();
  }
  BoundModule terrain{kTerrainShaderId};
};

TEST_F(TerrainShaderTest, HeightFieldSpansZeroToTheTopAndIsFreed) {
  ASSERT_TRUE(terrain.ready);
  const int16_t* heights = TerrainHeights();
  ASSERT_NE(heights, nullptr);
  // Both ends of the range are checked over the whole field, because the scaling in Init is meant
  // to use it fully.
  const auto [low, high] = std::minmax_element(heights, heights + kTerrainPoints * kTerrainPoints);
  EXPECT_EQ(*low, 0);
  EXPECT_EQ(*high, kTerrainTop);
  terrain.table.Free(&terrain.call);
  EXPECT_EQ(TerrainHeights(), nullptr);
  // Init has to build a new field after Free instead of taking its early exit.
  EXPECT_EQ(terrain.table.Init(&terrain.call), 1);
}

TEST_F(TerrainShaderTest, InitFailsWithoutMemoryAndLeavesNoField) {
  // Init returns at once while a field exists and would allocate nothing, so the field has to go
  // before allocations can fail.
  terrain.table.Free(&terrain.call);
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { return terrain.table.Init(&terrain.call); },
      [](int32_t n, int32_t ready) {
        // A successful Init ends the check; after a failed one no field may be visible, even when
        // the first of its two blocks had been allocated.
        if (ready) return true;
        EXPECT_EQ(TerrainHeights(), nullptr) << n;
        return false;
      });
  EXPECT_TRUE(runs.succeeded);
  EXPECT_EQ(runs.failed, 2) << "the heights and the field between them";
  // The last run succeeded and left a field, which must go before sampling without one can be
  // tried.
  terrain.table.Free(&terrain.call);
  // A sample without the field changes nothing.
  record.color = Vector(0.3f, 0.3f, 0.3f);
  Aim(Vector(0, 5, 0), Vector(0, -1, 0));
  terrain.Sample(&record);
  test::ExpectVectorNear(record.transparency, 0, 0, 0, 0);
}

TEST_F(TerrainShaderTest, HeightsAgreeWithAPythonRidgedMultifractal) {
  // The script recomputes the whole grid, since the scaling needs the lowest and highest value
  // even for ten points. Coordinates are rounded to 32-bit floats before being widened, so the
  // noise gets the same inputs as in Init. The first octave stands before the loop and the loop
  // adds nine, which makes the ten of InitTerrain.
  const std::string script = std::string(test::kNoiseTablesPython) + R"PY(
try:
    import numpy as np
except ImportError:
    sys.exit(3)
P = np.array(perm)
G = np.array(grad)

def setup(c):
    b = np.floor(c)
    r = c - b
    return b.astype(np.int64) % N, r, r - 1.0, r * r * (3.0 - 2.0 * r)

def lerp(t, a, b):
    return a + t * (b - a)

def noise1(x):
    b0, r0, r1, s = setup(x)
    return lerp(s, r0 * G[P[P[b0]], 0], r1 * G[P[P[b0 + 1]], 0])

def noise2(x, y):
    bx, rx0, rx1, sx = setup(x)
    by, ry0, ry1, sy = setup(y)
    i, j = P[bx], P[bx + 1]
    g = lambda k, a, b: G[k, 0] * a + G[k, 1] * b
    a = lerp(sx, g(P[i + by], rx0, ry0), g(P[j + by], rx1, ry0))
    b = lerp(sx, g(P[i + by + 1], rx0, ry1), g(P[j + by + 1], rx1, ry1))
    return lerp(sy, a, b)

# The landscape lies in the plane z = 0: the first row (y = 0) takes 1D noise.
def noise(x, y):
    return np.where(y == 0.0, noise1(x), noise2(x, y))

i, j = np.meshgrid(np.arange(501), np.arange(501), indexing='ij')
x = (i * np.float32(0.002)).astype(np.float32).astype(np.float64)
y = (j * np.float32(0.002)).astype(np.float32).astype(np.float64)
signal = (1.0 - np.abs(noise(x, y))) ** 2
value = signal.copy()
for k in range(1, 10):
    weight = np.clip(signal * 2.0, 0.0, 1.0)
    x, y = x * 2.0, y * 2.0
    signal = (1.0 - np.abs(noise(x, y))) ** 2 * weight
    value += signal * 0.5 ** (k - 1)
low, high = value.min(), value.max()
for line in sys.stdin:
    a, b = (int(v) for v in line.split())
    print(int(32000.0 / (high - low) * (value[a, b] - low)))
)PY";
  // Takes in opposite corners, points on and next to the borders, and two points with j = 0, the
  // row for which the script uses 1D noise.
  const int32_t kPoints[10][2] = {{0, 0},     {500, 500}, {250, 250}, {1, 0},     {0, 317},
                                  {123, 456}, {499, 2},   {77, 77},   {400, 100}, {333, 499}};
  std::ostringstream input;
  for (const auto& p : kPoints) input << p[0] << ' ' << p[1] << '\n';
  const test::PythonResult py = test::RunPythonScript(script, input.str());
  ASSERT_TRUE(py.ran) << py.problem;
  std::istringstream out(py.output);
  for (const auto& p : kPoints) {
    int32_t expected = 0;
    ASSERT_TRUE(out >> expected);
    // Two units out of 32000 allow for the script's double precision against floats and for both
    // sides cutting off the fraction.
    EXPECT_NEAR(HeightAt(p[0], p[1]), expected, 2) << p[0] << "," << p[1];
  }
}

TEST_F(TerrainShaderTest, RaysAboveThePeaksOrOutsideTheBoxAreTransparent) {
  // Terrain space y = 0.5 y + 0.5; the peaks reach 0.25 x 32000 / 33000.
  const float above = 2.0f * 0.2445f - 1.0f;
  // The first ray enters the box at 0.2445, above the highest peak at 0.2424 but below the top at
  // 0.25, so clipping keeps it and the grid walk itself must find nothing. The other two do not
  // reach the box.
  const struct {
    Vector from, to;
  } kCases[] = {
      {Vector(-3, above, 0.2f), Vector(3, above, -0.1f)},  // in the top slab, out through a side
      {Vector(-0.5f, 0.9f, 0), Vector(0.5f, 0.8f, 0)},     // above the box
      {Vector(2, -2, 2), Vector(3, -2, 3)},                // beside the cube
  };
  for (const auto& c : kCases) {
    Aim(c.from, c.to);
    // A colour other than black shows that the miss really overwrites it.
    record.color = Vector(9, 9, 9);
    terrain.Sample(&record);
    test::ExpectVectorNear(record.color, 0, 0, 0, 0);
    test::ExpectVectorNear(record.transparency, 1, 1, 1, 0);
  }
}

TEST_F(TerrainShaderTest, AVerticalRayHitsTheCentreWithTheRampColour) {
  // Local x = z = 0 is 0.5 in terrain space, grid point 250 of 500 on both axes, so the expected
  // height can be read straight from the field.
  Aim(Vector(0, 5, 0), Vector(0, -1, 0));
  // Diffuse and ambient differ by channel: red gets 0.5 + 0.25 = 0.75, green and blue get 1. Light
  // added in the wrong place or to the wrong channel would show.
  FakeRenderer::diffuse = Vector(0.5f, 1.0f, 1.0f);
  record.ambient = Vector(0.25f, 0.0f, 0.0f);
  terrain.Sample(&record);
  const float y = HeightAt(250, 250) * 0.25f / 33000.0f;
  Vector ramp;
  Vector defaults[5];
  for (int32_t k = 0; k < 5; ++k) {
    const float* c = kTerrainPresetColors[0] + 3 * k;
    defaults[k] = Vector(c[0], c[1], c[2]);
  }
  // 0.251 is the default height 0.25 plus the 0.001 the shader adds before dividing.
  CatmullRomColor(&ramp, y / 0.251f, defaults, 5);
  test::ExpectVectorNear(record.color, 0.75f * ramp.x, ramp.y, ramp.z, 1e-4f);
  test::ExpectVectorNear(record.transparency, 0, 0, 0, 0);
  // The point is lit where it lies, in world space, under an upward normal.
  test::ExpectVectorNear(FakeRenderer::litPoint, 0.0f, 2.0f * y - 1.0f, 0.0f, 1e-4f);
  // Only the direction is checked roughly, as the exact normal depends on the neighbouring
  // heights; its length must be 1.
  EXPECT_GT(FakeRenderer::litNormal.y, 0.5f);
  EXPECT_NEAR(Vector::Length(FakeRenderer::litNormal), 1.0f, 1e-5);
}

TEST_F(TerrainShaderTest, GridWalkFindsTheFirstLandingOfEveryRay) {
  const float height = 0.25f, top = height;
  Random random;
  // A fixed seed gives the same rays on every run, so a failure can be repeated.
  random.Init(11);
  struct Ray {
    Vector p, q;
    const char* kind;
  };
  std::vector<Ray> rays;
  // Six rays a round make 144. Between them they cover slanted walks and walks in which one or two
  // axes stand still, where the step size is not computed by dividing.
  for (int32_t i = 0; i < 24; ++i) {
    const Vector p(0.5f + 0.5f * random.Get11(), top, 0.5f + 0.5f * random.Get11());
    const Vector q(0.5f + 0.5f * random.Get11(), 0.0f, 0.5f + 0.5f * random.Get11());
    rays.push_back({p, q, "slanted"});
    rays.push_back({p, Vector(p.x, 0.0f, q.z), "no x"});
    rays.push_back({p, Vector(q.x, 0.0f, p.z), "no z"});
    // Only the height slab changes along this ray, so its one column must still be tested when the
    // ray reaches the slab that holds the ground.
    rays.push_back({p, Vector(p.x, 0.0f, p.z), "vertical"});
    // Level rays at a random height never move in y.
    const float y = top * (0.2f + 0.6f * random.Get01());
    // The slab stays the same from end to end, and the ray may start below the ground and meet the
    // surface from underneath.
    rays.push_back({Vector(0.0f, y, p.z), Vector(1.0f, y, p.z), "level along x"});
    rays.push_back({Vector(p.x, y, 1.0f), Vector(p.x, y, 0.0f), "level along -z"});
  }
  int32_t hits = 0, wrong = 0;
  for (const Ray& r : rays) {
    Vector walked, marched;
    const bool walkHit = TraceTerrain(height, r.p, r.q, &walked);
    const bool marchHit = MarchToSurface(r.p, r.q, height, &marched);
    hits += walkHit;
    // Both must agree on hit or miss; the points are compared only when there is a hit. The
    // tolerance of 0.001 is half a cell, so a landing in a more distant cell fails.
    const bool agree = walkHit == marchHit &&
                       (!walkHit || (std::fabs(walked.x - marched.x) < 1e-3f && std::fabs(walked.y - marched.y) < 1e-3f &&
                                     std::fabs(walked.z - marched.z) < 1e-3f));
    if (!agree) {
      ++wrong;
      ADD_FAILURE() << r.kind << " from " << r.p.x << "," << r.p.y << "," << r.p.z << " to " << r.q.x << ","
                    << r.q.y << "," << r.q.z << ": walk " << walkHit << " at " << walked.x << "," << walked.y
                    << "," << walked.z << ", march " << marchHit << " at " << marched.x << "," << marched.y << ","
                    << marched.z;
    }
    // Stops after six disagreements to keep the log readable.
    if (wrong > 5) break;
  }
  // More than 48 of the 144 rays must land, since two methods that always missed would agree as
  // well.
  EXPECT_GT(hits, int32_t(rays.size()) / 3);
}

TEST_F(TerrainShaderTest, FlatTerrainIsMissedWithoutNaN) {
  // At height 0 the box has no thickness and all corners lie at y = 0, which brings out the
  // divisions by height and by the ray's direction.
  terrain.values[TERRAIN_HEIGHT] = 0.0f;
  const struct {
    Vector from, to;
  } kCases[] = {
      {Vector(0, 5, 0), Vector(0, -1, 0)},        // down through the flat box
      {Vector(-3, -1, 0.1f), Vector(3, -1, 0.2f)},  // inside the flat box
      {Vector(-3, -0.5f, 0), Vector(3, -0.5f, 0)},  // above it
  };
  for (const auto& c : kCases) {
    Aim(c.from, c.to);
    terrain.Sample(&record);
    // One infinite or NaN component makes the sum non-finite, so a single check covers all three.
    EXPECT_TRUE(std::isfinite(record.color.x + record.color.y + record.color.z));
    test::ExpectVectorNear(record.transparency, 1, 1, 1, 0);
  }
}

TEST_F(TerrainShaderTest, ObjectMatricesPlaceTheCube) {
  // The object sits at x = 10 and is twice as large.
  ObjectMatrices pair;
  // The two matrices must be inverses: local to world is 2 x + 10, so world to local is 0.5 x - 5.
  pair.localToGlobal.offset = Vector(10, 0, 0);
  pair.localToGlobal.v1 = Vector(2, 0, 0);
  pair.localToGlobal.v2 = Vector(0, 2, 0);
  pair.localToGlobal.v3 = Vector(0, 0, 2);
  pair.globalToLocal.offset = Vector(-5, 0, 0);
  pair.globalToLocal.v1 = Vector(0.5f, 0, 0);
  pair.globalToLocal.v2 = Vector(0, 0.5f, 0);
  pair.globalToLocal.v3 = Vector(0, 0, 0.5f);
  record.objectMatrices = &pair;
  Aim(Vector(10, 10, 0), Vector(10, -2, 0));
  terrain.Sample(&record);
  test::ExpectVectorNear(record.transparency, 0, 0, 0, 0);
  const float y = HeightAt(250, 250) * 0.25f / 33000.0f;
  // The landing is 2 y - 1 in local space and is doubled by the object's scale; x = 10 shows that
  // the offset is applied to the lit point as well.
  test::ExpectVectorNear(FakeRenderer::litPoint, 10.0f, 2.0f * (2.0f * y - 1.0f), 0.0f, 1e-3f);
  Aim(Vector(0, 10, 0), Vector(0, -2, 0));  // where the untransformed cube would be
  terrain.Sample(&record);
  test::ExpectVectorNear(record.transparency, 1, 1, 1, 0);
}

}  // namespace terrain_shader_test
}  // namespace
}  // namespace vorlan
