/*
 * Drives both dialogs through scripted modal runs. A callback given to WhenValueDialogShown types
 * into the fields and sends commands by item number, and the test then checks the Run function's
 * result, the edited values and the prompts that were recorded.
 */
#include "managers/sheets/channel_dialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/gui/window_test_support.h"
#include "scene/documents/application.h"

namespace vorlan {
namespace {
namespace channel_dialogs_test {

// The dialogs reach for the global application, so each test creates one first and frees it
// afterwards.
class ChannelDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(CreateApplication(), nullptr); }
  void TearDown() override {
    FreeApplication();
    Settle();
  }
  PromptRecorder prompts;
};

TEST_F(ChannelDialogsTest, TimeControlsRefuseEmptyAreasAndRatesOutsideOneToHundred) {
  TextureAnimation animation;
  animation.from = 3;
  animation.to = 40;
  animation.mode = 1;  // timing: exact second
  bool areaLiveBefore = true, areaLiveAfter = false;
  size_t refusals = 0;
  WhenValueDialogShown([&](ValueDialog* d) {
    areaLiveBefore = d->IsItemEnabled(1353) || d->IsItemEnabled(1352) || d->IsItemEnabled(1350);
    d->SetSelection(1351, 2);
    // Setting the selection is followed by its command, which makes the dialog run EnableArea and
    // bring the area fields to life.
    d->SendCommand(1351);
    areaLiveAfter = d->IsItemEnabled(1353) && d->IsItemEnabled(1352) && d->IsItemEnabled(1350);
    d->SetString(1353, "20");
    d->SetString(1352, "20");
    // First refusal: the end equals the start, and it has to lie above it.
    d->SendCommand(1);
    d->SetString(1352, "30");
    d->SetString(1354, "0");
    // Second refusal: the area is now valid, but rate 0 is below the minimum of 1. Rate 101 below
    // gives the third.
    d->SendCommand(1);
    d->SetString(1354, "101");
    d->SendCommand(1);
    // Counted before the final OK, so the number covers just the three refused attempts.
    refusals = prompts.shown.size();
    EXPECT_TRUE(d->IsOpen());
    d->SetString(1354, "100");
    d->SetSelection(1022, 2);
    d->SendCommand(1);
  });
  ASSERT_EQ(RunMovieTimeControlsDialog(nullptr, nullptr, &animation, "", "movie.avi"), 1);
  EXPECT_FALSE(areaLiveBefore);
  EXPECT_TRUE(areaLiveAfter);
  EXPECT_EQ(refusals, 3u);
  EXPECT_EQ(animation.fps, 100);
  EXPECT_EQ(animation.mode, 2);
  EXPECT_EQ(animation.timing, 2);
  EXPECT_GT(animation.end.Get(), animation.start.Get());

  // Cancel leaves the record as it was.
  const int32_t from = animation.from;
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(110, "7");
    d->SendCommand(2);
  });
  EXPECT_EQ(RunMovieTimeControlsDialog(nullptr, nullptr, &animation, "", "movie.avi"), 0);
  EXPECT_EQ(animation.from, from);
}

TEST_F(ChannelDialogsTest, ScaleNeedsAPositiveYAndTakesAnyX) {
  ColorChannel channel;
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(106, "0");
    // The offset passes and the scale of 0 is refused, which gives the single prompt expected
    // below.
    d->SendCommand(1);
    d->SetString(1029, "-10000000");
    d->SetString(106, "50");
    d->SendCommand(1);
  });
  ASSERT_EQ(RunChannelScaleDialog(nullptr, &channel, 25), 1);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_NE(prompts.shown[0].text.find("greater than 0"), std::string::npos) << prompts.shown[0].text;
  // Percent fields store factors: -10000000 % becomes -100000.0, and 50 % becomes 0.5.
  EXPECT_EQ(channel.blurOffset, -100000.0f);
  EXPECT_EQ(channel.blurScale, 0.5f);
}

}  // namespace channel_dialogs_test
}  // namespace
}  // namespace vorlan
