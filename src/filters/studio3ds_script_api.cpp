/*
 * Leaves the engine untouched and reports 1 whatever it is given.
 */
#include "filters/studio3ds_script_api.h"

namespace vorlan {

int32_t InitStudio3dsScriptApi(ScriptEngine*) {
  return 1;
}

}  // namespace vorlan
