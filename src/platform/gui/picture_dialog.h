#pragma once
// A value dialog that shows a built-in picture in an owner-drawn control (the
// about box, manager windows, property pages). It also works modeless, opened
// with Open, as the time manager uses it.
#include <cstdint>

#include "platform/bitmaps/bitmap.h"
#include "platform/gui/value_dialog.h"

namespace vorlan {

class PictureDialog : public ValueDialog {
 public:
  using ValueDialog::ValueDialog;

  // Loads the built-in picture and redraws the item: the Bitmap's answer
  // (1, 0 when there is none).
  int32_t ShowPicture(int32_t item, int32_t resourceId);
  void DrawItem(int32_t item) override;
  int32_t PaletteChanged() override;

 protected:
  Bitmap picture_;
};

}  // namespace vorlan
