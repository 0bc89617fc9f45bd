#pragma once
// The runners' common start: a dialog on a caller's record with the
// document's frame rate, the application's units and a backup for Cancel.
#include <cstdint>

namespace vorlan {

class Document;
class ValueDialog;

// 0 when the backup cannot be made (do not open the dialog).
int32_t BindDialogData(ValueDialog* dialog, void* record, int32_t size, const Document* document);

}  // namespace vorlan
