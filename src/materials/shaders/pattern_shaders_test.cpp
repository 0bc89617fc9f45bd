// The Wood, Marble, Metal, Rust and Venus shaders: their flags and means, their
// patterns and lighting, the rust bump, the previews and damaged blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "materials/noise/fractal_noise.h"
#include "materials/shaders/marble_shader.h"
#include "materials/shaders/metal_shader.h"
#include "materials/shaders/pattern_shader_test_support.h"
#include "materials/shaders/venus_shader.h"
#include "materials/shaders/wood_shader.h"
#include "materials/shading/shading_test_support.h"
#include "platform/math/random.h"
#include "scene/material.h"

namespace vorlan {
namespace {
namespace pattern_shaders_test {

using test::BoundModule;
using test::FakeLight;
using test::Hit;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A tolerance of 0 demands equal components, and a NaN in the result fails at any tolerance.
void ExpectColor(const Vector& got, const Vector& want, float tolerance, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

Vector Bytes(float r, float g, float b) {
  return Vector(r / 255.0f, g / 255.0f, b / 255.0f);
}

// Points spread over the unit cube about the origin, the same every run.
std::vector<Vector> SpreadPoints(int32_t count, float scale = 1.0f) {
  // The generator is seeded afresh on each call, so a repeated call with the same arguments
  // returns the same points. Tests that change the block between two passes can rely on that.
  Random random;
  random.Init(7);
  std::vector<Vector> points;
  for (int32_t i = 0; i < count; ++i) {
    points.emplace_back(scale * random.Get11(), scale * random.Get11(), scale * random.Get11());
  }
  return points;
}

// Samples the module at a texture point with a zero footprint, ambient 0.
Hit Sample(BoundModule& module, const Vector& point, const Vector& footprint = Vector()) {
  Hit hit;
  hit.record.texturePoint = point;
  hit.record.footprint = footprint;
  module.table.VolumeSample(&module.data, &hit.record, &module.call);
  return hit;
}

// The three two-colour patterns average white and black to 0.5, while Metal and Rust report the
// metal's own colour. Marble and Metal also report their reflection; Rust reports none, although
// its bare patches do reflect.
TEST(PatternShaderTest, FlagsAndMeanColoursAtTheDefaults) {
  const struct {
    int32_t id;
    int32_t flags;
    Vector color, reflection;
  } kCases[] = {
      {8801, 0x2010001, {0.5f, 0.5f, 0.5f}, {}},
      {8804, 0x2010003, {0.5f, 0.5f, 0.5f}, {0.15f, 0.15f, 0.15f}},
      {8806, 0x2010001, {0.5f, 0.5f, 0.5f}, {}},
      {8809, 0x2012003, {0.0f, 0.5f, 1.0f}, {0.4f, 0.4f, 0.4f}},
      {8810, 0x2012003, {0.0f, 0.5f, 1.0f}, {}},
  };
  for (const auto& c : kCases) {
    BoundModule module(c.id);
    ASSERT_TRUE(module.registered) << c.id;
    EXPECT_EQ(module.table.Flags(&module.data, &module.call), c.flags) << c.id;
    float nine[9];
    // Filled with -1 so that an entry the module fails to write shows up as a wrong mean.
    std::fill(nine, nine + 9, -1.0f);
    module.table.MeanColors(&module.data, nine, &module.call);
    ExpectColor(Vector(nine[0], nine[1], nine[2]), c.color, 1e-6f,
                "colour " + std::to_string(c.id));
    ExpectColor(Vector(nine[3], nine[4], nine[5]), Vector(), 0.0f,
                "transparency " + std::to_string(c.id));
    ExpectColor(Vector(nine[6], nine[7], nine[8]), c.reflection, 1e-6f,
                "reflection " + std::to_string(c.id));
  }
  // Wood's mean is the user's colours whatever the preset names.
  BoundModule wood(8801);
  // The list includes values that name no preset; the mean must not turn black for them as the
  // pattern does.
  for (float preset : {0.0f, 2.0f, 4.0f, 7.0f, kNaN}) {
    wood.values[10] = preset;
    float nine[9];
    wood.table.MeanColors(&wood.data, nine, &wood.call);
    ExpectColor(Vector(nine[0], nine[1], nine[2]), Vector(0.5f, 0.5f, 0.5f), 0.0f, "wood preset");
  }
}

// At x = y = 0 the ring radius is zero, so neither z nor the default turbulence may change the
// colour.
TEST(PatternShaderTest, WoodOnTheZAxisIsTheDarkWalnutAndLeavesTheOtherOutputs) {
  ResetRenderServices();
  BoundModule wood(8801);
  for (float z : {-3.0f, 0.0f, 0.7f, 250.0f}) {
    Hit hit;
    hit.record.texturePoint = Vector(0.0f, 0.0f, z);
    // Reflection and transparency start with values wood would not produce, so that a write to
    // either is noticed.
    hit.record.reflection = Vector(0.3f, 0.2f, 0.1f);
    hit.record.transparency = Vector(0.4f, 0.5f, 0.6f);
    wood.table.VolumeSample(&wood.data, &hit.record, &wood.call);
    ExpectColor(hit.record.color, Bytes(70, 44, 26), 1e-6f, "z " + std::to_string(z));
    ExpectColor(hit.record.reflection, Vector(0.3f, 0.2f, 0.1f), 0.0f, "reflection");
    ExpectColor(hit.record.transparency, Vector(0.4f, 0.5f, 0.6f), 0.0f, "transparency");
  }
}

// The preset is cut towards zero: -0.5 still means the user's colours and 4.9 means preset 4,
// while -1 and 5 name nothing. NaN, the infinities and 1e38 do not fit an integer, and C++ leaves
// that conversion undefined, so they have to be caught before a cast.
TEST(PatternShaderTest, WoodPresetsTruncateAndUnknownValuesGiveBlack) {
  BoundModule wood(8801);
  const Vector user1(0.1f, 0.2f, 0.3f), user2(0.9f, 0.8f, 0.7f);
  // Each copy is 12 bytes, three floats, and fills the first colour at values 0 to 2 or the second
  // at 3 to 5.
  std::memcpy(wood.values.data(), &user1, 12);
  std::memcpy(wood.values.data() + 3, &user2, 12);
  const struct {
    float preset;
    Vector light, dark;
  } kCases[] = {
      {0.0f, user1, user2},
      {-0.5f, user1, user2},
      {1.0f, Bytes(112, 66, 32), Bytes(70, 44, 26)},
      {2.0f, Bytes(152, 55, 31), Bytes(81, 43, 21)},
      {3.0f, Bytes(128, 62, 25), Bytes(62, 32, 14)},
      {4.0f, Bytes(254, 228, 183), Bytes(225, 186, 145)},
      {4.9f, Bytes(254, 228, 183), Bytes(225, 186, 145)},
      {5.0f, {}, {}},
      {7.0f, {}, {}},
      {-1.0f, {}, {}},
      {kNaN, {}, {}},
      {kInf, {}, {}},
      {-kInf, {}, {}},
      {1e38f, {}, {}},
      {-1e38f, {}, {}},
  };
  for (const auto& c : kCases) {
    wood.values[10] = c.preset;
    Vector light, dark;
    WoodColors(wood.values.data(), &light, &dark);
    const std::string what = "preset " + std::to_string(c.preset);
    ExpectColor(light, c.light, 1e-6f, what);
    ExpectColor(dark, c.dark, 1e-6f, what);
  }
  // Both colours are black for an unknown preset, so the pattern is black wherever the ramp falls.
  wood.values[10] = 7.0f;
  for (const Vector& p : SpreadPoints(50))
    ExpectColor(WoodPattern(&wood.data, p, Vector()), Vector(), 0.0f, "7");
}

// The fractional part the ramp takes at turbulence 0, where the noise term vanishes.
float RingFraction(const float* values, const Vector& p) {
  // The rings depend on x and y only and come 15 to the unit of scaled radius: a radius of 0.1
  // gives g = 1.5 and a fraction of 0.5.
  const float a = values[6] * p.x, b = values[7] * p.y;
  const float g = std::sqrt(a * a + b * b) * 15.0f;
  return g - std::floor(g);
}

// The octaves are 0.3 divided by the sum of frequency times footprint, at most 5, and the contrast
// k is a third of them, at most 1. With the x frequency at 2, the footprint (0.1, 0.2, 0.4) sums
// to 0.8, leaving 0.375 octaves and k = 0.125. The ramp then shrinks towards 0.5, the even blend.
TEST(PatternShaderTest, WoodRampFadesWhenTheFootprintLeavesFewOctaves) {
  BoundModule wood(8801);
  wood.values[6] = 2.0f;
  // Without turbulence the noise term vanishes, so the wanted value follows from the ring fraction
  // alone.
  wood.values[9] = 0.0f;
  const struct {
    Vector footprint;
    float k;
  } kCases[] = {
      {{0.0f, 0.0f, 0.0f}, 1.0f},             // 5 octaves
      {{0.0f, 0.0f, 0.05f}, 1.0f},            // 6, capped at 5
      {{0.05f, 0.0f, 0.0f}, 1.0f},            // 3 (x frequency 2)
      {{0.0f, 0.05f, 0.1f}, 2.0f / 3.0f},     // 2
      {{0.1f, 0.2f, 0.4f}, 0.3f / 0.8f / 3},  // 0.375
  };
  for (const auto& c : kCases) {
    for (const Vector& p : SpreadPoints(40)) {
      const float f = RingFraction(wood.values.data(), p);
      const float want = c.k * (f - 0.5f) + 0.5f;
      EXPECT_NEAR(WoodRamp(wood.values.data(), p, c.footprint), want, 1e-5f) << c.k;
    }
  }
  // With turbulence the rings keep full contrast at a zero footprint and stay
  // inside the faded band at 2 octaves.
  wood.values[9] = 1.0f;
  // Each bound starts at the opposite end of the range, so the first sample replaces it or equals
  // it.
  float low = 1.0f, high = 0.0f;
  for (const Vector& p : SpreadPoints(400)) {
    const float t = WoodRamp(wood.values.data(), p, Vector());
    low = std::min(low, t);
    high = std::max(high, t);
    // This footprint leaves 2 octaves and k = 2/3, so the ramp can move at most 1/3 either side of
    // 0.5.
    const float faded = WoodRamp(wood.values.data(), p, Vector(0.0f, 0.05f, 0.1f));
    EXPECT_GE(faded, 0.5f - 1.0f / 3.0f - 1e-6f);
    EXPECT_LE(faded, 0.5f + 1.0f / 3.0f + 1e-6f);
  }
  EXPECT_LT(low, 0.05f);
  EXPECT_GT(high, 0.95f);
}

// The rows give the noise values, the octaves and T, and name the intermediate values they lead
// to. The result is the smooth step of (W - lo) / (hi - lo), held to 0 and 1. With two octaves W
// is 0.875 between -0.5 and 1.5, which gives 1.375 / 2; with none left W is 0.5 in the middle of
// its band, so the result is 0.5 whatever m is.
TEST(PatternShaderTest, MarbleThresholdFromTheNoiseValues) {
  // The cubic that is flat at both ends: 0.75 gives 1.5 x 0.5625 = 0.84375 and 0.25 gives 0.15625.
  const auto smooth = [](double s) { return float((3.0 - 2.0 * s) * s * s); };
  const struct {
    const char* what;
    float f, g, n, t;
    float want;
  } kCases[] = {
      // Full contrast, T = 1: lo 0, hi 1, E the smooth step of W.
      {"m 0: W 0.75", 0.0f, -1.0f, 6.0f, 1.0f, smooth(0.75)},
      {"m 0.1: W 1.25 saturates", 0.1f, -1.0f, 6.0f, 1.0f, 1.0f},
      {"m 0.3: W 0.25", 0.3f, -1.0f, 6.0f, 1.0f, smooth(0.25)},
      {"m 0.1 at 5 octaves", 0.0f, -0.8f, 5.0f, 1.0f, 1.0f},
      // Two octaves: c 0.5, W 0.875, lo -0.5, hi 1.5.
      {"c 0.5", 0.1f, -1.0f, 2.0f, 1.0f, smooth(1.375 / 2.0)},
      // No octaves left: W 0.5 between lo -1 and hi 2.
      {"c 0, m 0", 0.0f, -1.0f, 0.0f, 1.0f, 0.5f},
      {"c 0, m 0.3", 0.3f, -1.0f, 0.0f, 1.0f, 0.5f},
      // Turbulence value 0 from a block: lo 1 above hi 0, no division.
      {"T 0, W 0.75", 0.0f, -1.0f, 6.0f, 0.0f, 0.0f},
      {"T 0, W 1.25", 0.0f, -0.8f, 6.0f, 0.0f, 1.0f},
      // A higher turbulence widens the band: T 2 gives lo -1, hi 2.
      {"T 2, m 0", 0.0f, -1.0f, 6.0f, 2.0f, smooth(1.75 / 3.0)},
  };
  for (const auto& c : kCases) {
    EXPECT_NEAR(MarbleThreshold(c.f, c.g, c.n, c.t), c.want, 1e-6f) << c.what;
  }
  // At T = 0 lo lies above hi and the band has no width, so the blend becomes a hard step with
  // nothing between 0 and 1.
  for (float g = -1.0f; g <= 1.0f; g += 0.01f) {
    const float e = MarbleThreshold(0.3f, g, 6.0f, 0.0f);
    EXPECT_TRUE(e == 0.0f || e == 1.0f) << g;
  }
}

TEST(PatternShaderTest, MarbleVolumeWeightsTheLitVeinsAndAddsTheHighlightOnTop) {
  RenderServices& services = GetRenderServices();
  services.ComputeIllumination.Set(&FakeLight::Illuminate);
  FakeLight::diffuse = Vector(0.5f, 0.6f, 0.7f);
  FakeLight::specular = Vector(0.2f, 0.3f, 0.4f);
  // The fake light keeps its exponents in a static list, so earlier tests' entries are dropped
  // before the first one is checked.
  FakeLight::exponents.clear();
  BoundModule marble(8804);
  // The colours and lights differ in every component, so a swapped component cannot pass.
  const float colors[6] = {1.0f, 0.5f, 0.25f, 0.0f, 0.2f, 0.4f};
  std::copy(colors, colors + 6, marble.values.begin());
  for (const Vector& p : SpreadPoints(20)) {
    Hit hit;
    hit.record.texturePoint = p;
    hit.record.ambient = Vector(0.1f, 0.1f, 0.1f);
    marble.table.VolumeSample(&marble.data, &hit.record, &marble.call);
    const Vector veins = Marble3DPattern(&marble.data, p, Vector());
    const Vector want(0.85f * veins.x * 0.6f + 0.2f, 0.85f * veins.y * 0.7f + 0.3f,
                      0.85f * veins.z * 0.8f + 0.4f);
    ExpectColor(hit.record.color, want, 1e-6f, "marble");
    ExpectColor(hit.record.reflection, Vector(0.15f, 0.15f, 0.15f), 0.0f, "reflection");
  }
  // 50 is the highlight value from the default block, handed to the light as its exponent.
  EXPECT_EQ(FakeLight::exponents.front(), 50.0f);
  // The render services are shared by the whole program; the tests that expect the default light
  // would fail with the fake one left in place.
  ResetRenderServices();
}

// The default light is 1 with no highlight, so the metal shows half its colour: (0, 0.5, 1)
// becomes (0, 0.25, 0.5).
TEST(PatternShaderTest, MetalUnderTheDefaultLightAndUnderAHighlight) {
  ResetRenderServices();
  BoundModule metal(8809);
  const Hit plain = Sample(metal, Vector(0.3f, -0.2f, 0.1f));
  ExpectColor(plain.record.color, Vector(0.0f, 0.25f, 0.5f), 1e-6f, "default light");
  ExpectColor(plain.record.reflection, Vector(0.4f, 0.4f, 0.4f), 0.0f, "reflection");

  RenderServices& services = GetRenderServices();
  services.ComputeIllumination.Set(&FakeLight::Illuminate);
  // Diffuse and ambient add up to a light of 1. The highlight multiplies the colour by 1 + 0.5 x
  // specular, so green becomes 0.25 x 1.25 = 0.3125, and red stays 0 under the strongest highlight
  // because the metal has no red to brighten.
  FakeLight::diffuse = Vector(0.5f, 0.5f, 0.5f);
  FakeLight::specular = Vector(1.0f, 0.5f, 0.0f);
  FakeLight::exponents.clear();
  Hit lit;
  lit.record.ambient = Vector(0.5f, 0.5f, 0.5f);
  metal.table.VolumeSample(&metal.data, &lit.record, &metal.call);
  ExpectColor(lit.record.color, Vector(0.0f, 0.25f * 1.25f, 0.5f), 1e-6f,
              "tinted by the highlight");
  EXPECT_EQ(FakeLight::exponents.front(), 50.0f);
  ResetRenderServices();
}

// The amount only shifts the field: going from 0 to 1 adds 2.5 at every point and leaves the noise
// alone. The sign of the field then decides between rust and bare metal.
TEST(PatternShaderTest, RustFieldFollowsTheAmountAndSplitsTheShading) {
  EXPECT_FLOAT_EQ(RustFromNoise(0.5f, 0.0f), 0.5f - 1.03f);
  EXPECT_FLOAT_EQ(RustFromNoise(0.5f, 1.0f), 0.5f + 1.47f);
  BoundModule rust(8810);
  float* v = rust.values.data();
  for (const Vector& p : SpreadPoints(20)) {
    v[6] = 0.0f;
    const float none = RustField(v, p, 6.0f);
    v[6] = 1.0f;
    EXPECT_NEAR(RustField(v, p, 6.0f) - none, 2.5f, 1e-5f);
  }
  // The shift is now 2.5 x 0.4 - 1.03 = -0.03, close to zero, so the sign of the noise settles
  // most points and both kinds turn up.
  v[6] = 0.4f;

  ResetRenderServices();
  int32_t rusty = 0, bare = 0;
  for (const Vector& p : SpreadPoints(200, 2.0f)) {
    // Sample uses a zero footprint, so the field must be taken with the octaves of a zero
    // footprint to match what the shader saw.
    const float r = RustField(v, p, MetalOctaves(Vector()));
    const Hit hit = Sample(rust, p);
    if (r >= 0.0f) {
      ++rusty;
      // Under the default light of 1 rust shows its full colour, without the halving that bare
      // metal gets.
      ExpectColor(hit.record.color, RustColor(v, r), 1e-6f, "rust");
      ExpectColor(hit.record.reflection, Vector(), 0.0f, "rust reflects nothing");
    } else {
      ++bare;
      ExpectColor(hit.record.color, Vector(0.0f, 0.25f, 0.5f), 1e-6f, "bare metal");
      ExpectColor(hit.record.reflection, Vector(0.4f, 0.4f, 0.4f), 0.0f, "bare metal reflects");
    }
  }
  // Either branch could otherwise go unchecked without the test noticing.
  EXPECT_GT(rusty, 10);
  EXPECT_GT(bare, 10);
  // K turns fully to rust at R = 0.5.
  ExpectColor(RustColor(v, 0.25f), Vector(0.125f, 0.25f, 0.5f), 1e-6f, "half way");
  // The weight of the rust is 2R held to 0 and 1, so 0.25 above mixes the two colours evenly and 3
  // stops at full rust.
  ExpectColor(RustColor(v, 3.0f), Vector(0.25f, 0.0f, 0.0f), 1e-6f, "all rust");
}

// The bump may shift each component of the shading normal by no more than the strength. On the
// rust shader it may act only where the field is at least 0.
TEST(PatternShaderTest, BumpMovesTheShadingNormalByAtMostTheStrength) {
  const struct {
    int32_t id;
    int32_t strength, frequency;  // indices in the block
    float b;
    bool onlyRust;
  } kCases[] = {
      {8809, 3, 4, 0.3f, false}, {8809, 3, 4, 1.0f, false}, {8810, 7, 8, 0.0f, true},
      {8810, 7, 8, 0.5f, true},  {8810, 7, 8, 1.0f, true},
  };
  for (const auto& c : kCases) {
    BoundModule module(c.id);
    module.values[size_t(c.strength)] = c.b;
    // A high frequency saturates the differences at 0.04.
    module.values[size_t(c.frequency)] = 300.0f;
    int32_t moved = 0, saturated = 0;
    for (const Vector& p : SpreadPoints(300)) {
      Hit hit;
      hit.record.texturePoint = p;
      // Taken before the call, as Bump changes bump_n in place. A new hit starts with both normals
      // equal, which is why this copy also serves to check the smoothed one.
      const Vector before = hit.record.bump_n;
      module.table.Bump(&module.data, &hit.record, &module.call);
      const Vector& after = hit.record.bump_n;
      EXPECT_EQ(VectorNotEqual(&hit.record.normal, &before), 0) << "the smoothed normal stays";
      // The limit holds for each component by itself, so the largest change is tested and not the
      // length of the shift.
      const float most = std::max({std::fabs(after.x - before.x), std::fabs(after.y - before.y),
                                   std::fabs(after.z - before.z)});
      EXPECT_LE(most, c.b + 1e-6f) << c.id;
      if (most > 0.0f) ++moved;
      // Counts shifts that reach the full strength, within rounding; without any, the limit above
      // would say little about the clamp.
      if (most > c.b * 0.999f) ++saturated;
      if (c.onlyRust && most > 0.0f) {
        EXPECT_GE(RustField(module.values.data(), p, MetalOctaves(Vector())), 0.0f)
            << "bare metal bumped";
      }
    }
    // A strength of zero must leave every normal exactly as it was.
    if (c.b == 0.0f) {
      EXPECT_EQ(moved, 0) << c.id;
    } else {
      EXPECT_GT(moved, 30) << c.id << " " << c.b;
      EXPECT_GT(saturated, 0) << c.id << " " << c.b;
    }
  }
}

// p turned about the y axis by the angle a, as the twist turns it.
Vector TurnedAboutY(const Vector& p, float a) {
  // A quarter turn takes (1, y, 0) to (0, y, 1). The distance from the axis is unchanged, so a
  // turned point keeps the squared distance its angle came from.
  return Vector(p.x * std::cos(a) - p.z * std::sin(a), p.y, p.x * std::sin(a) + p.z * std::cos(a));
}

// Twisting the pattern at a point must equal the untwisted pattern at the turned point. The angle
// is the squared distance from the y axis times the rotation times a full turn, so a distance of 1
// and a rotation of 0.5 make a half turn.
TEST(PatternShaderTest, VenusTwistsAboutTheYAxisByTheSquaredDistance) {
  BoundModule venus(8806);
  float* v = venus.values.data();
  // Each call stores its own rotation before it blends, so two calls in one expression do not
  // disturb each other, in whichever order they run.
  const auto blendAt = [&](float rotation, const Vector& p) {
    v[9] = rotation;
    return VenusBlend(v, p, Vector());
  };
  for (float rotation : {0.0f, 0.5235988f, -0.5235988f, 2.0f, -2.0f}) {
    for (const Vector& p : SpreadPoints(40)) {
      const float angle = (p.x * p.x + p.z * p.z) * rotation * 6.2831853f;
      // The sines and cosines are rounded differently on the two sides, hence the wider tolerance.
      EXPECT_NEAR(blendAt(rotation, p), blendAt(0.0f, TurnedAboutY(p, angle)), 2e-4f) << rotation;
      EXPECT_GE(blendAt(rotation, p), 0.0f);
    }
    for (float y : {-0.8f, 0.0f, 0.6f}) {
      // On the axis the distance is zero and so is the angle, so the values must be equal, not
      // merely close.
      EXPECT_EQ(blendAt(rotation, Vector(0.0f, y, 0.0f)), blendAt(0.0f, Vector(0.0f, y, 0.0f)))
          << y;
    }
  }
  int32_t differ = 0;
  for (const Vector& p : SpreadPoints(40)) differ += blendAt(2.0f, p) != blendAt(-2.0f, p);
  EXPECT_GT(differ, 30) << "a negative rotation twists the other way";
  // Points up to four units out reach far larger angles, and the blend must still not go below 0.
  for (const Vector& p : SpreadPoints(2000, 4.0f)) EXPECT_GE(blendAt(0.5f, p), 0.0f);
}

// Ambient and diffuse add up to 0.75, 0.75 and 1, the factors on the pattern. The specular light
// is set to 1 so that any highlight added to the colour would be plain to see.
TEST(PatternShaderTest, WoodAndVenusAreLitDiffuselyWithoutAHighlight) {
  RenderServices& services = GetRenderServices();
  services.ComputeIllumination.Set(&FakeLight::Illuminate);
  FakeLight::diffuse = Vector(0.5f, 0.25f, 1.0f);
  FakeLight::specular = Vector(1.0f, 1.0f, 1.0f);
  const struct {
    int32_t id;
    Vector (*pattern)(const ShaderData*, const Vector&, const Vector&);
  } kCases[] = {{8801, WoodPattern}, {8806, VenusPattern}};
  for (const auto& c : kCases) {
    BoundModule module(c.id);
    FakeLight::exponents.clear();
    for (const Vector& p : SpreadPoints(10)) {
      Hit hit;
      hit.record.texturePoint = p;
      hit.record.ambient = Vector(0.25f, 0.5f, 0.0f);
      module.table.VolumeSample(&module.data, &hit.record, &module.call);
      const Vector pattern = c.pattern(&module.data, p, Vector());
      ExpectColor(hit.record.color, Vector(0.75f * pattern.x, 0.75f * pattern.y, pattern.z), 1e-6f,
                  std::to_string(c.id));
    }
    // Every light query of these two shaders passes an exponent of 0.
    for (float e : FakeLight::exponents) EXPECT_EQ(e, 0.0f) << c.id;
  }
  ResetRenderServices();
}

// Each row builds the wanted colour from the pattern functions, and the preview must match it
// exactly. Most sample the plane z = -0.5; the 2D marble uses u and v themselves.
TEST(PatternShaderTest, PreviewsShowTheUnlitPatternOnTheirPlane) {
  const struct {
    int32_t id;
    PatternDialogParts (*make)();
    Vector (*want)(const ShaderData*, float u, float v);
  } kCases[] = {
      {8801, MakeWoodDialog,
       [](const ShaderData* d, float u, float v) {
         return WoodPattern(d, Vector(u - 0.5f, v - 0.5f, -0.5f), Vector());
       }},
      {8804, MakeMarble3DDialog,
       [](const ShaderData* d, float u, float v) {
         return Marble3DPattern(d, Vector(u - 0.5f, v - 0.5f, -0.5f), Vector());
       }},
      // The channel preview counts v downwards from the top row.
      {5801, MakeMarble2DDialog,
       [](const ShaderData* d, float u, float v) { return Marble2DPattern(d, u, 1.0f - v, 0, 0); }},
      {8806, MakeVenusDialog,
       [](const ShaderData* d, float u, float v) {
         // Venus is previewed on the plane y = 0, which lies across its twist axis, so the twist
         // shows as a swirl.
         return VenusPattern(d, Vector(u - 0.5f, 0.0f, v - 0.5f), Vector());
       }},
      {8809, MakeMetalDialog,
       [](const ShaderData* d, float u, float v) {
         Vector out;
         // The unlit metal is its colour times the roughness, taken with six octaves.
         const float m = MetalRoughness(d->values, Vector(u - 0.5f, v - 0.5f, -0.5f), 6.0f);
         return VectorMulReal(out, Vector(d->values[0], d->values[1], d->values[2]), m);
       }},
      {8810, MakeRustDialog,
       [](const ShaderData* d, float u, float v) {
         return RustColor(d->values, RustField(d->values, Vector(u - 0.5f, v - 0.5f, -0.5f), 6.0f));
       }},
  };
  for (const auto& c : kCases) {
    test::WithLiveModule(c.id, [&](auto& module) {
      PatternDialogParts parts = c.make();
      // The sampler reads the block given here, so the parameters have to be set before the first
      // sample.
      parts.preview->SetParams(nullptr, &module.data, nullptr, 0.0f);
      // A scale of 0.5 keeps p within half a unit, so u and v stay between 0 and 1.
      for (const Vector& p : SpreadPoints(20, 0.5f)) {
        const float u = p.x + 0.5f, v = p.y + 0.5f;
        Vector got;
        parts.preview->PreviewSampler(&got, u, v, 0.0f);
        ExpectColor(got, c.want(&module.data, u, v), 0.0f, "preview " + std::to_string(c.id));
      }
    });
  }
}

// Blocks from a damaged document: every word must survive them.
TEST(PatternShaderTest, DamagedBlocksNeitherCrashNorHang) {
  const int32_t kIds[] = {5801, 8801, 8804, 8806, 8809, 8810};
  // The values that break arithmetic: not a number, infinities, magnitudes whose products overflow
  // a float, and the zero and negative values that upset divisors and roots.
  const float kValues[] = {kNaN, kInf, -kInf, 1e38f, -1e38f, 0.0f, -1.0f};
  Random random;
  random.Init(11);
  for (int32_t id : kIds) {
    test::WithLiveModule(id, [&](auto& module) {
      using Module = std::remove_reference_t<decltype(module)>;
      ASSERT_TRUE(module.registered) << id;
      PatternDialogParts parts = id == 5801   ? MakeMarble2DDialog()
                                 : id == 8801 ? MakeWoodDialog()
                                 : id == 8804 ? MakeMarble3DDialog()
                                 : id == 8806 ? MakeVenusDialog()
                                 : id == 8809 ? MakeMetalDialog()
                                              : MakeRustDialog();
      // Sends one block through the preview and the module's sampling words. The results are not
      // compared, since returning at all is what is tested here.
      const auto run = [&](ShaderData* data, const Vector& point, const Vector& footprint) {
        Vector preview;
        parts.preview->SetParams(nullptr, data, nullptr, 0.0f);
        parts.preview->PreviewSampler(&preview, 0.3f, 0.7f, 0.0f);
        // The two fixtures have different tables, and in a generic lambda the branch not taken is
        // never compiled for the other type.
        if constexpr (test::kIsChannelModule<Module>) {
          ChannelSample sample;
          sample.u = point.x;
          sample.v = point.y;
          sample.du = footprint.x;
          sample.dv = footprint.y;
          module.table.Sample(data, &sample, &module.call);
        } else {
          float nine[9];
          module.table.MeanColors(data, nine, &module.call);
          Hit hit;
          hit.record.texturePoint = point;
          hit.record.footprint = footprint;
          module.table.VolumeSample(data, &hit.record, &module.call);
          // Not every volume module has a bump, so the entry may be null.
          if (module.table.Bump) module.table.Bump(data, &hit.record, &module.call);
        }
      };
      const Vector point(0.3f, -0.4f, 0.2f);
      for (float value : kValues) {
        // First the whole block holds the bad value, and the second run spoils the point and
        // footprint as well.
        std::fill(module.values.begin(), module.values.end(), value);
        run(&module.data, point, Vector());
        run(&module.data, Vector(value, value, value), Vector(value, value, value));
        for (size_t i = 0; i < module.values.size(); ++i) {
          // The defaults are put back before each change, so just one value is bad at a time. With
          // all of them bad, an early exit could hide how a single one is handled.
          module.table.Defaults(&module.data, &module.call);
          module.values[i] = value;
          run(&module.data, point, Vector(0.01f, 0.0f, 0.0f));
        }
      }
      // Random bit patterns also reach denormals and unusual NaNs that the list above leaves out.
      for (int32_t round = 0; round < 200; ++round) {
        for (float& v : module.values) {
          const uint32_t bits =
              uint32_t(random.Get01() * 65536.0f) << 16 | uint32_t(random.Get01() * 65536.0f);
          // Copying the bytes turns the bits into a float unchanged, where a conversion would only
          // give whole numbers.
          std::memcpy(&v, &bits, 4);
        }
        run(&module.data, point, Vector(0.001f, 0.002f, 0.0f));
      }
      // A block too short for the module: nothing is read, the record keeps its colour.
      ShaderData shortBlock = module.data;
      // One value short is the closest case to a valid block, so it tests the exact bound of the
      // length check.
      shortBlock.count = module.data.count - 1;
      if constexpr (!test::kIsChannelModule<Module>) {
        Hit hit;
        hit.record.color = Vector(0.1f, 0.2f, 0.3f);
        module.table.VolumeSample(&shortBlock, &hit.record, &module.call);
        ExpectColor(hit.record.color, Vector(0.1f, 0.2f, 0.3f), 0.0f, "short block");
      }
      run(&shortBlock, point, Vector());
      // No block at all must be survived in the same way as a short one.
      run(nullptr, point, Vector());
    });
  }
}

}  // namespace pattern_shaders_test
}  // namespace
}  // namespace vorlan
