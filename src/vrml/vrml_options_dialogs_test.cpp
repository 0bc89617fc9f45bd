/*
 * Drives both options dialogs by script against a fresh application's preferences. Each test
 * registers a script for the dialog, calls Run, and then looks at Run's answer and the stored
 * record. The scripts try values just outside and exactly on the limits, follow which fields are
 * enabled, and leave by OK or Cancel.
 */
#include "resources/dialog_ids.h"
#include "vrml/vrml_options_dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gui/window_test_support.h"
#include "scene/documents/application.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {
namespace {
namespace vrml_options_dialogs_test {

using namespace dialog_ids::VrmlOptionsDialogs;

// Gives each test its own application, whose preferences the dialogs edit, and a recorder that
// counts the messages shown.
class VrmlOptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    application = CreateApplication();
    ASSERT_NE(application, nullptr);
  }
  void TearDown() override { FreeApplication(); }

  // Each text is refused with one message and the dialog stays open.
  void ExpectRefused(ValueDialog* d, int32_t field, std::initializer_list<const char*> texts) {
    for (const char* text : texts) {
      // Counted anew for each text, so that every refusal must add exactly one message.
      const size_t before = prompts.shown.size();
      d->SetString(field, text);
      d->SendCommand(1);
      EXPECT_TRUE(d->IsOpen()) << field << " " << text;
      EXPECT_EQ(prompts.shown.size(), before + 1) << field << " " << text;
    }
  }

  Application* application = nullptr;
  PromptRecorder prompts;
};

TEST_F(VrmlOptionsDialogTest, Vrml1RefusesFieldsOutOfRangeAndStoresTheRest) {
  Vrml1Settings& s = application->preferences.filters.vrml1;
  // Registered before Run, which answers only after the script has closed the dialog.
  WhenValueDialogShown([this](ValueDialog* d) {
    EXPECT_FALSE(d->IsItemEnabled(kMaximumField)) << "Maximum only with pictures in the file";
    d->SetSelection(kTexturesCombo, 2);
    // The command makes OnCommand look at the combo again and enable the field.
    d->SendCommand(kTexturesCombo);
    EXPECT_TRUE(d->IsItemEnabled(kMaximumField));
    ExpectRefused(d, kFactorField, {"0.0009", "1000.5"});
    // A valid value goes in before the next field is tried, so that the next refusal comes from
    // that field alone.
    d->SetString(kFactorField, "0.001");
    ExpectRefused(d, kConesField, {"5", "100001"});
    d->SetString(kConesField, "6");
    ExpectRefused(d, kMaximumField, {"0", "32001"});
    d->SetString(kMaximumField, "32000");
    d->SetCheck(kBackfaceBox, 1);
    d->SendCommand(1);
    EXPECT_FALSE(d->IsOpen());
  });
  EXPECT_EQ(Vrml1OptionsDialog::Run(nullptr), 1);
  EXPECT_FLOAT_EQ(s.factor, 0.001f);
  EXPECT_EQ(s.conesCylinders, 6);
  EXPECT_EQ(s.maximum, 32000);
  EXPECT_EQ(s.textures, 2);
  EXPECT_EQ(s.backfaceCulling, 1);
}

TEST_F(VrmlOptionsDialogTest, Vrml2ChecksItsKeysAndSegmentLimits) {
  Vrml2Settings& s = application->preferences.filters.vrml2;
  WhenValueDialogShown([this](ValueDialog* d) {
    // Enabled from the start because a new record has saving of animation on.
    EXPECT_TRUE(d->IsItemEnabled(kKeysField));
    ExpectRefused(d, kKeysField, {"0", "101"});
    d->SetString(kKeysField, "100");
    ExpectRefused(d, kSpheresField, {"5", "10001"});
    d->SetString(kSpheresField, "10000");
    EXPECT_FALSE(d->IsItemEnabled(kMaximumField)) << "Maximum only with pictures in the file";
    d->SetSelection(kTexturesCombo, 2);
    d->SendCommand(kTexturesCombo);
    EXPECT_TRUE(d->IsItemEnabled(kMaximumField));
    ExpectRefused(d, kMaximumField, {"0"});
    // The smallest maximum accepted, since the limit of 0 is itself excluded.
    d->SetString(kMaximumField, "1");
    d->SetCheck(kSaveAnimationBox, 0);
    // Unticking the box disables the keys field on this command, before anything is stored.
    d->SendCommand(kSaveAnimationBox);
    EXPECT_FALSE(d->IsItemEnabled(kKeysField));
    d->SendCommand(1);
    EXPECT_FALSE(d->IsOpen());
  });
  EXPECT_EQ(Vrml2OptionsDialog::Run(nullptr), 1);
  EXPECT_EQ(s.keysPerSecond, 100);
  EXPECT_EQ(s.spheres, 10000);
  EXPECT_EQ(s.saveAnimation, 0);
  EXPECT_EQ(s.maximum, 1);
}

TEST_F(VrmlOptionsDialogTest, CancelLeavesTheWholeRecordByteForByte) {
  PreferencesRecord before;
  // Copied as raw bytes, padding included, because memcmp below compares padding too and an
  // assignment need not copy it.
  std::memcpy(&before, &application->preferences, sizeof before);
  // Both dialogs are held against the one snapshot, so a change left by the first would also show
  // after the second.
  for (int32_t (*run)(DialogWindow*) : {&Vrml1OptionsDialog::Run, &Vrml2OptionsDialog::Run}) {
    WhenValueDialogShown([](ValueDialog* d) {
      d->SetCheck(kBackfaceBox, 1);
      d->SetSelection(kTexturesCombo, 1);
      d->SetString(kMaximumField, "0");
      d->SendCommand(1);  // refused after the boxes were read
      // Command 2 cancels, so Run answers 0 although a refused OK came before.
      d->SendCommand(2);
    });
    EXPECT_EQ(run(nullptr), 0);
    EXPECT_EQ(std::memcmp(&before, &application->preferences, sizeof before), 0);
  }
}

}  // namespace vrml_options_dialogs_test
}  // namespace
}  // namespace vorlan
