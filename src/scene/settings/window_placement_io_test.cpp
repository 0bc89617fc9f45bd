/*
 * Writes a placement to a preferences file, compares the file's bytes with a hand-written body,
 * then reads it back and compares the fields.
 */
#include <gtest/gtest.h>

#include "platform/os/window_placement.h"
#include "scene/files/file_format_test_support.h"
#include "scene/files/file_header.h"
#include "scene/files/file_reader.h"

namespace vorlan {
namespace {
namespace window_placement_io_test {

using testing::Bytes;

TEST(WindowPlacementIoTest, StoredAsBoolAndFourLongs) {
  testing::TempFolder folder;
  std::string path = folder.Path("w.prf");
  WindowPlacement placement;
  placement.valid = 1;
  placement.x = -5;
  placement.y = 300;
  {
    FileReader out;
    FileHandle file = 0;
    ASSERT_EQ(OpenChunkFileForWriting(path.c_str(), kFormPreferences, &out, &file), 0);
    placement.Write(&out);
    ASSERT_EQ(out.FinishSave(1), 0);
  }
  // One byte 0xFF for the set bool, then four longs with the high byte first: -5 is FF FF FF FB
  // and 300 is 00 00 01 2C. Width and height were never set above, so the two 150s are the
  // defaults.
  Bytes body = {0xFF, 0xFF, 0xFF, 0xFF, 0xFB, 0, 0, 1, 0x2C, 0, 0, 0, 150, 0, 0, 0, 150};
  EXPECT_EQ(testing::ReadFileBytes(path), testing::FileWithBody("PRF5", body));

  FileReader in;
  FileHandle file = 0;
  ASSERT_EQ(OpenChunkFileForReading(path.c_str(), kFormPreferences, &in, &file), 0);
  WindowPlacement read;
  read.Read(&in);
  FileClose(file);
  EXPECT_EQ(in.GetError(), 0);
  EXPECT_EQ(read.valid, 1);
  EXPECT_EQ(read.x, -5);
  EXPECT_EQ(read.y, 300);
  EXPECT_EQ(read.width, 150);
  EXPECT_EQ(read.height, 150);
}

}  // namespace window_placement_io_test
}  // namespace
}  // namespace vorlan
