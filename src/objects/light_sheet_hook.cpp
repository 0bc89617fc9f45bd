/*
 * Keeps the installed light sheet and passes calls on to it, answering 1 without a call while the
 * option dialogs are off.
 */
#include "objects/light_sheet_hook.h"

#include "platform/os/hook.h"
#include "scene/documents/application.h"

namespace vorlan {

namespace {
Hook<LightSheetHook> sheetHook;
}  // namespace

LightSheetHook SetLightSheetHook(LightSheetHook hook) { return sheetHook.Set(hook); }

int32_t RunLightSheet(Document* document, DialogWindow* parent, char* name, LightData* data) {
  if (!OptionDialogsOn()) return 1;
  return sheetHook.CallOr(1, document, parent, name, data);
}

}  // namespace vorlan
