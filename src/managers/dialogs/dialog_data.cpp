#include "managers/dialogs/dialog_data.h"

#include "platform/gui/value_dialog.h"
#include "scene/application.h"
#include "scene/document.h"

namespace vorlan {

int32_t BindDialogData(ValueDialog* dialog, void* record, int32_t size, const Document* document) {
  const int32_t fps = document ? document->GetFps() : 0;
  Application* application = GetApplication();
  return dialog->SetData(record, size, document ? &fps : nullptr,
                         application ? &application->preferences.units : nullptr, true);
}

}  // namespace vorlan
