/*
 * Runs three modal dialogs on copies of the caller's values. A Run function copies the values into
 * a local, binds the dialog to it, opens the dialog and writes the local back only after OK, so a
 * refused Bind or a Cancel leaves the caller's values as they were. Bind has to come before the
 * dialog opens, because InitValues and OnCommand work through the pointer it stores.
 */
#include "animation/dialogs/timeline_dialogs.h"

#include "resources/dialog_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"

namespace vorlan {
namespace {

using namespace dialog_ids::TimelineDialogs;
using enum RangeCheck;
constexpr double kLargestFactor = 100.0;

// The document's frame rate and the application's units, with a backup for Cancel.
int32_t BindRecord(ValueDialog* dialog, void* record, int32_t size, const Document* document) {
  // The 0 is just a filler: without a document the call below passes a null pointer instead of
  // this rate.
  const int32_t fps = document ? document->GetFps() : 0;
  Application* application = GetApplication();
  return dialog->SetData(record, size, document ? &fps : nullptr,
                         application ? &application->preferences.units : nullptr, true);
}

// Opens the bound dialog modally; 1 when it ended with OK.
int32_t RunBound(ValueDialog* dialog, DialogWindow* parent) {
  dialog->OpenModal(parent);
  return dialog->IsOk() ? 1 : 0;
}

}  // namespace

int32_t ScalingDialog::Bind(float* factor, const Document* document) {
  factor_ = factor;
  return BindRecord(this, factor, int32_t(sizeof *factor), document);
}

int32_t ScalingDialog::InitValues() {
  SetReal(kFactorItem, *factor_);
  return 1;
}

int32_t ScalingDialog::OnCommand(int32_t id) {
  // The lower bound is excluded and the upper one included: 0 is refused, 100 is accepted.
  if (id == kIdOk) CheckMeter(kFactorItem, factor_, kAboveAtMost, 0.0, kLargestFactor);
  return 1;
}

int32_t DivideDialog::Bind(DivideDialogRecord* record, const Document* document) {
  record_ = record;
  return BindRecord(this, record, int32_t(sizeof *record), document);
}

int32_t DivideDialog::InitValues() {
  SetTime(kPointItem, record_->point);
  return 1;
}

int32_t DivideDialog::OnCommand(int32_t id) {
  // Both ends are excluded, since dividing at the start or the end would leave one part without
  // length.
  if (id == kIdOk) CheckTime(kPointItem, &record_->point, kBetween, record_->start, record_->end);
  return 1;
}

int32_t ConnectDialog::Bind(ConnectDialogRecord* record, const Document* document) {
  record_ = record;
  return BindRecord(this, record, int32_t(sizeof *record), document);
}

int32_t ConnectDialog::InitValues() {
  SetCheck(kLeftItem, record_->left);
  SetCheck(kRightItem, record_->right);
  return 1;
}

int32_t ConnectDialog::OnCommand(int32_t id) {
  // The boxes are independent, so both may be clear or both set.
  if (id == kIdOk) {
    GetCheck(kLeftItem, &record_->left);
    GetCheck(kRightItem, &record_->right);
  }
  return 1;
}

int32_t RunScalingDialog(Document* document, DialogWindow* parent, float* factor) {
  if (!factor) return 0;
  // OnCommand writes through the bound pointer while the dialog is still up, so it gets this local
  // and not the caller's float.
  float edited = *factor;
  ScalingDialog dialog;
  if (!dialog.Bind(&edited, document) || !RunBound(&dialog, parent)) return 0;
  *factor = edited;
  return 1;
}

int32_t RunDivideDialog(Document* document, DialogWindow* parent, Time* point, const Time& start,
                        const Time& end) {
  if (!point) return 0;
  // The bounds travel in the record for the range check; only the point is copied back.
  DivideDialogRecord record{*point, start, end};
  DivideDialog dialog;
  // A Bind that returns 0 ends the call here, before the dialog is opened.
  if (!dialog.Bind(&record, document) || !RunBound(&dialog, parent)) return 0;
  *point = record.point;
  return 1;
}

int32_t RunConnectDialog(Document* document, DialogWindow* parent, int32_t* left, int32_t* right) {
  if (!left || !right) return 0;
  ConnectDialogRecord record{*left, *right};
  ConnectDialog dialog;
  if (!dialog.Bind(&record, document) || !RunBound(&dialog, parent)) return 0;
  *left = record.left;
  *right = record.right;
  return 1;
}

}  // namespace vorlan
