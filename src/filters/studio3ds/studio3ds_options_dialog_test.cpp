/*
 * Drives the options dialog as a user would and checks which input it accepts and what reaches the
 * application's preferences. Each test registers its callback before opening the dialog, because
 * the opening call returns only once the dialog has closed. The callback therefore has to end with
 * a command that closes it, and the expectations after the call look at the stored record.
 */
#include "filters/studio3ds/studio3ds_options_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "filters/studio3ds/studio3ds_commands.h"
#include "platform/gui/window_test_support.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"

namespace vorlan {
namespace {
namespace studio3ds_options_dialog_test {

using namespace dialog_ids::Studio3dsOptionsDialog;

class Studio3dsOptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    application = CreateApplication();
    // A fatal failure here makes the framework skip the test body, which uses the pointer
    // unchecked.
    ASSERT_NE(application, nullptr);
  }
  void TearDown() override { FreeApplication(); }

  Studio3dsSettings& Settings() { return application->preferences.filters.studio3ds; }

  Application* application = nullptr;
  PromptRecorder prompts;
};

TEST_F(Studio3dsOptionsDialogTest, TheFactorMustLieAbove0AndTheSuffixFollowsTheBox) {
  Settings().factor = 2.5f;
  WhenValueDialogShown([this](ValueDialog* d) {
    EXPECT_EQ(d->GetTemplate(), 410);
    char text[kFieldTextSize] = {};
    d->GetText(kFactorField, text, sizeof text);
    EXPECT_STREQ(text, "2.5");
    d->GetText(kSuffixField, text, sizeof text);
    EXPECT_STREQ(text, "tif");
    EXPECT_FALSE(d->IsItemEnabled(kSuffixField))
        << "the suffix is used only while textures are adapted";
    d->SetCheck(kAdaptTexturesBox, 1);
    // The command is what brings OnCommand to refresh the suffix field.
    d->SendCommand(kAdaptTexturesBox);
    EXPECT_TRUE(d->IsItemEnabled(kSuffixField));
    // 0 is the excluded lower bound, -1 lies below it, 32000.5 is just over the largest accepted
    // factor and "abc" is no number. Each must raise exactly one more prompt.
    for (const char* refused : {"0", "-1", "32000.5", "abc"}) {
      const size_t before = prompts.shown.size();
      d->SetString(kFactorField, refused);
      d->SendCommand(1);
      EXPECT_TRUE(d->IsOpen()) << refused;
      EXPECT_EQ(prompts.shown.size(), before + 1) << refused;
    }
    // The upper bound itself is valid, so the empty suffix is the sole reason for the refusal that
    // follows.
    d->SetString(kFactorField, "32000");
    d->SetString(kSuffixField, "");
    d->SendCommand(1);
    EXPECT_TRUE(d->IsOpen()) << "an empty suffix is refused";
    d->SetString(kSuffixField, "png");
    d->SendCommand(1);
    EXPECT_FALSE(d->IsOpen());
  });
  EXPECT_EQ(CmdStudio3dsPreferences(nullptr, nullptr), 1);
  EXPECT_EQ(Settings().factor, 32000.0f);
  EXPECT_EQ(Settings().adaptTextures, 1);
  EXPECT_STREQ(Settings().suffix, "png");
}

TEST_F(Studio3dsOptionsDialogTest, CancelLeavesTheWholeRecordUnchanged) {
  PreferencesRecord before;
  // Copies raw bytes, padding included, so that the memcmp at the end compares like with like.
  std::memcpy(&before, &application->preferences, sizeof before);
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetCheck(kAdaptTexturesBox, 1);
    d->SetString(kSuffixField, "jpg");
    d->SetString(kFactorField, "0");
    d->SendCommand(1);  // refused: the box was read already
    d->SendCommand(2);
  });
  EXPECT_EQ(Studio3dsOptionsDialog::Run(nullptr), 0);
  EXPECT_EQ(std::memcmp(&before, &application->preferences, sizeof before), 0);
}

}  // namespace studio3ds_options_dialog_test
}  // namespace
}  // namespace vorlan
