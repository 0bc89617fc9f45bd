/*
 * Edits a value and its two tangents on a working record. The run function copies the caller's
 * vectors in, binds the record and opens the dialog; the mode then picks the unit in which the
 * fields are filled and, on OK, read back and checked. The caller's vectors are written only when
 * the dialog ended with OK, so a cancelled edit leaves them untouched.
 */
#include "managers/dialogs/values_tangents_dialog.h"

#include "animation/psr_tracks.h"
#include "geometry/spline/tangents_dialog_hook.h"
#include "managers/dialogs/dialog_data.h"
#include "resources/dialog_ids.h"

namespace vorlan {

namespace {

constexpr int32_t kTemplate = 380;
// Value, left tangent, right tangent: x, y, z each.
constexpr int32_t kColumns[3][3] = {{1029, 106, 1134}, {1030, 107, 1135}, {1032, 108, 1136}};
using namespace dialog_ids::ValuesAndTangentsDialog;
using enum RangeCheck;
// The limit applies to the number in the unit shown: in mode 2 it means degrees, although the
// record holds radians.
constexpr double kLimit = 10000000.0;
constexpr int32_t kModeLength = 0, kModeAngle = 2;

}  // namespace

ValuesAndTangentsDialog::ValuesAndTangentsDialog() : ValueDialog(kTemplate) {}

ValuesAndTangentsDialog::~ValuesAndTangentsDialog() {
  Close();
}

int32_t ValuesAndTangentsDialog::Bind(ValuesTangentsRecord* record, int32_t mode,
                                   const Document* document) {
  record_ = record;
  mode_ = mode;
  return BindDialogData(this, record, int32_t(sizeof *record), document);
}

int32_t ValuesAndTangentsDialog::InitValues() {
  const char* const* labels = nullptr;
  static const char* const kAxes[3] = {"X", "Y", "Z"};
  static const char* const kAngles[3] = {"H", "P", "B"};
  labels = mode_ == kModeAngle ? kAngles : kAxes;
  // The nine labels have consecutive ids and repeat every three, so i = 4 gives labels[1], "Y" or
  // "P".
  for (int32_t i = 0; i < 9; ++i) SetString(kFirstRowLabel + i, labels[i % 3]);
  const Vector* vectors[3] = {&record_->value, &record_->left, &record_->right};
  for (int32_t c = 0; c < 3; ++c) {
    const int32_t* f = kColumns[c];
    if (mode_ == kModeLength) {
      SetMeterVector(f[0], f[1], f[2], *vectors[c]);
    } else if (mode_ == kModeAngle) {
      SetDegreeVector(f[0], f[1], f[2], *vectors[c]);
    } else {
      SetRealVector(f[0], f[1], f[2], *vectors[c]);
    }
  }
  return 1;
}

int32_t ValuesAndTangentsDialog::OnCommand(int32_t id) {
  if (id != kIdOk) return 1;
  // Components read before a refusal may already have changed the record. That does not reach the
  // caller, whose vectors are separate copies.
  Vector* vectors[3] = {&record_->value, &record_->left, &record_->right};
  for (int32_t c = 0; c < 3; ++c) {
    const int32_t* f = kColumns[c];
    if (mode_ == kModeLength) {
      CheckMeterVector(f[0], f[1], f[2], vectors[c], kWithin, -kLimit, kLimit);
    } else if (mode_ == kModeAngle) {
      CheckDegreeVector(f[0], f[1], f[2], vectors[c], kWithin, -kLimit, kLimit);
    } else {
      CheckRealVector(f[0], f[1], f[2], vectors[c], kWithin, -kLimit, kLimit);
    }
  }
  return 1;
}

int32_t RunValuesTangentsDialog(Document* document, DialogWindow* parent, Vector* value,
                                Vector* left, Vector* right, int32_t mode) {
  // All three vectors are required, because they are dereferenced for the copy that follows.
  if (!value || !left || !right) return 0;
  ValuesTangentsRecord record{*value, *left, *right};
  ValuesAndTangentsDialog dialog;
  if (!dialog.Bind(&record, mode, document)) return 0;
  dialog.OpenModal(parent);
  if (!dialog.IsOk()) return 0;
  *value = record.value;
  *left = record.left;
  *right = record.right;
  return 1;
}

void InstallValuesTangentsDialog() {
  // Both hooks get the same function, so its signature has to suit the two of them.
  SetValuesTangentsDialog(&RunValuesTangentsDialog);
  SetTangentsDialogHook(&RunValuesTangentsDialog);
}

}  // namespace vorlan
