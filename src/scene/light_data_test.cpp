/*
 * Pins down LightData's defaults, its stored form and its flat value array. Written turns a record
 * into bytes, which then serve both as input for Read and as the means to compare two whole
 * records. The tests read such bytes at several levels, cut them short, or patch single integers
 * in them. The offsets used for patching rest on the level-3 layout, so a change to Write has to
 * move them too.
 */
#include "scene/light_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>

#include "scene/files/data_stream.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace light_data_test {

using testing::Bytes;

Bytes Written(const LightData& data) {
  return testing::WrittenBytes([&](DataStream* s) { data.Write(s); });
}

// The element arrays are filled even with both presets at 0. With reflex_count 14, reflexes[13] is
// the last one counted, yet reflexes[14] and reflexes[39] hold defaults as well.
TEST(LightDataTest, DefaultsHoldTheDefaultLensElementsWithoutAPreset) {
  const LightData d;
  EXPECT_EQ(d.glow_preset, 0);
  EXPECT_EQ(d.reflex_preset, 0);
  EXPECT_EQ(d.reflex_count, 14);
  EXPECT_EQ(d.glows[0].type, 1);
  EXPECT_FLOAT_EQ(d.glows[1].size, 0.18f);
  EXPECT_FLOAT_EQ(d.glows[1].color.x, 0.3f);
  EXPECT_EQ(d.glows[1].type, 3);
  EXPECT_EQ(d.glows[4].type, 0);
  EXPECT_FLOAT_EQ(d.beams[0].size, 0.35f);
  EXPECT_EQ(d.beams[0].type, 1);
  EXPECT_EQ(d.beams[0].random_distribution, 1);
  EXPECT_FLOAT_EQ(d.beams[3].thickness, 0.016f);
  EXPECT_EQ(d.beams[3].star_like, 1);
  EXPECT_EQ(d.beams[3].type, 0);
  EXPECT_FLOAT_EQ(d.reflexes[0].position, -0.2f);
  EXPECT_FLOAT_EQ(d.reflexes[13].size, 0.206f);
  EXPECT_EQ(d.reflexes[13].type, 11);
  EXPECT_FLOAT_EQ(d.reflexes[14].size, 0.2f);
  EXPECT_FLOAT_EQ(d.reflexes[39].color.z, 1.0f);
  EXPECT_EQ(d.ring_type, 1);
  EXPECT_FLOAT_EQ(d.ring_color.x, 0.25f);
  EXPECT_FLOAT_EQ(d.angle, 0.5236f);
  EXPECT_EQ(d.decrease, 1);
  EXPECT_EQ(d.softlight, 1);
  EXPECT_EQ(d.mapsize, 1);
}

// Below level 3 dust is read as one minus the stored value: 0.25 becomes 0.75 at levels 1 and 2
// and stays 0.25 at level 3. Level 0 takes neither dust nor volumetric, and display_length keeps
// its default 500 until level 2.
TEST(LightDataTest, LevelsDecideWhatIsReadAndOldDustIsInverted) {
  LightData stored;
  stored.dust = 0.25f;
  stored.display_length = 42.0f;
  stored.volumetric = 1;
  stored.color = Vector(0.5f, 0.25f, 0.125f);
  stored.beams[4].breaks = 7;
  stored.glows[4].r = 3.0f;
  const Bytes bytes = Written(stored);

  struct Case {
    int32_t level;
    float dust;
    float displayLength;
    int32_t volumetric;
  } cases[] = {{0, 0.0f, 500.0f, 0}, {1, 0.75f, 500.0f, 1}, {2, 0.75f, 42.0f, 1}, {3, 0.25f, 42.0f, 1}};
  for (const Case& c : cases) {
    LightData d;
    EXPECT_EQ(testing::ReadFromBytes(bytes, [&](DataStream* s) { EXPECT_EQ(d.Read(s, c.level), 1); }),
              FILE_RESULT_OK);
    EXPECT_FLOAT_EQ(d.dust, c.dust) << c.level;
    EXPECT_EQ(d.display_length, c.displayLength) << c.level;
    EXPECT_EQ(d.volumetric, c.volumetric) << c.level;
    EXPECT_EQ(d.beams[4].breaks, 7);
    EXPECT_EQ(d.glows[4].r, 3.0f);
    if (c.level == 3) {
      EXPECT_EQ(Written(d), bytes);
    }
  }

  // A level below 0 leaves the record at its defaults, yet Read answers 1 and the stream reports
  // no error.
  LightData untouched;
  EXPECT_EQ(testing::ReadFromBytes(bytes, [&](DataStream* s) { EXPECT_EQ(untouched.Read(s, -1), 1); }),
            FILE_RESULT_OK);
  EXPECT_EQ(Written(untouched), Written(LightData()));
  // The cuts leave nothing at all, part of a four-byte value, part of the reflexes, and all but
  // the last byte.
  for (size_t length : {size_t(0), size_t(30), size_t(500), bytes.size() - 1}) {
    LightData cut;
    EXPECT_NE(testing::ReadFromBytes(Bytes(bytes.begin(), bytes.begin() + length),
                                     [&](DataStream* s) { cut.Read(s, 3); }),
              FILE_RESULT_OK)
        << length;
  }
}

TEST(LightDataTest, ValuesTravelWithClampsAndSwitchedOffLensStrengths) {
  LightData d;
  float values[LightData::kValueCount];
  d.ToValues(values);
  EXPECT_EQ(values[10], 0.0f);
  EXPECT_EQ(values[11], 0.0f);
  // Each reflex takes five values from 24 on, so reflex 13 has its size at 24 + 65 + 1 = 90, and
  // the beams start behind 40 reflexes at 224.
  EXPECT_FLOAT_EQ(values[24 + 5 * 13 + 1], 0.206f);
  EXPECT_FLOAT_EQ(values[224], 0.35f);
  EXPECT_FLOAT_EQ(values[264 + 5 + 2], 0.3f);

  values[7] = 4.0f;
  values[6] = -1.0f;
  values[227] = 0.5f;
  // NaN fails every ordered comparison, so a clamp built only of less and greater tests could let
  // it through; it has to arrive as 0.
  values[0] = std::numeric_limits<float>::quiet_NaN();
  d.FromValues(values);
  EXPECT_FLOAT_EQ(d.angle, 3.141575f);
  EXPECT_FLOAT_EQ(d.distance, 0.001f);
  EXPECT_FLOAT_EQ(d.beams[0].thickness, 0.06f);
  EXPECT_EQ(d.glow_strength, 0.0f);
  EXPECT_EQ(d.color.x, 0.0f);
  EXPECT_EQ(d.reflex_count, 14);

  // While glow_preset is 0 the strength is handed out as 0; with a preset chosen the 2.0 shows.
  d.glow_preset = 2;
  d.glow_strength = 2.0f;
  d.ToValues(values);
  EXPECT_EQ(values[10], 2.0f);
}

TEST(LightDataTest, DefaultRecordHasItsFileForm) {
  const Bytes bytes = Written(LightData());
  // A wrong size ends the test here, before std::equal could run past a short record.
  ASSERT_EQ(bytes.size(), 1453u);
  const uint8_t start[] = {0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0, 0x42, 0xC8, 0, 0, 0x42, 0xC8, 0, 0,
                           0x42, 0xC8, 0, 0, 0x45, 0xFA, 0, 0, 0x3F, 0x06, 0x0A, 0xA6, 0x3F, 0x80, 0, 0, 0x42, 0xC8, 0, 0};
  EXPECT_TRUE(std::equal(std::begin(start), std::end(start), bytes.begin()));
}

// Byte offsets in the level-3 form.
constexpr size_t kLongsAt = 24 + 44;
// 68 + 24 + 9 + 24 = 125, with the ring type in the four bytes before it; 40 reflexes of 24 bytes
// put the beams at 1085.
constexpr size_t kReflexesAt = kLongsAt + 24 + 9 + 24;
constexpr size_t kBeamsAt = kReflexesAt + 40 * 24;

// Highest byte first; the unsigned cast makes -3 come out as FF FF FF FD.
void PutLong(Bytes& bytes, size_t at, int32_t v) {
  for (int32_t i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(uint32_t(v) >> (24 - 8 * i));
}

TEST(LightDataTest, ReadBringsIndicesAndCountsIntoTheirRanges) {
  struct Case {
    const char* what;
    size_t at;
    int32_t stored;
    int32_t LightData::*field;
    int32_t expected;
  } cases[] = {
      {"reflex count", kLongsAt + 12, 1000, &LightData::reflex_count, 40},
      {"reflex count", kLongsAt + 12, -3, &LightData::reflex_count, 0},
      {"glow preset", kLongsAt + 16, 99, &LightData::glow_preset, 23},
      {"reflex preset", kLongsAt + 20, 17, &LightData::reflex_preset, 16},
      {"map size", kLongsAt + 8, 7, &LightData::mapsize, 3},
      {"shadow", kLongsAt + 4, -1, &LightData::shadowmap, 0},
      {"decay", kLongsAt, 5, &LightData::decay, 4},
      {"ring type", kReflexesAt - 4, 5, &LightData::ring_type, 5},
  };
  const Bytes valid = Written(LightData());
  for (const Case& c : cases) {
    Bytes bytes = valid;
    PutLong(bytes, c.at, c.stored);
    LightData d;
    EXPECT_EQ(testing::ReadFromBytes(bytes, [&](DataStream* s) { d.Read(s, 3); }), FILE_RESULT_OK);
    EXPECT_EQ(d.*c.field, c.expected) << c.what << " " << c.stored;
  }

  Bytes bytes = valid;
  PutLong(bytes, kReflexesAt + 20, 99);          // lens type of reflex 0
  PutLong(bytes, kReflexesAt + 24 + 20, 13);     // reflex 1, the last shape
  PutLong(bytes, kBeamsAt + 3, -5);              // beams of beam 0
  PutLong(bytes, kBeamsAt + 7, 41);              // breaks of beam 0
  // Beams are 47 bytes apart, so this count lies at 1085 + 47 + 3 = 1135.
  PutLong(bytes, kBeamsAt + 47 + 3, 500);        // beams of beam 1
  PutLong(bytes, kBeamsAt + 43, 6);              // type of beam 0 stays
  LightData d;
  EXPECT_EQ(testing::ReadFromBytes(bytes, [&](DataStream* s) { d.Read(s, 3); }), FILE_RESULT_OK);
  // An unknown lens type falls back to 0, not to the highest valid 13, while beam counts go to the
  // nearer limit: -5 to 3, 500 to 200.
  EXPECT_EQ(d.reflexes[0].type, 0);
  EXPECT_EQ(d.reflexes[1].type, 13);
  EXPECT_EQ(d.beams[0].beams, 3);
  EXPECT_EQ(d.beams[0].breaks, 40);
  EXPECT_EQ(d.beams[1].beams, 200);
  EXPECT_EQ(d.beams[0].type, 6);

  // A valid record reads unchanged.
  LightData valid2;
  valid2.SetLensPresets(15, 16);
  valid2.glow_preset = 15;
  valid2.reflex_preset = 16;
  const Bytes written = Written(valid2);
  LightData again;
  EXPECT_EQ(testing::ReadFromBytes(written, [&](DataStream* s) { again.Read(s, 3); }), FILE_RESULT_OK);
  EXPECT_EQ(Written(again), written);
}

}  // namespace light_data_test
}  // namespace
}  // namespace vorlan
