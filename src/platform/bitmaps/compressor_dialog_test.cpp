#include "platform/bitmaps/compressor_dialog.h"

#include <gtest/gtest.h>

#include "platform/gui/window_test_support.h"

namespace vorlan {
namespace {

TEST(CompressorDialogTest, ShowsTheChoiceAndTakesItOnOk) {
  CompressorSettings choice;
  choice.compressor = kCodeMotionJpeg;
  choice.quality = 6000;
  choice.keyFrameInterval = 5;
  CompressorDialog dialog(&choice);
  ASSERT_NE(dialog.Open(), nullptr);
  EXPECT_EQ(dialog.GetSelection(1001), 1);
  EXPECT_EQ(dialog.GetSliderPos(1002), 60);
  EXPECT_EQ(dialog.GetCheck(1003), 1);
  EXPECT_EQ(dialog.GetCheck(1005), 0);
  char text[32] = {};
  dialog.GetText(1004, text, sizeof text);
  EXPECT_STREQ(text, "5");

  dialog.SetSelection(1001, 0);
  dialog.SetSliderPos(1002, 25);
  dialog.SetCheck(1005, 1);
  dialog.SetText(1006, "300");
  dialog.SendCommand(1);
  EXPECT_TRUE(dialog.accepted);
  EXPECT_EQ(choice.compressor, kCodeUncompressed);
  EXPECT_EQ(choice.quality, 2500);
  EXPECT_EQ(choice.keyFrameInterval, 5);
  EXPECT_EQ(choice.dataRate, 300);
  dialog.Close();
}

}  // namespace
}  // namespace vorlan
