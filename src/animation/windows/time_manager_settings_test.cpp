/*
 * Checks how the Time Manager's settings are stored and how the playback rate is limited. The
 * fixture writes settings to a file in a temporary folder and reads given bytes back through a
 * file stream, so the tests can compare whole records, cut them short or store odd values.
 */
#include "animation/windows/time_manager_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "scene/files/data_stream.h"
#include "scene/files/file_format_test_support.h"
#include "scene/files/file_stream_test_support.h"

namespace vorlan::testing {
namespace {
namespace time_manager_settings_test {

// Four bool bytes, the play mode, the rate, and a placement of one bool byte and four longs (1 +
// 16 = 17) make 29 bytes.
constexpr int32_t kRecordSize = 4 + 4 + 4 + 17;

class TimeManagerSettingsTest : public ::testing::Test {
 protected:
  Bytes Write(const TimeManagerSettings& settings) {
    const std::string path = folder.Path("write");
    EXPECT_TRUE(WithFileStream(path, 1, 0, [&](DataStream* s) { settings.WriteSettings(s); }));
    return ReadFileBytes(path);
  }
  // Reads the bytes into settings; the stream's error.
  FileResult Read(const Bytes& bytes, TimeManagerSettings* settings) {
    const std::string path = folder.Path("read");
    WriteFileBytes(path, bytes);
    FileResult error = FILE_RESULT_OK;
    EXPECT_TRUE(WithFileStream(path, 0, int32_t(bytes.size()), [&](DataStream* s) {
      settings->ReadSettings(s);
      error = s->GetError();
    }));
    return error;
  }
  TempFolder folder;
};

TEST_F(TimeManagerSettingsTest, DefaultRecordMatchesAnOutsidePacking) {
  // Four bools, play mode and fps, then the placement's bool and four longs; the
  // stream writes a true bool as 0xFF.
  const char* command =
      "python3 -c \"import struct,sys; sys.stdout.buffer.write("
      "struct.pack('>4B2iB4i',255,255,255,0,1,30,255,67,492,150,150))\"";
  FILE* pipe = popen(command, "r");
  if (!pipe) GTEST_SKIP() << "no python3";
  Bytes packed;
  // c is an int so that EOF stays apart from the byte 0xFF, which occurs in this record.
  for (int c; (c = fgetc(pipe)) != EOF;) packed.push_back(uint8_t(c));
  if (pclose(pipe) != 0) GTEST_SKIP() << "no python3";
  EXPECT_EQ(Write(TimeManagerSettings(1)), packed);
}

TEST_F(TimeManagerSettingsTest, RecordRoundTripsByteForByte) {
  TimeManagerSettings settings(1);
  settings.recordScale = 0;
  settings.recordChildren = 1;
  settings.playMode = PLAY_PING_PONG;
  settings.fps = 250;
  settings.placement.x = -40;
  const Bytes first = Write(settings);
  ASSERT_EQ(int32_t(first.size()), kRecordSize);
  // Starts from other defaults than the stored record, so equal bytes at the end must come from
  // reading.
  TimeManagerSettings read;
  ASSERT_EQ(Read(first, &read), FILE_RESULT_OK);
  EXPECT_EQ(Write(read), first);
}

TEST_F(TimeManagerSettingsTest, PlayModeOutsideTheModesReadsAsCyclicWhileFpsStaysAsStored) {
  struct Case {
    // Reading keeps rates such as 0 and 900 as they are; playback clamps them when it uses them.
    int32_t storedMode, storedFps, mode, fps;
  } cases[] = {{7, 30, PLAY_CYCLIC, 30}, {-1, 30, PLAY_CYCLIC, 30}, {0, 0, PLAY_SIMPLE, 0}, {2, 900, PLAY_PING_PONG, 900}};
  for (const Case& c : cases) {
    TimeManagerSettings stored;
    stored.playMode = c.storedMode;
    stored.fps = c.storedFps;
    TimeManagerSettings read;
    ASSERT_EQ(Read(Write(stored), &read), FILE_RESULT_OK);
    EXPECT_EQ(read.playMode, c.mode) << c.storedMode;
    EXPECT_EQ(read.fps, c.fps) << c.storedFps;
  }
}

TEST_F(TimeManagerSettingsTest, TruncatedRecordsChangeNothing) {
  TimeManagerSettings stored(1);
  stored.recordPosition = 0;
  stored.playMode = PLAY_SIMPLE;
  const Bytes whole = Write(stored);
  // The cuts fall before the first byte, within the bools, one byte into the rate, and one byte
  // before the end.
  for (size_t length : {size_t(0), size_t(3), size_t(9), whole.size() - 1}) {
    TimeManagerSettings read;
    EXPECT_NE(Read(Bytes(whole.begin(), whole.begin() + long(length)), &read), FILE_RESULT_OK) << length;
    // The stored record holds 0 here, so a 1 shows that the default survived the failed read.
    EXPECT_EQ(read.recordPosition, 1) << length;
    EXPECT_EQ(read.playMode, PLAY_CYCLIC) << length;
    EXPECT_EQ(read.placement.valid, 0) << length;
  }
}

TEST(PlaybackFpsTest, ClampsIntoOneTo500) {
  // Covers both sides of each limit, as 1 and 500 are themselves results of the clamping branches.
  const int32_t cases[][2] = {{0, 1}, {-5, 1}, {1, 1}, {2, 2}, {250, 250}, {499, 499}, {500, 500}, {600, 500}};
  for (const auto& c : cases) EXPECT_EQ(ClampPlaybackFps(c[0]), c[1]) << c[0];
}

}  // namespace time_manager_settings_test
}  // namespace
}  // namespace vorlan::testing
