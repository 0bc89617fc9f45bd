/*
 * Lets the user type the formula for whole time curves or one time key's t and s, and writes
 * accepted entries straight into the record each dialog was given. The two run functions build a
 * dialog on the live data and hand both to RunTagDialog; InitValues fills the fields and OnCommand
 * reads them back on OK. A time key's limits are set between construction and running.
 */
#include "animation/timecontrol/time_control_dialogs.h"

#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tags/tag_dialogs.h"

namespace vorlan {
namespace {

using namespace dialog_ids::TimeControlDialogs;

using enum RangeCheck;

TimeControl::FormulaCurveSettings formulaSettings = {"t*t", 10};
Vector lastTimeKeyValue(0.5f, 0.5f, 0.0f);

}  // namespace

TimeControl::FormulaCurveSettings& TimeControl::FormulaCurveSettings::Current() {
  return formulaSettings;
}

Vector& LastTimeKeyValue() {
  return lastTimeKeyValue;
}

int32_t TimeControl::FormulaDialog::InitValues() {
  SetString(kFormulaItem, settings_->formula);
  SetLongText(kKeyCountItem, settings_->keyCount);
  return 1;
}

int32_t TimeControl::FormulaDialog::OnCommand(int32_t id) {
  if (id == kIdOk) {
    // The key count is read only once the formula has passed, so a rejected formula leaves the
    // count as it was.
    CheckString(kFormulaItem, settings_->formula, kFormulaCurveTextLength) &&
        CheckLong(kKeyCountItem, &settings_->keyCount, kWithin, 0, kMaxFormulaCurveKeys);
  }
  return 1;
}

int32_t TimeControl::RunFormulaDialog(Document* document, DialogWindow* window) {
  if (!OptionDialogsOn()) return 1;
  FormulaCurveSettings& settings = FormulaCurveSettings::Current();
  FormulaDialog dialog(&settings);
  return RunTagDialog(&dialog, &settings, int32_t(sizeof settings), document, window);
}

void TimeKeyDialog::SetLimits(float lower, float upper, int32_t fixed) {
  lower_ = lower;
  upper_ = upper;
  fixed_ = fixed;
}

int32_t TimeKeyDialog::InitValues() {
  SetPercent(kTItem, value_->x);
  SetPercent(kSItem, value_->y);
  return 1;
}

// The fields are checked as typed, in percent.
int32_t TimeKeyDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
  // Neighbours at t 0.25 and 0.5 let 25 to 50 be typed. A rejected t returns here, before s is
  // read.
  if (!fixed_ && !CheckPercent(kTItem, &value_->x, kWithin, lower_ * 100.0, upper_ * 100.0)) return 1;
  CheckPercent(kSItem, &value_->y, kWithin, 0.0, 100.0);
  return 1;
}

int32_t RunTimeKeyDialog(Document* document, DialogWindow* window, Key* key, Sequence* sequence) {
  PSRKeyData* data = key ? PSRKeyData::Of(key) : nullptr;
  if (!data) return 0;
  float lower = 0.0f, upper = 1.0f;
  int32_t fixed = 0;
  Key* first = sequence ? sequence->GetFirstTimeKey() : nullptr;
  Key* found = first;
  while (found && found != key) found = found->GetNext();
  if (found) {
    // Only a key past the first looks back, as a list head can stand before the first one.
    if (key != first) lower = PSRKeyData::Of(key->GetPrev())->value.x;
    if (key->GetNext()) upper = PSRKeyData::Of(key->GetNext())->value.x;
    fixed = key == first || !key->GetNext();
  }
  TimeKeyDialog dialog(&data->value);
  dialog.SetLimits(lower, upper, fixed);
  return RunTagDialog(&dialog, &data->value, int32_t(sizeof data->value), document, window);
}

}  // namespace vorlan
