#pragma once
// The Camera dialog (template 381) on a name and a CameraInfo.
#include <cstdint>

#include "objects/camera_object.h"
#include "platform/gui/value_dialog.h"

namespace vorlan {

// The dialog's data block.
struct CameraDialogData {
  char name[kObjectNameLength];
  CameraInfo info;
};

class CameraDialog : public ValueDialog {
 public:
  explicit CameraDialog(CameraDialogData* data);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
  // Presets for the central projection only; the focus fields by the depth of field.
  void EnableFields();

 private:
  CameraDialogData* data_;
};

// The dialog on copies of name (32 bytes) and record, written back on OK only; 1
// on OK and at once while the option dialogs are off, else 0.
int32_t RunCameraDialog(Document* document, DialogWindow* parent, char* name, CameraInfo* info);

}  // namespace vorlan
