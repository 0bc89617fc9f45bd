/*
 * Drives the options dialog without a user: a callback given to WhenValueDialogShown acts on the
 * open dialog, sending command 1 for OK and 2 for Cancel, and the test then checks the return
 * value and the application's preferences. The fixture makes a fresh application for each test,
 * and its preferences are what the dialog edits.
 */
#include "filters/directx/directx_options_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "filters/directx/directx_commands.h"
#include "platform/gui/window_test_support.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"

namespace vorlan {
namespace {
namespace directx_options_dialog_test {

using namespace dialog_ids::DirectXOptionsDialog;

class DirectXOptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    application = CreateApplication();
    ASSERT_NE(application, nullptr);
  }
  void TearDown() override { FreeApplication(); }

  DirectXSettings& Settings() { return application->preferences.filters.directX; }

  Application* application = nullptr;
  PromptRecorder prompts;
};

TEST_F(DirectXOptionsDialogTest, TexturesEnableTheirOptionsAndBadValuesAreRefused) {
  WhenValueDialogShown([this](ValueDialog* d) {
    EXPECT_EQ(d->GetTemplate(), 412);
    char text[kFieldTextSize] = {};
    d->GetText(kFactorField, text, sizeof text);
    EXPECT_STREQ(text, "100");
    // Export Textures, Adapt Textures -> Adapt enabled, suffix enabled.
    const struct {
      int32_t exportTextures, adapt;
      bool adaptEnabled, suffixEnabled;
    } cases[] = {{1, 1, true, true}, {1, 0, true, false}, {0, 1, false, false}, {0, 0, false, false}};
    for (const auto& c : cases) {
      d->SetCheck(kExportTexturesBox, c.exportTextures);
      d->SetCheck(kAdaptTexturesBox, c.adapt);
      // The enabling is updated in OnCommand, so a command has to follow the changed boxes.
      d->SendCommand(kExportTexturesBox);
      EXPECT_EQ(d->IsItemEnabled(kAdaptTexturesBox), c.adaptEnabled) << c.exportTextures << c.adapt;
      EXPECT_EQ(d->IsItemEnabled(kSuffixField), c.suffixEnabled) << c.exportTextures << c.adapt;
    }
    // Below 0.001, above 1000 and not a number: each must add one prompt and keep the dialog open.
    for (const char* refused : {"0", "1000.5", "abc"}) {
      const size_t before = prompts.shown.size();
      d->SetString(kFactorField, refused);
      d->SendCommand(1);
      EXPECT_TRUE(d->IsOpen()) << refused;
      EXPECT_EQ(prompts.shown.size(), before + 1) << refused;
    }
    // The lower limit itself is accepted, so the next refusal can only come from the suffix.
    d->SetString(kFactorField, "0.001");
    d->SetString(kSuffixField, "");
    d->SendCommand(1);
    EXPECT_TRUE(d->IsOpen()) << "an empty suffix is refused";
    d->SetString(kSuffixField, "png");
    d->SetCheck(kGenerateMeshBox, 1);
    d->SetCheck(kFormatBox, 0);
    d->SendCommand(1);
    EXPECT_FALSE(d->IsOpen());
  });
  // Both arguments can be null here; the command makes no use of the document.
  EXPECT_EQ(CmdDirectXPreferences(nullptr, nullptr), 1);
  EXPECT_FLOAT_EQ(Settings().factor, 0.001f);
  EXPECT_STREQ(Settings().suffix, "png");
  EXPECT_EQ(Settings().generateMesh, 1);
  EXPECT_EQ(Settings().format, 0);
  // The last of the enabling cases left this box off.
  EXPECT_EQ(Settings().exportTextures, 0);
}

TEST_F(DirectXOptionsDialogTest, CancelLeavesTheWholeRecordUnchanged) {
  PreferencesRecord before;
  // Copied as bytes so that padding matches too in the memcmp below.
  std::memcpy(&before, &application->preferences, sizeof before);
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetCheck(kGenerateMeshBox, 1);
    d->SetString(kSuffixField, "jpg");
    d->SetString(kFactorField, "0");
    d->SendCommand(1);  // refused after the boxes were read
    // Cancel must also undo what the refused OK had already read.
    d->SendCommand(2);
  });
  EXPECT_EQ(DirectXOptionsDialog::Run(nullptr), 0);
  EXPECT_EQ(std::memcmp(&before, &application->preferences, sizeof before), 0);
}

}  // namespace directx_options_dialog_test
}  // namespace
}  // namespace vorlan
