#pragma once
// The "UV-Coordinates" dialog (template 394): one element of a UV tag, both
// values shown as percentages.
#include <cstdint>

#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;
struct UVCoord;

class UVCoordinatesDialog : public ValueDialog {
 public:
  UVCoordinatesDialog();
  ~UVCoordinatesDialog() override;
  int32_t Bind(UVCoord* record, const Document* document);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  UVCoord* record_ = nullptr;
};

// 1 when confirmed (the record then holds the entered values).
int32_t RunUVCoordinatesDialog(Document* document, DialogWindow* parent, UVCoord* record);

}  // namespace vorlan
