#pragma once
// What the dialogs share: a dialog on a caller's record with the document's
// frame rate, the application's units and a backup for Cancel, and pictures
// drawn into owner-drawn items.
#include <cstdint>

namespace vorlan {

class Bitmap;
class DialogWindow;
class Document;
class ValueDialog;

// 0 when the backup cannot be made (do not open the dialog).
int32_t BindDialogData(ValueDialog* dialog, void* record, int32_t size, const Document* document);

// OK, or a sheet page being left: the commands a page checks its fields on.
bool IsAcceptCommand(int32_t id);

// The picture at its own size in the middle of an owner-drawn item.
void DrawPictureCentred(DialogWindow* window, int32_t item, Bitmap* picture);
// Sizes a 24-bit picture to the item (a picture of that size is kept); false
// when the item is missing or empty or the picture cannot be made.
bool FitPictureToItem(DialogWindow* window, int32_t item, Bitmap* picture);

}  // namespace vorlan
