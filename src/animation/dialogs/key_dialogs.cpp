/*
 * Fills the fields of each key dialog from a record and, on OK, reads them back, the numbers with
 * a range check. The Run functions go through RunRecordDialog, which binds the caller's record to
 * a dialog on the stack and runs it; InitValues then shows the record and OnCommand receives the
 * commands. OnCommand writes straight into the bound record, which is why the runner is also given
 * the record's address and size: it has to be able to put the old content back on Cancel.
 */
#include "animation/dialogs/key_dialogs.h"

#include "animation/dialogs/object_dialogs.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"

namespace vorlan {
namespace {

using namespace dialog_ids::KeyDialogs;
using enum RangeCheck;
// Bound for fields that need no tighter one, used in both directions where negative values are
// allowed.
constexpr double kLimit = 10000000.0;

// Frequencies of the wind, and of the pulsate columns.
constexpr int32_t kFrequencies[3] = {1142, 1143, 1144};
// Columns of X, Y, Z (or H, P, B) fields.
constexpr int32_t kPositionColumn[3] = {1029, 106, 1134};
constexpr int32_t kScaleColumn[3] = {1030, 107, 1135};
constexpr int32_t kRotationColumn[3] = {1032, 108, 1136};
constexpr int32_t kFormulaItems[3] = {1277, 1008, 1009};

// Gives 0 for a null record without opening a dialog. The size comes from the type of the pointer,
// so for a bare float the runner covers that one number and nothing around it.
template <class Dialog, class Block>
int32_t RunRecordDialog(Document* document, DialogWindow* parent, Block* data) {
  if (!data) return 0;
  Dialog dialog;
  dialog.Bind(data);
  return RunBlockDialog(&dialog, data, int32_t(sizeof *data), document, parent);
}

}  // namespace

int32_t AngleKeyDialog::InitValues() {
  SetDegree(kAngle, *data_);
  return 1;
}

// data_ points at a single float here, so the pointer itself is handed to the check. The
// align-to-path, twist and bend dialogs all share this code and differ in their template.
int32_t AngleKeyDialog::OnCommand(int32_t id) {
  if (id == kIdOk) CheckDegree(kAngle, data_, kWithin, -kLimit, kLimit);
  return 1;
}

int32_t ExplosionKeyDialog::InitValues() {
  SetMeter(kSpeed, data_->speed);
  SetDegree(kAngleSpeed, data_->angle);
  SetReal(kSize, data_->size);
  SetPercent(kRandom, data_->random);
  return 1;
}

// Size is checked before speed, so when both are out of range the dialog stops at the size.
int32_t ExplosionKeyDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
  CheckMeter(kSize, &data_->size, kWithin, 0.0, 1000.0);
  CheckReal(kSpeed, &data_->speed, kWithin, -kLimit, kLimit);
  CheckDegree(kAngleSpeed, &data_->angle, kWithin, -kLimit, kLimit);
  CheckPercent(kRandom, &data_->random, kWithin, 0.0, 100.0);
  return 1;
}

int32_t MeltKeyDialog::InitValues() {
  SetMeter(kMeltRadius, data_->thickness);
  SetMeter(kMeltThickness, data_->radius);
  SetPercent(kRandom, data_->random);
  return 1;
}

// Both lengths must be above zero, so 0 is refused, while the random value may be 0.
int32_t MeltKeyDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
  CheckReal(kMeltRadius, &data_->thickness, kAboveAtMost, 0.0, kLimit);
  CheckReal(kMeltThickness, &data_->radius, kAboveAtMost, 0.0, kLimit);
  CheckPercent(kRandom, &data_->random, kWithin, 0.0, 100.0);
  return 1;
}

int32_t WindKeyDialog::InitValues() {
  SetMeter(kAmplitude, data_->amp);
  SetReal(kFrequencies[0], data_->freq);
  SetPercent(kTurbulence, data_->turb);
  SetReal(kFrequencies[1], data_->fx);
  SetReal(kFrequencies[2], data_->fy);
  SetCheck(kFlag, data_->flag);
  return 1;
}

int32_t WindKeyDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
  // A check box has no range to fail, so it is read without a check.
  GetCheck(kFlag, &data_->flag);
  CheckPercent(kTurbulence, &data_->turb, kWithin, 0.0, 100.0);
  CheckReal(kAmplitude, &data_->amp, kWithin, 0.0, kLimit);
  // The order must match InitValues: item 1142 holds freq, 1143 fx and 1144 fy. Each must be above
  // zero, while the amplitude may be 0.
  float* frequencies[3] = {&data_->freq, &data_->fx, &data_->fy};
  for (int32_t i = 0; i < 3; ++i) CheckMeter(kFrequencies[i], frequencies[i], kAboveAtMost, 0.0, kLimit);
  return 1;
}

// Position, scale and rotation each fill one column of three fields, and each has its own
// frequency: item 1142 for position, 1143 for scale, 1144 for rotation.
int32_t PulsateKeyDialog::InitValues() {
  SetMeterVector(kPositionColumn[0], kPositionColumn[1], kPositionColumn[2], data_->pos_amp);
  SetRealVector(kScaleColumn[0], kScaleColumn[1], kScaleColumn[2], data_->scal_amp);
  SetDegreeVector(kRotationColumn[0], kRotationColumn[1], kRotationColumn[2], data_->rot_amp);
  SetReal(kFrequencies[0], data_->pos_freq);
  SetReal(kFrequencies[1], data_->scal_freq);
  SetReal(kFrequencies[2], data_->rot_freq);
  return 1;
}

int32_t PulsateKeyDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
  CheckRealVector(kPositionColumn[0], kPositionColumn[1], kPositionColumn[2], &data_->pos_amp, kWithin, -kLimit,
                  kLimit);
  CheckMeterVector(kScaleColumn[0], kScaleColumn[1], kScaleColumn[2], &data_->scal_amp, kWithin, -kLimit, kLimit);
  CheckDegreeVector(kRotationColumn[0], kRotationColumn[1], kRotationColumn[2], &data_->rot_amp, kWithin, -kLimit,
                    kLimit);
  // kAbove can only be using the lower bound, since a range from 0.0 to 0.0 would leave no valid
  // value. A frequency of 0 is refused, and there is no upper limit.
  float* frequencies[3] = {&data_->pos_freq, &data_->scal_freq, &data_->rot_freq};
  for (int32_t i = 0; i < 3; ++i) CheckMeter(kFrequencies[i], frequencies[i], kAbove, 0.0, 0.0);
  return 1;
}

// Uses the same three columns as the pulsate dialog, so a changed item id has to fit both
// templates.
int32_t VibrateKeyDialog::InitValues() {
  SetMeterVector(kPositionColumn[0], kPositionColumn[1], kPositionColumn[2], data_->pos);
  SetMeterVector(kScaleColumn[0], kScaleColumn[1], kScaleColumn[2], data_->scal);
  SetDegreeVector(kRotationColumn[0], kRotationColumn[1], kRotationColumn[2], data_->rot);
  SetPercent(kRandom, data_->random);
  return 1;
}

int32_t VibrateKeyDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
  // Here 0 is refused: the value must be above 0 and at most 100, whereas the explosion, melt and
  // shatter dialogs accept 0.
  CheckPercent(kRandom, &data_->random, kAboveAtMost, 0.0, 100.0);
  CheckRealVector(kPositionColumn[0], kPositionColumn[1], kPositionColumn[2], &data_->pos, kWithin, -kLimit, kLimit);
  CheckRealVector(kScaleColumn[0], kScaleColumn[1], kScaleColumn[2], &data_->scal, kWithin, -kLimit, kLimit);
  CheckDegreeVector(kRotationColumn[0], kRotationColumn[1], kRotationColumn[2], &data_->rot, kWithin, -kLimit,
                    kLimit);
  return 1;
}

int32_t VisibilityKeyDialog::InitValues() {
  SetPercent(kRandom, *data_);
  return 1;
}

int32_t VisibilityKeyDialog::OnCommand(int32_t id) {
  if (id == kIdOk) CheckPercent(kRandom, data_, kWithin, 0.0, 100.0);
  return 1;
}

int32_t TaperKeyDialog::InitValues() {
  SetPercent(kStrength, data_->strength);
  SetPercent(kCurvature, data_->curvature);
  return 1;
}

// Neither value may be negative; both run from 0 to 100, ends included.
int32_t TaperKeyDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
  CheckPercent(kStrength, &data_->strength, kWithin, 0.0, 100.0);
  CheckPercent(kCurvature, &data_->curvature, kWithin, 0.0, 100.0);
  return 1;
}

int32_t ShatterKeyDialog::InitValues() {
  SetDegree(kAngleSpeed, data_->angle);
  SetReal(kSize, data_->size);
  SetPercent(kRandom, data_->random);
  return 1;
}

// Size is checked first, then the angle, then the random value. Only the angle may be negative.
int32_t ShatterKeyDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
  CheckMeter(kSize, &data_->size, kWithin, 0.0, 1000.0);
  CheckDegree(kAngleSpeed, &data_->angle, kWithin, -kLimit, kLimit);
  CheckPercent(kRandom, &data_->random, kWithin, 0.0, 100.0);
  return 1;
}

int32_t FormulaKeyDialog::InitValues() {
  SetSelection(kVariablesFor, data_->source);
  SetSelection(kFormulaFor, data_->dest);
  const char* texts[3] = {data_->formula_x, data_->formula_y, data_->formula_z};
  for (int32_t i = 0; i < 3; ++i) {
    // The text passes through a local buffer of the field's length, because a formula in the
    // record need not be terminated and must not reach the control as it stands.
    char text[kFormulaLength];
    CopyFormula(text, texts[i]);
    SetString(kFormulaItems[i], text);
  }
  return 1;
}

int32_t FormulaKeyDialog::OnCommand(int32_t id) {
  if (id == kFormulaFor || id == kVariablesFor) {
    const int32_t other = id == kFormulaFor ? kVariablesFor : kFormulaFor;
    int32_t chosen = 0;
    // Only the choice of points spreads. Choosing another entry later leaves the other list alone,
    // so points as variables for a different target can still be set.
    if (GetSelection(id, &chosen) && chosen == FORMULA_POINTS) SetSelection(other, FORMULA_POINTS);
    return 1;
  }
  if (id != kIdOk) return 1;
  // The list values are stored directly as source and dest, so each entry's value must equal its
  // FORMULA constant.
  GetSelection(kVariablesFor, &data_->source);
  GetSelection(kFormulaFor, &data_->dest);
  char* texts[3] = {data_->formula_x, data_->formula_y, data_->formula_z};
  for (int32_t i = 0; i < 3; ++i) CheckString(kFormulaItems[i], texts[i], kFormulaLength);
  return 1;
}

// The bare float is the whole record here, so Cancel restores just this angle.
int32_t RunAlignToPathKeyDialog(Document* document, DialogWindow* parent, float* angle) {
  return RunRecordDialog<AlignToPathKeyDialog>(document, parent, angle);
}

int32_t RunExplosionKeyDialog(Document* document, DialogWindow* parent, ExplosionInfo* data) {
  return RunRecordDialog<ExplosionKeyDialog>(document, parent, data);
}

int32_t RunMeltKeyDialog(Document* document, DialogWindow* parent, MeltInfo* data) {
  return RunRecordDialog<MeltKeyDialog>(document, parent, data);
}

int32_t RunWindKeyDialog(Document* document, DialogWindow* parent, WindInfo* data) {
  return RunRecordDialog<WindKeyDialog>(document, parent, data);
}

int32_t RunPulsateKeyDialog(Document* document, DialogWindow* parent, PulsateInfo* data) {
  return RunRecordDialog<PulsateKeyDialog>(document, parent, data);
}

int32_t RunVibrateKeyDialog(Document* document, DialogWindow* parent, VibrateInfo* data) {
  return RunRecordDialog<VibrateKeyDialog>(document, parent, data);
}

int32_t RunShatterKeyDialog(Document* document, DialogWindow* parent, ShatterInfo* data) {
  return RunRecordDialog<ShatterKeyDialog>(document, parent, data);
}

int32_t RunVisibilityKeyDialog(Document* document, DialogWindow* parent, float* visibility) {
  return RunRecordDialog<VisibilityKeyDialog>(document, parent, visibility);
}

int32_t RunFormulaKeyDialog(Document* document, DialogWindow* parent, FormulaInfo* data) {
  return RunRecordDialog<FormulaKeyDialog>(document, parent, data);
}

// The switch is asked before the data is looked at: while it is off even null data gives 1, and
// while it is on null data gives 0.
int32_t RunTaperKeyDialog(Document* document, DialogWindow* parent, TaperInfo* data) {
  if (!OptionDialogsOn()) return 1;
  return RunRecordDialog<TaperKeyDialog>(document, parent, data);
}

// Binds only the angle inside the record, so nothing else in it is edited or restored. A null
// record is turned into a null angle first, so that RunRecordDialog can recognise it and give 0.
int32_t RunTwistKeyDialog(Document* document, DialogWindow* parent, TwistInfo* data) {
  if (!OptionDialogsOn()) return 1;
  return RunRecordDialog<TwistKeyDialog>(document, parent, data ? &data->twist : nullptr);
}

// Works as the twist does: the bend angle alone is bound, and the null test has to come before the
// member is reached.
int32_t RunBendKeyDialog(Document* document, DialogWindow* parent, BendInfo* data) {
  if (!OptionDialogsOn()) return 1;
  return RunRecordDialog<BendKeyDialog>(document, parent, data ? &data->bend : nullptr);
}

}  // namespace vorlan
