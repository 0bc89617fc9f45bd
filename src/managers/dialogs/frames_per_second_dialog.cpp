/*
 * Edits a document's frame rate on a local copy and stores it only after OK.
 * RunFramesPerSecondDialog binds the copy, InitValues shows it and OnCommand reads it back.
 */
#include "managers/dialogs/frames_per_second_dialog.h"

#include "managers/dialogs/dialog_data.h"
#include "resources/dialog_ids.h"
#include "scene/documents/document.h"
#include "scene/settings/render_settings.h"

namespace vorlan {

namespace {

constexpr int32_t kTemplate = 288;
using namespace dialog_ids::FramesPerSecondDialog;
using enum RangeCheck;

}  // namespace

FramesPerSecondDialog::FramesPerSecondDialog() : ValueDialog(kTemplate) {}

FramesPerSecondDialog::~FramesPerSecondDialog() {
  Close();
}

int32_t FramesPerSecondDialog::Bind(int32_t* rate, const Document* document) {
  rate_ = rate;
  return BindDialogData(this, rate, int32_t(sizeof *rate), document);
}

int32_t FramesPerSecondDialog::InitValues() {
  SetLongText(kRateField, *rate_);
  return 1;
}

int32_t FramesPerSecondDialog::OnCommand(int32_t id) {
  // The field is checked on OK alone, so a bad number does not get in the way of other commands.
  if (id == kIdOk) CheckLong(kRateField, rate_, kWithin, 1, 500);
  return 1;
}

int32_t RunFramesPerSecondDialog(Document* document, DialogWindow* parent) {
  if (!document) return 0;
  int32_t rate = document->GetFps();
  FramesPerSecondDialog dialog;
  if (!dialog.Bind(&rate, document)) return 0;
  dialog.OpenModal(parent);
  if (!dialog.IsOk()) return 0;
  document->SetFps(rate);
  // The rate is held both in the document and in its render settings; setting the two together
  // keeps them equal.
  document->GetRenderSettings()->frameRate = rate;
  return 1;
}

}  // namespace vorlan
