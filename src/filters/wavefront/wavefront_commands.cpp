/*
 * Joins the main window's two Wavefront commands to the code behind them: saving goes through the
 * scene filter hook, preferences through the options dialog.
 */
#include "filters/wavefront/wavefront_commands.h"

#include "filters/scene_formats.h"
#include "filters/wavefront/wavefront_options_dialog.h"
#include "platform/gui/file_requester.h"
#include "platform/os/path.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type_hook.h"

namespace vorlan {

int32_t CmdSaveAsWavefront(Document* document, DialogWindow* parent) {
  FileTypeHook* hook = GetSceneFilterHook(HOOK_WAVEFRONT);
  // Checked before the requester opens, so a path is asked for only when something can write it.
  if (!document || !hook || !hook->Save) return 0;
  char path[kMaxPath] = {};
  if (!SelectSceneFile(parent, path, 0, "obj")) return 0;
  return SaveThroughHook(path, hook, parent, document, 1);
}

int32_t CmdWavefrontPreferences(Document*, DialogWindow* parent) {
  return WavefrontOptionsDialog::Run(parent);
}

}  // namespace vorlan
