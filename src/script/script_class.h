#pragma once
// Finding members and methods by name number along a class chain, with the
// access rules for protected and private entries.
#include <cstdint>

#include "script/script_blocks.h"

namespace vorlan {

class ScriptEngine;

// Looks the name number up in the member (methods = false) or method table of
// the object's class and then of each ancestor; raises 5 when object is no
// object, 9 when nothing is found, and 10, 11 or 12 when access is refused.
// caller is the class of the running method's `this`, or null outside a method.
ScriptEntry* FindScriptMember(ScriptEngine* engine, const ScriptValue& object, int32_t nameNumber,
                              bool methods, const ScriptClass* caller);

// The access rule for an entry found in class definer; raises as above.
void CheckScriptAccess(ScriptEngine* engine, const ScriptEntry* entry, const ScriptClass* definer,
                       const ScriptClass* caller);

}  // namespace vorlan
