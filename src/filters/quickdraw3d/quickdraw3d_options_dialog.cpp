/*
 * Shows the filter's settings in a dialog and stores the edited values in the same preferences
 * record. InitValues fills the fields from the record, and OnCommand reads them back with the
 * permitted ranges once the user confirms or leaves the page. Both work on the record behind
 * preferences_, which must therefore outlive the dialog.
 */
#include "filters/quickdraw3d/quickdraw3d_options_dialog.h"

#include "filters/kit/preferences_dialog.h"
#include "resources/dialog_ids.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {

namespace {

constexpr int32_t kTemplate = 405;
using namespace dialog_ids::QuickDraw3DOptionsDialog;
using enum RangeCheck;

}  // namespace

QuickDraw3DOptionsDialog::QuickDraw3DOptionsDialog(PreferencesRecord* preferences)
    : ValueDialog(kTemplate), preferences_(preferences) {}

int32_t QuickDraw3DOptionsDialog::InitValues() {
  const QuickDraw3DSettings& q = preferences_->filters.quickDraw3D;
  SetReal(kFactorField, q.factor);
  SetCheck(kSaveTexturesBox, q.saveTextures);
  SetLongText(kMaximumField, q.maximum);
  SetLongText(kSpheresField, q.spheres);
  SetLongText(kConesCylindersField, q.conesCylinders);
  SetLongText(kNurbsField, q.nurbs);
  return 1;
}

int32_t QuickDraw3DOptionsDialog::OnCommand(int32_t id) {
  // Other commands leave the record as it is, so a half-typed number isn't stored while the user
  // is still editing.
  if (id != kIdOk && id != kIdLeavePage) return 1;
  QuickDraw3DSettings& q = preferences_->filters.quickDraw3D;
  CheckMeter(kFactorField, &q.factor, kWithin, 0.001, 1000.0);
  GetCheck(kSaveTexturesBox, &q.saveTextures);
  CheckLong(kMaximumField, &q.maximum, kAboveAtMost, 0, 16000);
  CheckLong(kSpheresField, &q.spheres, kWithin, 6, 100);
  CheckLong(kConesCylindersField, &q.conesCylinders, kWithin, 6, 100);
  CheckLong(kNurbsField, &q.nurbs, kWithin, 3, 15);
  return 1;
}

int32_t QuickDraw3DOptionsDialog::Run(DialogWindow* parent) {
  // The template argument tells the shared helper which dialog class to use.
  return RunOnPreferences<QuickDraw3DOptionsDialog>(parent);
}

int32_t CmdQuickDraw3DPreferences(Document*, DialogWindow* parent) {
  return QuickDraw3DOptionsDialog::Run(parent);
}

}  // namespace vorlan
