#include "scene/script_plugin.h"

#include <cstring>
#include <new>

#include "platform/os/console.h"
#include "platform/os/file_search.h"
#include "platform/os/file_system.h"
#include "platform/os/memory.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/path.h"
#include "platform/os/startup.h"
#include "platform/os/text.h"
#include "scene/documents/application.h"
#include "scene/files/file_type.h"
#include "scene/script_hook.h"
#include "script/script_engine.h"

namespace vorlan {

namespace {

constexpr int32_t kPluginTag = 239864;
constexpr int32_t kPluginListTag = 239865;
constexpr char kPluginFolder[] = "PLUGIN";

void FreeEngine(ScriptEngine*& engine) {
  if (!engine) return;
  engine->Free();
  delete engine;
  engine = nullptr;
}

// Hooks go to the front of the list: those in front of the one that was first
// before a load are the load's own.
void RemoveHooksBefore(ScriptHookList* list, ScriptHook* oldFirst) {
  while (list) {
    ScriptHook* hook = list->GetFirst();
    if (!hook || hook == oldFirst) break;
    hook->Delete(1);
  }
}

}  // namespace

ScriptPlugin::~ScriptPlugin() {
  FreeEngine(engine);
}

ScriptPluginList::~ScriptPluginList() {
  FreeAll();
}

void ScriptPluginList::FreeAll() {
  while (ScriptPlugin* plugin = GetFirst()) plugin->Delete(1);
}

ScriptPluginList* GetScriptPluginList() {
  Application* application = GetApplication();
  if (application == nullptr) return nullptr;
  if (application->plugins == nullptr) application->plugins = new (kPluginListTag) ScriptPluginList();
  return application->plugins;
}

void RemovePluginHooks(ScriptHookList* list, ScriptEngine* engine) {
  if (!list || !engine) return;
  ScriptHook* hook = list->GetFirst();
  while (hook) {
    ScriptHook* next = hook->GetNext();
    if (hook->GetEngine() == engine) hook->Delete(1);
    hook = next;
  }
}

void AddScriptPlugin(ScriptPluginList* list, ScriptPlugin* plugin) {
  if (!list || !plugin) return;
  ScriptPlugin* old = list->GetFirst();
  while (old) {
    ScriptPlugin* next = old->GetNext();
    if (StrCompareNoCase(old->path, plugin->path) == 0) {
      RemovePluginHooks(GetScriptHookList(), old->engine);
      old->Delete(1);
    }
    old = next;
  }
  plugin->InsertAfter(list);
}

int32_t LoadPlugin(const char* path, int32_t kind) {
  if (!path || !FileExists(path)) return 1;
  FileTypeHook* type = FindFileType(path, FILE_MASK_SCRIPT);
  if (!type || type->kind != FILE_KIND_SCRIPT || !type->LoadScript) return 1;
  ScriptHookList* hooks = GetScriptHookList();
  ScriptHook* oldFirst = hooks ? hooks->GetFirst() : nullptr;
  ScriptEngine* engine = type->LoadScript(path, kind, 0);
  if (!engine) {
    // A main that failed may have registered hooks into the freed engine.
    RemoveHooksBefore(hooks, oldFirst);
    return 1;
  }
  ScriptPluginList* list = GetScriptPluginList();
  auto* plugin = list ? new (kPluginTag) ScriptPlugin() : nullptr;
  if (!plugin) {
    RemovePluginHooks(hooks, engine);
    FreeEngine(engine);
    return 0;
  }
  plugin->engine = engine;
  StrCopyBounded(plugin->path, path, kScriptPluginPathLength);
  AddScriptPlugin(list, plugin);
  return 1;
}

int32_t LoadPluginFolder(const char* folder) {
  FindEntry entry{};
  FindSearch* search = FindFirst(folder, &entry);
  if (!search) return 1;
  int32_t result = 1;
  do {
    if (entry.name[0] == '.') continue;
    char path[kMaxPath];
    JoinPath(path, folder, entry.name);
    result = entry.isDirectory ? LoadPluginFolder(path) : LoadPlugin(path, kPluginEngineKind);
  } while (result && FindNext(search, &entry));
  FindEnd(search);
  return result;
}

int32_t ReloadPlugins() {
  SetMouseCursor(MOUSE_BUSY);
  ConsolePrint("Reload Start\n");
  if (ScriptHookList* hooks = GetScriptHookList()) hooks->FreeAll();
  if (ScriptPluginList* plugins = GetScriptPluginList()) plugins->FreeAll();
  PurgeUnusedResources();
  char folder[kMaxPath];
  JoinPath(folder, GetProgramDir(), kPluginFolder);
  if (!LoadPluginFolder(folder)) {
    SetMouseCursor(MOUSE_ARROW);
    return 0;
  }
  ConsolePrint("Reload End\n");
  SetMouseCursor(MOUSE_ARROW);
  return 1;
}

}  // namespace vorlan
