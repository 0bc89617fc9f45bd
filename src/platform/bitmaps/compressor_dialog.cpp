/*
 * Shows a compressor choice in a modal dialog and writes the controls back to the same record on
 * OK. InitValues fills the controls and Command reads them back. The dialog keeps just the
 * caller's pointer, so the record must outlive it.
 */
#include "platform/bitmaps/compressor_dialog.h"

#include <cstdio>
#include <cstdlib>

#include "resources/dialog_ids.h"

namespace vorlan {

namespace {

using namespace dialog_ids::CompressorDialog;

int32_t ReadNumber(DialogWindow* dialog, int32_t id) {
  char text[32] = {};
  dialog->GetText(id, text, int32_t(sizeof text));
  return std::atoi(text);
}

}  // namespace

int32_t ChooseCompressorWithWindow(DialogWindow* owner, CompressorSettings* choice) {
  CompressorDialog dialog(choice);
  return dialog.OpenModal(owner) == 1 && dialog.accepted ? 1 : 0;
}

int32_t CompressorDialog::InitValues() {
  SetSelection(kListId, choice_->compressor == kCodeUncompressed ? 0 : 1);
  SetSliderRange(kQualityId, 0, 100);
  // The slider moves in steps of 100 quality units: 7550 shows as 75 and goes back as 7500 on OK.
  SetSliderPos(kQualityId, choice_->quality / 100);
  char text[32];
  SetCheck(kKeyFrameCheckId, choice_->keyFrameInterval > 0 ? 1 : 0);
  std::snprintf(text, sizeof text, "%d", int(choice_->keyFrameInterval));
  SetText(kKeyFrameId, text);
  SetCheck(kDataRateCheckId, choice_->dataRate > 0 ? 1 : 0);
  std::snprintf(text, sizeof text, "%d", int(choice_->dataRate));
  SetText(kDataRateId, text);
  return 1;
}

int32_t CompressorDialog::Command(int32_t id) {
  if (id == kIdOk) {
    choice_->compressor = GetSelection(kListId) == 0 ? kCodeUncompressed : kCodeMotionJpeg;
    choice_->quality = GetSliderPos(kQualityId) * 100;
    // An unticked box stores 0, which InitValues shows as unticked again. Ticked text without a
    // leading number also gives 0 through atoi.
    choice_->keyFrameInterval = GetCheck(kKeyFrameCheckId) ? ReadNumber(this, kKeyFrameId) : 0;
    choice_->dataRate = GetCheck(kDataRateCheckId) ? ReadNumber(this, kDataRateId) : 0;
    accepted = true;
    return 0;
  }
  return DialogWindow::Command(id);
}

}  // namespace vorlan
