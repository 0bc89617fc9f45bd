#pragma once
// The built-in library every engine registers while its state is set up.
#include <cstdint>

namespace vorlan {

class ScriptEngine;

// 1, or 0 when a registration failed.
int32_t RegisterScriptLibrary(ScriptEngine* engine);

}  // namespace vorlan
