/*
 * Edits one UV record in place: the values go into the fields as percentages, and only OK reads
 * them back.
 */
#include "managers/structure/uv_coordinates_dialog.h"

#include "managers/dialogs/dialog_data.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

using enum RangeCheck;

constexpr int32_t kTemplate = 394;
constexpr int32_t kUField = 1353, kVField = 1137;
constexpr double kLimit = 10000000.0;

}  // namespace

UVCoordinatesDialog::UVCoordinatesDialog() : ValueDialog(kTemplate) {}

UVCoordinatesDialog::~UVCoordinatesDialog() {
  Close();
}

int32_t UVCoordinatesDialog::Bind(UVCoord* record, const Document* document) {
  // The record is borrowed and must outlive the dialog, which reads and writes through this
  // pointer.
  record_ = record;
  return BindDialogData(this, record, int32_t(sizeof *record), document);
}

int32_t UVCoordinatesDialog::InitValues() {
  SetPercent(kUField, record_->u);
  SetPercent(kVField, record_->v);
  return 1;
}

int32_t UVCoordinatesDialog::OnCommand(int32_t id) {
  // Other commands write nothing to the record here.
  if (id == kIdOk) {
    CheckPercent(kUField, &record_->u, kWithin, -kLimit, kLimit);
    CheckPercent(kVField, &record_->v, kWithin, -kLimit, kLimit);
  }
  return 1;
}

int32_t RunUVCoordinatesDialog(Document* document, DialogWindow* parent, UVCoord* record) {
  UVCoordinatesDialog dialog;
  // A null record is turned away before the dialog opens, since InitValues follows the pointer
  // unchecked.
  if (!record || !dialog.Bind(record, document)) return 0;
  dialog.OpenModal(parent);
  return dialog.IsOk();
}

}  // namespace vorlan
