/*
 * Checks the environment record's stored bytes and its exchange of float values. Distinct supplies
 * a record to write, and the bytes are either examined at fixed offsets by RealAt and LongAt or
 * compared as a whole. Comparing written bytes stands in for comparing records, because Write
 * covers every field.
 */
#include "scene/enviroment_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/files/data_stream.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace enviroment_info_test {

using testing::Bytes;

// Puts four bytes together with the most significant first, then copies the bits into a float, as
// a cast would convert the number instead.
float RealAt(const Bytes& bytes, size_t offset) {
  const uint32_t bits = uint32_t(bytes[offset]) << 24 | uint32_t(bytes[offset + 1]) << 16 |
                        uint32_t(bytes[offset + 2]) << 8 | uint32_t(bytes[offset + 3]);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

int32_t LongAt(const Bytes& bytes, size_t offset) {
  return int32_t(uint32_t(bytes[offset]) << 24 | uint32_t(bytes[offset + 1]) << 16 |
                 uint32_t(bytes[offset + 2]) << 8 | uint32_t(bytes[offset + 3]));
}

// Every field differs from its default, so a field that Read, Write or CopyTo left out would show.
EnviromentInfo Distinct() {
  EnviromentInfo info;
  info.diffuse_color = Vector(0.1f, 0.2f, 0.3f);
  info.fog_color = Vector(0.4f, 0.5f, 0.6f);
  info.diffuse_strength = 0.7f;
  info.fog_strength = 0.8f;
  info.distance = 900.0f;
  info.sun.latitude = -0.25f;
  info.sun.hour = 7;
  info.sun.day = 3;
  info.sun.month = 11;
  info.sun.minutes = 45;
  info.sun.shadow = 0;
  info.fog_active = 1;
  info.sun_active = 1;
  return info;
}

TEST(EnviromentInfoTest, StoredFormHoldsThirteenFieldsInOrder) {
  const EnviromentInfo info = Distinct();
  const Bytes bytes = testing::WrittenBytes([&](DataStream* s) { info.Write(s); });
  // Six colour components, four reals and four longs take 4 bytes each, 56 in all; the three flags
  // take one byte each.
  ASSERT_EQ(bytes.size(), 59u);
  EXPECT_FLOAT_EQ(RealAt(bytes, 0), 0.1f);
  EXPECT_FLOAT_EQ(RealAt(bytes, 20), 0.6f);
  EXPECT_FLOAT_EQ(RealAt(bytes, 24), 0.7f);
  EXPECT_FLOAT_EQ(RealAt(bytes, 28), 0.8f);
  EXPECT_FLOAT_EQ(RealAt(bytes, 32), 900.0f);
  EXPECT_FLOAT_EQ(RealAt(bytes, 36), -0.25f);
  EXPECT_EQ(LongAt(bytes, 40), 7);
  EXPECT_EQ(LongAt(bytes, 44), 3);
  EXPECT_EQ(LongAt(bytes, 48), 11);
  EXPECT_EQ(LongAt(bytes, 52), 45);
  EXPECT_EQ(bytes[56], 0);
  // Only tested for not being 0, so the test does not fix which byte stands for a set flag.
  EXPECT_NE(bytes[57], 0);
  EXPECT_NE(bytes[58], 0);

  EnviromentInfo back;
  EXPECT_EQ(testing::ReadFromBytes(bytes, [&](DataStream* s) { EXPECT_EQ(back.Read(s, 0), 1); }), FILE_RESULT_OK);
  // Writing the record read back compares all thirteen fields at once, including the colour
  // components not looked at above.
  EXPECT_EQ(testing::WrittenBytes([&](DataStream* s) { back.Write(s); }), bytes);
  EnviromentInfo copy;
  back.CopyTo(&copy, nullptr);
  EXPECT_EQ(testing::WrittenBytes([&](DataStream* s) { copy.Write(s); }), bytes);
}

TEST(EnviromentInfoTest, NegativeLevelReadsNothingAndShortRecordsStopTheStream) {
  const Bytes bytes = testing::WrittenBytes([](DataStream* s) { Distinct().Write(s); });
  EnviromentInfo untouched;
  EXPECT_EQ(testing::ReadFromBytes(bytes, [&](DataStream* s) { EXPECT_EQ(untouched.Read(s, -1), 1); }),
            FILE_RESULT_OK);
  // Read answers 1 although it took nothing, so the defaults are what proves it.
  EXPECT_EQ(untouched.sun.month, 9);
  EXPECT_EQ(untouched.distance, 10000.0f);

  // The cuts fall before the first field, one byte into the fog colour, between latitude and hour,
  // and just before the last flag.
  for (size_t length : {0u, 13u, 40u, 58u}) {
    EnviromentInfo cut;
    const Bytes part(bytes.begin(), bytes.begin() + length);
    EXPECT_NE(testing::ReadFromBytes(part, [&](DataStream* s) { cut.Read(s, 0); }), FILE_RESULT_OK) << length;
  }
}

TEST(EnviromentInfoTest, SetValuesClampsAndKeepsFieldsForValuesThatAreNoNumber) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The expected hour and minutes for one time. For NaN they are the defaults, 12 and 0; 1e30 is a
  // whole number, so its minutes are 0.
  struct Case {
    float time;
    int32_t hour;
    int32_t minutes;
  } cases[] = {{25.5f, 24, 30}, {-1.0f, 0, 0}, {-0.5f, 0, 0}, {1e30f, 24, 0}, {-1e30f, 0, 0},
               {std::numeric_limits<float>::infinity(), 24, 0}, {nan, 12, 0}, {6.75f, 6, 45}};
  for (const Case& c : cases) {
    EnviromentInfo info;
    float values[EnviromentInfo::kValueCount];
    info.GetValues(values);
    // The other ten values go back as they were read, so only the time changes.
    values[9] = c.time;
    info.SetValues(values);
    EXPECT_EQ(info.sun.hour, c.hour) << c.time;
    EXPECT_EQ(info.sun.minutes, c.minutes) << c.time;
  }

  EnviromentInfo info = Distinct();
  float values[EnviromentInfo::kValueCount];
  for (float& v : values) v = nan;
  info.SetValues(values);
  EXPECT_EQ(testing::WrittenBytes([&](DataStream* s) { info.Write(s); }),
            testing::WrittenBytes([](DataStream* s) { Distinct().Write(s); }));

  // Most values lie outside their range: the distance of 0 rises to 0.001 and the latitude of 4
  // falls to half of pi. The time 12.5 is in range and returns unchanged through 12 hours and 30
  // minutes.
  const float wild[EnviromentInfo::kValueCount] = {-1, 2, 0.5f, 0, 1, 7, -3, 3, 0, 12.5f, 4};
  info.SetValues(wild);
  float back[EnviromentInfo::kValueCount];
  info.GetValues(back);
  const float expected[EnviromentInfo::kValueCount] = {0, 1, 0.5f, 0, 1, 1, 0, 1, 0.001f, 12.5f, 1.5707964f};
  for (int32_t i = 0; i < EnviromentInfo::kValueCount; ++i) EXPECT_FLOAT_EQ(back[i], expected[i]) << i;
}

}  // namespace enviroment_info_test
}  // namespace
}  // namespace vorlan
