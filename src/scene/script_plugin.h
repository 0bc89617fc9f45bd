#pragma once
// Loaded script plug-ins: each file's resident engine, kept while its hooks
// may call back into it. The application holds one list for the whole run.
#include <cstdint>

#include "platform/os/path.h"

#include "scene/list_node.h"

namespace vorlan {

class ScriptEngine;
class ScriptHookList;

inline constexpr int32_t kScriptPluginPathLength = 256;
// The engine kind of a plug-in: the one that may register hooks.
inline constexpr int32_t kPluginEngineKind = 1;

class ScriptPlugin : public ListNode {
 public:
  // Frees the engine.
  ~ScriptPlugin() override;
  ScriptPlugin* GetNext() const { return static_cast<ScriptPlugin*>(ListNode::GetNext()); }

  // The path, and the canonical absolute path by which the same file is found
  // again however it was reached (links, "..").
  void SetPath(const char* given);

  ScriptEngine* engine = nullptr;  // owned
  char path[kScriptPluginPathLength] = {};
  char canonicalPath[kMaxPath] = {};
};

// Head of the application's plug-in list; deleting it frees every plug-in.
class ScriptPluginList : public ScriptPlugin {
 public:
  ~ScriptPluginList() override;
  int32_t IsHead() override { return 1; }
  ScriptPlugin* GetFirst() const { return GetNext(); }
  void FreeAll();
};

// The application's plug-in list, made with its first use; null without an
// application or memory.
ScriptPluginList* GetScriptPluginList();

// Loads one file as a plug-in with the engine kind. A plug-in of the same file
// (same canonical path) goes with its hooks before the new main runs, so that
// the ids and names it held are free again. 0 only when memory for the
// plug-in record is short (a folder walk stops); 1 otherwise, also for a file
// that was skipped (missing, no script, failed compile or main).
int32_t LoadPlugin(const char* path, int32_t kind);
// Every file of the folder tree; names starting with '.' are skipped, linked
// folders are not entered and no folder is read twice. 0 when a load answered
// 0; 1 also for a folder that cannot be listed.
int32_t LoadPluginFolder(const char* folder);
// Stops the threads that may be inside a plug-in's engine (render jobs, the
// Browser's scanner) before plug-ins go; the main window installs it for its
// run (null: none). Answers the one before.
using ScriptCallersStop = void (*)();
ScriptCallersStop SetScriptCallersStop(ScriptCallersStop stop);
// Stops whatever may be inside a plug-in (the views' drawing and the callers'
// stop above), frees
// every hook and plug-in and loads the program folder's "PLUGIN" folder again;
// 0 when the walk stopped.
int32_t ReloadPlugins();
// Puts the plug-in at the front, first removing any of the same file (same
// canonical path) together with the hooks of its engine.
void AddScriptPlugin(ScriptPluginList* list, ScriptPlugin* plugin);
// Deletes every hook registered by the engine.
void RemovePluginHooks(ScriptHookList* list, ScriptEngine* engine);

}  // namespace vorlan
