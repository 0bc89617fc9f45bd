/*
 * Keeps one process-wide hook set, constructed on the first call.
 */
#include "materials/shaders/script_shader_hooks.h"

namespace vorlan {

ScriptShaderHooks& GetScriptShaderHooks() {
  static ScriptShaderHooks hooks;
  return hooks;
}

}  // namespace vorlan
