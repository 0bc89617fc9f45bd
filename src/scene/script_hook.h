#pragma once
// What plug-in scripts register with the application: one list of hooks of
// every plug-in, newest first. The track hook (kind 1) names a plug-in track
// type, which tracks of type 5227 find by its id.
#include <cstdint>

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
  ScriptHook* GetNext() const { return static_cast<ScriptHook*>(ListNode::GetNext()); }
  ScriptEngine* GetEngine() const { return engine; }

  // The engine of the plug-in that registered the hook; not owned.
  ScriptEngine* engine = nullptr;
};

class ScriptTrackHook : public ScriptHook {
 public:
  int32_t GetKind() override { return SCRIPT_HOOK_TRACK; }

  char name[kScriptHookNameLength] = {};
  int32_t trackId = 0;
  // Name numbers of the animate, edit and record functions.
  int32_t functions[3] = {};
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

}  // namespace vorlan
