/*
 * Checks what StandardMaterial::Shade writes into a shading record: surface colour, reflection,
 * transparency and the ray that travels on through the surface. A test sets up the static fake
 * light, the material's channels and the record's inputs, calls Shade, and compares the outputs
 * with values worked out by hand. The same record is often shaded several times, so settings from
 * an earlier step stay in force until a test changes them. The refraction fixture builds on the
 * plain one and adds a transparent material.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "materials/shading/shading_test_support.h"
#include "materials/standard_material.h"
#include "materials/texture_test_support.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace standard_material_shading_test {

using test::ExpectVectorNear;
using test::FakeLight;
using test::Hit;
using test::ShaderLog;

class StandardShadingTest : public test::FakeLightTest {
 protected:
  void SetUp() override {
    FakeLightTest::SetUp();
    // The log and its answer are static and outlive a test, so they are put back to a known state
    // here; otherwise samples recorded by one test would show up in the next.
    ShaderLog::samples.clear();
    ShaderLog::answer = Vector(1.0f, 1.0f, 1.0f);
  }
  StandardMaterial material;  // white Color, nothing else
  Hit hit;
  // An alias for the record inside hit, so writing to r changes what hit holds. It must stay
  // declared after hit, because members are initialised in order of declaration.
  ShadingRecord& r = hit.record;
};

TEST_F(StandardShadingTest, DefaultMaterialTakesTheDiffuseLight) {
  FakeLight::diffuse = Vector(0.3f, 0.5f, 0.7f);
  // Values no result could have by accident: the black expected below shows that Shade overwrites
  // both outputs instead of leaving or adding to them.
  r.reflection = Vector(9, 9, 9);
  r.transparency = Vector(9, 9, 9);
  material.Shade(&r);
  ExpectVectorNear(r.color, 0.3f, 0.5f, 0.7f);
  ExpectVectorNear(r.reflection, 0, 0, 0);
  ExpectVectorNear(r.transparency, 0, 0, 0);
  ASSERT_EQ(FakeLight::exponents.size(), 1u);
  EXPECT_EQ(FakeLight::exponents[0], 0.0f) << "no highlight, no specular exponent";
  // The ambient light adds to the diffuse light before the colour multiplies.
  material.color.col = Vector(0.5f, 1.0f, 0.0f);
  r.ambient = Vector(0.1f, 0.1f, 0.1f);
  material.Shade(&r);
  // Red is (0.3 + 0.1) x 0.5 = 0.2, green (0.5 + 0.1) x 1 = 0.6, and blue is multiplied away by 0.
  ExpectVectorNear(r.color, 0.2f, 0.6f, 0.0f);
}

TEST_F(StandardShadingTest, UnlitColourIsTheClampedSumsOfColourAndLuminance) {
  // With lighting off, colour and luminance are taken as they are and the fake light must not be
  // asked.
  r.lighting = 0;
  r.mixColor = Vector(0.5f, 0.9f, 0.0f);
  material.color.col = Vector(0.7f, 0.2f, 0.1f);
  r.mixLuminance = Vector(0.8f, 0.0f, 0.0f);
  material.used[CHANNEL_LUMINANCE] = 1;
  material.luminance.col = Vector(0.3f, 0.3f, 0.3f);
  material.Shade(&r);
  // Each sum is clamped on its own; their sum is not.
  ExpectVectorNear(r.color, 2.0f, 1.3f, 0.4f);
  // The colour sum is (1.2, 1.1, 0.1), clamped to (1, 1, 0.1); the luminance sum is (1.1, 0.3,
  // 0.3), clamped to (1, 0.3, 0.3). Added, red reaches 2.0, which a clamp at the end would cut to
  // 1.
  EXPECT_TRUE(FakeLight::exponents.empty()) << "no light asked for";
  // Switching the channel off drops the material's own colour, but the mixed colour (0.5, 0.9, 0)
  // still counts.
  material.used[CHANNEL_COLOR] = 0;
  material.Shade(&r);
  ExpectVectorNear(r.color, 1.5f, 1.2f, 0.3f);
}

// The rows fix the formulas. The exponent is 2 / (width + 0.01) whenever the highlight is used,
// even if it ends up with no weight. Plastic adds specular x height x highlight colour on top of
// the lit colour. Metal weighs the diffuse light by the width and the specular light by (1 -
// width) x height, then multiplies both by the colour. In the last row red is 0.1 + 0.5 x 0.5 +
// 0.2 x 0.5 x 0.8 = 0.43.
TEST_F(StandardShadingTest, HighlightsPassTheirExponentAndWeighTheSpecularLight) {
  FakeLight::diffuse = Vector(0.5f, 0.5f, 0.5f);
  FakeLight::specular = Vector(0.2f, 0.4f, 0.8f);
  r.ambient = Vector(0.1f, 0.1f, 0.1f);
  material.color.col = Vector(1.0f, 0.5f, 0.0f);
  struct Case {
    const char* what;
    int32_t used, shader;
    float width, height;
    int32_t green;  // highlight colour (0, 1, 0)
    float exponent;
    Vector color;
  } cases[] = {
      {"no highlight", 0, 0, 0.3f, 1.0f, 0, 0.0f, {0.6f, 0.3f, 0.0f}},
      {"plastic", 1, 0, 0.3f, 1.0f, 0, 2.0f / 0.31f, {0.8f, 0.7f, 0.8f}},
      {"plastic, green highlight", 1, 0, 0.3f, 0.5f, 1, 2.0f / 0.31f, {0.6f, 0.5f, 0.0f}},
      {"metal of width 1: no highlight", 1, 1, 1.0f, 1.0f, 0, 2.0f / 1.01f, {0.6f, 0.3f, 0.0f}},
      {"metal tinted by the colour", 1, 1, 0.5f, 0.8f, 0, 2.0f / 0.51f, {0.43f, 0.255f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    material.used[CHANNEL_HIGHLIGHT] = c.used;
    material.highlight.shader = c.shader;
    material.highlight.width = c.width;
    material.highlight.height = c.height;
    material.used[CHANNEL_HIGHLIGHT_COLOR] = c.green;
    material.highlightColor.col = Vector(0.0f, 1.0f, 0.0f);
    // The list grows with every request for light, so it is emptied before each row; the size
    // check below then counts this row's request alone.
    FakeLight::exponents.clear();
    material.Shade(&r);
    ASSERT_EQ(FakeLight::exponents.size(), 1u);
    EXPECT_FLOAT_EQ(FakeLight::exponents[0], c.exponent);
    ExpectVectorNear(r.color, c.color.x, c.color.y, c.color.z, 1e-6f);
  }
}

TEST_F(StandardShadingTest, ReflectionIsItsSumWhenWantedAndBlackOtherwise) {
  // Blue lies above 1 on purpose: without the channel the mixed sum passes through unclamped.
  r.mixReflection = Vector(0.5f, 0.0f, 2.0f);
  material.Shade(&r);
  ExpectVectorNear(r.reflection, 0.5f, 0.0f, 2.0f);  // without the channel, as it is
  material.used[CHANNEL_REFLECTION] = 1;
  material.reflection.col = Vector(0.2f, 0.3f, 0.4f);
  material.reflection.col_s = 2.0f;
  material.Shade(&r);
  // With the channel on, colour x strength is added and the sum is clamped: 0.5 + 0.2 x 2 = 0.9,
  // and blue 2.0 + 0.8 is cut to 1.
  ExpectVectorNear(r.reflection, 0.9f, 0.6f, 1.0f);
  r.reflectionMode = 0;
  material.Shade(&r);
  ExpectVectorNear(r.reflection, 0, 0, 0);
}

// A glass of index 1.5 without Fresnel.
class RefractionTest : public StandardShadingTest {
 protected:
  // The base SetUp goes first so that the static fakes are reset before the material is made
  // transparent.
  void SetUp() override {
    StandardShadingTest::SetUp();
    material.used[CHANNEL_TRANSPARENCY] = 1;
    material.transparency.col = Vector(0.5f, 0.5f, 0.5f);
    material.transparency.n = 1.5f;
  }
  // The angle between a unit direction and the normal's line.
  static double SinToNormal(const DVector& d, const Vector& n) {
    // The absolute value makes the result the same for a normal pointing towards the ray or away
    // from it, so the tests can use it on both sides of the surface.
    const double c = std::fabs(d.x * n.x + d.y * n.y + d.z * n.z);
    // Rounding can push c a little above 1 for a direction along the normal; without the lower
    // bound the square root would give NaN.
    return std::sqrt(std::max(0.0, 1.0 - c * c));
  }
  static double Length(const DVector& d) { return std::sqrt(DVectorDot(d, d)); }
};

TEST_F(RefractionTest, RayFromAirBendsTowardsTheNormalBySnellsLaw) {
  for (int32_t i = 0; i < 10; ++i) {
    // Runs from 5 to 86 degrees, from nearly head on to nearly grazing.
    const double angle = (5.0 + 9.0 * i) * std::numbers::pi / 180.0;
    SCOPED_TRACE(angle);
    hit.SetDirection(std::sin(angle), 0.0, std::cos(angle));
    material.Shade(&r);
    const DVector& t = hit.transmitted.direction;
    EXPECT_EQ(hit.transmitted.mediumIndex, 1.5f);
    EXPECT_NEAR(Length(t), 1.0, 1e-9);
    EXPECT_GT(t.z, 0.0) << "goes on into the surface";
    EXPECT_GT(t.x, 0.0) << "on the same side";
    // Snell's law, sin(in) = 1.5 x sin(out). At 86 degrees the sine 0.998 becomes 0.665, so a ray
    // from air always finds a way in.
    EXPECT_NEAR(std::sin(angle), 1.5 * SinToNormal(t, r.bump_n), 1e-6);
    EXPECT_LT(SinToNormal(t, r.bump_n), std::sin(angle)) << "towards the normal";
  }
}

TEST_F(RefractionTest, RayFromInsideLeavesIntoAir) {
  // Inside, the ray runs along the outward normal.
  hit.SetNormal(Vector(0.0f, 0.0f, 1.0f));
  hit.in.mediumIndex = 1.5f;
  // 1.5 x sin(0.4) is about 0.58, below 1, so the ray can leave the glass.
  const double angle = 0.4;
  hit.SetDirection(std::sin(angle), 0.0, std::cos(angle));
  material.Shade(&r);
  const DVector& t = hit.transmitted.direction;
  EXPECT_EQ(hit.transmitted.mediumIndex, 1.0f);
  EXPECT_NEAR(1.5 * std::sin(angle), SinToNormal(t, r.bump_n), 1e-6);
  EXPECT_GT(t.z, 0.0);
  EXPECT_NEAR(Length(t), 1.0, 1e-9);
}

TEST_F(RefractionTest, GrazingRayFromInsideKeepsItsDirectionAndGetsNoFresnel) {
  material.transparency.fresnel = 1;
  hit.SetNormal(Vector(0.0f, 0.0f, 1.0f));
  hit.in.mediumIndex = 1.5f;
  hit.SetDirection(0.9, 0.0, std::sqrt(1.0 - 0.81));  // 1.5 x 0.9 > 1
  material.Shade(&r);
  // Compared exactly, not nearly: since 1.35 is no possible sine, there is no refracted direction,
  // and the incoming one must be passed on without any arithmetic on it.
  EXPECT_EQ(hit.transmitted.direction.x, 0.9);
  EXPECT_EQ(hit.transmitted.direction.z, std::sqrt(1.0 - 0.81));
  EXPECT_EQ(hit.transmitted.mediumIndex, 1.0f);
  // The whole 0.5 stays in the transparency; a Fresnel share would have moved part of it into the
  // reflection.
  ExpectVectorNear(r.transparency, 0.5f, 0.5f, 0.5f);
  ExpectVectorNear(r.reflection, 0, 0, 0);
}

TEST_F(RefractionTest, ModesBelowTwoAndEqualIndicesInAirBendNothing) {
  hit.SetDirection(0.6, 0.0, 0.8);
  r.transparencyMode = 1;
  material.Shade(&r);
  EXPECT_EQ(hit.transmitted.direction.x, 0.6);
  EXPECT_EQ(hit.transmitted.mediumIndex, 1.5f) << "the medium is set all the same";
  r.transparencyMode = 2;
  // Mode 2 would bend the ray, but with index 1 on both sides there is nothing to bend.
  material.transparency.n = 1.0f;
  material.Shade(&r);
  EXPECT_EQ(hit.transmitted.direction.x, 0.6);
  EXPECT_EQ(hit.transmitted.mediumIndex, 1.0f);
}

TEST_F(RefractionTest, NeighbourDirectionsBendWithTheirOwnNormals) {
  r.footprints = 1;
  // The main ray meets the surface head on and stays straight, so whatever bending shows up
  // belongs to the neighbours.
  hit.SetDirection(0.0, 0.0, 1.0);
  const float s = 0.5f, c = std::sqrt(1.0f - s * s);
  for (int32_t i = 0; i < 3; ++i) {
    hit.transmitted.neighbourDirections[i] = Vector(s, 0.0f, c);
    r.neighbourNormals[i] = Vector(0.0f, 0.0f, -1.0f);
  }
  // Exactly opposite to the third neighbour's direction, so this one meets its surface at a right
  // angle and must come out unchanged.
  r.neighbourNormals[2] = Vector(-s, 0.0f, -c);  // faces this neighbour head on
  material.Shade(&r);
  for (int32_t i = 0; i < 2; ++i) {
    const Vector& d = hit.transmitted.neighbourDirections[i];
    // The sine to the normal is 0.5 going in and 0.5 / 1.5 = 0.333 going out.
    EXPECT_NEAR(d.x, s / 1.5f, 1e-6f);
    EXPECT_NEAR(d.x * d.x + d.y * d.y + d.z * d.z, 1.0f, 1e-6f);
  }
  ExpectVectorNear(hit.transmitted.neighbourDirections[2], s, 0.0f, c, 1e-6f);
}

TEST_F(RefractionTest, FresnelAtNormalIncidenceMovesFourPercentIntoReflection) {
  material.transparency.fresnel = 1;
  material.Shade(&r);
  // Head on, the Fresnel share is ((1.5 - 1) / (1.5 + 1))^2 = 0.04. Of the 0.5 let through, 0.02
  // moves to the reflection and 0.48 remains.
  ExpectVectorNear(r.transparency, 0.48f, 0.48f, 0.48f, 1e-6f);
  ExpectVectorNear(r.reflection, 0.02f, 0.02f, 0.02f, 1e-6f);
  // Turning reflections off discards the moved share but does not give it back to the
  // transparency.
  r.reflectionMode = 0;
  material.Shade(&r);
  ExpectVectorNear(r.transparency, 0.48f, 0.48f, 0.48f, 1e-6f);
  ExpectVectorNear(r.reflection, 0, 0, 0);
  // Nothing let through: nothing to share.
  material.transparency.col = Vector();
  r.reflectionMode = 1;
  material.Shade(&r);
  ExpectVectorNear(r.reflection, 0, 0, 0);
}

TEST_F(RefractionTest, TransparencyNeedsTheModeAndAChannelOrAMixedSum) {
  r.transparencyMode = 0;
  material.Shade(&r);
  ExpectVectorNear(r.transparency, 0, 0, 0);
  EXPECT_EQ(hit.transmitted.mediumIndex, 1.0f) << "untouched";
  r.transparencyMode = 2;
  // The mode alone is not enough: with the channel off and nothing mixed in, the ray stays in its
  // medium.
  material.used[CHANNEL_TRANSPARENCY] = 0;
  material.Shade(&r);
  ExpectVectorNear(r.transparency, 0, 0, 0);
  EXPECT_EQ(hit.transmitted.mediumIndex, 1.0f) << "untouched";
  // A mixed layer's transparency alone lets light through, clamped.
  r.mixTransparency = Vector(2.0f, 0.25f, 0.0f);
  material.Shade(&r);
  ExpectVectorNear(r.transparency, 1.0f, 0.25f, 0.0f);
  // The index comes from the material even though its Transparency channel is off.
  EXPECT_EQ(hit.transmitted.mediumIndex, 1.5f);
}

}  // namespace standard_material_shading_test
}  // namespace
}  // namespace vorlan
