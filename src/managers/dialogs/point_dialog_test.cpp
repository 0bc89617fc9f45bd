/*
 * Runs the point dialog twice on one vector, first directly and then through the installed hook,
 * with a scripted callback typing and pressing buttons in place of a user. The second run starts
 * from what the first left in the vector.
 */
#include "managers/dialogs/point_dialog.h"

#include <gtest/gtest.h>

#include "geometry/polygon/point_dialog_hook.h"
#include "platform/gui/window_test_support.h"

namespace vorlan {
namespace {
namespace point_dialog_test {

TEST(PointDialogTest, TakesCoordinatesWithinTenMillionAndWritesBackOnlyOnOk) {
  PromptRecorder prompts;
  Vector point(1, 2, 3);
  // Out of range and not a number are refused; Cancel then leaves the point.
  WhenValueDialogShown([&prompts](ValueDialog* d) {
    for (const char* bad : {"10000001", "nan", "1e999"}) {
      d->SetString(106, bad);
      d->SendCommand(1);
      EXPECT_TRUE(d->IsOpen()) << bad;
    }
    EXPECT_EQ(prompts.shown.size(), 3u);
    // This value is valid but never confirmed, so the check of y below shows that typed text alone
    // does not reach the vector.
    d->SetString(106, "50");
  });
  EXPECT_EQ(RunPointDialog(nullptr, nullptr, &point), 0);
  EXPECT_EQ(point.y, 2.0f);

  InstallPointDialog();
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(1029, "-10000000");
    d->SetString(1134, "7.5");
    d->SendCommand(1);
  });
  EXPECT_EQ(CallPointDialog(nullptr, nullptr, &point), 1);
  EXPECT_EQ(point.x, -10000000.0f);
  EXPECT_EQ(point.y, 2.0f);
  EXPECT_EQ(point.z, 7.5f);
  SetPointDialogHook(nullptr);
  Settle();
}

}  // namespace point_dialog_test
}  // namespace
}  // namespace vorlan
