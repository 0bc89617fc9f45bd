/*
 * Tests the stored form of RenderSettings and DisplayInfo against bytes put together by hand, so a
 * change of order or size in the record is caught even if reading and writing change alike.
 * HandBuiltRecord makes a record of a chosen level; ReadFromBytes and WrittenBytes run a stream
 * over such bytes. The cases cover level-wise reading, writing back, a compressor of another
 * platform, shortened input and the frame height.
 */
#include "scene/settings/render_settings.h"

#include <gtest/gtest.h>

#include "platform/os/platform_text.h"
#include "scene/files/data_stream.h"
#include "scene/display_info.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace render_settings_test {

using testing::Bytes;
using testing::PutLong;
using testing::PutReal;
using testing::ReadFromBytes;
using testing::WrittenBytes;

// True is stored as 0xFF.
void PutBool(Bytes& out, int32_t value) {
  out.push_back(uint8_t(value ? 0xFF : 0));
}

// Strings are stored as a two-byte length, high byte first, then the characters without a
// terminator: the default path of HandBuiltRecord has 14 characters and starts with 0 and 14.
void PutText(Bytes& out, const char* text) {
  const size_t length = std::strlen(text);
  out.push_back(uint8_t(length >> 8));
  out.push_back(uint8_t(length));
  out.insert(out.end(), text, text + length);
}

// A record of every level up to the one given, with values unlike the defaults.
Bytes HandBuiltRecord(int32_t level, int32_t platform, const char* path = "C:\\out\\pic.tif") {
  Bytes b;
  PutLong(b, 2);  // render mode
  // In the order of ReadLevel0, from width 640 and height 480 to rayDepth 9.
  for (uint32_t v : {640u, 480u, 6u, 2u, 7u, 2u, 2u, 2u, 3u, 9u}) PutLong(b, v);
  // Read and thrown away, but it must equal the constant the writer puts here, or the comparison
  // at level 4 fails.
  PutLong(b, 6);
  // Antialiasing 4, field rendering 1, frame rate 25.
  for (uint32_t v : {4u, 1u, 25u}) PutLong(b, v);
  PutText(b, path);
  PutText(b, "");
  for (uint32_t v : {4u, 2u, 1u, 3u, 5u, 1u, 2u}) PutLong(b, v);
  PutBool(b, 0);
  PutBool(b, 0);  // object motion blur off
  PutLong(b, 4);
  PutReal(b, 0.5f);
  // Textures is the first of these and goes off, against its default of 1.
  for (int32_t v : {0, 1, 0, 1, 0, 1, 1}) PutBool(b, v);
  PutBool(b, 0);
  PutBool(b, 0);
  // Film aspect 16 to 9, pixel aspect 1.5 to 2, filter strength 0.25, threshold 0.3.
  for (float v : {16.0f, 9.0f, 1.5f, 2.0f, 0.25f, 0.3f}) PutReal(b, v);
  for (float v : {5.0f, 1.0f, 10.0f, 1.0f}) PutReal(b, v);  // from 5 s, to 10 s
  for (uint32_t v : {2u, 12u, 4u}) PutLong(b, v);
  if (level >= 1) {
    PutBool(b, 0);
    PutReal(b, 0.75f);
    PutLong(b, uint32_t(platform));
    // Three bytes are in use, yet the full block follows.
    PutLong(b, 3);
    Bytes options(kCompressorOptionsSize, 0);
    // A mark that tells a kept option block from one that was reset.
    options[0] = 0xAB;
    b.insert(b.end(), options.begin(), options.end());
  }
  if (level >= 2) {
    for (float v : {0.1f, 0.2f, 0.3f, 0.4f}) PutReal(b, v);
    PutBool(b, 0);
  }
  if (level >= 3) {
    PutBool(b, 1);
    PutLong(b, 2);
  }
  if (level >= 4) PutBool(b, 0);
  return b;
}

TEST(RenderSettingsTest, DefaultsAndFrameHeight) {
  RenderSettings s;
  EXPECT_EQ(s.width, 320);
  EXPECT_EQ(s.height, 240);
  EXPECT_EQ(s.frameRate, 30);
  EXPECT_EQ(s.renderMode, 3);
  EXPECT_FLOAT_EQ(s.threshold, 0.15f);
  EXPECT_EQ(s.compressor.platform, GetPlatformKind());
  EXPECT_EQ(s.horizontalSteps, 36);
  EXPECT_NEAR(s.verticalTo, -0.785398f, 1e-5f);

  struct Case {
    int32_t film, width, height;
    float ax, ay;
    int32_t expected;
  };
  // In turn: a plain 4 to 3 frame, film format 0 returning the height as given, a dropped fraction
  // (480.75), an aspect x below 0.001, a negative aspect, and a result of about 2e18 that does not
  // fit 32 bits and gives 0.
  for (const Case& c :
       {Case{3, 640, 100, 4.0f, 3.0f, 480}, Case{0, 640, 123, 4.0f, 3.0f, 123},
        Case{1, 641, 0, 4.0f, 3.0f, 480}, Case{3, 640, 1, 0.0005f, 3.0f, 0},
        Case{3, 640, 1, -4.0f, 3.0f, -480}, Case{3, 2000000000, 1, 1e-3f, 1e6f, 0}}) {
    EXPECT_EQ(ComputeFrameHeight(c.film, c.width, c.height, c.ax, c.ay), c.expected)
        << c.film << " " << c.ax;
  }
}

// Each level is read into fresh settings, so a field above the level must still show its default.
// The expected values after each question mark differ from the defaults, which proves that the
// group was really read.
TEST(RenderSettingsTest, EachLevelReadsItsGroupsAndWritesBackTheSameBytes) {
  for (int32_t level = 0; level <= 4; ++level) {
    const Bytes record = HandBuiltRecord(level, GetPlatformKind());
    RenderSettings s;
    EXPECT_EQ(ReadFromBytes(record, [&](DataStream* st) { EXPECT_EQ(s.Read(st, level), 1); }),
              FILE_RESULT_OK);
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.rayDepth, 9);
    EXPECT_EQ(s.frameRate, 25);
    EXPECT_STREQ(s.picturePath, "/out/pic.tif");
    EXPECT_EQ(s.objectMotionBlur, 0);
    EXPECT_EQ(s.textures, 0);
    EXPECT_FLOAT_EQ(s.filmAspectX, 16.0f);
    EXPECT_FLOAT_EQ(s.threshold, 0.3f);
    EXPECT_FLOAT_EQ(s.to.Get(), 10.0f);
    EXPECT_EQ(s.verticalSteps, 4);
    // Groups above the level keep their defaults.
    EXPECT_EQ(s.glow, level >= 1 ? 0 : 1) << level;
    EXPECT_EQ(s.compressor.size, level >= 1 ? 3 : 0) << level;
    EXPECT_EQ(s.volumetricLighting, level >= 2 ? 0 : 1) << level;
    EXPECT_EQ(s.protocolFile, level >= 3 ? 1 : 0) << level;
    EXPECT_EQ(s.sceneMotionBlur, level >= 3 ? 2 : 0) << level;
    EXPECT_EQ(s.cancelIfTextureError, level >= 4 ? 0 : 1) << level;
    // Write always stores every group, so only a level 4 record can match its output.
    if (level == 4) {
      const Bytes written = WrittenBytes([&](DataStream* st) { s.Write(st); });
      // The stored path keeps the Windows separators; the drive is gone.
      EXPECT_EQ(written, HandBuiltRecord(4, GetPlatformKind(), "\\out\\pic.tif"));
      // The path changed in the first round; reading and writing once more shows that it stays the
      // same from then on.
      RenderSettings copy;
      ReadFromBytes(written, [&](DataStream* st) { copy.Read(st, 4); });
      EXPECT_EQ(WrittenBytes([&](DataStream* st) { copy.Write(st); }), written);
    }
  }
}

TEST(RenderSettingsTest, ForeignCompressorIsResetAndBrokenInputStaysSticky) {
  RenderSettings s;
  // Any kind other than the running one counts as foreign, hence the + 1.
  ReadFromBytes(HandBuiltRecord(1, GetPlatformKind() + 1), [&](DataStream* st) { s.Read(st, 1); });
  EXPECT_EQ(s.compressor.platform, GetPlatformKind());
  EXPECT_EQ(s.compressor.size, 0);
  EXPECT_EQ(s.compressor.options[0], 0);

  RenderSettings same;
  ReadFromBytes(HandBuiltRecord(1, GetPlatformKind()), [&](DataStream* st) { same.Read(st, 1); });
  EXPECT_EQ(same.compressor.options[0], 0xAB);

  Bytes truncated = HandBuiltRecord(4, GetPlatformKind());
  // The 512-byte option block makes up most of the record, so half the length ends inside it. Read
  // still returns 1, and the failure shows in the stream's result.
  truncated.resize(truncated.size() / 2);
  RenderSettings broken;
  EXPECT_NE(ReadFromBytes(truncated, [&](DataStream* st) { EXPECT_EQ(broken.Read(st, 4), 1); }),
            FILE_RESULT_OK);

  RenderSettings untouched;
  // The record holds a width of 640, so 320 below proves that nothing was read.
  ReadFromBytes(HandBuiltRecord(4, 1), [&](DataStream* st) { untouched.Read(st, -1); });
  EXPECT_EQ(untouched.width, 320);
}

// The expected bytes are the display mode as a long and then eleven flags, with no place for
// hide_editor although it is set before writing.
TEST(DisplayInfoTest, StoredFormLeavesHideEditorInMemory) {
  DisplayInfo info;
  EXPECT_EQ(info.display, DISPLAY_WIREFRAME);
  EXPECT_EQ(info.show_path, 1);
  EXPECT_EQ(info.animation_effects, 1);
  EXPECT_EQ(info.shading_3d, 1);
  info.display = 1;
  info.hide_render = 1;
  info.hide_editor = 1;
  info.shading_top = 1;
  const Bytes written = WrittenBytes([&](DataStream* st) { info.Write(st); });
  Bytes expected;
  PutLong(expected, 1);
  for (int32_t v : {1, 0, 0, 0, 0, 1, 1, 0, 1, 0, 1}) PutBool(expected, v);
  EXPECT_EQ(written, expected);

  DisplayInfo read;
  // Set beforehand, so a read that cleared or overwrote the flag would be noticed.
  read.hide_editor = 1;
  ReadFromBytes(written, [&](DataStream* st) { read.Read(st); });
  EXPECT_EQ(read.hide_editor, 1);
  EXPECT_EQ(read.shading_top, 1);
  EXPECT_EQ(read.display, 1);
}

}  // namespace render_settings_test
}  // namespace
}  // namespace vorlan
