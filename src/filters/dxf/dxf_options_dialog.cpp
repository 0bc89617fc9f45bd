/*
 * Lets the user edit the DXF part of the filter preferences in place. InitValues fills the
 * controls from the record and OnCommand stores them back into the same record, both when OK is
 * pressed and when the page is left. Run opens the dialog on the preferences, and the menu command
 * only forwards to it.
 */
#include "filters/dxf/dxf_options_dialog.h"

#include "filters/kit/preferences_dialog.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {

namespace {

constexpr int32_t kTemplate = 406;
using namespace dialog_ids::DxfOptionsDialog;
using enum RangeCheck;

}  // namespace

DxfOptionsDialog::DxfOptionsDialog(PreferencesRecord* preferences)
    : ValueDialog(kTemplate), preferences_(preferences) {}

int32_t DxfOptionsDialog::InitValues() {
  const DxfSettings& dxf = preferences_->filters.dxf;
  SetCheck(kFrozenBox, dxf.frozenLayers);
  SetCheck(kTwoDBox, dxf.elements2D);
  SetCheck(kAlignBox, dxf.alignNormals);
  SetCheck(kTriangulateBox, dxf.triangulate);
  SetSelection(kConnectCombo, dxf.connectMode);
  SetSelection(kExportCombo, dxf.exportForm);
  SetLongText(kCirclesField, dxf.circles);
  SetReal(kFactorField, dxf.factor);
  return 1;
}

int32_t DxfOptionsDialog::OnCommand(int32_t id) {
  if (id != kIdOk && id != kIdLeavePage) return 1;
  DxfSettings& dxf = preferences_->filters.dxf;
  GetCheck(kFrozenBox, &dxf.frozenLayers);
  GetCheck(kTwoDBox, &dxf.elements2D);
  GetCheck(kAlignBox, &dxf.alignNormals);
  GetCheck(kTriangulateBox, &dxf.triangulate);
  GetSelection(kConnectCombo, &dxf.connectMode);
  GetSelection(kExportCombo, &dxf.exportForm);
  // The range checks run after the boxes and combos were stored, so a refused value leaves the
  // record partly changed until the dialog is closed. 12 segments pass; 11 and 501 are refused.
  CheckLong(kCirclesField, &dxf.circles, kWithin, 12, 500);
  CheckMeter(kFactorField, &dxf.factor, kWithin, 0.001, 1000.0);
  return 1;
}

int32_t DxfOptionsDialog::Run(DialogWindow* parent) { return RunOnPreferences<DxfOptionsDialog>(parent); }

int32_t CmdDxfPreferences(Document*, DialogWindow* parent) { return DxfOptionsDialog::Run(parent); }

}  // namespace vorlan
