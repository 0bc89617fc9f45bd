#include "script/script_library.h"

namespace vorlan {

int32_t RegisterScriptLibrary(ScriptEngine*) { return 1; }

}  // namespace vorlan
