/*
 * Registers the plug-in reload command, runs the menu and filter items that plug-ins add, and
 * stops the threads that may be calling into a plug-in. Hook items have no table entries: their
 * ids are split into ranges, and the offset within a range is the index of the hook.
 */
#include "editor/commands/plugin_commands.h"

#include "editor/command_table.h"
#include "editor/window/batch_render.h"
#include "editor/window/editor_window.h"
#include "managers/browser/browser_window.h"
#include "platform/gui/file_requester.h"
#include "platform/os/event_list.h"
#include "platform/os/path.h"
#include "render/render_job.h"
#include "resources/command_ids.h"
#include "scene/files/file_loading.h"
#include "scene/script_hook.h"
#include "scene/script_plugin.h"
#include "script_api/plugin_hooks.h"

namespace vorlan {

namespace {

constexpr int32_t kPluginsReloaded = 2;

int32_t CmdReloadPlugins(Document*, DialogWindow*) {
  // A failed reload posts nothing and returns 0.
  if (!ReloadPlugins()) return 0;
  PostEvent(ALL_CHANGED, kPluginsReloaded, 0);
  return 1;
}

// The range is half open: with first at 30000, id 30000 is hook 0 and 30000 + kHookItemsMax is
// already outside.
bool InRange(int32_t id, int32_t first) {
  return id >= first && id < first + kHookItemsMax;
}

int32_t SaveThroughFilter(Document* document, DialogWindow* window, ScriptFilterHook* filter) {
  char path[kSelectPathSize] = {};
  // The saver is tested first, so a filter that cannot save never opens the file requester.
  if (!filter->HasSaver() || !SelectSceneFile(window, path, 0, nullptr)) return 0;
  return SaveThroughHook(path, &filter->fileType, window, document, 1);
}

}  // namespace

void StopPluginCallers() {
  // The batch first: its renders run through the picture job.
  if (BatchRenderThread* batch = GetBatchRenderThread(); batch && batch->IsRunning()) batch->End();
  if (RenderJob* job = GetPictureRenderJob(); job && job->IsRunning()) job->End();
  StopEditorRenderThread(0);
  // The Browser's scanner loads scene files, which may run plug-in filters.
  if (Application* application = GetApplication()) {
    // The cast gives null for an empty layout slot too, so a Browser that is not open is skipped.
    if (auto* browser = dynamic_cast<BrowserWindow*>(application->layoutWindows[LAYOUT_BROWSER])) {
      browser->StopThread();
    }
  }
}

void RegisterPluginCommands() {
  CommandEntry reload;
  reload.id = command_ids::kReloadPlugins;
  reload.level = 3;
  reload.handler = CmdReloadPlugins;
  AddCommand(reload);
}

int32_t RunPluginHookCommand(Document* document, DialogWindow* window, int32_t id) {
  if (InRange(id, kMenuHookFirstId)) {
    ScriptHook* hook = FindHookOfKind(SCRIPT_HOOK_MENU, id - kMenuHookFirstId);
    // The id still belongs to the menu range, so it counts as handled, but no event is posted.
    if (!hook) return 1;
    CallMenuHook(static_cast<ScriptMenuHook*>(hook), document);
    // As after the program's own commands: the managers show what the
    // plug-in made and the views draw it.
    PostEvent(DOCUMENT_CHANGED, 0, 0);
    return 1;
  }
  if (InRange(id, kFilterSaveFirstId)) {
    ScriptHook* hook = FindHookOfKind(SCRIPT_HOOK_FILTER, id - kFilterSaveFirstId);
    // The result is dropped: 1 tells the caller that the id was a save item, even if the user
    // cancelled or the save failed.
    if (hook) SaveThroughFilter(document, window, static_cast<ScriptFilterHook*>(hook));
    return 1;
  }
  if (InRange(id, kFilterOptionsFirstId)) {
    ScriptHook* hook = FindHookOfKind(SCRIPT_HOOK_FILTER, id - kFilterOptionsFirstId);
    if (hook) CallFilterOptions(static_cast<ScriptFilterHook*>(hook));
    return 1;
  }
  return 0;
}

}  // namespace vorlan
