// The standard material's shading where textures take part: the environment
// picture, bump mapping, displacement, shadows, genlock and unlit channel colours.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "materials/shading/bump_gradient.h"
#include "materials/shading/shading_test_support.h"
#include "materials/standard_material.h"
#include "materials/texture_test_support.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace standard_material_channel_shading_test {

using test::ExpectVectorNear;
using test::Hit;
using test::ShaderLog;

// Gradient per unit of difference between two texel sums (red plus green plus blue). The picture
// tests multiply hand-worked differences by it: -96 gives about -0.00314.
constexpr float kTexelSumScale = 3.2679738562091506e-05f;

// A test sets up channels and the record, calls one operation of the material, then checks both
// the result and what the recording shader logged: coordinates, footprint and flags.
class ChannelShadingTest : public test::FakeLightTest {
 protected:
  void SetUp() override {
    FakeLightTest::SetUp();
    // The log is shared by the tests, so it is emptied here; otherwise checks on samples.size()
    // would count calls from earlier tests.
    ShaderLog::samples.clear();
    ShaderLog::answer = Vector(1.0f, 1.0f, 1.0f);
    ASSERT_NE(shader, nullptr);
  }
  // Declared before the material, which unlocks what its channels hold.
  test::ShaderPtr shader = test::MakeChannelShader(&ShaderLog::Record);
  StandardMaterial material;
  Hit hit;
  ShadingRecord& r = hit.record;
};

// Environment: a recording shader stands in for the picture.
class EnvironmentTest : public ChannelShadingTest {
 protected:
  void SetUp() override {
    ChannelShadingTest::SetUp();
    // With lighting and the colour channel off, Shade adds only mixColor and the luminance, so the
    // environment's term can be read straight from r.color.
    r.lighting = 0;
    material.used[CHANNEL_COLOR] = 0;
    material.used[CHANNEL_ENVIRONMENT] = 1;
    material.environment.resource = shader.get();
    material.environment.col = Vector(1.0f, 0.5f, 0.5f);
    material.environment.tex_s = 0.5f;
    material.environment.x_tiles = 2.0f;
    material.environment.y_tiles = 3.0f;
    ShaderLog::answer = Vector(0.8f, 0.8f, 0.4f);
  }
};

// Takes the unfiltered path, which mirrors the ray about bump_n. The ray is at right angles to the
// normal and keeps its direction: x over the horizontal length is 1, so u is 0; y is 0, so v is
// 0.5, and three tiles make it 1.5.
TEST_F(EnvironmentTest, MirrorDirectionPicksTheLongitudeAndLatitude) {
  hit.SetDirection(1.0, 0.0, 0.0);
  hit.SetNormal(Vector(0.0f, 1.0f, 0.0f));  // the mirror direction is (1, 0, 0)
  r.footprint = Vector(0.3f, 0.3f, 0.0f);
  material.Shade(&r);
  ASSERT_EQ(ShaderLog::samples.size(), 1u);
  const ChannelSample& s = ShaderLog::samples[0];
  EXPECT_FLOAT_EQ(s.u, 0.0f);
  EXPECT_FLOAT_EQ(s.v, 0.5f * 3.0f);
  EXPECT_EQ(s.du, 0.0f) << "a zero footprint";
  // luminance = tex_s x sample x colour
  ExpectVectorNear(r.color, 0.4f, 0.2f, 0.1f);

  // Straight up adds nothing.
  ShaderLog::samples.clear();
  // Mirrored about (0, 1, 0) this becomes (0, 1, 0). Its horizontal length is 0, so
  // EnvironmentCoordinates returns 0 and the picture is not sampled.
  hit.SetDirection(0.0, -1.0, 0.0);
  material.Shade(&r);
  EXPECT_TRUE(ShaderLog::samples.empty());
  ExpectVectorNear(r.color, 0, 0, 0);
}

// MIP or SAT, together with r.footprints and a reflected ray, selects the filtered path. It reads
// the reflected ray as given instead of mirroring, and takes the footprint from the extent of u
// and v over the ray and its neighbours.
TEST_F(EnvironmentTest, FilteredPathMeasuresTheNeighboursAcrossTheSeam) {
  material.environment.inter = TEXTURE_MIP;
  r.footprints = 1;
  // Just behind the seam at u = 1; two neighbours just past it at u = 0.
  hit.reflected.direction.Set(1.0, 0.0, -0.01);
  // Its u is 0.0016 against the ray's 0.9984. The gap exceeds 0.5, so 1 is added; without that
  // step the footprint would span almost the whole picture.
  hit.reflected.neighbourDirections[0] = Vector(1.0f, 0.0f, 0.01f);
  // The one counted neighbour off the horizon, so it alone sets dv: atan(0.02) / pi is 0.00637,
  // and three tiles times one half make it 0.00955.
  hit.reflected.neighbourDirections[1] = Vector(1.0f, 0.02f, 0.0f);
  hit.reflected.neighbourDirections[2] = Vector(0.0f, 1.0f, 0.0f);  // vertical: left out
  material.Shade(&r);
  ASSERT_EQ(ShaderLog::samples.size(), 1u);
  const ChannelSample& s = ShaderLog::samples[0];
  const double ua = 1.0 - std::atan(0.01) / (2.0 * std::numbers::pi);
  EXPECT_NEAR(s.u, ua * 2.0, 1e-5);
  EXPECT_NEAR(s.v, 1.5, 1e-6) << "horizontal";
  // u spans the seam: from just below 1 to just above it.
  EXPECT_NEAR(s.du, (1.0 + std::atan(0.01) / (2.0 * std::numbers::pi) - ua) * 2.0 * 0.5, 1e-5);
  EXPECT_NEAR(s.dv, std::atan(0.02) / std::numbers::pi * 3.0 * 0.5, 1e-5);
}

// Bump mapping over pictures: texel (x, y) of value x along u, y along v.
class BumpTest : public ChannelShadingTest {
 protected:
  void SetUp() override {
    ChannelShadingTest::SetUp();
    material.used[CHANNEL_BUMP] = 1;
    material.bumpChannel.bump = 20.0f;
  }
  void Bind(BitmapResource* picture, int32_t mode) {
    picture->PrepareFilter(mode);
    material.bumpChannel.resource = picture;
    material.bumpChannel.inter = mode;
  }
  void TearDown() override {
    // The test's local picture is gone by now, but the material lives until the fixture is
    // destroyed. Clearing the pointer keeps the material's destructor from reaching it.
    material.bumpChannel.resource = nullptr;
    ChannelShadingTest::TearDown();
  }
};

TEST_F(BumpTest, UniformPictureLeavesTheNormalInEveryFilterMode) {
  auto picture = MakeUniformTexture(8, 8, {90, 120, 200});
  for (int32_t mode = 0; mode <= 7; ++mode) {
    SCOPED_TRACE(mode);
    for (const int32_t wrap : {0, 1, 3}) {
      Bind(picture.get(), mode);
      r.layerFlags = wrap;
      // Bump changes bump_n in place, so each round needs a fresh normal.
      hit.SetNormal(Vector(0.0f, 0.0f, -1.0f));
      r.uvw = Vector(0.3f, 0.7f, 0.0f);
      material.Bump(&r);
      ExpectVectorNear(r.bump_n, 0.0f, 0.0f, -1.0f, 0.0f);
    }
  }
}

TEST_F(BumpTest, TexelFiltersDifferenceTexelSums) {
  // Sum 3 x^2 along u: the central difference at texel i is -12 i.
  auto picture = MakeTexture(16, 16, [](int32_t x, int32_t) { return Rgb{x * x, x * x, x * x}; });
  // x is in texels and is divided by the width of 16 for uvw. difference is the left sum minus the
  // right one: at texel 8, 3 x 49 - 3 x 81 = -96. At 8.25 interpolation gives -12 x 7.75 = -93.
  struct Case {
    int32_t mode;
    float x;
    float difference;
  } cases[] = {
      {TEXTURE_NONE, 8.25f, -96.0f},  // texel 8
      {TEXTURE_NONE, 8.75f, -96.0f},
      // Between texel centres: -12 (x - 0.5), interpolated.
      {TEXTURE_CIRCLE, 8.25f, -93.0f},
      {TEXTURE_SQUARE, 8.75f, -99.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Bind(picture.get(), c.mode);
    r.uvw = Vector(c.x / 16.0f, 0.5f, 0.0f);
    // Starting at 1 shows that BumpGradient writes gv even where the picture does not vary along
    // v.
    float gu = 1.0f, gv = 1.0f;
    BumpGradient(&material.bumpChannel, &r, &gu, &gv);
    EXPECT_NEAR(gu, c.difference * kTexelSumScale, 1e-7f);
    EXPECT_EQ(gv, 0.0f);
  }
}

TEST_F(BumpTest, LinearRampTiltsTheNormalAlongTheTangent) {
  // Texel sum rising by 3 per texel along u.
  auto picture = MakeTexture(16, 16, [](int32_t x, int32_t) { return Rgb{x, x, x}; });
  Bind(picture.get(), TEXTURE_NONE);
  float gu = 0.0f, gv = 0.0f;
  BumpGradient(&material.bumpChannel, &r, &gu, &gv);
  EXPECT_FLOAT_EQ(gu, -6.0f * float(3.2679738562091506e-05));
  // gu is about -0.000196. Bump subtracts 20 times that along bump_du, which moves bump_n by
  // +0.0039 in x.
  material.Bump(&r);
  // normal -= bump x (gu du + gv dv), not renormalised.
  ExpectVectorNear(r.bump_n, 20.0f * 6.0f * kTexelSumScale, 0.0f, -1.0f, 1e-7f);
  ExpectVectorNear(r.normal, 0.0f, 0.0f, -1.0f, 0.0f);
}

TEST_F(BumpTest, FilteredPicturesGiveNothingOutsideAnUntiledPicture) {
  auto picture = MakeTexture(16, 16, [](int32_t x, int32_t y) { return Rgb{x * 8, y * 4, 0}; });
  for (int32_t mode = TEXTURE_ALIAS1; mode <= TEXTURE_SAT; ++mode) {
    SCOPED_TRACE(mode);
    Bind(picture.get(), mode);
    float gu = 0.0f, gv = 0.0f;
    r.layerFlags = 0;
    r.uvw = Vector(0.5f, 0.5f, 0.0f);
    BumpGradient(&material.bumpChannel, &r, &gu, &gv);
    // The sign along u is opposite to that of TEXTURE_NONE, where a ramp rising along u gives a
    // negative gu. It matches the channel shader's gradient: positive for a rise along u, negative
    // for a rise along v.
    EXPECT_GT(gu, 0.0f) << "inside: one texel further is brighter";
    EXPECT_LT(gv, 0.0f) << "one texel up is darker";
    for (const Vector& outside : {Vector(1.2f, 0.5f, 0.0f), Vector(0.5f, -0.1f, 0.0f)}) {
      // On the first round gu and gv still hold the inside values, so the zeros must have been
      // written by the call.
      r.uvw = outside;
      BumpGradient(&material.bumpChannel, &r, &gu, &gv);
      EXPECT_EQ(gu, 0.0f);
      EXPECT_EQ(gv, 0.0f);
    }
    // A tiled picture repeats there.
    r.layerFlags = WRAP_TILE;
    r.uvw = Vector(1.5f, 0.5f, 0.0f);
    BumpGradient(&material.bumpChannel, &r, &gu, &gv);
    EXPECT_GT(gu, 0.0f);
  }
}

// Far and broken texture coordinates give a finite gradient in every filter
// mode (run under UBSan, an index out of range is reported), with and without
// the picture's pyramid and table.
TEST_F(BumpTest, FarAndBrokenCoordinatesGiveFiniteGradients) {
  // 2.2e8 fits a 32-bit integer, but times the width of 220 texels it is 4.84e10, which does not.
  // The plain 0.5 pairs the odd footprints with an ordinary coordinate.
  const float odd[] = {2.2e8f, -2.2e8f, 1e30f, -FLT_MAX, INFINITY, -INFINITY, NAN, 0.5f};
  for (bool built : {false, true}) {
    auto picture = MakeTexture(220, 9, [](int32_t x, int32_t y) { return Rgb{x, 3 * y, 7 * x % 256}; });
    for (int32_t mode = 0; mode <= 8; ++mode) {
      if (built) Bind(picture.get(), mode);
      material.bumpChannel.resource = picture.get();
      material.bumpChannel.inter = mode;
      for (const int32_t wrap : {0, 1, 3}) {
        r.layerFlags = wrap;
        for (float u : odd) {
          for (float d : {0.0f, 1e-4f, 1e30f, NAN}) {
            r.uvw = Vector(u, 0.5f, 0.0f);
            r.footprint = Vector(d, d, 0.0f);
            // NaN at the start makes the check fail if the call leaves a gradient unwritten.
            float gu = NAN, gv = NAN;
            BumpGradient(&material.bumpChannel, &r, &gu, &gv);
            EXPECT_TRUE(std::isfinite(gu) && std::isfinite(gv))
                << built << " mode " << mode << " wrap " << wrap << " u " << u << " d " << d;
            r.uvw = Vector(0.5f, u, 0.0f);
            BumpGradient(&material.bumpChannel, &r, &gu, &gv);
            EXPECT_TRUE(std::isfinite(gu) && std::isfinite(gv))
                << built << " mode " << mode << " wrap " << wrap << " v " << u << " d " << d;
          }
        }
      }
    }
  }
}

TEST_F(BumpTest, ChannelShaderIsDifferencedAtFourPointsWithoutWrapFlags) {
  // Brightness u + 2 v.
  auto ramp = test::MakeChannelShader([](ShaderData*, ChannelSample* s, ShaderCallRecord*) {
    ShaderLog::samples.push_back(*s);
    s->color = Vector(s->u, 2.0f * s->v, 0.0f);
  });
  material.bumpChannel.resource = ramp.get();
  r.layerFlags = WRAP_TILE | WRAP_MIRROR;
  r.uvw = Vector(0.25f, 0.75f, 0.5f);
  r.footprint = Vector(0.125f, 0.0625f, 0.0f);
  float gu = 0.0f, gv = 0.0f;
  BumpGradient(&material.bumpChannel, &r, &gu, &gv);
  // Samples 0.01 to either side of the point differ by 0.02 in u and by 0.04 in 2 v. Four samples
  // at 0.01 each also give the offset sum of 0.04.
  EXPECT_NEAR(gu, 0.02f * 0.025f, 1e-7f);
  EXPECT_NEAR(gv, -0.04f * 0.025f, 1e-7f);
  ASSERT_EQ(ShaderLog::samples.size(), 4u);
  float offsets = 0.0f;
  for (const ChannelSample& s : ShaderLog::samples) {
    EXPECT_EQ(s.flags, 0);
    EXPECT_EQ(s.du, 0.125f) << "the record's footprint";
    offsets += std::fabs(s.u - 0.25f) + std::fabs(s.v - 0.75f);
  }
  EXPECT_NEAR(offsets, 0.04f, 1e-6f);
}

TEST_F(ChannelShadingTest, DisplacementMovesAlongTheDirectionByItsHeight) {
  auto white = MakeUniformTexture(4, 4, {255, 255, 255});
  material.used[CHANNEL_DISPLACEMENT] = 1;
  material.displacement.resource = white.get();
  // Neither colour, brightness nor texture strength take part.
  material.displacement.col = Vector();
  material.displacement.col_s = 0.0f;
  material.displacement.tex_s = 0.1f;
  r.point = Vector(1.0f, 2.0f, 3.0f);
  r.displacementDirection = Vector(0.6f, 0.0f, 0.8f);
  material.Displace(&r);
  // White averages to 1, and the default strength times height comes to 5: 5 x 0.6 = 3 in x and 5
  // x 0.8 = 4 in z. Changing those defaults changes this result.
  ExpectVectorNear(r.point, 1.0f + 3.0f, 2.0f, 3.0f + 4.0f, 1e-5f);
  material.displacement.resource = nullptr;

  // The sampler gets the layer's wrap flags, but only the mirror bit from 6 up.
  material.displacement.resource = shader.get();
  for (const int32_t flags : {0, 1, 3, 6, 7}) {
    r.layerFlags = flags;
    r.footprint = Vector(0.5f, 0.5f, 0.5f);
    material.Displace(&r);
    EXPECT_EQ(ShaderLog::samples.back().flags, flags >= 6 ? 2 : flags);
    EXPECT_EQ(ShaderLog::samples.back().du, 0.0f) << "a zero footprint";
  }
}

TEST_F(ChannelShadingTest, ShadowTransparencyIsTheClampedSumWithoutRefraction) {
  // 1.5 lies above the 0..1 range on purpose: the mix passes through unclamped while the channel
  // is unused, and is clamped once the channel is added.
  r.mixTransparency = Vector(1.5f, 0.2f, 0.0f);
  material.GetTransparency(&r);
  {
    SCOPED_TRACE("unchanged without the channel");
    ExpectVectorNear(r.transparency, 1.5f, 0.2f, 0.0f);
  }
  material.used[CHANNEL_TRANSPARENCY] = 1;
  material.transparency.col = Vector(0.1f, 0.3f, 0.2f);
  // The index and Fresnel term matter in Shade, but GetTransparency uses neither, so the
  // transmitted ray keeps its medium index of 1.
  material.transparency.n = 1.5f;
  material.transparency.fresnel = 1;
  material.transparency.tex_s = 0.5f;
  material.transparency.resource = shader.get();
  ShaderLog::answer = Vector(0.2f, 0.2f, 0.2f);
  material.GetTransparency(&r);
  // 1.5 + 0.1 + 0.5 x 0.2 = 1.7 is clamped to 1; the others are 0.2 + 0.3 + 0.1 and 0 + 0.2 + 0.1.
  ExpectVectorNear(r.transparency, 1.0f, 0.6f, 0.3f);
  EXPECT_EQ(hit.transmitted.mediumIndex, 1.0f);
}

TEST_F(ChannelShadingTest, GenlockGivesTheKeyDifferenceOrNoRange) {
  r.gen_col = Vector(0.7f, 0.7f, 0.7f);
  material.GetGenlock(&r);
  ExpectVectorNear(r.gen_range, -1.0f, -1.0f, -1.0f);
  ExpectVectorNear(r.gen_col, 0.7f, 0.7f, 0.7f);
  material.used[CHANNEL_GENLOCK] = 1;
  material.genlock.resource = shader.get();
  material.genlock.col = Vector(0.1f, 0.2f, 0.3f);
  material.genlock.delta = Vector(0.05f, 0.1f, 0.15f);
  ShaderLog::answer = Vector(0.5f, 0.6f, 0.7f);
  r.footprint = Vector(0.25f, 0.25f, 0.0f);
  r.layerFlags = 7;
  material.GetGenlock(&r);
  // The sample minus the key colour: 0.5 - 0.1, 0.6 - 0.2 and 0.7 - 0.3. Unlike Displace,
  // GetGenlock hands the sampler the record's own footprint, but both reduce layer flags of 6 and
  // above to the mirror bit.
  ExpectVectorNear(r.gen_col, 0.4f, 0.4f, 0.4f);
  ExpectVectorNear(r.gen_range, 0.05f, 0.1f, 0.15f);
  EXPECT_EQ(ShaderLog::samples.back().du, 0.25f) << "the record's footprint";
  EXPECT_EQ(ShaderLog::samples.back().flags, 2);
}

TEST_F(ChannelShadingTest, UnlitChannelsAddOnlyWhatIsUsedWantedAndBound) {
  material.used[CHANNEL_REFLECTION] = 1;
  material.reflection.col = Vector(0.5f, 0.5f, 0.5f);
  material.reflection.tex_s = 0.5f;
  material.reflection.resource = shader.get();
  // A texture that did not bind: no mean colour in its place.
  std::snprintf(material.color.tex, sizeof(material.color.tex), "missing.png");
  // Shade would add this mean times tex_s for a named texture that gives no sample.
  // EvaluateChannels adds nothing, so red ends at 0.5 + 0.25 = 0.75.
  material.color.meanColor = Vector(0.9f, 0.0f, 0.0f);
  material.color.col = Vector(0.25f, 0.25f, 0.25f);
  Vector uvw(0.5f, 0.5f, 0.0f), footprint, further;
  Vector color(0.5f, 0.0f, 0.0f), luminance(0.1f, 0.1f, 0.1f), transparency(0.3f, 0.3f, 0.3f),
      reflection(0.6f, 0.0f, 0.0f);
  material.EvaluateChannels(&uvw, &footprint, &further, 0.0f, 0, 1, 1, &color, &luminance,
                            &transparency, &reflection);
  ExpectVectorNear(color, 0.75f, 0.25f, 0.25f);
  {
    SCOPED_TRACE("not used");
    ExpectVectorNear(luminance, 0.1f, 0.1f, 0.1f);
  }
  {
    SCOPED_TRACE("not used");
    ExpectVectorNear(transparency, 0.3f, 0.3f, 0.3f);
  }
  {
    SCOPED_TRACE("clamped");
    // Red is 0.6 + 0.5 + 0.5 x 1 = 1.6 before clamping; green and blue reach exactly 1.
    ExpectVectorNear(reflection, 1.0f, 1.0f, 1.0f);
  }
  // The sums go in again as the first call left them. Adding the colour once more would give 1 in
  // red and 0.5 in green and blue.
  material.EvaluateChannels(&uvw, &footprint, &further, 0.0f, 0, 1, 0, &color, &luminance,
                            &transparency, &reflection);
  {
    SCOPED_TRACE("colours not wanted");
    ExpectVectorNear(color, 0.75f, 0.25f, 0.25f);
  }
}

}  // namespace standard_material_channel_shading_test
}  // namespace
}  // namespace vorlan
