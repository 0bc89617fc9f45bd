/*
 * Keeps the installed sheet in one file-wide hook and calls it with the caller's name and record.
 */
#include "objects/environment_sheet_hook.h"

#include "objects/object_type_kit.h"
#include "platform/os/hook.h"
#include "scene/documents/application.h"

namespace vorlan {

namespace {
Hook<EnvironmentSheetHook> sheetHook;
}  // namespace

EnvironmentSheetHook SetEnvironmentSheetHook(EnvironmentSheetHook hook) {
  return sheetHook.Set(hook);
}

int32_t RunEnvironmentSheet(Document* document, DialogWindow* parent, char* name, EnviromentInfo* info) {
  // Tested before the hook, so an installed sheet stays closed too.
  if (!OptionDialogsOn()) return 1;
  return sheetHook.CallOr(1, document, parent, name, info);
}

}  // namespace vorlan
