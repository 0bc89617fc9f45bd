/*
 * Drives the DXF options dialog through its controls and checks what reaches the application's
 * preferences. Each test first registers a callback for the moment the dialog is shown, then makes
 * the call that opens it, and looks at the settings once that call has returned. The fixture
 * creates a fresh application for each test and frees it afterwards.
 */
#include "filters/dxf/dxf_options_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <cstring>
#include <string>

#include "platform/gui/window_test_support.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {
namespace {
namespace dxf_options_dialog_test {

using namespace dialog_ids::DxfOptionsDialog;

class DxfOptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    application = CreateApplication();
    ASSERT_NE(application, nullptr);
  }
  void TearDown() override { FreeApplication(); }

  DxfSettings& Settings() { return application->preferences.filters.dxf; }

  Application* application = nullptr;
  PromptRecorder prompts;
};

TEST_F(DxfOptionsDialogTest, RangesHoldAndTheCombosOfferTheirEntries) {
  std::string connect, exportForm;
  WhenValueDialogShown([&](ValueDialog* d) {
    auto* combo = qobject_cast<QComboBox*>(d->GetControl(kConnectCombo));
    ASSERT_NE(combo, nullptr);
    // Entries are joined with a bar after each, so one comparison below checks their texts, order
    // and number.
    for (int i = 0; i < combo->count(); ++i) connect += combo->itemText(i).toStdString() + "|";
    combo = qobject_cast<QComboBox*>(d->GetControl(kExportCombo));
    ASSERT_NE(combo, nullptr);
    for (int i = 0; i < combo->count(); ++i) exportForm += combo->itemText(i).toStdString() + "|";
    struct Row {
      int32_t item;
      const char* refused;
    };
    for (const Row& row : {Row{kFactorField, "0"}, Row{kFactorField, "2000"},
                           Row{kCirclesField, "11"}, Row{kCirclesField, "501"}}) {
      // Both fields return to accepted values in each round, so only the row's own value can be
      // refused and exactly one prompt is due.
      d->SetString(kFactorField, "10");
      d->SetString(kCirclesField, "72");
      const size_t before = prompts.shown.size();
      d->SetString(row.item, row.refused);
      // Command 1 is OK. After a refusal the dialog has to stay open, which also lets the next row
      // use it.
      d->SendCommand(1);
      EXPECT_TRUE(d->IsOpen()) << row.refused;
      EXPECT_EQ(prompts.shown.size(), before + 1) << row.refused;
    }
    d->SetString(kFactorField, "0.5");
    // 12 is the lower limit itself and must be accepted.
    d->SetString(kCirclesField, "12");
    d->SetCheck(kFrozenBox, 1);
    d->SetSelection(kConnectCombo, 0);
    d->SendCommand(1);
    EXPECT_FALSE(d->IsOpen());
  });
  EXPECT_EQ(CmdDxfPreferences(nullptr, nullptr), 1);
  EXPECT_EQ(connect, "Don't Connect|Connect by Layer|Connect by Colour|");
  EXPECT_EQ(exportForm, "Polyline|Solid|3DFace|");
  EXPECT_FLOAT_EQ(Settings().factor, 0.5f);
  EXPECT_EQ(Settings().circles, 12);
  EXPECT_EQ(Settings().frozenLayers, 1);
  EXPECT_EQ(Settings().connectMode, 0);
}

TEST_F(DxfOptionsDialogTest, CancelLeavesTheWholeRecordUnchanged) {
  PreferencesRecord before;
  // A byte copy of the whole record, so that a change outside the DXF settings would be noticed
  // too.
  std::memcpy(&before, &application->preferences, sizeof before);
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetCheck(kAlignBox, 0);
    d->SetSelection(kExportCombo, 2);
    d->SetString(kCirclesField, "11");
    d->SendCommand(1);  // refused after the boxes were read
    d->SendCommand(2);
  });
  // Run returns 0 for Cancel, even though OK was tried before it.
  EXPECT_EQ(DxfOptionsDialog::Run(nullptr), 0);
  EXPECT_EQ(std::memcmp(&before, &application->preferences, sizeof before), 0);
}

}  // namespace dxf_options_dialog_test
}  // namespace
}  // namespace vorlan
