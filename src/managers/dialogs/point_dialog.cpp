/*
 * Edits three coordinates as lengths in a copy of the caller's point and writes the copy back
 * after OK. InstallPointDialog registers RunPointDialog as the hook through which lower-level code
 * reaches it.
 */
#include "managers/dialogs/point_dialog.h"

#include "geometry/polygon/point_dialog_hook.h"
#include "managers/dialogs/dialog_data.h"

namespace vorlan {

namespace {

constexpr int32_t kPointTemplate = 254;
constexpr int32_t kPointFields[3] = {1029, 106, 1134};
using enum RangeCheck;
constexpr double kPointLimit = 10000000.0;

}  // namespace

PointDialog::PointDialog() : ValueDialog(kPointTemplate) {}

PointDialog::~PointDialog() {
  Close();
}

int32_t PointDialog::Bind(Vector* point, const Document* document) {
  point_ = point;
  return BindDialogData(this, point, int32_t(sizeof(Vector)), document);
}

int32_t PointDialog::InitValues() {
  SetMeterVector(kPointFields[0], kPointFields[1], kPointFields[2], *point_);
  return 1;
}

int32_t PointDialog::OnCommand(int32_t id) {
  if (id == kIdOk) {
    // All three fields are checked against the same limits, both signs allowed. The values go to
    // point_, which is RunPointDialog's copy, so the caller's point is not touched while the
    // dialog is open.
    CheckMeterVector(kPointFields[0], kPointFields[1], kPointFields[2], point_, kWithin,
                     -kPointLimit, kPointLimit);
  }
  return 1;
}

int32_t RunPointDialog(Document* document, DialogWindow* parent, Vector* point) {
  // Checked first because the point is dereferenced for the copy on the next line.
  if (!point) return 0;
  Vector copy = *point;
  PointDialog dialog;
  if (!dialog.Bind(&copy, document)) return 0;
  dialog.OpenModal(parent);
  if (!dialog.IsOk()) return 0;
  *point = copy;
  return 1;
}

void InstallPointDialog() {
  SetPointDialogHook(&RunPointDialog);
}

}  // namespace vorlan
