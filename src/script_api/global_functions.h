#pragma once
// The script API's global constants and functions: truth, angle, pointer and
// message-box codes; opening, creating and closing documents; message boxes,
// the Console, the status area and the pointer; angle and vector helpers; the
// version, processor count, OpenGL switch and the debug flag word.
#include <cstdint>

namespace vorlan {

class ScriptEngine;

int32_t RegisterGlobalFunctions(ScriptEngine* engine);

}  // namespace vorlan
