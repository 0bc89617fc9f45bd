#include "filters/wavefront/wavefront_commands.h"

#include <cstring>

#include "filters/scene_formats.h"
#include "filters/wavefront/wavefront_options_dialog.h"
#include "platform/gui/file_requester.h"
#include "platform/os/path.h"
#include "scene/documents/application.h"
#include "scene/files/file_context.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type_hook.h"

namespace vorlan {

int32_t CmdSaveAsWavefront(Document* document, DialogWindow* parent) {
  FileTypeHook* hook = GetSceneFilterHook(HOOK_WAVEFRONT);
  if (!document || !hook || !hook->Save) return 0;
  char path[kMaxPath] = {};
  if (!SelectSceneFile(parent, path, 0, "obj")) return 0;
  FileContext context;
  context.loadObjects = context.loadMaterials = context.loadEnvironment = 1;
  context.mode = 1;
  context.document = document;
  context.progress = parent;
  if (Application* application = GetApplication()) context.settings = &application->preferences.filters;
  // A path cut to fit would name another file.
  FileResult result = FILE_RESULT_OPEN;
  if (std::strlen(path) < size_t(kFileContextPathLength)) {
    std::memcpy(context.path, path, std::strlen(path) + 1);
    result = hook->Save(&context);
  }
  if (parent) parent->ClearStatus();
  return LoadErrorMessage(parent, result, 1) ? 0 : 1;
}

int32_t CmdWavefrontPreferences(Document*, DialogWindow* parent) {
  return WavefrontOptionsDialog::Run(parent);
}

}  // namespace vorlan
