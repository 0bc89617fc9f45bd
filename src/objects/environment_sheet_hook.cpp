#include "objects/environment_sheet_hook.h"

#include "objects/object_type_kit.h"
#include "scene/documents/application.h"

namespace vorlan {

namespace {
EnvironmentSheetHook sheetHook = nullptr;
}  // namespace

EnvironmentSheetHook SetEnvironmentSheetHook(EnvironmentSheetHook hook) {
  EnvironmentSheetHook previous = sheetHook;
  sheetHook = hook;
  return previous;
}

int32_t RunEnvironmentSheet(Document* document, DialogWindow* parent, char* name, EnviromentInfo* info) {
  if (!OptionDialogsOn() || !sheetHook) return 1;
  return sheetHook(document, parent, name, info);
}

}  // namespace vorlan
