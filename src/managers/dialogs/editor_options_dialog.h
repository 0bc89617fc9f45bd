#pragma once
// The editor "Options" dialog (template 365): the ten display switches of the
// document's display record.
#include <cstdint>

#include "platform/gui/value_dialog.h"

namespace vorlan {

class DisplayInfo;
class Document;

class EditorOptionsDialog : public ValueDialog {
 public:
  EditorOptionsDialog();
  ~EditorOptionsDialog() override;
  int32_t Bind(DisplayInfo* info, const Document* document);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  DisplayInfo* info_ = nullptr;
};

// 1 for OK; display mode and the two hide switches stay as they are.
int32_t RunEditorOptionsDialog(Document* document, DialogWindow* parent, DisplayInfo* info);

}  // namespace vorlan
