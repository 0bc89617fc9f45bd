/*
 * Checks the stored form of the display settings byte by byte. The tests write a record to memory,
 * overwrite chosen bytes at fixed offsets and read the result into another object. The offsets
 * follow from the stored order: two aspects, the redraw limit and the colour count fill bytes 0 to
 * 15, 24 colours of 12 bytes end at 304, five steps at 324 and five one-byte flags at 329, where
 * the subdivisions begin. Moving one field in the format shifts the offsets used here for the
 * fields after it.
 */
#include "scene/settings/display_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "scene/files/data_stream.h"
#include "scene/tracks/track_test_support.h"
#include "python_script.h"

namespace vorlan {
namespace {
namespace display_settings_test {

using testing::Bytes;
using testing::PutLong;
using testing::PutReal;
using testing::ReadFromBytes;
using testing::WrittenBytes;

Bytes WrittenRecord(const DisplaySettings& s) {
  return WrittenBytes([&](DataStream* st) { s.Write(st); });
}

// Joins four bytes, highest first. The shifted ones are widened to uint32_t beforehand, since a
// byte of 0x80 or more moved up by 24 would not fit the int it promotes to. There is no bounds
// check: offset + 3 must lie inside the record.
uint32_t LongAt(const Bytes& b, size_t offset) {
  return uint32_t(b[offset]) << 24 | uint32_t(b[offset + 1]) << 16 | uint32_t(b[offset + 2]) << 8 | b[offset + 3];
}

// Replaces four bytes in place, so the record keeps its length and the later offsets stay valid.
// Offset + 4 must not pass the end.
void SetRealAt(Bytes& b, size_t offset, float value) {
  Bytes real;
  PutReal(real, value);
  std::copy(real.begin(), real.end(), b.begin() + offset);
}

void SetLongAt(Bytes& b, size_t offset, uint32_t value) {
  Bytes word;
  PutLong(word, value);
  std::copy(word.begin(), word.end(), b.begin() + offset);
}

// Compares bit patterns, not values: 0.0 and -0.0 count as different, and a NaN equals another
// with the same bits.
bool SameBytes(const DisplaySettings& a, const DisplaySettings& b) {
  return std::memcmp(&a, &b, sizeof(DisplaySettings)) == 0;
}

TEST(DisplaySettingsTest, NewRecordWritesTheStoredLayout) {
  const Bytes b = WrittenRecord(DisplaySettings());
  ASSERT_EQ(b.size(), size_t(DisplaySettings::kStoredSize));
  EXPECT_EQ(LongAt(b, 0), 0x3F800000u);
  EXPECT_EQ(LongAt(b, 4), 0x3F800000u);
  EXPECT_EQ(LongAt(b, 8), 300u);
  EXPECT_EQ(LongAt(b, 12), 24u);
  // Film Format is the second colour: 0.6, 0.6, 0.7.
  EXPECT_EQ(LongAt(b, 28), 0x3F19999Au);
  EXPECT_EQ(LongAt(b, 36), 0x3F333333u);
  // The steps: move 10, scale 0.1, texture 0.005, rotate, spacing 100.
  EXPECT_EQ(LongAt(b, 304), 0x41200000u);
  EXPECT_EQ(LongAt(b, 312), 0x3BA3D70Au);
  EXPECT_EQ(LongAt(b, 320), 0x42C80000u);
  // A set flag is stored as the byte 0xFF, not as 1.
  const Bytes flags(b.begin() + 324, b.begin() + 329);
  EXPECT_EQ(flags, (Bytes{0, 0, 0, 0xFF, 0xFF}));
  EXPECT_EQ(LongAt(b, 329), 20u);

  // The checks above sample a few fields. The digest of the whole record covers the rest, so a
  // change to any stored default or to the order shows here.
  std::string hex;
  char digits[3];
  for (uint8_t byte : b) {
    std::snprintf(digits, sizeof digits, "%02x", byte);
    hex += digits;
  }
  const test::PythonResult md5 = test::RunPythonScript(
      "import hashlib, sys\nprint(hashlib.md5(bytes.fromhex(sys.stdin.read().strip())).hexdigest())\n", hex);
  ASSERT_TRUE(md5.ran) << md5.problem;
  EXPECT_EQ(md5.output, "87d8a300876b370310d873b03a0de890\n");
}

TEST(DisplaySettingsTest, RecordReadsBackEqualAndFlagsReadAnyNonZeroAsSet) {
  DisplaySettings changed;
  changed.redrawLimit = 1234;
  changed.pixelAspectY = 1.25f;
  changed.colors[COLOR_BONES] = Vector(0.25f, 0.5f, 0.75f);
  changed.grid.rotateStep = 0.5f;
  changed.grid.moveSnap = 1;
  changed.grid.showGrid = 0;
  // The highest count a read leaves as it is; a larger one would come back as 1000 and fail the
  // comparison.
  changed.grid.subdivisions = 1000;
  for (const DisplaySettings& original : {DisplaySettings(), changed}) {
    const Bytes b = WrittenRecord(original);
    DisplaySettings read;
    // These three start out different from both originals, so a Read that skipped one of them
    // would be caught.
    read.redrawLimit = 7;
    read.colors[0] = Vector(0.1f, 0.1f, 0.1f);
    read.grid.textureSnap = 0;
    EXPECT_EQ(ReadFromBytes(b, [&](DataStream* st) { read.Read(st); }), FILE_RESULT_OK);
    EXPECT_TRUE(SameBytes(read, original));
    EXPECT_EQ(WrittenRecord(read), b);
  }

  Bytes b = WrittenRecord(DisplaySettings());
  // The flags start at 324 in memory order, which puts the fourth, showGrid, at 327. The 7 must
  // come back as exactly 1.
  b[324] = 7;  // moveSnap
  b[327] = 0;  // showGrid
  DisplaySettings read;
  ReadFromBytes(b, [&](DataStream* st) { read.Read(st); });
  EXPECT_EQ(read.grid.moveSnap, 1);
  EXPECT_EQ(read.grid.showGrid, 0);
}

TEST(DisplaySettingsTest, WrongColourCountOrEarlierErrorKeepsTheRecord) {
  DisplaySettings changed;
  changed.redrawLimit = 999;
  changed.colors[5] = Vector(0.0f, 0.0f, 0.0f);
  changed.grid.moveStep = 3.0f;
  Bytes b = WrittenRecord(changed);
  // Bytes 12 to 15 hold the colour count. By then both aspects and the limit are read, but the
  // changed colour and move step further on must not arrive.
  SetLongAt(b, 12, 23);
  DisplaySettings read;
  EXPECT_EQ(ReadFromBytes(b, [&](DataStream* st) { read.Read(st); }), FILE_RESULT_CHUNK_SIZE);
  // The values before the count are read; the colours and the grid are not.
  EXPECT_EQ(read.redrawLimit, 999);
  EXPECT_TRUE(SameBytes(read, [] {
    DisplaySettings expected;
    expected.redrawLimit = 999;
    return expected;
  }()));

  DisplaySettings untouched;
  untouched.redrawLimit = 0;  // not a value a read would leave, so a read would show
  const DisplaySettings before = untouched;
  const FileResult error = ReadFromBytes(WrittenRecord(changed), [&](DataStream* st) {
    // The error is set before a byte is read, so neither the values nor the range corrections may
    // touch the object, whether the whole record or the grid alone is read.
    st->SetError(FILE_RESULT_READ);
    untouched.Read(st);
    untouched.grid.Read(st);
  });
  EXPECT_EQ(error, FILE_RESULT_READ);
  EXPECT_TRUE(SameBytes(untouched, before));
}

TEST(DisplaySettingsTest, ValuesNoViewCouldUseReadAsTheirDefaults) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Bytes b = WrittenRecord(DisplaySettings());
  SetRealAt(b, 0, 0.0f);                // pixelAspectX
  SetRealAt(b, 4, -inf);                // pixelAspectY
  SetLongAt(b, 8, uint32_t(-5));        // redrawLimit
  // Colour n starts at 16 + 12n, with its channels four bytes apart: Bezier green is at 16 + 264 +
  // 4 = 284.
  SetRealAt(b, 16, nan);                // Background red
  SetRealAt(b, 20, 7.0f);               // Background green
  SetRealAt(b, 28 + 8, -2.0f);          // Film Format blue
  SetRealAt(b, 16 + 12 * 22 + 4, nan);  // Bezier green
  SetRealAt(b, 304, 0.0f);              // moveStep
  SetRealAt(b, 308, nan);               // scaleStep
  SetRealAt(b, 312, -1.0f);             // textureStep
  SetRealAt(b, 316, inf);               // rotateStep
  SetRealAt(b, 320, nan);               // gridSpacing
  SetLongAt(b, 329, 1000000000);        // subdivisions
  DisplaySettings read;
  EXPECT_EQ(ReadFromBytes(b, [&](DataStream* st) { read.Read(st); }), FILE_RESULT_OK);
  const DisplaySettings d;
  EXPECT_EQ(read.pixelAspectX, 1.0f);
  EXPECT_EQ(read.pixelAspectY, 1.0f);
  // Whole numbers out of range go to the nearest limit instead of their default: -5 gives 1 here,
  // not 300.
  EXPECT_EQ(read.redrawLimit, 1);
  // A NaN channel takes the default of its own element, while a number outside 0 to 1 goes to the
  // nearer end: 7 gives 1 and -2 gives 0.
  EXPECT_EQ(read.colors[COLOR_BACKGROUND].x, 0.6f);
  EXPECT_EQ(read.colors[COLOR_BACKGROUND].y, 1.0f);
  EXPECT_EQ(read.colors[COLOR_FILM_FORMAT].z, 0.0f);
  EXPECT_EQ(read.colors[COLOR_BEZIER].y, 1.0f);
  EXPECT_EQ(read.grid.moveStep, d.grid.moveStep);
  EXPECT_EQ(read.grid.scaleStep, d.grid.scaleStep);
  EXPECT_EQ(read.grid.textureStep, d.grid.textureStep);
  EXPECT_EQ(read.grid.rotateStep, d.grid.rotateStep);
  EXPECT_EQ(read.grid.gridSpacing, d.grid.gridSpacing);
  EXPECT_EQ(read.grid.subdivisions, DisplaySettings::kMaxSubdivisions);

  SetLongAt(b, 329, uint32_t(-3));
  ReadFromBytes(b, [&](DataStream* st) { read.Read(st); });
  EXPECT_EQ(read.grid.subdivisions, 0);
}

TEST(DisplaySettingsTest, CutRecordKeepsWhatItHoldsWithinRange) {
  Bytes b = WrittenRecord(DisplaySettings());
  SetRealAt(b, 304, 0.0f);
  b.resize(310);  // ends inside scaleStep
  DisplaySettings read;
  EXPECT_NE(ReadFromBytes(b, [&](DataStream* st) { read.Read(st); }), FILE_RESULT_OK);
  // The range correction still runs after the stream has failed: the complete but unusable 0 at
  // 304 becomes 10. Of the scale step at 308 just two bytes are left, so it stays at its default.
  EXPECT_EQ(read.grid.moveStep, 10.0f);
  EXPECT_EQ(read.grid.scaleStep, 0.1f);
}

}  // namespace display_settings_test
}  // namespace
}  // namespace vorlan
