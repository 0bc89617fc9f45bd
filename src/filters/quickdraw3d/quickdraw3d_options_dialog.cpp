#include "filters/quickdraw3d/quickdraw3d_options_dialog.h"

#include "filters/kit/preferences_dialog.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {

namespace {

constexpr int32_t kTemplate = 405;
constexpr int32_t kFactorField = 1098;
constexpr int32_t kSaveTexturesBox = 1354;
constexpr int32_t kMaximumField = 1359;
constexpr int32_t kSpheresField = 1356;
constexpr int32_t kConesCylindersField = 1357;
constexpr int32_t kNurbsField = 1375;
constexpr int32_t kOk = 1;
constexpr int32_t kOkKey = 71;
constexpr int32_t kCompareWithin = 5;
constexpr int32_t kCompareAboveUpTo = 7;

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
  if (id != kOk && id != kOkKey) return 1;
  QuickDraw3DSettings& q = preferences_->filters.quickDraw3D;
  CheckMeter(kFactorField, &q.factor, kCompareWithin, 0.001, 1000.0);
  GetCheck(kSaveTexturesBox, &q.saveTextures);
  CheckLong(kMaximumField, &q.maximum, kCompareAboveUpTo, 0, 16000);
  CheckLong(kSpheresField, &q.spheres, kCompareWithin, 6, 100);
  CheckLong(kConesCylindersField, &q.conesCylinders, kCompareWithin, 6, 100);
  CheckLong(kNurbsField, &q.nurbs, kCompareWithin, 3, 15);
  return 1;
}

int32_t QuickDraw3DOptionsDialog::Run(DialogWindow* parent) {
  return RunOnPreferences<QuickDraw3DOptionsDialog>(parent);
}

int32_t CmdQuickDraw3DPreferences(Document*, DialogWindow* parent) {
  return QuickDraw3DOptionsDialog::Run(parent);
}

}  // namespace vorlan
