// The built-in channel shaders sampled through their registered tables: what
// they register, and what damaged blocks do to them; the six shaders Brick,
// Sunburst, Cloud, Cyclone, Fire and Flame at known points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "materials/noise/fire_color.h"
#include "materials/shaders/brick_shader.h"
#include "materials/shaders/checkerboard_shader.h"
#include "materials/shaders/channel_shader_test_support.h"
#include "materials/shaders/cloud_shader.h"
#include "materials/shaders/cyclone_shader.h"
#include "materials/shaders/fixed_shaders.h"
#include "materials/shaders/fire_shader.h"
#include "materials/shaders/flame_shader.h"
#include "materials/shaders/galaxy_shader.h"
#include "materials/shaders/gradient_shader.h"
#include "materials/shaders/noise_shader.h"
#include "materials/shaders/star_shader.h"
#include "materials/shaders/sunburst_shader.h"
#include "materials/shaders/water_shader.h"
#include "platform/math/random.h"
#include "python_script.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace channel_shaders_test {

using test::ExpectVectorNear;
using test::LiveChannelShader;

// The modules the damaged-block test runs through; a new module needs its id here to be covered by
// it.
constexpr int32_t kModules[] = {
    kBrickShaderId, kSunburstShaderId, kCloudShaderId, kCycloneShaderId, kFireShaderId,
    kFlameShaderId, kGalaxyShaderId, kStarShaderId, kWaterShaderId, kCheckerboardShaderId,
    kGradientShaderId, kNoiseShaderId, kTurbulenceShaderId, kSparkleShaderId, kRingsShaderId,
    kGrainShaderId, kBlueBandsShaderId, kTealBandsShaderId,
};

// The fire ramp as a value, for building the expected colours of the sunburst.
Vector Fire(float x) {
  Vector c;
  FireColor(&c, x);
  return c;
}

// Colours of the ramp are written as bytes: 252 becomes about 0.988.
Vector Bytes(float r, float g, float b) {
  return Vector(r / 255.0f, g / 255.0f, b / 255.0f);
}

// The limit is inclusive, so an eps of 0 asks for equal components. A NaN component compares as
// not the same.
bool Same(const Vector& a, const Vector& b, float eps) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

// Each pass builds one live shader, which is removed from the registry at the end of the pass. The
// rows give the whole record in order, derived values included.
TEST(ChannelShaderModuleTest, EveryModuleRegistersUnderItsIdWithItsSizeAndDefaults) {
  const struct {
    int32_t id;
    std::vector<float> defaults;
  } kCases[] = {
      {kBrickShaderId, {0.75f, 0.0f, 0.0f, 0.75f, 0.75f, 0.75f, 0.01f, 0.05f}},
      {kSunburstShaderId, {1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f}},
      {kCloudShaderId, {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f}},
      {kCycloneShaderId, {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f}},
      {kFireShaderId, {1.0f, 1.0f, 1.0f, 1.0f}},
      {kFlameShaderId, {1.0f, 1.0f}},
      {kGalaxyShaderId, {1.0f, 1.0f, 1.0f, 6.2831855f, 8.0f}},
      // The spike cosine of 7 points with radii 0.03 and 0.08.
      {kStarShaderId, {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 7.0f, 0.03f, 0.08f, 4.0f, 0.9711105f}},
      {kWaterShaderId, {1.0f, 0.5f, 1.0f, 1.0f}},
      {kCheckerboardShaderId, {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f}},
      // The sine and cosine of 45 degrees.
      {kGradientShaderId, {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.7853982f, 0.70710677f, 0.70710677f}},
      {kNoiseShaderId, {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f}},
      {kTurbulenceShaderId, {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 4.0f}},
      {kSparkleShaderId, {}},
      {kRingsShaderId, {}},
      {kGrainShaderId, {}},
      {kBlueBandsShaderId, {}},
      {kTealBandsShaderId, {}},
  };
  for (const auto& c : kCases) {
    LiveChannelShader shader(c.id);
    ASSERT_TRUE(shader.registered) << c.id;
    EXPECT_TRUE(shader.ready) << c.id;
    // Fatal, because the loop below indexes both vectors by the size of the expected one.
    ASSERT_EQ(shader.values.size(), c.defaults.size()) << c.id;
    for (size_t i = 0; i < c.defaults.size(); ++i) EXPECT_NEAR(shader.values[i], c.defaults[i], 1e-6f) << c.id;
    TypeEntry* entry = nullptr;
    ASSERT_EQ(TypeRegistry::Find(c.id, &entry, TYPE_CHANNELSHADER), 1) << c.id;
    // The registry holds the address of the caller's table and not a copy, so the table has to
    // stay alive and in place while it is registered.
    EXPECT_EQ(entry->pointer, &shader.table) << c.id;
    const ChannelShaderTable& t = shader.table;
    EXPECT_TRUE(t.Init && t.Free && t.Edit && t.Defaults && t.DataSize && t.Sample) << c.id;
    // A second live table of the id is refused.
    ChannelShaderTable second;
    // Asked for while the first table is still live; the refusal comes back as -100.
    EXPECT_EQ(BuiltinChannelShaderFactory(c.id, &second), -100) << c.id;
  }
}

// Colours at chosen points: defaults unless a value is changed.
TEST(ChannelShaderModuleTest, ColoursAtKnownPoints) {
  const Vector brick(0.75f, 0.0f, 0.0f), joint(0.75f, 0.75f, 0.75f), black;
  const Vector edge = Bytes(252, 252, 64);  // the fire ramp at 0.8
  // The brick row below the origin checks rounding of negative coordinates: v = -0.75 lies in row
  // -2 (-1 to -0.5), which is not shifted, so u = -0.5 is the middle of a brick. Truncating
  // towards zero would pick the shifted row -1 and land on a joint. In the same way u = 0 is a
  // joint at v = 0.25 but a brick at v = 0.75, one row up.
  const struct {
    const char* what;
    int32_t id;
    int32_t index;  // of a changed value, or -1
    float value;
    float u, v, du, dv, time;
    Vector expected;
  } kCases[] = {
      {"brick middle", kBrickShaderId, -1, 0, 0.5f, 0.25f, 0, 0, 0, brick},
      {"vertical joint", kBrickShaderId, -1, 0, 0.0f, 0.25f, 0, 0, 0, joint},
      {"shifted row", kBrickShaderId, -1, 0, 0.0f, 0.75f, 0, 0, 0, brick},
      {"horizontal joint", kBrickShaderId, -1, 0, 0.5f, 0.5f, 0, 0, 0, joint},
      {"below the origin", kBrickShaderId, -1, 0, -0.5f, -0.75f, 0, 0, 0, brick},
      {"sunburst centre", kSunburstShaderId, -1, 0, 0.5f, 0.5f, 0, 0, 0, black},
      {"sunburst beyond the corona", kSunburstShaderId, -1, 0, 0.99f, 0.99f, 0, 0, 0, black},
      {"cyclone centre, clouds 1", kCycloneShaderId, 8, 1.0f, 0.5f, 0.5f, 0, 0, 0, Vector(1, 1, 1)},
      {"fire edge", kFireShaderId, 2, 0.0f, 0.3f, 1.0f, 0, 0, 0, edge},
      {"fire edge with a footprint", kFireShaderId, 2, 0.0f, 0.3f, 1.0f, 0.01f, 0.01f, 0,
       Vector(0.5f * edge.x, 0.5f * edge.y, 0.5f * edge.z)},
      {"fire beyond the footprint", kFireShaderId, -1, 0, 0.3f, 1.2f, 0.1f, 0.1f, 0, black},
      {"fire too far from the edge", kFireShaderId, -1, 0, 0.3f, -0.01f, 0, 0, 0, black},
      {"flame left edge", kFlameShaderId, -1, 0, 0.0f, 0.7f, 0, 0, 0, black},
      {"flame right edge", kFlameShaderId, -1, 0, 1.0f, 0.7f, 0, 0, 0, black},
      {"flame left of the square", kFlameShaderId, -1, 0, -0.01f, 0.7f, 0.5f, 0.5f, 0, black},
      {"flame right of the square", kFlameShaderId, -1, 0, 1.01f, 0.7f, 0.5f, 0.5f, 0, black},
      {"still flame", kFlameShaderId, 0, 0.0f, 0.5f, 0.5f, 0, 0, 0, Bytes(252, 180, 0)},
      {"still flame, bottom", kFlameShaderId, 0, 0.0f, 0.5f, 0.0f, 0, 0, 0, black},
      {"still flame, below", kFlameShaderId, 0, 0.0f, 0.5f, -0.4f, 0, 0, 0, black},
      {"flame above its top", kFlameShaderId, -1, 0, 0.5f, 1.3f, 0.1f, 0.1f, 0, black},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    LiveChannelShader shader(c.id);
    ASSERT_TRUE(shader.registered);
    // Overwrites a default that the constructor has already written; the other reals keep theirs.
    if (c.index >= 0) shader.values[size_t(c.index)] = c.value;
    ExpectVectorNear(shader.Sample(c.u, c.v, c.du, c.dv, c.time), c.expected.x, c.expected.y,
                     c.expected.z, 1e-5f);
  }
}

// Traced by hand. Hard step: the window 0.015 to 0.035 lies half inside the joint, giving 0.5.
// Bevel: (0.03 - 0.025) / 0.01 gives 0.5, the zero filter being raised to 0.0001. Widest window: a
// filter of 1 is cut to 0.5, so the window is one unit long; the joint takes 0.1 of it and the two
// bevels lose half of 0.01 each, leaving 0.89.
TEST(BrickShaderTest, JointProfileSteps) {
  const struct {
    float x, filter, c, d, expected;
  } kCases[] = {
      {0.02f, 0.0f, 0.025f, 0.0f, 0.0f},      // inside the joint
      {0.03f, 0.0f, 0.025f, 0.0f, 1.0f},      // on the brick
      {0.025f, 0.01f, 0.025f, 0.0f, 0.5f},    // a hard step, filtered
      {0.03f, 0.0f, 0.025f, 0.01f, 0.5f},     // halfway up the bevel
      {0.0f, 0.01f, 0.0f, 0.0f, 1.0f},        // no joint at all
      {0.25f, 1.0f, 0.05f, 0.01f, 0.89f},     // the widest window: 1 - (2 c + d)
      {0.25f, -3.0f, 0.05f, 0.01f, 1.0f},     // a negative filter is the narrowest
  };
  for (const auto& c : kCases) {
    EXPECT_NEAR(JointProfile(c.x, c.filter, c.c, c.d), c.expected, 1e-5f)
        << c.x << " " << c.filter << " " << c.c << " " << c.d;
  }
}

// A footprint of a third or more averages over a whole cell: where that window
// holds a whole joint, brick and joint mix by the brick's share of the area.
TEST(BrickShaderTest, LargeFootprintGivesTheAreaWeightedMean) {
  LiveChannelShader shader(kBrickShaderId);
  // Across u the joint and its bevels cost 0.11 of the area, across v half as much, 0.055. The
  // brick's share is 0.89 x 0.945, about 0.841. Red is 0.75 in both colours and does not depend on
  // it; green and blue come to about 0.119.
  const float share = (1.0f - (2.0f * 0.05f + 0.01f)) * (1.0f - (0.05f + 0.005f));
  const Vector mean(0.75f, 0.75f * (1.0f - share), 0.75f * (1.0f - share));
  for (float u : {0.0f, 0.1f, 0.37f, 0.6f, 0.93f}) {
    for (float v : {0.0f, 0.1f, 0.2f, 0.35f}) {
      ExpectVectorNear(shader.Sample(u, v, 1.0f / 3.0f, 1.0f / 3.0f), mean.x, mean.y, mean.z, 1e-5f);
    }
  }
}

// The exact box filter against a midpoint sum of 100,000 steps in Python.
TEST(BrickShaderTest, JointProfileAgreesWithNumericalIntegration) {
  // Reads one case per line and prints one mean per line in the same order. The filter is clamped
  // to the same 0.0001 to 0.5 and abs mirrors the profile about 0, as JointProfile defines it.
  // Exit code 3 stands for a Python without numpy.
  const char* script = R"PY(
import sys
try:
    import numpy as np
except ImportError:
    sys.exit(3)
for line in sys.stdin:
    x, flt, c, d = (float(v) for v in line.split())
    w = min(max(flt, 0.0001), 0.5)
    n = 100000
    y = np.abs(x - w + (np.arange(n) + 0.5) * (2 * w / n))
    f = np.where(y < c, 0.0, np.where(y <= c + d, (y - c) / d, 1.0))
    print('%.12f' % f.mean())
)PY";
  Random random;
  // A fixed seed keeps the twenty cases the same in every run.
  random.Init(94);
  std::ostringstream input;
  // Seventeen digits bring a double back unchanged, so Python integrates with exactly the values
  // the C++ side uses.
  input.precision(17);
  float cases[20][4];
  for (auto& c : cases) {
    c[0] = 0.5f * random.Get01();
    // Reaches past 0.5, so the upper clamp of the window gets tested too.
    c[1] = 0.6f * random.Get01();
    c[2] = 0.2f * random.Get01();
    // Kept above zero because the script divides by the bevel; the hard step is covered by the
    // table of steps.
    c[3] = 0.001f + 0.2f * random.Get01();
    input << double(c[0]) << ' ' << double(c[1]) << ' ' << double(c[2]) << ' ' << double(c[3]) << '\n';
  }
  const test::PythonResult py = test::RunPythonScript(script, input.str());
  ASSERT_TRUE(py.ran) << py.problem;
  std::istringstream out(py.output);
  for (const auto& c : cases) {
    double expected = 0;
    // The output is read in the order the cases were written, so a missing line ends the
    // comparison here.
    ASSERT_TRUE(out >> expected);
    EXPECT_NEAR(JointProfile(c[0], c[1], c[2], c[3]), expected, 1e-6)
        << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
  }
}

TEST(SunburstShaderTest, HeightZeroLeavesOnlyBlack) {
  LiveChannelShader shader(kSunburstShaderId);
  // The last real is the height, by which the ramp argument 1 - 3 s / height divides; zero must
  // still give black and not NaN.
  shader.values[5] = 0.0f;
  for (int32_t i = 0; i <= 40; ++i) {
    for (int32_t j = 0; j <= 40; ++j) {
      for (float footprint : {0.0f, 0.05f}) {
        const Vector c = shader.Sample(i / 40.0f, j / 40.0f, footprint, footprint);
        // A NaN in any component makes the sum NaN, which is not equal to 0, so it fails here as
        // well.
        ASSERT_EQ(c.x + c.y + c.z, 0.0f) << i << "," << j << " " << footprint;
      }
    }
  }
}

// Without turbulence the colour is the ramp at 1 - 3 s / height times the rim
// coverage, s the distance beyond the rim (radius / 2 = 0.25).
TEST(SunburstShaderTest, ZeroFootprintGivesASharpRimALargeOneASoftRim) {
  LiveChannelShader shader(kSunburstShaderId);
  // Turbulence 0 takes the noise away, so the colour depends on the distance from the centre
  // alone.
  shader.values[2] = 0.0f;
  // The coverages follow 0.5 + (d - 0.25) / (2 w), held within 0 to 1, with w the footprint but at
  // least 0.0001. For d = 0.26 and w = 0.05 that is 0.5 + 0.01 / 0.1 = 0.6; for d = 0.24995 and no
  // footprint it is 0.5 - 0.00005 / 0.0002 = 0.25.
  const struct {
    float d, footprint, coverage;
  } kCases[] = {
      {0.249f, 0.0f, 0.0f}, {0.251f, 0.0f, 1.0f}, {0.24995f, 0.0f, 0.25f},
      {0.249f, 0.05f, 0.49f}, {0.26f, 0.05f, 0.6f}, {0.31f, 0.05f, 1.0f},
  };
  for (const auto& c : kCases) {
    const float s = c.d - 0.25f;
    // Inside the rim s is negative and the argument would pass 1, so it is capped there. At d =
    // 0.26 it is 1 - 0.03 / 0.5 = 0.94.
    const Vector expected = Fire(std::fmin(1.0f - s * 3.0f / 0.5f, 1.0f));
    const Vector got = shader.Sample(0.5f + c.d, 0.5f, c.footprint, 0.0f);
    ExpectVectorNear(got, expected.x * c.coverage, expected.y * c.coverage, expected.z * c.coverage, 2e-3f);
  }
}

// Below one octave the noise is the first octave scaled by the count: half the
// octaves with twice the turbulence give the same flames.
TEST(SunburstShaderTest, LargeFootprintLeavesOneOctaveOrLess) {
  // One shader serves both samples; only the turbulence at index 2 changes between them.
  LiveChannelShader half(kSunburstShaderId);
  int32_t differs = 0;
  // Far enough from the rim that both footprints leave it whole.
  for (int32_t k = 0; k < 64; ++k) {
    const float angle = 0.1f * float(k);
    // Radius 0.35 is 0.1 beyond the rim. Even the wider footprint of 0.094 covers it fully there:
    // 0.5 + 0.1 / 0.188 is above 1.
    const float u = 0.5f + 0.35f * std::cos(angle), v = 0.5f + 0.35f * std::sin(angle);
    half.values[2] = 2.0f;
    const Vector a = half.Sample(u, v, 2.0f * 0.047f, 0.0f, 1.0f);
    half.values[2] = 1.0f;
    const Vector b = half.Sample(u, v, 0.047f, 0.0f, 1.0f);
    ExpectVectorNear(a, b.x, b.y, b.z, 1e-6f);
    // Counts where a zero footprint looks different; without such points the equality above could
    // hold simply because the noise had no effect.
    differs += Same(b, half.Sample(u, v, 0.0f, 0.0f, 1.0f), 1e-4f) ? 0 : 1;
  }
  EXPECT_GT(differs, 0) << "a zero footprint adds octaves";
}

// The noise point's r falls by time frequency x time x 0.02 x 64: a later time
// looks like a lower radial frequency at the same point.
TEST(SunburstShaderTest, LaterTimeMovesThePatternOutwards) {
  LiveChannelShader shader(kSunburstShaderId);
  // With s = 0.1 the radial term s x 0.1 is 0.01, and two units of time take 2 x 0.02 = 0.04 from
  // it, leaving -0.03.
  const float d = 0.35f, s = d - 0.25f, time = 2.0f;
  int32_t moved = 0;
  for (int32_t k = 0; k < 32; ++k) {
    const float angle = 0.2f * float(k);
    const float u = 0.5f + d * std::cos(angle), v = 0.5f + d * std::sin(angle);
    shader.values[0] = 1.0f;
    const Vector later = shader.Sample(u, v, 0.0f, 0.0f, time);
    const Vector now = shader.Sample(u, v, 0.0f, 0.0f, 0.0f);
    // Solves for the radial frequency that reaches the same noise point at time 0: 1 - 0.04 / 0.01
    // = -3, and 0.01 x -3 is the same -0.03. The common factor 64 cancels.
    shader.values[0] = 1.0f - time * 0.02f / (s * 0.1f);
    const Vector shifted = shader.Sample(u, v, 0.0f, 0.0f, 0.0f);
    ExpectVectorNear(later, shifted.x, shifted.y, shifted.z, 2e-2f);
    moved += Same(later, now, 1e-3f) ? 0 : 1;
  }
  // More than 8 of the 32 directions have to change with time, so the match above is not one
  // between two still pictures.
  EXPECT_GT(moved, 8);
}

// Clouds 0 leaves colour 1 wherever the noise is not positive, clouds 1 colour 2.
TEST(CloudShaderTest, CloudsValueChoosesTheMainColour) {
  // Blue and white differ in x but not in z, so x alone tells which of the two colours a sample is
  // nearer to.
  const struct {
    float clouds;
    Vector main, other;
  } kCases[] = {{0.0f, Vector(0, 0, 1), Vector(1, 1, 1)}, {1.0f, Vector(1, 1, 1), Vector(0, 0, 1)}};
  for (const auto& c : kCases) {
    LiveChannelShader shader(kCloudShaderId);
    shader.values[8] = c.clouds;
    int32_t exact = 0, nearer = 0, count = 0;
    for (int32_t i = 0; i < 32; ++i) {
      for (int32_t j = 0; j < 32; ++j, ++count) {
        const Vector got = shader.Sample(i / 32.0f, j / 32.0f);
        // An eps of 0 counts the points where no trace of the other colour is mixed in.
        exact += Same(got, c.main, 0.0f) ? 1 : 0;
        const float toMain = std::fabs(got.x - c.main.x), toOther = std::fabs(got.x - c.other.x);
        nearer += toMain < toOther ? 1 : 0;
      }
    }
    // Of the 1024 points more than 341 must be exactly the main colour and more than 921 nearer to
    // it than to the other.
    EXPECT_GT(exact, count / 3) << c.clouds;
    EXPECT_GT(nearer, count * 9 / 10) << c.clouds;
  }
}

TEST(CloudShaderTest, HugeFootprintFadesToTheBlendAtTheCloudsValue) {
  LiveChannelShader shader(kCloudShaderId);
  for (int32_t i = 0; i < 16; ++i) {
    for (int32_t j = 0; j < 16; ++j) {
      // With the default clouds value 0.5, halfway from blue to white is (0.5, 0.5, 1); the
      // tolerance of 0.05 leaves room for the little noise that remains.
      ExpectVectorNear(shader.Sample(i / 16.0f, j / 16.0f, 0.5f, 0.5f), 0.5f, 0.5f, 1.0f, 0.05f);
    }
  }
}

TEST(CycloneShaderTest, RotationZeroRemovesTwistAndAnimation) {
  LiveChannelShader shader(kCycloneShaderId);
  int32_t animated = 0;
  for (int32_t i = 0; i < 16; ++i) {
    for (int32_t j = 0; j < 16; ++j) {
      const float u = i / 16.0f, v = j / 16.0f;
      // Index 7 is the rotation. It is switched within the loop, so both halves of the check look
      // at the same point.
      shader.values[7] = 1.0f;
      animated += Same(shader.Sample(u, v, 0, 0, 0.0f), shader.Sample(u, v, 0, 0, 3.0f), 1e-4f) ? 0 : 1;
      shader.values[7] = 0.0f;
      const Vector still = shader.Sample(u, v, 0, 0, 0.0f);
      const Vector later = shader.Sample(u, v, 0, 0, 3.0f);
      // Exact equality: with rotation 0 the time must not enter the result at all, not even
      // through rounding.
      EXPECT_EQ(still.x, later.x) << u << "," << v;
    }
  }
  // Asks for more than 100 of the 256 points to move, so a shader that ignored time altogether
  // would not pass.
  EXPECT_GT(animated, 100) << "with a rotation, time turns the vortex";
}

TEST(FireShaderTest, VFrequencyZeroBurnsEverywhereLikeTheEdge) {
  LiveChannelShader shader(kFireShaderId);
  // With v frequency 0 the height no longer matters, so even v = -3 shows the edge colour,
  // although by default v = -0.01 is already black. Turbulence 0 in the next line removes the
  // noise, which would vary the colour along u.
  shader.values[1] = 0.0f;
  shader.values[2] = 0.0f;
  const Vector edge = Bytes(252, 252, 64);
  for (float v : {-3.0f, 0.0f, 0.4f, 0.99f}) {
    for (float u : {0.0f, 0.3f, 0.8f}) {
      ExpectVectorNear(shader.Sample(u, v, 0.01f, 0.01f, 1.5f), edge.x, edge.y, edge.z, 1e-6f);
    }
  }
}

// A zero footprint sums six octaves, the last with weight 1/32: it agrees with a
// footprint of just six octaves and differs from one of five.
TEST(FireShaderTest, ZeroFootprintSumsSixOctaves) {
  LiveChannelShader shader(kFireShaderId);
  int32_t sixth = 0;
  for (int32_t i = 0; i < 40; ++i) {
    for (int32_t j = 0; j < 20; ++j) {
      const float u = i / 40.0f, v = 0.6f + j / 50.0f;
      const Vector zero = shader.Sample(u, v, 0.0f, 0.0f, 0.3f);
      // The octave count is 0.075 / footprint, so 0.0125 leaves six octaves and the 0.015 of the
      // next sample leaves five.
      const Vector six = shader.Sample(u, v, 0.075f / 6.0f, 0.0f, 0.3f);
      const Vector five = shader.Sample(u, v, 0.075f / 5.0f, 0.0f, 0.3f);
      // Allows two byte steps per component.
      ASSERT_TRUE(Same(zero, six, 2.0f / 255.0f)) << u << "," << v;
      sixth += Same(zero, five, 0.0f) ? 0 : 1;
    }
  }
  // The sixth octave has a small weight, so it need not show everywhere; more than 40 of the 800
  // points must differ.
  EXPECT_GT(sixth, 40);
}

// Blocks from a damaged file: every value hostile, short blocks, NaN footprints.
TEST(ChannelShaderModuleTest, HostileBlocksAndSamplesGiveFiniteColours) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The list mixes values that are not finite, values near the ends of the float range, and zero
  // and -1 for divisors and counts. Its length of 8 is used as a number in the index computations
  // below.
  const float hostile[] = {nan, inf, -inf, 1e38f, -1e38f, 0.0f, -1.0f, 1e-38f};
  Random random;
  random.Init(5);
  for (int32_t id : kModules) {
    LiveChannelShader shader(id);
    for (int32_t round = 0; round < 400; ++round) {
      for (float& value : shader.values) {
        // Every third round fills the block with arbitrary bit patterns, the other rounds with
        // picks from the list.
        if (round % 3 == 0) {
          // 4294967040 is the largest float below 2 to the 32nd, so the product still fits a
          // uint32_t; converting a larger value would be undefined.
          uint32_t bits = uint32_t(random.Get01() * 4294967040.0f);
          std::memcpy(&value, &bits, 4);
        } else {
          // The remainder keeps the index in the list should the random number be 1 and the
          // product 8.
          value = hostile[int32_t(random.Get01() * 8.0f) % 8];
        }
      }
      const float pick = hostile[round % 8];
      // Different divisors for the arguments combine them in changing ways. Round 0 passes NaN as
      // v, both footprints and the time with u = 0.3; round 1 passes infinity as u alone.
      const Vector c = shader.Sample(round % 2 ? pick : 0.3f, round % 5 ? 0.7f : pick, round % 7 ? 0.0f : pick,
                                     round % 4 ? 0.01f : pick, round % 3 ? 0.5f : pick);
      ASSERT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z)) << id << " " << round;
    }
    // Shaders without parameters read no block.
    if (shader.values.empty()) continue;
    // A block shorter than the record, or none, samples black.
    shader.data.count = shader.data.count - 1;
    // Only the count is lowered, by one; the reals are still there, so black shows that the count
    // is checked before anything is read.
    const Vector shortBlock = shader.Sample(0.5f, 0.9f);
    EXPECT_EQ(shortBlock.x + shortBlock.y + shortBlock.z, 0.0f) << id;
    shader.data.values = nullptr;
    // The count stays one short here, so both conditions for an unreadable block hold together.
    const Vector none = shader.Sample(0.5f, 0.9f);
    EXPECT_EQ(none.x + none.y + none.z, 0.0f) << id;
  }
}

// Whole-number settings of a damaged block are taken as the nearest value the
// dialog accepts (NaN as the lowest), so they never divide by 0 or loop long.
TEST(ChannelShaderModuleTest, DamagedWholeNumbersActAsTheNearestAcceptedValue) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each accepted value is the end of the range nearest to the damaged one: 13 or more star points
  // act as 12, a star count of 0 as 1, which OK accepts although typing holds at least 2. An
  // infinite number of turbulence steps acts as 8.
  const struct {
    int32_t id;
    int32_t index;
    float damaged, accepted;
  } kCases[] = {
      {kGalaxyShaderId, 4, -5.0f, 0.0f},     {kGalaxyShaderId, 4, nan, 0.0f},
      {kGalaxyShaderId, 4, 1e20f, 1e7f},     {kStarShaderId, 6, 0.0f, 4.0f},
      {kStarShaderId, 6, nan, 4.0f},         {kStarShaderId, 6, 1e30f, 12.0f},
      {kStarShaderId, 9, 0.0f, 1.0f},        {kStarShaderId, 9, -inf, 1.0f},
      {kStarShaderId, 9, nan, 1.0f},         {kStarShaderId, 9, 1e9f, 100.0f},
      {kTurbulenceShaderId, 8, 0.0f, 1.0f},  {kTurbulenceShaderId, 8, nan, 1.0f},
      {kTurbulenceShaderId, 8, inf, 8.0f},
  };
  for (const auto& c : kCases) {
    LiveChannelShader shader(c.id);
    ASSERT_TRUE(shader.registered);
    for (int32_t i = 0; i < 30; ++i) {
      for (int32_t j = 0; j < 30; ++j) {
        const float u = 0.013f + i / 30.0f, v = 0.021f + j / 30.0f;
        // Both samples use the same shader, point and footprint and differ in this one real, so
        // the colours must agree exactly at all 900 points.
        shader.values[size_t(c.index)] = c.damaged;
        const Vector damaged = shader.Sample(u, v, 0.001f, 0.002f);
        shader.values[size_t(c.index)] = c.accepted;
        const Vector accepted = shader.Sample(u, v, 0.001f, 0.002f);
        ASSERT_TRUE(Same(damaged, accepted, 0.0f)) << c.id << " " << c.damaged << " at " << u << "," << v;
      }
    }
  }
}

}  // namespace channel_shaders_test
}  // namespace
}  // namespace vorlan
