#pragma once
// The script class BaseObject, base of every object class: name, hierarchy,
// placement, matrices, box, type, tracks and tags of one scene object, with
// the TAG_ constants that name tag types.
#include <cstdint>

namespace vorlan {

class ScriptEngine;

int32_t RegisterBaseObjectClass(ScriptEngine* engine);

}  // namespace vorlan
