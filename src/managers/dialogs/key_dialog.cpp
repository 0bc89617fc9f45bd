/*
 * Edits one time on a local record that also carries its limits. RunKeyDialog fills and binds the
 * record, OnCommand checks the field against the limits on OK, and only then does the caller's
 * time change.
 */
#include "managers/dialogs/key_dialog.h"

#include "animation/timeline/timeline_commands.h"
#include "managers/dialogs/dialog_data.h"
#include "resources/dialog_ids.h"

namespace vorlan {

namespace {

constexpr int32_t kTemplate = 232;
using namespace dialog_ids::KeyDialog;
using enum RangeCheck;

}  // namespace

KeyDialog::KeyDialog() : ValueDialog(kTemplate) {}

KeyDialog::~KeyDialog() {
  Close();
}

int32_t KeyDialog::Bind(KeyDialogRecord* record, const Document* document) {
  record_ = record;
  return BindDialogData(this, record, int32_t(sizeof *record), document);
}

int32_t KeyDialog::InitValues() {
  SetTime(kTimeField, record_->time);
  return 1;
}

int32_t KeyDialog::OnCommand(int32_t id) {
  if (id == kIdOk) CheckTime(kTimeField, &record_->time, kWithin, record_->lower, record_->upper);
  return 1;
}

int32_t RunKeyDialog(Document* document, DialogWindow* parent, Time* time, const Time& lower,
                     const Time& upper) {
  if (!time) return 0;
  // The record holds a copy of the time, so leaving without OK keeps the caller's value untouched.
  KeyDialogRecord record{*time, lower, upper};
  KeyDialog dialog;
  if (!dialog.Bind(&record, document)) return 0;
  dialog.OpenModal(parent);
  if (!dialog.IsOk()) return 0;
  *time = record.time;
  return 1;
}

// Handing over a function pointer lets the timeline code open this dialog without knowing its
// class.
void InstallKeyDialog() { SetKeyTimeDialog(&RunKeyDialog); }

}  // namespace vorlan
