// The Colour, Earth and Fog volume shaders, and what all four built-in volume
// modules share: their table words, sizes, flags and mean colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>

#include "materials/noise/lattice_noise.h"
#include "materials/shaders/colour_shader.h"
#include "materials/shaders/earth_shader.h"
#include "materials/shaders/fog_shader.h"
#include "materials/shaders/terrain_shader.h"
#include "materials/shaders/volume_module_test_support.h"
#include "platform/math/random.h"
#include "scene/material.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace volume_shaders_test {

using test::BoundModule;
using test::FakeRenderer;

class VolumeShaderTest : public test::FakeRendererTest {};

// Checks the words that can be asked without shading, for each of the four modules with its
// default block.
TEST_F(VolumeShaderTest, ModulesAnswerTheirSizeFlagsAndDefaultMeanColours) {
  const struct {
    int32_t id;
    int32_t size;
    int32_t flags;
    float mean[9];
    bool bump;
  } kCases[] = {
      {kColourShaderId, 3, 0x10001, {0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0}, false},
      {kFogShaderId, 14, 0x20000005, {1, 1, 1, 0, 0, 0, 0, 0, 0}, false},
      {kEarthShaderId, 13, 0x2012001, {0, 0.5f, 0, 0, 0, 0, 0, 0, 0}, true},
      {kTerrainShaderId, 17, 0x20000005, {3.4f, 2.7f, 1.85f, 0, 0, 0, 0, 0, 0}, false},
  };
  for (const auto& c : kCases) {
    // The module leaves the registry at the end of each round, which keeps its id taken during the
    // round and frees it afterwards.
    BoundModule module(c.id);
    ASSERT_TRUE(module.registered && module.ready) << c.id;
    EXPECT_EQ(module.data.count, c.size) << c.id;
    EXPECT_EQ(module.table.Flags(&module.data, &module.call), c.flags) << c.id;
    // Left unset on purpose of the check: the expected zeros in the last six places hold only if
    // MeanColors writes all nine.
    float mean[9];
    module.table.MeanColors(&module.data, mean, &module.call);
    for (int32_t i = 0; i < 9; ++i) EXPECT_NEAR(mean[i], c.mean[i], 1e-6) << c.id << " " << i;
    // Words no built-in volume shader fills.
    const VolumeShaderTable& t = module.table;
    EXPECT_TRUE(!t.Displace && !t.Auxiliary && !t.Transparency && !t.Genlock && !t.Glow) << c.id;
    EXPECT_EQ(t.Bump != nullptr, c.bump) << c.id;
    EXPECT_NE(t.Edit, nullptr) << c.id;
    // One live table per id.
    VolumeShaderTable second;
    // The id is still held by module, so the factory answers -100. The second table was never
    // registered and needs no removal.
    EXPECT_EQ(BuiltinVolumeShaderFactory(c.id, &second), -100) << c.id;
  }
}

TEST_F(VolumeShaderTest, ColourWavesAreLitByAmbientAndDiffuseLight) {
  BoundModule colour(kColourShaderId);
  record.ambient = Vector();
  colour.Sample(&record);
  // The texture point is still the origin, where the three waves give 0.5, 1 and 0.5 under full
  // diffuse light.
  test::ExpectVectorNear(record.color, 0.5f, 1.0f, 0.5f);
  EXPECT_EQ(FakeRenderer::exponents, std::vector<float>{0.0f});

  FakeRenderer::diffuse = Vector(0.5f, 0.25f, 1.0f);
  record.ambient = Vector(0.1f, 0.1f, 0.1f);
  record.texturePoint = Vector(0.1f, 0.2f, 0.3f);
  colour.Sample(&record);
  // Ambient and diffuse light add up to 0.6, 0.35 and 1.1, and each coordinate times 5 is the
  // angle of its wave: 0.1 gives 0.5. Blue comes to about 1.099, so the result must not be cut off
  // at 1.
  test::ExpectVectorNear(record.color, 0.6f * (std::sin(0.5f) * 0.5f + 0.5f), 0.35f * (std::cos(1.0f) * 0.5f + 0.5f),
                         1.1f * (std::sin(1.5f) * 0.5f + 0.5f), 1e-5f);

  // Frequencies 0: the origin's colour everywhere.
  std::fill(colour.values.begin(), colour.values.end(), 0.0f);
  Vector c;
  for (const Vector& p : {Vector(3, -7, 11), Vector(1e6f, 2, -1e6f)}) {
    test::ExpectVectorNear(*ColourWaves(&c, &colour.data, p.x, p.y, p.z), 0.5f, 1.0f, 0.5f);
  }
}

// The sign of EarthHeight separates land from sea, and EarthColor takes both the choice and the
// darkening from that one number.
TEST_F(VolumeShaderTest, EarthLevelDecidesBetweenLandAndADarkenedSea) {
  BoundModule earth(kEarthShaderId);
  float* v = earth.values.data();
  v[EARTH_FREQUENCY] = 0.0f;  // the noise is 0 at the origin of every octave
  const struct {
    float level;
    float height;
    Vector color;
  } kCases[] = {
      {0.5f, 0.02f, Vector(0.015f, 0.505f, 0.015f)},  // just land
      {0.3f, -0.48f, Vector(-0.2f, 0.3f, 0.8f)},                          // sea, darkened by the full 0.2
      {0.48f, -0.03f, Vector(-0.03f, 0.47f, 0.97f)},
  };
  // With the noise at 0 the height moves 2.5 times as fast as the level: from 0.5 to 0.48 it drops
  // by 0.05, from 0.02 to -0.03. The sea colour (0, 0.5, 1) loses the depth in each channel, at
  // most 0.2: a depth of 0.03 takes 0.03, one of 0.48 takes 0.2.
  for (const auto& c : kCases) {
    v[EARTH_LEVEL] = c.level;
    const float h = EarthHeight(v, Vector(0.3f, 0.4f, 0.5f), Vector());
    EXPECT_NEAR(h, c.height, 1e-6) << c.level;
    Vector color;
    test::ExpectVectorNear(*EarthColor(&color, v, h), c.color.x, c.color.y, c.color.z, 1e-6f);
  }
}

// The fake renderer returns its specular light only for an exponent above 0, so both the recorded
// exponent and the colour show whether a highlight was asked for.
TEST_F(VolumeShaderTest, OnlyTheSeaShinesAndOnlyWithAHighlight) {
  BoundModule earth(kEarthShaderId);
  float* v = earth.values.data();
  v[EARTH_FREQUENCY] = 0.0f;
  FakeRenderer::specular = Vector(0.25f, 0.25f, 0.25f);
  record.ambient = Vector();
  const struct {
    float level, highlight;
    float exponent;
    Vector color;
  } kCases[] = {
      {0.3f, 0.0f, 0.0f, Vector(-0.2f, 0.3f, 0.8f)},      // sea without highlight
      {0.3f, 20.0f, 20.0f, Vector(0.05f, 0.55f, 1.05f)},  // sea with highlight
      {0.5f, 20.0f, 0.0f, Vector(0.015f, 0.505f, 0.015f)},  // land never shines
  };
  for (const auto& c : kCases) {
    v[EARTH_LEVEL] = c.level;
    v[EARTH_HIGHLIGHT] = c.highlight;
    FakeRenderer::exponents.clear();
    earth.Sample(&record);
    // Comparing the whole list also proves that a sample asks for light exactly once. For the sea
    // with highlight, 0.25 is added to each channel: -0.2 becomes 0.05.
    EXPECT_EQ(FakeRenderer::exponents, std::vector<float>{c.exponent}) << c.level << " " << c.highlight;
    test::ExpectVectorNear(record.color, c.color.x, c.color.y, c.color.z, 1e-5f);
  }
}

// Samples random points and sorts them by EarthHeight, the same test of land and sea that the
// colour uses.
TEST_F(VolumeShaderTest, EarthBumpTiltsLandByLimitedSlopesAndLeavesTheSea) {
  BoundModule earth(kEarthShaderId);
  float* v = earth.values.data();
  v[EARTH_BUMP] = 1.0f;
  v[EARTH_FREQUENCY] = 40.0f;  // steep: many slopes reach the limit
  // This comes to 1.0, the most that Bump may change any one component of the normal at full bump
  // strength.
  const float limit = 25.0f * 1.0f * 0.04f;
  Random random;
  int32_t land = 0, sea = 0, moved = 0;
  for (int32_t i = 0; i < 400; ++i) {
    record.texturePoint = Vector(random.Get11(), random.Get11(), random.Get11());
    // Bump changes the normal in place, so it is set afresh for each point; otherwise the tilts
    // would pile up past the limit.
    record.bump_n = Vector(0.0f, 1.0f, 0.0f);
    const float h = EarthHeight(v, record.texturePoint, record.footprint);
    earth.table.Bump(&earth.data, &record, &earth.call);
    const Vector& n = record.bump_n;
    if (h <= 0.0f) {
      ++sea;
      // The tolerance is 0: over the sea the normal has to stay exactly as it was.
      test::ExpectVectorNear(n, 0.0f, 1.0f, 0.0f, 0.0f);
      continue;
    }
    ++land;
    EXPECT_LE(std::fabs(n.x), limit + 1e-6f);
    EXPECT_LE(std::fabs(n.y - 1.0f), limit + 1e-6f);
    EXPECT_LE(std::fabs(n.z), limit + 1e-6f);
    moved += n.x != 0.0f || n.z != 0.0f;
  }
  // These counts keep the test from passing emptily, with no sea, no land, or land that hardly
  // ever tilts.
  EXPECT_GT(sea, 0);
  EXPECT_GT(land, 0);
  EXPECT_GT(moved, land / 2);

  // With a bump of 0 even land must return the normal bit for bit, including one that is not of
  // unit length.
  v[EARTH_BUMP] = 0.0f;
  for (int32_t i = 0; i < 50; ++i) {
    record.texturePoint = Vector(random.Get11(), random.Get11(), random.Get11());
    record.bump_n = Vector(0.2f, 0.9f, -0.1f);
    earth.table.Bump(&earth.data, &record, &earth.call);
    test::ExpectVectorNear(record.bump_n, 0.2f, 0.9f, -0.1f, 0.0f);
  }
}

// With a decrease of 2, mode 0 falls off linearly: height 1 leaves 1 - 1/2 = 0.5, height 2 and
// above leave 0, and below the ground the density stays 1. Mode 1 falls exponentially, down to
// exp(-2.3), about 0.1, at a height equal to the decrease.
TEST_F(VolumeShaderTest, FogHeightFalloffByMode) {
  BoundModule fog(kFogShaderId);
  float* v = fog.values.data();
  v[FOG_DECREASE] = 2.0f;
  const struct {
    float mode;
    float y;
    float density;
  } kCases[] = {
      {0, 0.0f, 1.0f},  {0, 1.0f, 0.5f},  {0, 2.0f, 0.0f}, {0, 5.0f, 0.0f},  {0, -1.0f, 1.0f},
      {1, 0.0f, 1.0f},  {1, 2.0f, std::exp(-2.3f)},        {2, 0.0f, 1.0f},  {2, 50.0f, 1.0f},
      {7, 50.0f, 1.0f}, {-3, 50.0f, 1.0f}, {NAN, 50.0f, 1.0f},  // damaged modes: no falloff
  };
  for (const auto& c : kCases) {
    v[FOG_MODE] = c.mode;
    Vector color;
    FogDensity(&color, v, 0.3f, c.y, -0.2f, 0.0f);
    // The default fog is white, so one channel is enough to read the density.
    EXPECT_NEAR(color.y, c.density, 1e-6) << c.mode << " at " << c.y;
  }
  // Mode 2 ignores the decrease, even a damaged one.
  v[FOG_MODE] = 2.0f;
  v[FOG_DECREASE] = 0.0f;
  Vector color;
  test::ExpectVectorNear(*FogDensity(&color, v, 0.0f, 3.0f, 0.0f, 0.0f), 1.0f, 1.0f, 1.0f);
  // A decrease of 0 counts as the smallest one instead of dividing by it.
  v[FOG_MODE] = 0.0f;
  // The smallest decrease is 0.001, so a height of 0.0005 leaves half the density.
  test::ExpectVectorNear(*FogDensity(&color, v, 0.0f, 0.0005f, 0.0f, 0.0f), 0.5f, 0.5f, 0.5f, 1e-4f);
}

// In volumetric mode the fog asks for the light once per sample, which lets lightCalls count the
// steps of the march.
TEST_F(VolumeShaderTest, FogMarchesFromTheRayOriginToTheHit) {
  BoundModule fog(kFogShaderId);
  float* v = fog.values.data();
  v[FOG_MODE] = 2.0f;
  v[FOG_COLOR] = 0.5f;
  v[FOG_VOLUMETRIC] = 1.0f;
  FakeRenderer::light = Vector(0.5f, 1.0f, 1.0f);
  // 0.1 local units x 8 samples: fewer than 4, so 4 samples.
  Aim(Vector(0.0f, 0.0f, 0.0f), Vector(0.1f, 0.0f, 0.0f));
  fog.Sample(&record);
  EXPECT_EQ(FakeRenderer::lightCalls, 4);
  // Red is fog 0.5 times light 0.5, which is 0.25; the other channels are full. The transparency
  // is what each channel lacks to 1, hence 0.75, 0 and 0.
  test::ExpectVectorNear(record.color, 0.25f, 1.0f, 1.0f, 1e-6f);
  test::ExpectVectorNear(record.transparency, 0.75f, 0.0f, 0.0f, 1e-6f);

  // 2 local units through a matrix pair that halves world lengths: 1 x 8.
  ObjectMatrices halving;
  halving.globalToLocal.v1 = Vector(0.5f, 0, 0);
  halving.globalToLocal.v2 = Vector(0, 0.5f, 0);
  halving.globalToLocal.v3 = Vector(0, 0, 0.5f);
  record.objectMatrices = &halving;
  FakeRenderer::lightCalls = 0;
  Aim(Vector(0.0f, 0.0f, 0.0f), Vector(0.0f, 0.0f, 2.0f));
  fog.Sample(&record);
  // The step count follows the local length: the world length of 2 would have given 16.
  EXPECT_EQ(FakeRenderer::lightCalls, 8);

  // Thickness 0: black and fully transparent.
  v[FOG_THICKNESS] = 0.0f;
  fog.Sample(&record);
  test::ExpectVectorNear(record.color, 0.0f, 0.0f, 0.0f, 0.0f);
  test::ExpectVectorNear(record.transparency, 1.0f, 1.0f, 1.0f, 0.0f);
}

// Each of the ten steps adds a tenth of the thickness, and the march ends when the sum reaches 1.
TEST_F(VolumeShaderTest, FogStopsOnceTheMeanIsFull) {
  BoundModule fog(kFogShaderId);
  float* v = fog.values.data();
  v[FOG_MODE] = 2.0f;
  v[FOG_VOLUMETRIC] = 1.0f;
  v[FOG_SAMPLES] = 10.0f;
  Aim(Vector(0.0f, 0.0f, 0.0f), Vector(1.0f, 0.0f, 0.0f));  // n = 10
  const struct {
    float thickness;
    int32_t calls;
  } kCases[] = {{1.0f, 10}, {5.0f, 2}, {10.0f, 1}, {2.5f, 4}};
  // Thickness 5 adds 0.5 a step and is full after two, 2.5 needs four steps, and 1 needs all ten.
  // The colour must be exactly 1 each time.
  for (const auto& c : kCases) {
    v[FOG_THICKNESS] = c.thickness;
    FakeRenderer::lightCalls = 0;
    fog.Sample(&record);
    EXPECT_EQ(FakeRenderer::lightCalls, c.calls) << c.thickness;
    test::ExpectVectorNear(record.color, 1.0f, 1.0f, 1.0f, 0.0f);
  }
}

TEST(FogSampleCountTest, DamagedSampleCountsAndFarPathsStayInRange) {
  const struct {
    double length;
    float samples;
    int32_t n;
  } kCases[] = {
      {1.0, 8.0f, 8},       {0.1, 8.0f, 4},        {10.0, 99.0f, 990},     {1.0, 1e9f, 99},
      {1.0, NAN, 4},        {1.0, -5.0f, 4},       {1.0, INFINITY, 99},    {1e6, 8.0f, 8000000},
      {1e12, 8.0f, INT32_MAX}, {INFINITY, 8.0f, 4}, {NAN, 8.0f, 4},        {-2.0, 8.0f, 16},
  };
  // The sample setting is capped at 99 and the product is never below 4: 1e9 samples over length 1
  // give 99, while 0.1 x 8 gives 4. A negative length counts by its size, an infinite or NaN
  // length gives 4, and a product too large for the integer ends at INT32_MAX.
  for (const auto& c : kCases) EXPECT_EQ(FogSampleCount(c.length, c.samples), c.n) << c.length << " " << c.samples;
}

TEST_F(VolumeShaderTest, FogInitBuildsTheLatticeThatOtherShadersThenUse) {
  // An earlier test in the same process may have built the lattice. Without it LatticeNoise
  // ignores the third coordinate and equals the 2D noise, which the first expectation confirms.
  FreeLatticeNoise();
  const float x = 3.7f, y = 1.2f;
  EXPECT_EQ(LatticeNoise(x, y, 5.0f), LatticeNoise2D(x, y));
  {
    // The inner scope ends the module before the last check, so its Free has already run by then.
    BoundModule fog(kFogShaderId);
    ASSERT_TRUE(fog.ready);
  }
  // Free leaves it.
  EXPECT_NE(LatticeNoise(x, y, 5.0f), LatticeNoise2D(x, y));
}

// Most calls here are made without expectations: the test passes when they return, whatever colour
// comes out.
TEST_F(VolumeShaderTest, DamagedBlocksNeverCrashOrRunAway) {
  Random random;
  // A fixed seed makes the random blocks the same on every run.
  random.Init(3);
  const float kFills[] = {NAN, INFINITY, -INFINITY, 1e38f, -1e38f, 0.0f};
  const struct {
    Vector from, to;
  } kRays[] = {
      {Vector(0, 5, 0), Vector(0, -1, 0)},
      {Vector(-2, -0.5f, -0.3f), Vector(2, -0.6f, 0.7f)},
      {Vector(0.1f, 0.2f, 0.3f), Vector(0.1f, 0.2f, 0.3f)},
  };
  for (int32_t id : {kColourShaderId, kFogShaderId, kEarthShaderId, kTerrainShaderId}) {
    BoundModule module(id);
    ASSERT_TRUE(module.ready) << id;
    // The eight negative rounds use random bits and the following six take one constant each, so
    // every module sees fourteen blocks.
    for (int32_t fill = -8; fill < int32_t(std::size(kFills)); ++fill) {
      for (float& v : module.values) {
        if (fill >= 0) {
          v = kFills[fill];
        } else {
          // Random bit patterns: any float, NaNs and infinities included.
          const uint32_t bits = uint32_t(random.Get01() * 4294967295.0);
          // Copying the bytes keeps the bit pattern; a conversion would turn it into an ordinary
          // number and never give a NaN.
          std::memcpy(&v, &bits, 4);
        }
      }
      float nine[9];
      module.table.MeanColors(&module.data, nine, &module.call);
      module.table.Flags(&module.data, &module.call);
      for (const auto& r : kRays) {
        // The third ray has no length, so Aim divides 0 by 0 and the direction becomes NaN, which
        // the modules must survive too.
        Aim(r.from, r.to);
        record.texturePoint = r.from;
        record.footprint = fill >= 0 ? Vector(kFills[fill], 0, 0) : Vector();
        module.Sample(&record);
        if (module.table.Bump) module.table.Bump(&module.data, &record, &module.call);
      }
    }
    // A block shorter than the module's leaves the record alone.
    ShaderData shortBlock;
    shortBlock.values = module.values.data();
    // One value too few is enough for BlockOf to return null, although the pointer itself is
    // valid. The colour set next must therefore come back unchanged, with no tolerance.
    shortBlock.count = module.data.count - 1;
    record.color = Vector(0.25f, 0.25f, 0.25f);
    module.table.VolumeSample(&shortBlock, &record, &module.call);
    test::ExpectVectorNear(record.color, 0.25f, 0.25f, 0.25f, 0.0f);
  }
}

}  // namespace volume_shaders_test
}  // namespace
}  // namespace vorlan
