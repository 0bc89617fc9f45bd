/*
 * Keeps the application's script hooks in one linked list and turns them into menu items. The list
 * hangs on the application, so the finders and the menu rebuilds all reach the same hooks. Each
 * rebuild clears its id range and then walks the list from the front, so an item's number follows
 * list order and may name another hook once hooks come or go, until the next rebuild.
 */
#include "scene/script_hook.h"

#include "platform/gui/dialog_window.h"
#include "platform/os/type_registry.h"
#include "scene/documents/application.h"

namespace vorlan {

namespace {

constexpr int32_t kHookListTag = 239863;
constexpr int32_t kRangeSize = 100;

// Where the items go in the main menu: the popup and its sub-popup, counted
// among the sub-popups.
constexpr int32_t kFilePopup = 0, kSaveAsSubPopup = 0, kPreferencesSubPopup = 1;
constexpr int32_t kToolsPopup = 4, kPlugInsSubPopup = 6;
// The Time Line's menu: its first popup's first sub-popup.
constexpr int32_t kTimeLineTrackPopup = 2, kTimeLineTrackSubPopup = 0;

// A null text removes the item. 100 ids are cleared though at most 40 are given out, so no old
// item of the range stays behind.
void DeleteRange(DialogWindow* window, int32_t first) {
  for (int32_t id = first; id < first + kRangeSize; ++id) window->SetMenuItem(nullptr, 0, -1, id);
}

// Adds one item per hook of the kind that passes the test, at most 40; with
// countAll every hook of the kind uses up its number.
template <class Test>
void AddItems(DialogWindow* window, int32_t kind, int32_t first, int32_t popup, int32_t subPopup, bool countAll,
              Test test) {
  ScriptHookList* list = GetScriptHookList();
  int32_t n = 0;
  for (ScriptHook* hook = list ? list->GetFirst() : nullptr; hook && n < kHookItemsMax; hook = hook->GetNext()) {
    if (hook->GetKind() != kind) continue;
    if (test(hook)) window->SetMenuItem(hook->GetMenuText(), popup, subPopup, first + n);
    // With countAll a hook that fails the test leaves a gap: if filters 0 and 2 can save, they get
    // 45000 and 45002, and FindHookOfKind finds the same hooks for 0 and 2.
    if (countAll || test(hook)) ++n;
  }
}

}  // namespace

ScriptHookList::~ScriptHookList() {
  FreeAll();
}

// The loop relies on Delete taking the hook out of the list, so that GetFirst moves on.
void ScriptHookList::FreeAll() {
  while (ScriptHook* hook = GetFirst()) hook->Delete(1);
}

// Without the flag, registryId may name an entry this hook never registered, which must stay.
ScriptFilterHook::~ScriptFilterHook() {
  if (registered) TypeRegistry::Remove(registryId);
}

ScriptHook* FindHookOfKind(int32_t kind, int32_t n) {
  ScriptHookList* list = GetScriptHookList();
  for (ScriptHook* hook = list ? list->GetFirst() : nullptr; hook; hook = hook->GetNext()) {
    // The kind is tested first, so n counts down only on hooks of that kind.
    if (hook->GetKind() == kind && n-- == 0) return hook;
  }
  return nullptr;
}

ScriptFilterHook* FindFilterHook(int32_t registryId) {
  ScriptHookList* list = GetScriptHookList();
  for (ScriptHook* hook = list ? list->GetFirst() : nullptr; hook; hook = hook->GetNext()) {
    // The cast is valid only after the kind test, as the list mixes hook classes.
    auto* filter = hook->GetKind() == SCRIPT_HOOK_FILTER ? static_cast<ScriptFilterHook*>(hook) : nullptr;
    if (filter && filter->registered && filter->registryId == registryId) return filter;
  }
  return nullptr;
}

ScriptHookList* GetScriptHookList() {
  Application* application = GetApplication();
  if (application == nullptr) return nullptr;
  if (application->hooks == nullptr) application->hooks = new (kHookListTag) ScriptHookList();
  return application->hooks;
}

void RebuildMenuHookMenu() {
  Application* application = GetApplication();
  DialogWindow* window = application ? application->mainWindow : nullptr;
  if (!window) return;
  DeleteRange(window, kMenuHookFirstId);
  AddItems(window, SCRIPT_HOOK_MENU, kMenuHookFirstId, kToolsPopup, kPlugInsSubPopup, false,
           [](ScriptHook*) { return true; });
}

void RebuildFilterHookMenus() {
  Application* application = GetApplication();
  DialogWindow* window = application ? application->mainWindow : nullptr;
  if (!window) return;
  DeleteRange(window, kFilterSaveFirstId);
  AddItems(window, SCRIPT_HOOK_FILTER, kFilterSaveFirstId, kFilePopup, kSaveAsSubPopup, true,
           [](ScriptHook* hook) { return hook->HasSaver() != 0; });
  DeleteRange(window, kFilterOptionsFirstId);
  AddItems(window, SCRIPT_HOOK_FILTER, kFilterOptionsFirstId, kFilePopup, kPreferencesSubPopup, true,
           [](ScriptHook* hook) { return hook->HasOptions() != 0; });
}

void RebuildPluginTrackMenu() {
  Application* application = GetApplication();
  auto* timeLine = application ? dynamic_cast<DialogWindow*>(application->layoutWindows[LAYOUT_TIME_LINE]) : nullptr;
  // A missing, closed or differently typed window gets no items.
  if (!timeLine || !timeLine->IsOpen()) return;
  DeleteRange(timeLine, kTrackHookFirstId);
  AddItems(timeLine, SCRIPT_HOOK_TRACK, kTrackHookFirstId, kTimeLineTrackPopup, kTimeLineTrackSubPopup, false,
           [](ScriptHook*) { return true; });
}

}  // namespace vorlan
