#pragma once
// The "Frames per Second" dialog (template 288): the document's frame rate.
#include <cstdint>

#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;

// Field 1087; OK needs a whole number in 1..500.
class FramesPerSecondDialog : public ValueDialog {
 public:
  FramesPerSecondDialog();
  ~FramesPerSecondDialog() override;
  int32_t Bind(int32_t* rate, const Document* document);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  int32_t* rate_ = nullptr;
};

// With OK the rate goes to the document and to its render settings: 1, else 0.
int32_t RunFramesPerSecondDialog(Document* document, DialogWindow* parent);

}  // namespace vorlan
