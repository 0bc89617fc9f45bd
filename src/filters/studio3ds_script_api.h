#pragma once
// The 3D Studio filter's step of the script API registration.
#include <cstdint>

namespace vorlan {

class ScriptEngine;

// Registers nothing; 1.
int32_t InitStudio3dsScriptApi(ScriptEngine* engine);

}  // namespace vorlan
