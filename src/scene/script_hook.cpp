#include "scene/script_hook.h"

#include "scene/application.h"

namespace vorlan {

namespace {
constexpr int32_t kHookListTag = 239863;
}  // namespace

ScriptHookList::~ScriptHookList() {
  FreeAll();
}

void ScriptHookList::FreeAll() {
  while (ScriptHook* hook = GetFirst()) hook->Delete(1);
}

ScriptHookList* GetScriptHookList() {
  Application* application = GetApplication();
  if (application == nullptr) return nullptr;
  if (application->hooks == nullptr) application->hooks = new (kHookListTag) ScriptHookList();
  return application->hooks;
}

}  // namespace vorlan
