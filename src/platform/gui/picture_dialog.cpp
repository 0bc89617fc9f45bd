/*
 * Keeps one bitmap for a dialog: ShowPicture loads it and requests a redraw, and DrawItem paints
 * it into whichever item asks.
 */
#include "platform/gui/picture_dialog.h"

namespace vorlan {

int32_t PictureDialog::ShowPicture(int32_t item, int32_t resourceId) {
  const int32_t loaded = picture_.LoadResource(resourceId);
  RedrawItem(item);
  return loaded;
}

void PictureDialog::DrawItem(int32_t item) { picture_.Blit(this, item); }

int32_t PictureDialog::PaletteChanged() { return picture_.RealizePalette(this); }

}  // namespace vorlan
