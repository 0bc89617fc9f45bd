#pragma once
// What plug-in scripts register with the application: one list of hooks of
// every plug-in, newest first. The track hook (kind 1) names a plug-in track
// type, which tracks of type 5227 find by its id.
#include <cstdint>

#include "platform/os/file_type_hook.h"
#include "scene/list_node.h"

namespace vorlan {

class ScriptEngine;

inline constexpr int32_t kScriptHookNameLength = 256;

enum : int32_t {
  SCRIPT_HOOK_TRACK = 1,
  SCRIPT_HOOK_MENU = 2,
  SCRIPT_HOOK_FILTER = 3,
};

class ScriptHook : public ListNode {
 public:
  virtual int32_t GetKind() { return 0; }
  // The label of the hook's menu item: a menu hook's text, a track's or a
  // filter's name.
  virtual const char* GetMenuText() { return ""; }
  // Filter hooks: 1 when the plug-in gave a save function (an item under
  // Save As) or an options function (an item under Preferences).
  virtual int32_t HasSaver() { return 0; }
  virtual int32_t HasOptions() { return 0; }
  ScriptHook* GetNext() const { return static_cast<ScriptHook*>(ListNode::GetNext()); }
  ScriptEngine* GetEngine() const { return engine; }

  // The engine of the plug-in that registered the hook; not owned.
  ScriptEngine* engine = nullptr;
};

class ScriptTrackHook : public ScriptHook {
 public:
  int32_t GetKind() override { return SCRIPT_HOOK_TRACK; }
  const char* GetMenuText() override { return name; }

  char name[kScriptHookNameLength] = {};
  int32_t trackId = 0;
  // Name numbers of the animate, edit and record functions.
  int32_t functions[3] = {};
};

class ScriptMenuHook : public ScriptHook {
 public:
  int32_t GetKind() override { return SCRIPT_HOOK_MENU; }
  const char* GetMenuText() override { return text; }

  char text[kScriptHookNameLength] = {};
  int32_t function = -1;  // name number
};

// A scene-file format written in a script. Its file-type entry is registered
// under registryId; the entry's user value is that id, by which the calls find
// the hook again.
class ScriptFilterHook : public ScriptHook {
 public:
  // Takes the file type out of the registry when this hook registered it.
  ~ScriptFilterHook() override;
  int32_t GetKind() override { return SCRIPT_HOOK_FILTER; }
  const char* GetMenuText() override { return name; }
  int32_t HasSaver() override { return save >= 0 ? 1 : 0; }
  int32_t HasOptions() override { return options >= 0 ? 1 : 0; }

  FileTypeHook fileType;
  char name[kScriptHookNameLength] = {};
  // Name numbers of the functions; -1 for none.
  int32_t recognize = -1;
  int32_t load = -1;
  int32_t save = -1;
  int32_t options = -1;
  int32_t registryId = 0;
  // Set once the registry took fileType under registryId.
  int32_t registered = 0;
};

// Head of the application's hook list; deleting it deletes every hook.
class ScriptHookList : public ScriptHook {
 public:
  ~ScriptHookList() override;
  int32_t IsHead() override { return 1; }
  ScriptHook* GetFirst() const { return GetNext(); }
  // Behind the head, so that the newest hook is found first.
  void AddFirst(ScriptHook* hook) { hook->InsertAfter(this); }
  void FreeAll();
};

// The application's hook list, made with its first use; null without an
// application or memory.
ScriptHookList* GetScriptHookList();
// Hook n of the kind, counted from the front of the list; null past the end.
ScriptHook* FindHookOfKind(int32_t kind, int32_t n);
// The filter hook that registered its file type under the id; null for none.
ScriptFilterHook* FindFilterHook(int32_t registryId);

// Menu items of the hooks, at most 40 of each kind; each rebuild first deletes
// the 100 ids of its range. Menu hooks: 30000 + n under Tools > Plug-ins.
// Filter hooks: 45000 + n under File > Save As for those with a save function
// and 55000 + n under File > Preferences for those with an options function,
// n counting every filter hook so that an item's id names its hook.
inline constexpr int32_t kMenuHookFirstId = 30000;
inline constexpr int32_t kTrackHookFirstId = 35000;
inline constexpr int32_t kFilterSaveFirstId = 45000;
inline constexpr int32_t kFilterOptionsFirstId = 55000;
inline constexpr int32_t kHookItemsMax = 40;
void RebuildMenuHookMenu();
void RebuildFilterHookMenus();
// Plug-in tracks: 35000 + n in the Time Line's menu, only while it is open.
void RebuildPluginTrackMenu();

}  // namespace vorlan
