/*
 * Opens the dialog on a prepared choice, checks what the controls show, then changes them and
 * sends OK to check that the record follows. It uses Open instead of OpenModal, so the test itself
 * works the controls between opening and closing.
 */
#include "platform/bitmaps/compressor_dialog.h"

#include <gtest/gtest.h>

#include "platform/gui/window_test_support.h"
#include "resources/dialog_ids.h"

namespace vorlan {
namespace {
namespace compressor_dialog_test {

using namespace dialog_ids::CompressorDialog;

TEST(CompressorDialogTest, ShowsTheChoiceAndTakesItOnOk) {
  CompressorSettings choice;
  choice.compressor = kCodeMotionJpeg;
  choice.quality = 6000;
  choice.keyFrameInterval = 5;
  CompressorDialog dialog(&choice);
  ASSERT_NE(dialog.Open(), nullptr);
  EXPECT_EQ(dialog.GetSelection(kListId), 1);
  EXPECT_EQ(dialog.GetSliderPos(kQualityId), 60);
  EXPECT_EQ(dialog.GetCheck(kKeyFrameCheckId), 1);
  // The data rate was left at its default of 0, which must show as an unticked box.
  EXPECT_EQ(dialog.GetCheck(kDataRateCheckId), 0);
  char text[32] = {};
  dialog.GetText(kKeyFrameId, text, sizeof text);
  EXPECT_STREQ(text, "5");

  dialog.SetSelection(kListId, 0);
  dialog.SetSliderPos(kQualityId, 25);
  dialog.SetCheck(kDataRateCheckId, 1);
  dialog.SetText(kDataRateId, "300");
  dialog.SendCommand(1);
  EXPECT_TRUE(dialog.accepted);
  EXPECT_EQ(choice.compressor, kCodeUncompressed);
  EXPECT_EQ(choice.quality, 2500);
  // Nobody touched this field, so 5 has survived the trip through the edit text.
  EXPECT_EQ(choice.keyFrameInterval, 5);
  EXPECT_EQ(choice.dataRate, 300);
  dialog.Close();
}

}  // namespace compressor_dialog_test
}  // namespace
}  // namespace vorlan
