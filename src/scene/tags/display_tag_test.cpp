/*
 * Pins the display tag's info and its stored form at several levels, including a record cut short.
 */
#include "scene/tags/display_tag.h"

#include <gtest/gtest.h>

#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace display_tag_test {

using testing::Bytes;
using testing::ReadFromBytes;
using testing::WrittenBytes;

TEST(DisplayTagTest, HideInEditorIsReadFromLevelOneOn) {
  DisplayTag tag;
  TagInfo info;
  tag.GetInfo(&info);
  EXPECT_EQ(info.multipleAllowed, 0);
  EXPECT_EQ(info.value, 1);
  tag.info.hide_editor = 1;
  tag.info.display = DISPLAY_BOX;
  const Bytes written = WrittenBytes([&](DataStream* s) { tag.Write(s, nullptr); });
  // The record takes 15 bytes and hide_editor one more, stored as 0xFF.
  ASSERT_EQ(written.size(), 4u + 11u + 1u);
  EXPECT_EQ(written.back(), 0xFF);

  for (int32_t level : {0, 1}) {
    DisplayTag read;
    EXPECT_EQ(
        ReadFromBytes(written, [&](DataStream* s) { EXPECT_EQ(read.Read(s, level, nullptr), 1); }),
        FILE_RESULT_OK);
    EXPECT_EQ(read.info.display, DISPLAY_BOX);
    // The level doubles as the expected value: level 0 leaves the default 0, level 1 reads the
    // stored 1.
    EXPECT_EQ(read.info.hide_editor, level) << level;
  }
  DisplayTag untouched;
  ReadFromBytes(written, [&](DataStream* s) { untouched.Read(s, -1, nullptr); });
  EXPECT_EQ(untouched.info.display, DISPLAY_WIREFRAME);
  DisplayTag broken;
  // Six bytes end inside the 15-byte record, so the stream has to report an error.
  EXPECT_NE(ReadFromBytes(Bytes(written.begin(), written.begin() + 6),
                          [&](DataStream* s) { broken.Read(s, 1, nullptr); }),
            FILE_RESULT_OK);
}

}  // namespace display_tag_test
}  // namespace
}  // namespace vorlan
