/*
 * Checks the effect key records byte by byte and through round trips. The stored forms of the
 * default records are compared with the same values packed independently by Python, so an error
 * made alike in Write and Read still shows. The other tests cover reading back, negative levels,
 * streams cut short and the float arrays used for blending. StoredForm is the shared tool: it
 * turns a record into bytes, which also lets whole records be compared without an equality
 * operator.
 */
#include "animation/effect_key_records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "python_script.h"
#include "scene/files/data_stream.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace effect_key_records_test {

using testing::Bytes;

// Works for any type with a Write that takes a DataStream pointer.
template <class Record>
Bytes StoredForm(const Record& record) {
  return testing::WrittenBytes([&](DataStream* s) { record.Write(s); });
}

// Two lower-case digits per byte, the form Python's bytes.hex() prints, so the strings compare
// directly. The buffer holds the two digits and the terminator.
std::string Hex(const Bytes& bytes) {
  std::string out;
  char digits[3];
  for (uint8_t b : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", b);
    out += digits;
  }
  return out;
}

// The level-0 bytes of the nine default records, built by Python's struct from the
// field tables, against ours. The wind flag is one byte, FF for true.
TEST(EffectKeyRecordsTest, DefaultRecordsMatchTheFieldTablesPackedByPython) {
  // The > in the formats means big-endian with no padding, so '>5fB' packs to 5 * 4 + 1 = 21
  // bytes.
  const char* script = R"(
import struct
for r in [struct.pack('>4f', 100, 1.7453293, 0, 1),
          struct.pack('>3f', 1.7453293, 1, 1),
          struct.pack('>12f', 0, 0, 0, 2, 2, 2, 0, 0, 0, 1, 1, 1),
          struct.pack('>10f', 10, 10, 10, 1, 1, 1, 0, 0, 0, 0.5),
          struct.pack('>5fB', 50, 1, 0.5, 1, 1, 0xFF),
          struct.pack('>3f', 50, 50, 0),
          struct.pack('>2f', 1, 0.5),
          struct.pack('>f', 0),
          struct.pack('>f', 0)]:
    print(r.hex())
)";
  const test::PythonResult result = test::RunPythonScript(script, "");
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream lines(result.output);
  // The order must be that of the script's list, because line i of the output is compared with
  // entry i here.
  const Bytes ours[] = {StoredForm(ExplosionInfo()), StoredForm(ShatterInfo()), StoredForm(PulsateInfo()),
                        StoredForm(VibrateInfo()),   StoredForm(WindInfo()),    StoredForm(MeltInfo()),
                        StoredForm(TaperInfo()),     StoredForm(TwistInfo()),   StoredForm(BendInfo())};
  // Four bytes per float: 4 floats give 16, 12 give 48, and wind's 5 floats and flag byte give 21.
  const size_t sizes[] = {16, 12, 48, 40, 21, 12, 8, 4, 4};
  for (size_t i = 0; i < std::size(ours); ++i) {
    std::string expected;
    ASSERT_TRUE(std::getline(lines, expected)) << i;
    EXPECT_EQ(ours[i].size(), sizes[i]) << i;
    EXPECT_EQ(Hex(ours[i]), expected) << i;
  }
}

TEST(EffectKeyRecordsTest, RecordsReadBackWhatTheyWroteAndNothingAtANegativeLevel) {
  WindInfo wind;
  wind.amp = 3.0f;
  wind.fy = -2.0f;
  wind.flag = 7;  // any non-zero long is true
  const Bytes bytes = StoredForm(wind);
  // Five floats fill bytes 0 to 19, so the flag is byte 20.
  EXPECT_EQ(bytes[20], 0xFF);
  WindInfo back;
  // The default flag is already 1; clearing it makes the check below prove that Read set it.
  back.flag = 0;
  EXPECT_EQ(testing::ReadFromBytes(bytes, [&](DataStream* s) { EXPECT_EQ(back.Read(s, 0), 1); }), FILE_RESULT_OK);
  EXPECT_EQ(back.flag, 1);
  EXPECT_EQ(back.fy, -2.0f);

  PulsateInfo pulsate;
  pulsate.rot_amp = Vector(1, 2, 3);
  pulsate.scal_freq = 4.0f;
  PulsateInfo pulsateBack;
  testing::ReadFromBytes(StoredForm(pulsate), [&](DataStream* s) { pulsateBack.Read(s, 2); });  // a later level
  EXPECT_EQ(StoredForm(pulsateBack), StoredForm(pulsate));

  // The stored speed is 1 and the default is 100, so a Read that took anything would show in the
  // speed.
  ExplosionInfo untouched;
  EXPECT_EQ(testing::ReadFromBytes(StoredForm(ExplosionInfo{1, 2, 3, 4}),
                                   [&](DataStream* s) { EXPECT_EQ(untouched.Read(s, -1), 1); }),
            FILE_RESULT_OK);
  EXPECT_EQ(untouched.speed, 100.0f);
}

TEST(EffectKeyRecordsTest, ShortRecordsEndWithTheStreamsError) {
  const Bytes whole = StoredForm(VibrateInfo());
  // The record has 40 bytes. The cuts leave nothing, one float and a single byte of the next, and
  // all but the last byte.
  for (size_t cut : {size_t(0), size_t(5), whole.size() - 1}) {
    VibrateInfo back;
    const Bytes part(whole.begin(), whole.begin() + cut);
    EXPECT_NE(testing::ReadFromBytes(part, [&](DataStream* s) { EXPECT_EQ(back.Read(s, 0), 1); }), FILE_RESULT_OK)
        << cut;
  }
}

TEST(EffectKeyRecordsTest, BlendedRecordsGiveAndTakeTheirValues) {
  struct Case {
    float in[2];
    float strength, curvature;
  } cases[] = {
      {{1.7f, -0.2f}, 1.0f, 0.0f},
      {{0.25f, 0.5f}, 0.25f, 0.5f},
      {{1.0f, 0.0f}, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    TaperInfo taper;
    taper.SetValues(c.in);
    EXPECT_EQ(taper.strength, c.strength);
    EXPECT_EQ(taper.curvature, c.curvature);
    float out[2];
    taper.GetValues(out);
    TaperInfo again;
    again.SetValues(out);
    // Values that were clamped once must pass through GetValues and SetValues unchanged.
    EXPECT_EQ(StoredForm(again), StoredForm(taper));
  }
  EXPECT_EQ(TaperInfo::GetValueCount(), 2);
  EXPECT_EQ(TwistInfo::GetValueCount(), 1);
  const float angle[] = {-7.5f};
  TwistInfo twist;
  BendInfo bend;
  twist.SetValues(angle);  // unclamped
  bend.SetValues(angle);
  float out = 0.0f;
  twist.GetValues(&out);
  EXPECT_EQ(out, -7.5f);
  bend.GetValues(&out);
  EXPECT_EQ(bend.bend, -7.5f);
}

}  // namespace effect_key_records_test
}  // namespace
}  // namespace vorlan
