#pragma once
// The script classes of the key types, each reading and writing its key's
// record in place (so the animation sees a change at once), and the Info
// classes that carry a record's fields as plain members.
#include <cstdint>

namespace vorlan {

class ScriptEngine;

// Registration step 16: the key classes, then the Info classes; 1, or 0 at
// the first failure.
int32_t RegisterKeyClasses(ScriptEngine* engine);

}  // namespace vorlan
