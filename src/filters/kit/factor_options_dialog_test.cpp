/*
 * Runs the preferences commands of two filters through the same checks, one table row pairing each
 * command with the factor it edits. A callback registered before the command plays the user while
 * the dialog is up, and afterwards the command's result and the preferences record are compared.
 */
#include "filters/kit/factor_options_dialog.h"

#include <gtest/gtest.h>

#include <cstring>

#include "filters/dem/dem_options_dialog.h"
#include "filters/illustrator/illustrator_options_dialog.h"
#include "platform/gui/window_test_support.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {
namespace {
namespace factor_options_dialog_test {

using namespace dialog_ids::FactorOptionsDialog;

struct FactorDialog {
  const char* name;
  int32_t (*command)(Document*, DialogWindow*);
  float& (*factor)(PreferencesRecord&);
};

const FactorDialog kDialogs[] = {
    {"Illustrator", CmdIllustratorPreferences,
     [](PreferencesRecord& p) -> float& { return p.filters.illustrator.factor; }},
    {"DEM", CmdDemPreferences, [](PreferencesRecord& p) -> float& { return p.filters.dem.factor; }},
};

class FactorOptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    application = CreateApplication();
    // A fatal failure here keeps the test body from running, which would read the preferences
    // through a null pointer.
    ASSERT_NE(application, nullptr);
  }
  void TearDown() override { FreeApplication(); }

  Application* application = nullptr;
  PromptRecorder prompts;
};

TEST_F(FactorOptionsDialogTest, OkRefusesFactorsOutsideTheRangeAndKeepsAValidOne) {
  for (const FactorDialog& dialog : kDialogs) {
    WhenValueDialogShown([&](ValueDialog* d) {
      // Two values below the range, one above it and one that is no number, all tried on the same
      // open dialog.
      for (const char* refused : {"0", "2000", "0.0001", "x"}) {
        // The recorder keeps earlier prompts, so each attempt is measured from its own count.
        const size_t before = prompts.shown.size();
        d->SetString(kFactorField, refused);
        d->SendCommand(1);
        EXPECT_TRUE(d->IsOpen()) << dialog.name << " " << refused;
        EXPECT_EQ(prompts.shown.size(), before + 1) << dialog.name << " " << refused;
      }
      d->SetString(kFactorField, "2.5");
      d->SendCommand(1);
      EXPECT_FALSE(d->IsOpen());
    });
    EXPECT_EQ(dialog.command(nullptr, nullptr), 1) << dialog.name;
    EXPECT_FLOAT_EQ(dialog.factor(application->preferences), 2.5f) << dialog.name;
  }
}

TEST_F(FactorOptionsDialogTest, CancelLeavesTheWholeRecordUnchanged) {
  for (const FactorDialog& dialog : kDialogs) {
    PreferencesRecord before;
    // Copied as bytes because memcmp also compares padding, which an assignment need not carry
    // over.
    std::memcpy(&before, &application->preferences, sizeof before);
    WhenValueDialogShown([](ValueDialog* d) {
      // 7 lies within the range, so only the cancel can keep it out of the record.
      d->SetString(kFactorField, "7");
      d->SendCommand(2);
    });
    EXPECT_EQ(dialog.command(nullptr, nullptr), 0) << dialog.name;
    EXPECT_EQ(std::memcmp(&before, &application->preferences, sizeof before), 0) << dialog.name;
  }
}

}  // namespace factor_options_dialog_test
}  // namespace
}  // namespace vorlan
