#pragma once
// The script classes of the simple object types: the sphere with its radius,
// the floor, sky, environment (with its record), foreground and background.
// Their methods change the parameter record in place, without undo, redraw or
// update.
#include <cstdint>

namespace vorlan {

class ScriptEngine;

// Registration step 10, in its order; 1, or 0 at the first failure.
int32_t RegisterSimpleObjectClasses(ScriptEngine* engine);

}  // namespace vorlan
