#include "scene/script_plugin.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <new>
#include <set>
#include <utility>

#include "platform/os/console.h"
#include "platform/os/file_search.h"
#include "platform/os/file_system.h"
#include "platform/os/hook.h"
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

// Under its lock: a call still inside the engine ends before it goes.
void FreeEngine(ScriptEngine*& engine) {
  if (!engine) return;
  engine->Lock();
  engine->Free();
  engine->Unlock();
  delete engine;
  engine = nullptr;
}

Hook<ScriptCallersStop> callersStop;

// Nothing may be inside a plug-in's engine while plug-ins go.
void StopScriptCallers() {
  Application* application = GetApplication();
  if (application) application->stopDrawing.Call();
  callersStop.Call();
}

using FolderId = std::pair<dev_t, ino_t>;

int32_t WalkPluginFolder(const char* folder, std::set<FolderId>& visited) {
  struct stat self;
  // A folder reached twice (bind mounts, hard links) is read once.
  if (stat(folder, &self) != 0 || !visited.insert({self.st_dev, self.st_ino}).second) return 1;
  FindEntry entry{};
  FindSearch* search = FindFirst(folder, &entry);
  if (!search) return 1;
  int32_t result = 1;
  do {
    if (entry.name[0] == '.') continue;
    // A path that does not fit would be cut into another one.
    if (StrLen(folder) + StrLen(entry.name) + 2 > kMaxPath) continue;
    char path[kMaxPath];
    JoinPath(path, folder, entry.name);
    struct stat info;
    if (lstat(path, &info) != 0) continue;
    // Linked folders are not entered: a link back up would never end.
    if (S_ISDIR(info.st_mode)) {
      result = WalkPluginFolder(path, visited);
    } else if (!entry.isDirectory) {
      result = LoadPlugin(path, kPluginEngineKind);
    }
  } while (result && FindNext(search, &entry));
  FindEnd(search);
  return result;
}

// Names differing only in case are two files here.
void CanonicalPluginPath(const char* given, char* out) {
  char resolved[PATH_MAX];
  // A canonical path too long to keep whole would match others cut alike.
  const bool fits = realpath(given, resolved) && StrLen(resolved) < kMaxPath;
  StrCopyBounded(out, fits ? resolved : given, kMaxPath);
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

// Every plug-in of the file (same canonical path) goes with its hooks.
void RemovePluginsOf(ScriptPluginList* list, const char* canonicalPath) {
  ScriptPlugin* old = list ? list->GetFirst() : nullptr;
  while (old) {
    ScriptPlugin* next = old->GetNext();
    if (StrCompare(old->canonicalPath, canonicalPath) == 0) {
      StopScriptCallers();
      RemovePluginHooks(GetScriptHookList(), old->engine);
      old->Delete(1);
    }
    old = next;
  }
}

}  // namespace

ScriptCallersStop SetScriptCallersStop(ScriptCallersStop stop) { return callersStop.Set(stop); }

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

void ScriptPlugin::SetPath(const char* given) {
  StrCopyBounded(path, given, kScriptPluginPathLength);
  CanonicalPluginPath(given, canonicalPath);
}

void AddScriptPlugin(ScriptPluginList* list, ScriptPlugin* plugin) {
  if (!list || !plugin) return;
  if (!plugin->canonicalPath[0]) plugin->SetPath(plugin->path);
  RemovePluginsOf(list, plugin->canonicalPath);
  plugin->InsertAfter(list);
}

int32_t LoadPlugin(const char* path, int32_t kind) {
  if (!path || !FileExists(path)) return 1;
  FileTypeHook* type = FindFileType(path, FILE_MASK_SCRIPT);
  if (!type || type->kind != FILE_KIND_SCRIPT || !type->LoadScript) return 1;
  // The file's plug-in loaded before goes first: its hooks hold the ids and
  // names the new main registers again.
  char canonical[kMaxPath];
  CanonicalPluginPath(path, canonical);
  RemovePluginsOf(GetScriptPluginList(), canonical);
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
  plugin->SetPath(path);
  AddScriptPlugin(list, plugin);
  return 1;
}

int32_t LoadPluginFolder(const char* folder) {
  if (!folder) return 1;
  std::set<FolderId> visited;
  return WalkPluginFolder(folder, visited);
}

int32_t ReloadPlugins() {
  SetMouseCursor(MOUSE_BUSY);
  ConsolePrint("Reload Start\n");
  StopScriptCallers();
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
