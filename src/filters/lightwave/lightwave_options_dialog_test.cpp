/*
 * Drives the dialog through its command and through Run, while a hook fills in fields and sends 1
 * for OK or 2 for Cancel. The fixture creates an application for each test and frees it
 * afterwards, and both tests look at its preferences once the dialog has closed.
 */
#include "filters/lightwave/lightwave_options_dialog.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/gui/window_test_support.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {
namespace {
namespace lightwave_options_dialog_test {

using namespace dialog_ids::LightwaveOptionsDialog;

class LightwaveOptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    application = CreateApplication();
    ASSERT_NE(application, nullptr);
  }
  void TearDown() override { FreeApplication(); }

  LightwaveSettings& Settings() { return application->preferences.filters.lightwave; }

  Application* application = nullptr;
  PromptRecorder prompts;
};

TEST_F(LightwaveOptionsDialogTest, TheFactorMustLieWithinItsRange) {
  Settings().textures = 0;
  WhenValueDialogShown([this](ValueDialog* d) {
    EXPECT_EQ(d->GetTemplate(), 403);
    char text[kFieldTextSize] = {};
    d->GetText(kFactorField, text, sizeof text);
    EXPECT_STREQ(text, "10");
    EXPECT_EQ(d->GetCheck(kTexturesBox), 0);
    EXPECT_EQ(d->GetCheck(kLightsBox), 1);
    // Two values lie below 0.001, one above 1000 and one is no number; each must keep the dialog
    // open and add exactly one prompt.
    for (const char* refused : {"0", "2000", "0.0009", "abc"}) {
      const size_t before = prompts.shown.size();
      d->SetString(kFactorField, refused);
      d->SendCommand(1);
      EXPECT_TRUE(d->IsOpen()) << refused;
      EXPECT_EQ(prompts.shown.size(), before + 1) << refused;
    }
    // The upper bound itself must be accepted, so the range includes 1000.
    d->SetString(kFactorField, "1000");
    d->SetCheck(kTexturesBox, 1);
    d->SetCheck(kAlignNormalsBox, 0);
    d->SendCommand(1);
    EXPECT_FALSE(d->IsOpen());
  });
  EXPECT_EQ(CmdLightwavePreferences(nullptr, nullptr), 1);
  EXPECT_EQ(Settings().factor, 1000.0f);
  EXPECT_EQ(Settings().textures, 1);
  EXPECT_EQ(Settings().alignNormals, 0);
}

TEST_F(LightwaveOptionsDialogTest, CancelLeavesTheWholeRecordUnchanged) {
  PreferencesRecord before;
  // Copied as raw bytes, so a change to a setting outside the LightWave ones would show as well.
  std::memcpy(&before, &application->preferences, sizeof before);
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetCheck(kLightsBox, 0);
    d->SetString(kFactorField, "0");
    d->SendCommand(1);  // refused: the boxes were read already
    // Cancel must also undo the light box that the refused OK had stored.
    d->SendCommand(2);
  });
  EXPECT_EQ(LightwaveOptionsDialog::Run(nullptr), 0);
  EXPECT_EQ(std::memcmp(&before, &application->preferences, sizeof before), 0);
}

}  // namespace lightwave_options_dialog_test
}  // namespace
}  // namespace vorlan
