#include "materials/shaders/script_shader_hooks.h"

#include <atomic>

namespace vorlan {
namespace {

std::atomic<const ScriptShaderHooks*> g_hooks{nullptr};

}  // namespace

const ScriptShaderHooks* SetScriptShaderHooks(const ScriptShaderHooks* hooks) {
  return g_hooks.exchange(hooks);
}

const ScriptShaderHooks* GetScriptShaderHooks() {
  return g_hooks.load();
}

}  // namespace vorlan
