/*
 * Lets the user edit a spline record through a dialog that works directly on the record it is
 * given. Opening fills the controls from the record, and each notification writes part of it back.
 * SplineObject::Edit therefore passes a copy, and the object takes the values over only when
 * RunSplineDialog answers 1.
 */
#include "geometry/spline/spline_dialog.h"

#include <cstdio>

#include "geometry/spline/spline_data.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/tags/tag_dialogs.h"

namespace vorlan {

namespace {

constexpr int32_t kTemplate = 122;
using namespace dialog_ids::SplineDialog;
using enum RangeCheck;
constexpr int32_t kLeastNumber = 3, kMostNumber = 30000;
constexpr double kMostAngle = 90.0;

}  // namespace

SplineDialog::SplineDialog(SplineData* record) : ValueDialog(kTemplate), record_(record) {}

SplineDialog::~SplineDialog() {
  Close();
}

int32_t SplineDialog::GetTemplate() {
  return kTemplate;
}

void SplineDialog::EnableByMode() {
  EnableItem(kNumberEdit, record_->inter == INT_NATURAL || record_->inter == INT_UNIFORM);
  EnableItem(kAngleEdit, record_->inter == INT_ADAPTIVE);
}

int32_t SplineDialog::InitValues() {
  SetSelection(kTypeCombo, record_->type);
  SetSelection(kModeCombo, record_->inter);
  SetCheck(kClosedCheck, record_->closed);
  SetString(kNameEdit, record_->name);
  SetDegree(kAngleEdit, record_->angle);
  SetLongText(kNumberEdit, record_->number);
  EnableByMode();
  return 1;
}

int32_t SplineDialog::OnCommand(int32_t id) {
  GetSelection(kTypeCombo, &record_->type);
  GetSelection(kModeCombo, &record_->inter);
  GetCheck(kClosedCheck, &record_->closed);
  // Runs after the mode is read back, since the enabling follows record_->inter and not the
  // control.
  EnableByMode();
  if (id != kIdOk && id != kIdLeavePage) return 1;
  CheckString(kNameEdit, record_->name, kSplineNameLength);
  CheckDegree(kAngleEdit, &record_->angle, kAboveAtMost, 0.0, kMostAngle);
  CheckLong(kNumberEdit, &record_->number, kWithin, kLeastNumber, kMostNumber);
  return 1;
}

int32_t RunSplineDialog(Document* document, DialogWindow* window, SplineData* record) {
  // The 1 counts as confirmed, so Edit goes on and stores its copy unchanged.
  if (!OptionDialogsOn()) return 1;
  SplineDialog dialog(record);
  return RunTagDialog(&dialog, record, int32_t(sizeof *record), document, window);
}

int32_t SplineObject::Edit(DialogWindow* window) {
  Document* document = GetDocument();
  if (!document) return 0;
  SplineData copy = data;
  // The object's own name replaces the one in the record, cut to 31 characters and the closing
  // zero; after the dialog it goes back through SetName.
  std::snprintf(copy.name, sizeof copy.name, "%s", GetName());
  if (!RunSplineDialog(document, window, &copy)) return 0;
  SetName(copy.name);
  SetSplineData(this, copy);
  return 1;
}

}  // namespace vorlan
