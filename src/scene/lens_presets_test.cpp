/*
 * Drives LightData::SetLensPresets and the functions behind it, and compares the resulting lens
 * elements with expected values. Glow and reflex presets act on separate sides of the record, so
 * the test of one side also checks that the other is left alone. ActiveGlows and ActiveBeams turn
 * the switched-on elements into short strings, which lets one table row describe a preset. The
 * random reflexes are held to pinned numbers, to repeated and concurrent calls, and to a Python
 * script that recomputes them from the same seed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/math/random.h"
#include "scene/light_data.h"
#include "python_script.h"

namespace vorlan {
namespace {
namespace lens_presets_test {

bool InRange(float v, float low, float high) {
  return v >= low && v <= high;
}

bool ColourInRange(const Vector& c) {
  return InRange(c.x, 0, 1) && InRange(c.y, 0, 1) && InRange(c.z, 0, 1);
}

// What a glow preset switches on: "n:type" per glow, "n:beams/breaks" per beam,
// and the ring type.
struct GlowRow {
  int32_t preset;
  const char* glows;
  const char* beams;
  int32_t ring;
};

// Joins the glows of non-zero type in index order, numbered from 1 like the preset tables. Type 1
// in glows[0] and type 3 in glows[1] give "1:1 2:3"; with none active the string is empty.
std::string ActiveGlows(const LightData& d) {
  std::string out;
  for (int32_t i = 0; i < LightData::kGlowCount; ++i) {
    if (d.glows[i].type) out += (out.empty() ? "" : " ") + std::to_string(i + 1) + ":" + std::to_string(d.glows[i].type);
  }
  return out;
}

std::string ActiveBeams(const LightData& d) {
  std::string out;
  for (int32_t i = 0; i < LightData::kBeamCount; ++i) {
    const LensBeam& b = d.beams[i];
    if (!b.type) continue;
    out += (out.empty() ? "" : " ") + std::to_string(i + 1) + ":" + std::to_string(b.beams) + "/" +
           std::to_string(b.breaks);
  }
  return out;
}

TEST(LensPresetsTest, EachGlowPresetSwitchesOnItsElementsWithinTheirRanges) {
  // Preset 1 has no row because it keeps whatever the record holds. Preset 0 has one: it resets
  // the glow side and switches nothing on.
  const GlowRow rows[] = {
      {0, "", "", 0},
      {2, "1:1 2:3", "1:50/0", 1},
      {3, "1:2 2:4", "4:4/0 5:12/0", 1},
      {4, "1:1 2:3", "1:25/9 2:11/0", 1},
      {5, "1:1 2:3", "1:4/0 2:4/0 3:20/0", 1},
      {6, "1:1 2:1 3:3", "1:200/0 2:50/0", 0},
      {7, "1:1 2:3 3:1", "1:50/12 2:50/0", 0},
      {8, "1:1 2:4", "1:36/3 2:5/1", 0},
      {9, "1:1 2:4", "1:24/2 2:10/2 3:40/2", 0},
      {10, "1:3 2:1 3:1 4:1", "1:80/6 2:50/0", 0},
      {11, "1:1 2:1 3:3", "1:60/10 2:50/0", 0},
      {12, "1:4 2:4", "1:60/10 2:50/0", 0},
      {13, "1:1 2:3", "1:9/0", 0},
      {14, "1:1 3:3", "1:50/12", 0},
      {15, "1:1 2:3", "1:100/5 2:18/2 3:18/1 4:18/1", 0},
      {16, "1:1 2:3", "1:7/0", 0},
      {17, "1:4", "1:50/0 2:50/0", 1},
      {18, "1:1 2:1", "1:60/10 2:50/0", 0},
      {19, "1:1 2:1 3:3", "1:60/10 2:50/0", 0},
      {20, "1:1 2:3", "1:50/0", 1},
      {21, "", "1:50/8 2:50/8", 0},
      {22, "1:1", "1:60/10 5:60/0", 0},
      {23, "1:4 2:3", "1:50/0", 0},
  };
  for (const GlowRow& row : rows) {
    SCOPED_TRACE(row.preset);
    LightData d;
    // Marker values: glow_r has to be reset to 1, while the reflex count and size have to survive
    // because reflex preset 1 is passed.
    d.glow_r = 5.0f;
    d.reflex_count = 3;
    d.reflexes[0].size = 7.0f;
    d.SetLensPresets(row.preset, 1);
    EXPECT_EQ(ActiveGlows(d), row.glows);
    EXPECT_EQ(ActiveBeams(d), row.beams);
    EXPECT_EQ(d.ring_type, row.ring);
    EXPECT_EQ(d.glow_r, 1.0f);
    // The limits here and below are the ones FromValues clamps to, so the checked values pass
    // through it unchanged. Inactive elements are included, which covers the base state as well.
    for (const LensGlow& g : d.glows) {
      EXPECT_TRUE(InRange(g.size, 0, 10) && InRange(g.r, 0.1f, 10) && ColourInRange(g.color));
    }
    for (const LensBeam& b : d.beams) {
      EXPECT_TRUE(b.type == 0 || b.type == 1);
      EXPECT_TRUE(InRange(b.size, 0, 10) && InRange(b.r, 0.1f, 10) && ColourInRange(b.color));
      EXPECT_TRUE(InRange(b.width, 0.01f, 0.99f) && InRange(b.thickness, 0.01f, 0.06f));
    }
    EXPECT_TRUE(InRange(d.ring_size, 0, 10) && InRange(d.ring_r, 0.1f, 10) && ColourInRange(d.ring_color));
    // Manual reflexes stay as they were.
    EXPECT_EQ(d.reflex_count, 3);
    EXPECT_EQ(d.reflexes[0].size, 7.0f);
  }
  LightData red;
  red.SetLensPresets(20, 1);
  EXPECT_FLOAT_EQ(red.ring_size, 0.117f);
  // Preset 0 restores base values besides switching the types off: beams[3] has the star flag and
  // thickness 0.016 of its kBaseBeams row, and the ring is white although its type is 0.
  LightData inactive;
  inactive.SetLensPresets(0, 1);
  EXPECT_FLOAT_EQ(inactive.beams[3].thickness, 0.016f);
  EXPECT_EQ(inactive.beams[3].star_like, 1);
  EXPECT_EQ(inactive.ring_color.x, 1.0f);
}

// types is a set, so it tells which lens types occur, not how often or in which order.
struct ReflexRow {
  int32_t preset;
  int32_t count;
  std::set<int32_t> types;
  float reflexR;
};

TEST(LensPresetsTest, EachReflexPresetSetsItsCountLensTypesAndFactor) {
  const ReflexRow rows[] = {
      {2, 14, {0, 1, 2, 3, 4, 11}, 1.0f}, {3, 12, {1, 2, 3, 4}, 1.0f},  {4, 14, {3, 4}, 1.0f},
      {5, 16, {2, 3, 4}, 1.0f},           {6, 9, {1, 2, 3, 4, 13}, 1.0f}, {7, 9, {1, 2, 4, 13}, 1.0f},
      {8, 19, {1, 2, 3, 4}, 1.0f},        {9, 6, {1, 9, 12}, 0.6f},      {10, 12, {3, 4, 7}, 1.0f},
      {11, 13, {0, 1, 2, 3, 4, 11}, 1.0f}, {12, 12, {4}, 1.0f},          {13, 5, {4}, 1.0f},
      {14, 40, {3}, 1.0f},                {15, 40, {7}, 1.0f},           {16, 40, {4}, 1.0f},
  };
  for (const ReflexRow& row : rows) {
    SCOPED_TRACE(row.preset);
    LightData d;
    // Glow preset 5 switches on beams[2] and glows[1], which gives the comparisons at the end of
    // the loop active elements to look at.
    d.SetLensPresets(5, 1);
    const LightData glowsBefore = d;
    d.reflex_r = 4.0f;
    d.SetLensPresets(1, row.preset);
    EXPECT_EQ(d.reflex_count, row.count);
    EXPECT_FLOAT_EQ(d.reflex_r, row.reflexR);
    std::set<int32_t> types;
    for (int32_t i = 0; i < d.reflex_count; ++i) {
      const LensReflex& r = d.reflexes[i];
      types.insert(r.type);
      EXPECT_TRUE(InRange(r.position, -2.5f, 2.5f) && InRange(r.size, 0, 10) && ColourInRange(r.color)) << i;
    }
    EXPECT_EQ(types, row.types);
    // Unused reflexes are the base ones.
    for (int32_t i = d.reflex_count; i < LightData::kReflexCount; ++i) {
      // Presets 14 to 16 use all 40 elements, so this loop has no turn for them.
      EXPECT_EQ(d.reflexes[i].size, 0.2f);
      EXPECT_EQ(d.reflexes[i].type, 0);
    }
    // The glow side is untouched.
    EXPECT_EQ(ActiveGlows(d), ActiveGlows(glowsBefore));
    EXPECT_EQ(ActiveBeams(d), ActiveBeams(glowsBefore));
    EXPECT_EQ(d.beams[2].size, glowsBefore.beams[2].size);
    EXPECT_EQ(d.glows[1].color.y, glowsBefore.glows[1].color.y);
    EXPECT_EQ(d.ring_type, glowsBefore.ring_type);
  }

  LightData purple;
  purple.SetLensPresets(1, 13);
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(purple.reflexes[i].position, 0.2f * float(i + 1));
    EXPECT_EQ(purple.reflexes[i].size, 0.06f);
    EXPECT_EQ(purple.reflexes[i].color.x, 0.5f);
    EXPECT_EQ(purple.reflexes[i].color.y, 0.0f);
  }
}

TEST(LensPresetsTest, NoPresetStoresTheDefaultElementsButUsesNone) {
  LightData d;
  // Leaves another preset's elements behind, 19 reflexes among them, so that the next call has to
  // replace them.
  d.SetLensPresets(8, 8);
  d.SetLensPresets(0, 0);
  EXPECT_EQ(ActiveGlows(d), "");
  EXPECT_EQ(ActiveBeams(d), "");
  EXPECT_EQ(d.ring_type, 0);
  EXPECT_EQ(d.reflex_count, 0);
  // The constructor stores the Default elements through preset 2, which makes a fresh record the
  // reference. The preset lists 14 elements, hence the loop limit.
  const LightData defaults;
  for (int32_t i = 0; i < 14; ++i) {
    EXPECT_EQ(d.reflexes[i].position, defaults.reflexes[i].position) << i;
    EXPECT_EQ(d.reflexes[i].size, defaults.reflexes[i].size) << i;
    EXPECT_EQ(d.reflexes[i].type, defaults.reflexes[i].type) << i;
  }
  EXPECT_FLOAT_EQ(d.reflexes[13].size, 0.206f);
  EXPECT_EQ(d.reflexes[13].type, 11);
  // An index beyond the table behaves as no preset.
  LightData beyond;
  beyond.SetLensPresets(99, 99);
  EXPECT_EQ(ActiveGlows(beyond), "");
  EXPECT_EQ(beyond.reflex_count, 0);
}

TEST(LensPresetsTest, FlashlightReflexesAreFixedWhateverTheSharedGeneratorDid) {
  LightData first;
  first.SetLensPresets(1, 14);
  EXPECT_NEAR(first.reflexes[0].position, -0.956135, 1e-6);
  EXPECT_NEAR(first.reflexes[0].size, 0.019439, 1e-6);
  EXPECT_NEAR(first.reflexes[0].color.x, 0.022742, 1e-6);
  EXPECT_NEAR(first.reflexes[0].color.y, 0.034113, 1e-6);
  EXPECT_NEAR(first.reflexes[0].color.z, 0.076280, 1e-6);
  for (int32_t i = 0; i < 40; ++i) {
    // With i up to 39 the position 0.12 * draw - 1 + 0.02 * i runs from -1 to at most -0.22 + 0.12
    // = -0.1. That is outside the empty centre, so the sizes stay above 0.
    EXPECT_TRUE(InRange(first.reflexes[i].position, -1.0f, -0.1f)) << i;
    EXPECT_GT(first.reflexes[i].size, 0.0f) << i;
  }

  // Moves the shared generator to another state. Were the reflexes drawn from it, the comparisons
  // with first below would fail.
  SetRandomSeed(7);
  GetRandom01();
  LightData seven, sixteen;
  seven.SetLensPresets(1, 15);
  sixteen.SetLensPresets(1, 16);
  for (int32_t i = 0; i < 40; ++i) {
    // Exact equality holds because the three presets take the same draws in the same order; just
    // the lens type and the size formula depend on the preset.
    EXPECT_EQ(seven.reflexes[i].position, first.reflexes[i].position) << i;
    EXPECT_EQ(seven.reflexes[i].color.z, first.reflexes[i].color.z) << i;
    EXPECT_EQ(seven.reflexes[i].type, 7) << i;
    EXPECT_EQ(sixteen.reflexes[i].color.x, first.reflexes[i].color.x) << i;
    // The doubled size is computed from constants of its own, which round separately, so a small
    // tolerance is needed.
    EXPECT_NEAR(sixteen.reflexes[i].size, 2.0f * first.reflexes[i].size, 1e-6) << i;
  }
  EXPECT_NEAR(sixteen.reflexes[0].size, 0.038877, 1e-6);

  // Two threads at once make the same elements.
  std::vector<LightData> made(2);
  // Each thread writes its own record, so a difference would point to generator state shared
  // between the calls.
  std::thread a([&] { made[0].SetLensPresets(1, 14); });
  std::thread b([&] { made[1].SetLensPresets(1, 14); });
  a.join();
  b.join();
  for (const LightData& d : made) {
    for (int32_t i = 0; i < 40; ++i) EXPECT_EQ(d.reflexes[i].size, first.reflexes[i].size) << i;
  }
}

TEST(LensPresetsTest, RandomReflexesStopAtTheMostAndLeaveTheCentreEmpty) {
  std::vector<LensReflex> elements(200);
  int32_t count = -1;
  EXPECT_EQ(GetMaxRandomReflexes(), 150);
  EXPECT_EQ(MakeRandomReflexes(elements.data(), 0, &count, 200), 150);
  EXPECT_EQ(count, 150);
  for (int32_t i = 0; i < 150; ++i) {
    if (std::fabs(elements[i].position) < 0.1f) {
      EXPECT_EQ(elements[i].size, 0.0f) << i;
    }
  }
  // These elements lie in the gap whatever is drawn: for i 46 the position runs from -0.08 to
  // 0.04, for i 49 from -0.02 to 0.1.
  for (int32_t i = 46; i <= 49; ++i) EXPECT_EQ(elements[i].size, 0.0f) << i;
  EXPECT_EQ(elements[150].size, 0.0f);  // untouched

  elements[0].size = 5.0f;
  EXPECT_EQ(MakeRandomReflexes(elements.data(), 0, &count, 0), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(elements[0].size, 5.0f);

  // An unknown random type keeps position, size and lens type.
  elements[1] = LensReflex{0.5f, 0.25f, {}, 9};
  // Two are wanted so that index 1 is reached. The colour is not compared, because an unknown type
  // still gets a new one.
  MakeRandomReflexes(elements.data(), 5, &count, 2);
  EXPECT_EQ(elements[1].position, 0.5f);
  EXPECT_EQ(elements[1].size, 0.25f);
  EXPECT_EQ(elements[1].type, 9);
}

// The generator and the draw order written out again in Python.
constexpr const char kReflexOracle[] = R"PY(
import struct
def f32(v):
    return struct.unpack('f', struct.pack('f', v))[0]
state = 104640
def draw():
    global state
    state = (state * 69069 + 69069) & 0x7FFFFFFF
    return f32(state / 2147483648.0)
for i in range(40):
    position = 0.12 * draw() - 1 + 0.02 * i
    q = 0.4 + 0.01 * abs(i - 50)
    size = 0.006 + 0.03 * draw() * 0.7 * q
    if abs(position) < 0.1:
        size = 0.0
    if draw() < 0.8:
        c = draw()
        r5 = draw()
        colour = (0.03 * c, 0.045 * c, (r5 + 0.5) * 0.12 * c)
    else:
        r6 = draw()
        colour = (0.08 * r6, 0.12 * r6, 0.03 * r6)
    print('%.9f %.9f %.9f %.9f %.9f' % ((position, size) + colour))
)PY";

// The script rounds its draws to 32-bit floats but does the rest in double precision, hence the
// tolerance of 1e-6. Its first state is (104640 * 69069 + 69069) modulo 2147483648 = 784998285, a
// draw of 0.365543, so the first position is 0.12 * 0.365543 - 1 = -0.956135, the number pinned in
// the earlier test.
TEST(LensPresetsTest, FlashlightReflexesMatchAnIndependentGenerator) {
  const test::PythonResult result = test::RunPythonScript(kReflexOracle, "");
  ASSERT_TRUE(result.ran) << result.problem;
  LightData d;
  d.SetLensPresets(1, 14);
  std::istringstream lines(result.output);
  for (int32_t i = 0; i < 40; ++i) {
    double position = 0, size = 0, r = 0, g = 0, b = 0;
    ASSERT_TRUE(lines >> position >> size >> r >> g >> b) << i;
    const LensReflex& e = d.reflexes[i];
    EXPECT_NEAR(e.position, position, 1e-6) << i;
    EXPECT_NEAR(e.size, size, 1e-6) << i;
    EXPECT_NEAR(e.color.x, r, 1e-6) << i;
    EXPECT_NEAR(e.color.y, g, 1e-6) << i;
    EXPECT_NEAR(e.color.z, b, 1e-6) << i;
  }
}

TEST(LensPresetsTest, GlowElementShapesKeepSizeColourAndType) {
  struct Case {
    int32_t type, beams, breaks;
    float width, thickness, angle;
  } cases[] = {{0, 50, 0, 0.5f, 0.01f, 0.0f},       {3, 4, 0, 0.5f, 0.035f, 0.0f},
               {4, 36, 3, 0.94f, 0.01f, 3.19395f},  {5, 50, 12, 0.7f, 0.01f, 0.0f},
               {6, 100, 5, 0.02f, 0.06f, 0.2618f}};
  for (const Case& c : cases) {
    LightData d;
    // Size and type get marker values, because InitGlowElement rewrites the shape and has to leave
    // these two alone.
    d.beams[2].size = 0.9f;
    d.beams[2].type = 1;
    d.InitGlowElement(2, c.type);
    EXPECT_EQ(d.beams[2].beams, c.beams) << c.type;
    EXPECT_EQ(d.beams[2].breaks, c.breaks) << c.type;
    // Compared exactly, since the shape values are copied from a table without arithmetic.
    EXPECT_EQ(d.beams[2].width, c.width) << c.type;
    EXPECT_EQ(d.beams[2].thickness, c.thickness) << c.type;
    EXPECT_EQ(d.beams[2].angle, c.angle) << c.type;
    EXPECT_EQ(d.beams[2].size, 0.9f);
    EXPECT_EQ(d.beams[2].type, 1);
  }
}

}  // namespace lens_presets_test
}  // namespace
}  // namespace vorlan
