// Flare elements and beam glows of a lens light, and the light axes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "render/convert/render_light.h"
#include "scene/light_data.h"

namespace vorlan {
namespace {
namespace lens_elements_test {

// Counts, then fills into arrays of exactly the counted size.
struct Lens {
  // The vectors must have their final size before their data pointers go into the lens record,
  // because a later resize could move the storage.
  explicit Lens(const LightData& data) {
    CountLensElements(&data, &lens);
    elements.resize(size_t(lens.elementCount));
    glows.resize(size_t(lens.glowCount));
    lens.elements = elements.data();
    lens.glows = glows.data();
    EXPECT_EQ(FillLensElements(&data, &lens), 1);
  }
  LensLight lens{};
  std::vector<LensElement> elements;
  std::vector<render::LensGlow> glows;
};

// Switches off every disc, beam and the ring whatever the defaults hold, so a test sees only the
// parts it turns on itself. The glow strength keeps its default.
LightData GlowOnly() {
  LightData d;
  d.glow_preset = 1;
  for (LensGlow& disc : d.glows) disc.type = 0;
  for (LensBeam& beam : d.beams) beam.type = 0;
  d.ring_type = 0;
  return d;
}

// Compares each element with a direct call to MakeRandomReflexes, which relies on that call giving
// the same reflexes for the same preset.
TEST(LensElementsTest, RandomReflexPresetsIgnoreTheStoredReflexes) {
  for (int32_t preset = 14; preset <= 16; ++preset) {
    SCOPED_TRACE(preset);
    LightData d;
    d.reflex_preset = preset;
    d.reflex_strength = 2.0f;
    d.reflex_r = 0.5f;
    // The stored values are decoys: using them would give 3 elements, the first at position 99.
    d.reflex_count = 3;
    d.reflexes[0].position = 99.0f;
    const Lens made(d);
    ASSERT_EQ(made.lens.elementCount, 150);
    LensReflex expected[200];
    int32_t count = 0;
    MakeRandomReflexes(expected, preset - 14, &count, 200);
    ASSERT_EQ(count, 150);
    for (int32_t k = 0; k < count; ++k) {
      const LensElement& e = made.elements[size_t(k)];
      EXPECT_FLOAT_EQ(e.position, expected[k].position);
      EXPECT_FLOAT_EQ(e.size, expected[k].size);
      // The strength of 2 doubles the colour, while position and size pass through unscaled.
      EXPECT_FLOAT_EQ(e.colour.x, expected[k].color.x * 2.0f);
      EXPECT_EQ(e.kind, ReflexSpriteKind(expected[k].type));
      // The ratio comes from the light's reflex_r and is the same for all reflexes.
      EXPECT_FLOAT_EQ(e.ratio, 0.5f);
    }
  }
}

TEST(LensElementsTest, StoredReflexCountIsKeptWithinTheRecord) {
  const struct {
    int32_t stored;
    int32_t used;
  } cases[] = {{1000, 40}, {-5, 0}, {7, 7}, {40, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    LightData d;
    d.reflex_preset = 3;
    d.reflex_count = c.stored;
    // Each size equals its index, so the last element tells where the fill stopped: a stored count
    // of 1000 is cut to 40 and ends at size 39.
    for (int32_t k = 0; k < LightData::kReflexCount; ++k) d.reflexes[k].size = float(k);
    const Lens made(d);
    ASSERT_EQ(made.lens.elementCount, c.used);
    // Calling back() on an empty vector is undefined, so the -5 case stops at the count.
    if (c.used > 0) {
      EXPECT_FLOAT_EQ(made.elements.back().size, float(c.used - 1));
    }
  }
}

TEST(LensElementsTest, GlowDiscsAndRingsBecomeTheirSprites) {
  LightData d = GlowOnly();
  d.glow_strength = 0.5f;
  d.glow_r = 2.0f;
  // Puts types 1 to 4 in the first four slots. Their ratio becomes 1.5 * 2.0 = 3.0 and their
  // colour 1 * 0.5 = 0.5.
  for (int32_t t = 1; t <= 4; ++t) {
    d.glows[t - 1].type = t;
    d.glows[t - 1].r = 1.5f;
    d.glows[t - 1].color = Vector(1, 1, 1);
  }
  // A negative type is still nonzero, so it takes an element and gets sprite 0.
  d.glows[4].type = -3;
  const struct {
    int32_t ring;
    int32_t kind;
  } rings[] = {{1, 0}, {2, 11}, {6, 0}};
  // Only ring type 2 has a sprite of its own. The six elements are four known discs, the unknown
  // disc and the ring, which comes last.
  for (const auto& ring : rings) {
    SCOPED_TRACE(ring.ring);
    d.ring_type = ring.ring;
    d.ring_r = 0.25f;
    const Lens made(d);
    ASSERT_EQ(made.lens.elementCount, 6);
    for (int32_t t = 1; t <= 4; ++t) {
      EXPECT_EQ(made.elements[size_t(t - 1)].kind, 13 + t);
      EXPECT_FLOAT_EQ(made.elements[size_t(t - 1)].ratio, 3.0f);
      EXPECT_FLOAT_EQ(made.elements[size_t(t - 1)].colour.y, 0.5f);
      EXPECT_FLOAT_EQ(made.elements[size_t(t - 1)].position, 0.0f);
    }
    EXPECT_EQ(made.elements[4].kind, 0) << "an unknown disc type";
    EXPECT_EQ(made.elements[5].kind, ring.kind);
    // The ring's own ratio is multiplied by the glow ratio: 0.25 * 2.0 = 0.5.
    EXPECT_FLOAT_EQ(made.elements[5].ratio, 0.5f);
  }
}

TEST(LensElementsTest, BeamGlowsMapTheLightsBeamFields) {
  LightData d = GlowOnly();
  d.glow_strength = 2.0f;
  d.glow_r = 3.0f;
  // Slot 2 is used on purpose of packing: the only active beam must appear at index 0 of the
  // output.
  LensBeam& beam = d.beams[2];
  beam.type = 4;
  beam.random_distribution = 1;
  beam.random_length = 0;
  beam.star_like = 1;
  beam.beams = 999;
  beam.breaks = 7;
  beam.size = 0.4f;
  beam.r = 0.5f;
  // The light's width becomes the glow's gap and its thickness the glow's width. The two values
  // differ, so swapped fields would show up.
  beam.width = 0.1f;
  beam.thickness = 0.02f;
  beam.angle = 1.25f;
  beam.color = Vector(0.25f, 0.5f, 1.0f);
  const Lens made(d);
  EXPECT_EQ(made.lens.elementCount, 0);
  ASSERT_EQ(made.lens.glowCount, 1);
  const render::LensGlow& g = made.glows[0];
  EXPECT_FLOAT_EQ(g.colour.z, 2.0f);
  EXPECT_FLOAT_EQ(g.size, 0.4f);
  // 0.5 from the beam times 3.0 from the light.
  EXPECT_FLOAT_EQ(g.ratio, 1.5f);
  EXPECT_FLOAT_EQ(g.gap, 0.1f);
  EXPECT_FLOAT_EQ(g.width, 0.02f);
  EXPECT_FLOAT_EQ(g.rotation, 1.25f);
  EXPECT_EQ(g.randomAngles, 1);
  EXPECT_EQ(g.randomLengths, 0);
  EXPECT_EQ(g.tapered, 1);
  // The beam number is passed on without a limit.
  EXPECT_EQ(g.beamCount, 999);
  EXPECT_EQ(g.groups, 7);

  d.glow_strength = 0.0f;
  EXPECT_EQ(Lens(d).lens.glowCount, 0) << "no glow strength, no beams";
}

TEST(LensElementsTest, SpriteKindsOfReflexLensTypes) {
  // Pairs of lens type and expected sprite, with both ends of the range 1 to 13 and the values
  // just outside it.
  const int32_t cases[][2] = {{0, 0}, {1, 1}, {7, 7}, {13, 13}, {14, 0}, {-1, 0}, {1000, 0}};
  for (const auto& c : cases) EXPECT_EQ(ReflexSpriteKind(c[0]), c[1]) << c[0];
}

TEST(OrthonormalizeAxesTest, KeepsTheThirdAxisAndFallsBackToIdentity) {
  // The first argument is the offset. The axes are only scaled, by 2, 3 and 4, so normalizing must
  // give the identity.
  Matrix m(Vector(5, 6, 7), Vector(2, 0, 0), Vector(0, 3, 0), Vector(0, 0, 4));
  OrthonormalizeAxes(&m);
  const Matrix identity;
  // Compares bytes across three adjacent vectors, so even a negative zero would fail.
  EXPECT_EQ(std::memcmp(&m.v1, &identity.v1, 3 * sizeof(Vector)), 0);
  EXPECT_FLOAT_EQ(m.offset.y, 6.0f);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In order: a zero third axis, a first axis parallel to the third, a NaN in the first axis and a
  // NaN in the third.
  const Matrix degenerate[] = {
      Matrix(Vector(), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 0)),
      Matrix(Vector(), Vector(0, 0, 2), Vector(0, 1, 0), Vector(0, 0, 1)),
      Matrix(Vector(), Vector(nan, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)),
      Matrix(Vector(), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, nan)),
  };
  for (Matrix d : degenerate) {
    OrthonormalizeAxes(&d);
    EXPECT_EQ(std::memcmp(&d.v1, &identity.v1, 3 * sizeof(Vector)), 0);
  }

  // A tilted, scaled frame: the second axis is rebuilt from the third and first.
  Matrix tilted(Vector(), Vector(3, 0, 3), Vector(0, 5, 0), Vector(-2, 0, 2));
  // v3 (-2, 0, 2) becomes (-h, 0, h). Its cross product with (3, 0, 3) points along +y, and y
  // cross z then gives (h, 0, h).
  OrthonormalizeAxes(&tilted);
  const float h = std::sqrt(0.5f);
  EXPECT_NEAR(tilted.v3.x, -h, 1e-6f);
  EXPECT_NEAR(tilted.v3.z, h, 1e-6f);
  EXPECT_NEAR(tilted.v1.x, h, 1e-6f);
  EXPECT_NEAR(tilted.v1.z, h, 1e-6f);
  EXPECT_NEAR(std::fabs(tilted.v2.y), 1.0f, 1e-6f);
}

}  // namespace lens_elements_test
}  // namespace
}  // namespace vorlan
