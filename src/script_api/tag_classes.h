#pragma once
// The tag classes: BaseTag with its list walk and type, the tag types a
// script reads and writes, and their Info value classes.
#include <cstdint>

namespace vorlan {

class ScriptEngine;

// BaseTag: member tag, GetNext, GetPrev, GetType.
int32_t RegisterTagBaseClass(ScriptEngine* engine);
// The ten tag classes (parent BaseTag) and their Info classes.
int32_t RegisterTagClasses(ScriptEngine* engine);

}  // namespace vorlan
