/*
 * Edits on/off display fields directly in the caller's record. One table pairs check box items
 * with DisplayInfo fields, and both directions loop over it: InitValues sets the boxes, OnCommand
 * reads them back. Bind has to come first, because both reach the record through info_.
 */
#include "managers/dialogs/editor_options_dialog.h"

#include "managers/dialogs/dialog_data.h"
#include "scene/display_info.h"

namespace vorlan {

namespace {

constexpr int32_t kTemplate = 365;

struct Switch {
  int32_t item;
  int32_t DisplayInfo::*field;
};
// A further switch needs only a row here, as long as its field is an int32_t of DisplayInfo.
constexpr Switch kSwitches[] = {
    {1302, &DisplayInfo::backface_culling}, {1303, &DisplayInfo::show_normals},
    {1304, &DisplayInfo::back_picture},     {1080, &DisplayInfo::show_all_axis},
    {1081, &DisplayInfo::show_path},        {1245, &DisplayInfo::animation_effects},
    {1310, &DisplayInfo::shading_front},    {1311, &DisplayInfo::shading_top},
    {1312, &DisplayInfo::shading_side},     {1313, &DisplayInfo::shading_3d}};

}  // namespace

EditorOptionsDialog::EditorOptionsDialog() : ValueDialog(kTemplate) {}

EditorOptionsDialog::~EditorOptionsDialog() {
  Close();
}

int32_t EditorOptionsDialog::Bind(DisplayInfo* info, const Document* document) {
  info_ = info;
  return BindDialogData(this, info, int32_t(sizeof *info), document);
}

int32_t EditorOptionsDialog::InitValues() {
  for (const Switch& s : kSwitches) SetCheck(s.item, info_->*s.field ? 1 : 0);
  return 1;
}

int32_t EditorOptionsDialog::OnCommand(int32_t) {
  // Any command, not just OK, writes the boxes into the record, so Cancel relies on the backup
  // requested in Bind to bring the old values back.
  for (const Switch& s : kSwitches) GetCheck(s.item, &(info_->*s.field));
  return 1;
}

int32_t RunEditorOptionsDialog(Document* document, DialogWindow* parent, DisplayInfo* info) {
  if (!info) return 0;
  EditorOptionsDialog dialog;
  if (!dialog.Bind(info, document)) return 0;
  dialog.OpenModal(parent);
  return dialog.IsOk();
}

}  // namespace vorlan
