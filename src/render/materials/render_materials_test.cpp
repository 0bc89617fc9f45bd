// The mixed and the default material over small test materials.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "materials/shading/render_services.h"
#include "render/materials/default_material.h"
#include "render/materials/material_test_support.h"
#include "render/materials/mixed_material.h"

namespace vorlan {
namespace {
namespace render_materials_test {

using testing::ScriptedMaterial;

void ExpectVector(const Vector& v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v.x, x, 1e-6f) << what;
  EXPECT_NEAR(v.y, y, 1e-6f) << what;
  EXPECT_NEAR(v.z, z, 1e-6f) << what;
}

// The mix keeps plain pointers to a and b, which are declared before current and so outlive it. A
// component changed after Mix is therefore seen by the existing mix, while the mix's own flag word
// stays as cached.
class MixedMaterialTest : public ::testing::Test {
 protected:
  // A new mix over a and b, its flag word cached; replaces the previous one.
  MixedMaterial& Mix(float v) {
    // emplace destroys the mix made before, so a reference from an earlier Mix call ends here.
    MixedMaterial& mixed = current.emplace(&a, &b, v);
    mixed.renderFlags = mixed.GetRenderFlags();
    return mixed;
  }
  // A record with both rays, reflection and transparency allowed.
  ShadingRecord Record() {
    ShadingRecord r;
    // The rays belong to the fixture and the record only points at them, so each call also resets
    // the directions seen by records handed out earlier.
    reflectedRay.direction.Set(0, 0, 1);
    transmittedRay.direction.Set(0, 1, 0);
    r.reflectedRay = &reflectedRay;
    r.transmittedRay = &transmittedRay;
    r.reflectionMode = 1;
    r.transparencyMode = 1;
    r.point = Vector(1, 2, 3);
    return r;
  }

  ScriptedMaterial a, b;
  std::optional<MixedMaterial> current;
  Ray reflectedRay, transmittedRay;
};

TEST_F(MixedMaterialTest, IsTypeSevenSevenSevenWithBothFlagWords) {
  a.SetFlagWord(VOL_REFLECTANCE | VOL_SURFACE);
  b.SetFlagWord(VOL_DISPLACEMENT);
  MixedMaterial mixed(&a, &b, 0.25f);
  EXPECT_EQ(mixed.GetType(), 777);
  EXPECT_EQ(mixed.GetRenderFlags(), VOL_REFLECTANCE | VOL_SURFACE | VOL_DISPLACEMENT);
  EXPECT_FLOAT_EQ(mixed.firstWeight, 0.75f);
  EXPECT_FLOAT_EQ(mixed.secondWeight, 0.25f);
  // Bit n stands for channel n: 0x4 is channel 2 in a, 0x10 is channel 4 in b. Either component is
  // enough for a 1; channel 3 is in neither.
  a.channels = 0x4;
  b.channels = 0x10;
  EXPECT_EQ(mixed.HasChannel(2), 1);
  EXPECT_EQ(mixed.HasChannel(4), 1);
  EXPECT_EQ(mixed.HasChannel(3), 0);
  EXPECT_EQ(mixed.MarkPartsUsed(), 1);
  EXPECT_EQ(a.usedInRender, 1);
  EXPECT_EQ(b.usedInRender, 1);
}

// With v = 0 the weights are 1 and 0, so B's colour and reflection drop out of the sums. B is
// still shaded and turns the shared ray to (1, 0, 0), which must not remain in the result.
TEST_F(MixedMaterialTest, AtZeroItShadesLikeTheFirstYetAsksTheSecond) {
  a.color = Vector(0.1f, 0.2f, 0.3f);
  b.color = Vector(0.9f, 0.9f, 0.9f);
  b.reflection = Vector(1, 1, 1);
  b.setsReflected = true;
  b.reflected.Set(1, 0, 0);
  b.SetFlagWord(VOL_REFLECTANCE);
  MixedMaterial& mixed = Mix(0.0f);
  ShadingRecord r = Record();
  mixed.Shade(&r);
  ExpectVector(r.color, 0.1f, 0.2f, 0.3f, "colour");
  ExpectVector(r.reflection, 0, 0, 0, "reflection");
  EXPECT_EQ(reflectedRay.direction.z, 1.0) << "A's direction: B's was taken back";
  EXPECT_EQ(a.shadeCalls, 1);
  EXPECT_EQ(b.shadeCalls, 1);
}

TEST_F(MixedMaterialTest, ReflectiveAndMatteHalveTheReflectionAndMeanTheDirection) {
  a.SetFlagWord(VOL_REFLECTANCE);
  a.reflection = Vector(0.8f, 0.6f, 0.4f);
  a.setsReflected = true;
  a.reflected.Set(1, 0, 0);
  a.color = Vector(1, 0, 0);
  b.color = Vector(0, 0, 1);
  MixedMaterial& mixed = Mix(0.5f);
  ShadingRecord r = Record();
  mixed.Shade(&r);
  ExpectVector(r.color, 0.5f, 0, 0.5f, "colour");
  ExpectVector(r.reflection, 0.4f, 0.3f, 0.2f, "reflection");
  // A turns the ray to (1, 0, 0), B leaves it at (0, 0, 1). The weighted sum (0.5, 0, 0.5) has
  // length sqrt(0.5), so normalising gives 0.5 / sqrt(0.5) = sqrt(0.5) on both axes.
  const double h = std::sqrt(0.5);
  EXPECT_NEAR(reflectedRay.direction.x, h, 1e-12);
  EXPECT_NEAR(reflectedRay.direction.z, h, 1e-12);

  // Without reflection for this hit, A's output stands.
  r = Record();
  r.reflectionMode = 0;
  mixed.Shade(&r);
  ExpectVector(r.reflection, 0.8f, 0.6f, 0.4f, "no reflection mode");
  EXPECT_EQ(reflectedRay.direction.x, 1.0);

  // Opposite directions sum to nothing: a zero direction for the renderer to replace.
  b.setsReflected = true;
  // 0.5 * (1, 0, 0) + 0.5 * (-1, 0, 0) has no length to normalise by, and the result must be zero
  // rather than NaN.
  b.reflected.Set(-1, 0, 0);
  r = Record();
  mixed.Shade(&r);
  EXPECT_EQ(reflectedRay.direction.x, 0.0);
  EXPECT_EQ(reflectedRay.direction.z, 0.0);
}

TEST_F(MixedMaterialTest, DisplacementAndBumpFollowWhoHasTheChannel) {
  a.displacement = Vector(10, 0, 0);
  b.displacement = Vector(0, 20, 0);
  // The point starts at (1, 2, 3) and moves by the weighted displacement: A alone at v = 0.25
  // gives x = 1 + 0.75 * 10 = 8.5, B alone y = 2 + 0.25 * 20 = 7. A alone at v = 1 has weight 0
  // and moves nothing. The last row, with no flag set, must equal the row with both.
  const struct {
    int32_t aFlags, bFlags;
    float v;
    Vector point;
  } cases[] = {
      {VOL_DISPLACEMENT, 0, 1.0f, Vector(1, 2, 3)},
      {VOL_DISPLACEMENT, 0, 0.25f, Vector(8.5f, 2, 3)},
      {0, VOL_DISPLACEMENT, 0.25f, Vector(1, 7, 3)},
      {VOL_DISPLACEMENT, VOL_DISPLACEMENT, 0.5f, Vector(6, 12, 3)},
      {0, 0, 0.5f, Vector(6, 12, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    a.SetFlagWord(c.aFlags);
    b.SetFlagWord(c.bFlags);
    MixedMaterial& mixed = Mix(c.v);
    ShadingRecord r = Record();
    mixed.Displace(&r);
    ExpectVector(r.point, c.point.x, c.point.y, c.point.z, "point");
  }
  a.SetFlagWord(VOL_BUMP);
  b.SetFlagWord(0);
  a.bumpNormal = Vector(1, 0, 0);
  MixedMaterial& mixed = Mix(0.5f);
  ShadingRecord r = Record();
  r.bump_n = Vector(0, 1, 0);
  mixed.Bump(&r);
  // Half of A's normal plus half of the incoming one; the mix does not bring it back to unit
  // length.
  ExpectVector(r.bump_n, 0.5f, 0.5f, 0, "bump normal");
}

TEST_F(MixedMaterialTest, TransparencyGenlockAndFogAreWeighted) {
  a.transparency = Vector(1, 1, 1);
  b.transparency = Vector(0.5f, 0.5f, 0.5f);
  a.genColor = Vector(0.2f, 0.2f, 0.2f);
  a.genRange = Vector(0.4f, 0.4f, 0.4f);
  b.genColor = Vector(0.6f, 0.6f, 0.6f);
  b.genRange = Vector(0.8f, 0.8f, 0.8f);
  a.fogColor = Vector(1, 0, 0);
  a.fogDistance = 100.0f;
  b.fogColor = Vector(0, 1, 0);
  b.fogDistance = 300.0f;

  a.SetFlagWord(VOL_TRANSPARENCY | VOL_GENLOCK | VOL_FOG);
  b.SetFlagWord(VOL_TRANSPARENCY | VOL_GENLOCK | VOL_FOG);
  // The weights are 0.75 and 0.25, so transparency is 0.75 * 1 + 0.25 * 0.5 = 0.875 and fog
  // distance 0.75 * 100 + 0.25 * 300 = 150.
  MixedMaterial& both = Mix(0.25f);
  ShadingRecord r = Record();
  both.GetTransparency(&r);
  ExpectVector(r.transparency, 0.875f, 0.875f, 0.875f, "both transparent");
  both.GetGenlock(&r);
  ExpectVector(r.gen_col, 0.3f, 0.3f, 0.3f, "both genlock colour");
  ExpectVector(r.gen_range, 0.5f, 0.5f, 0.5f, "both genlock range");
  Vector fog;
  float distance = 0.0f;
  both.GetFog(&fog, &distance);
  ExpectVector(fog, 0.75f, 0.25f, 0, "both fog");
  EXPECT_FLOAT_EQ(distance, 150.0f);

  a.SetFlagWord(VOL_TRANSPARENCY | VOL_GENLOCK | VOL_FOG);
  b.SetFlagWord(0);
  // With A alone, transparency and genlock range are scaled by its weight (0.75 * 0.4 = 0.3),
  // while genlock and fog colours stay whole. Fog distance is divided by weight + 0.001, so a
  // smaller share thins the fog and weight 0 still divides by something.
  MixedMaterial& first = Mix(0.25f);
  first.GetTransparency(&r);
  ExpectVector(r.transparency, 0.75f, 0.75f, 0.75f, "A only transparent");
  first.GetGenlock(&r);
  ExpectVector(r.gen_col, 0.2f, 0.2f, 0.2f, "A only genlock colour");
  ExpectVector(r.gen_range, 0.3f, 0.3f, 0.3f, "A only genlock range");
  first.GetFog(&fog, &distance);
  ExpectVector(fog, 1, 0, 0, "A only fog");
  EXPECT_FLOAT_EQ(distance, 100.0f / 0.751f);

  // A fog in B alone at v = 0 is thinned to B's distance / 0.001.
  a.SetFlagWord(0);
  b.SetFlagWord(VOL_FOG);
  MixedMaterial& second = Mix(0.0f);
  second.GetFog(&fog, &distance);
  ExpectVector(fog, 0, 1, 0, "B only fog");
  EXPECT_FLOAT_EQ(distance, 300.0f / 0.001f);
}

TEST_F(MixedMaterialTest, GlowChannelAndSurfaceSumsAreWeighted) {
  a.glow = GlowParams{1, Vector(1, 0, 0), 2.0f, 4.0f, 10.0f};
  b.glow = GlowParams{0, Vector(0, 1, 0), 6.0f, 8.0f, 30.0f};
  a.SetFlagWord(VOL_GLOW);
  b.SetFlagWord(VOL_GLOW);
  GlowParams g;
  Mix(0.5f).GetGlow(&g);
  EXPECT_EQ(g.plainColor, 1);
  ExpectVector(g.color, 0.5f, 0.5f, 0, "both glow colour");
  EXPECT_FLOAT_EQ(g.inner, 4.0f);
  EXPECT_FLOAT_EQ(g.radius, 20.0f);

  b.SetFlagWord(0);
  // A alone: inner and outer shrink by 0.75, but the radius stays at A's full 10.
  Mix(0.25f).GetGlow(&g);
  EXPECT_FLOAT_EQ(g.inner, 1.5f);
  EXPECT_FLOAT_EQ(g.outer, 3.0f);
  EXPECT_FLOAT_EQ(g.radius, 10.0f);

  a.SetFlagWord(0);
  // B's inner, 0.25 * 6, happens to be the same 1.5 as A alone gave, so outer and radius tell the
  // two cases apart.
  Mix(0.25f).GetGlow(&g);
  EXPECT_EQ(g.plainColor, 0) << "neither: as B only";
  EXPECT_FLOAT_EQ(g.inner, 1.5f);
  EXPECT_FLOAT_EQ(g.outer, 2.0f);
  EXPECT_FLOAT_EQ(g.radius, 30.0f);

  a.channelColor = Vector(1, 1, 1);
  Vector channel;
  Mix(0.25f).GetChannelColor(&channel, 2);
  ExpectVector(channel, 0.75f, 0.75f, 0.75f, "channel colour");

  for (int32_t i = 0; i < 4; ++i) {
    a.sums[i] = Vector(1, 1, 1);
    b.sums[i] = Vector(0, 0, float(i));
  }
  Vector sums[4];
  // Starting at 10 shows that the sums are added to, not overwritten. B's z differs per output, so
  // swapped outputs would show: the last one ends at 10 + 0.5 * 1 + 0.5 * 3 = 12.
  for (Vector& s : sums) s = Vector(10, 10, 10);
  Vector point, footprint, sample;
  Mix(0.5f).EvaluateChannels(&point, &footprint, &sample, 0.0f, 0, 1, 1, &sums[0], &sums[1], &sums[2], &sums[3]);
  for (int32_t i = 0; i < 4; ++i) ExpectVector(sums[i], 10.5f, 10.5f, 10.5f + 0.5f * float(i), "sum");
}

TEST(DefaultMaterialTest, PlainWhiteUnderTheLightsPlusAmbient) {
  DefaultMaterial material;
  EXPECT_EQ(material.GetType(), 888);
  EXPECT_EQ(material.GetRenderFlags(), 0x10001);
  for (int32_t channel = 0; channel < 12; ++channel) EXPECT_EQ(material.IsChannelUsed(channel), 0);

  ShadingRecord r;
  r.ambient = Vector(0.1f, 0.2f, 0.3f);
  material.Shade(&r);
  ExpectVector(r.color, 1.1f, 1.2f, 1.3f, "white default light");

  RenderServices& services = GetRenderServices();
  // Static, so the lambda can write it without a capture; the start value of -1 tells a call with
  // exponent 0 from no call.
  static float exponentSeen = -1.0f;
  services.ComputeIllumination.Set([](ShadingRecord*, Vector* diffuse, Vector* specular, float exponent) {
    *diffuse = Vector(0.25f, 0.5f, 0.0f);
    *specular = Vector(9, 9, 9);
    exponentSeen = exponent;
  });
  material.Shade(&r);
  ResetRenderServices();
  // Diffuse plus ambient, 0.25 + 0.1 in x; the specular of 9 must not show up.
  ExpectVector(r.color, 0.35f, 0.7f, 0.3f, "lit");
  EXPECT_EQ(exponentSeen, 0.0f) << "no highlight";
  ExpectVector(r.reflection, 0, 0, 0, "no reflection");
}

}  // namespace render_materials_test
}  // namespace
}  // namespace vorlan
