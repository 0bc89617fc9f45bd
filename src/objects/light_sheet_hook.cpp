#include "objects/light_sheet_hook.h"

#include "scene/documents/application.h"

namespace vorlan {

namespace {
LightSheetHook sheetHook = nullptr;
}  // namespace

LightSheetHook SetLightSheetHook(LightSheetHook hook) {
  LightSheetHook previous = sheetHook;
  sheetHook = hook;
  return previous;
}

int32_t RunLightSheet(Document* document, DialogWindow* parent, char* name, LightData* data) {
  if (!OptionDialogsOn() || !sheetHook) return 1;
  return sheetHook(document, parent, name, data);
}

}  // namespace vorlan
