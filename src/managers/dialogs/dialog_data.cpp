#include "managers/dialogs/dialog_data.h"

#include "platform/bitmaps/bitmap.h"
#include "platform/gui/value_dialog.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"

namespace vorlan {

int32_t BindDialogData(ValueDialog* dialog, void* record, int32_t size, const Document* document) {
  const int32_t fps = document ? document->GetFps() : 0;
  Application* application = GetApplication();
  return dialog->SetData(record, size, document ? &fps : nullptr,
                         application ? &application->preferences.units : nullptr, true);
}

void DrawPictureCentred(DialogWindow* window, int32_t item, Bitmap* picture) {
  int32_t x = 0, y = 0, width = 0, height = 0;
  if (!picture->pixels || !window->GetItemRect(item, &x, &y, &width, &height)) return;
  picture->BlitPart(window, x + (width - picture->width) / 2, y + (height - picture->height) / 2,
                    0, 0, picture->width, picture->height);
}

}  // namespace vorlan
