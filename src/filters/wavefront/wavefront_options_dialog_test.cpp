/*
 * Plays the user in the options dialog and checks what reaches the application's preferences. Each
 * test first registers a callback with WhenValueDialogShown and then runs the dialog, which hands
 * the open dialog to that callback. Command 1 presses OK and command 2 Cancel; the results are
 * read after the run returns.
 */
#include "filters/wavefront/wavefront_options_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "filters/wavefront/wavefront_commands.h"
#include "platform/gui/window_test_support.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"

namespace vorlan {
namespace {
namespace wavefront_options_dialog_test {

using namespace dialog_ids::WavefrontOptionsDialog;

class WavefrontOptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    application = CreateApplication();
    ASSERT_NE(application, nullptr);
  }
  void TearDown() override { FreeApplication(); }

  WavefrontSettings& Settings() { return application->preferences.filters.wavefront; }

  Application* application = nullptr;
  PromptRecorder prompts;
};

TEST_F(WavefrontOptionsDialogTest, TheFactorMustLieAbove0UpTo32000) {
  Settings().factor = 2.5f;
  WhenValueDialogShown([this](ValueDialog* d) {
    EXPECT_EQ(d->GetCheck(kUseGroupsBox), 0);
    char text[kFieldTextSize] = {};
    d->GetText(kFactorField, text, sizeof text);
    EXPECT_STREQ(text, "2.5");
    d->SetCheck(kUseGroupsBox, 1);
    // The refused values are the excluded lower bound, a negative, one just above the maximum, and
    // text that is no number. Each must add exactly one prompt and keep the dialog open for the
    // next try.
    for (const char* refused : {"0", "-1", "32000.5", "abc"}) {
      const size_t before = prompts.shown.size();
      d->SetString(kFactorField, refused);
      d->SendCommand(1);
      EXPECT_TRUE(d->IsOpen()) << refused;
      EXPECT_EQ(prompts.shown.size(), before + 1) << refused;
    }
    // The upper bound itself is allowed, unlike 0.
    d->SetString(kFactorField, "32000");
    d->SendCommand(1);
    EXPECT_FALSE(d->IsOpen());
  });
  EXPECT_EQ(CmdWavefrontPreferences(nullptr, nullptr), 1);
  EXPECT_EQ(Settings().factor, 32000.0f);
  EXPECT_EQ(Settings().useGroups, 1);

  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(kFactorField, "0.001");
    d->SendCommand(1);
    EXPECT_FALSE(d->IsOpen());
  });
  EXPECT_EQ(WavefrontOptionsDialog::Run(nullptr), 1);
  EXPECT_FLOAT_EQ(Settings().factor, 0.001f);
}

TEST_F(WavefrontOptionsDialogTest, CancelLeavesTheWholeRecordUnchanged) {
  PreferencesRecord before;
  // Copied byte for byte because the check at the end is a memcmp, which sees padding too; plain
  // assignment need not keep that equal.
  std::memcpy(&before, &application->preferences, sizeof before);
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetCheck(kUseGroupsBox, 1);
    d->SetString(kFactorField, "0");
    d->SendCommand(1);  // refused: the box was read already
    d->SendCommand(2);
  });
  EXPECT_EQ(WavefrontOptionsDialog::Run(nullptr), 0);
  EXPECT_EQ(std::memcmp(&before, &application->preferences, sizeof before), 0);
}

}  // namespace wavefront_options_dialog_test
}  // namespace
}  // namespace vorlan
