/*
 * Gives dialogs their common groundwork: binding a record together with the frame rate and units,
 * telling which commands accept the input, and placing or sizing pictures for owner-drawn items.
 */
#include "managers/dialogs/dialog_data.h"

#include <algorithm>

#include "platform/bitmaps/bitmap.h"
#include "platform/gui/value_dialog.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"

namespace vorlan {

int32_t BindDialogData(ValueDialog* dialog, void* record, int32_t size, const Document* document) {
  const int32_t fps = document ? document->GetFps() : 0;
  Application* application = GetApplication();
  // Without a document or an application, null is passed for the frame rate or the units, not a
  // made-up value.
  return dialog->SetData(record, size, document ? &fps : nullptr,
                         application ? &application->preferences.units : nullptr, true);
}

bool IsAcceptCommand(int32_t id) {
  return id == kIdOk || id == kIdLeavePage;
}

void DrawPictureCentred(DialogWindow* window, int32_t item, Bitmap* picture) {
  int32_t x = 0, y = 0, width = 0, height = 0;
  if (!picture->pixels || !window->GetItemRect(item, &x, &y, &width, &height)) return;
  // A picture larger than its item shows its middle: the items below stay readable.
  const int32_t shownWidth = std::min(width, picture->width);
  const int32_t shownHeight = std::min(height, picture->height);
  // A picture 300 wide in an item 200 wide is drawn at x from its column 50; one 100 wide is drawn
  // at x + 50 from column 0.
  picture->BlitPart(window, x + (width - shownWidth) / 2, y + (height - shownHeight) / 2,
                    (picture->width - shownWidth) / 2, (picture->height - shownHeight) / 2, shownWidth,
                    shownHeight);
}

bool FitPictureToItem(DialogWindow* window, int32_t item, Bitmap* picture) {
  int32_t x = 0, y = 0, width = 0, height = 0;
  if (!window->GetItemRect(item, &x, &y, &width, &height) || width < 1 || height < 1) return false;
  // A picture that already fits keeps its pixels, so repeated calls make no new bitmap.
  if (picture->pixels && picture->width == width && picture->height == height) return true;
  return picture->Init(width, height, 24) == 1;
}

}  // namespace vorlan
