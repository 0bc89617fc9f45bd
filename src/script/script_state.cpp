/*
 * Resets a ScriptState's bookkeeping before its parts start, returning 0 as soon as the heap or
 * interpreter fails.
 */
#include "script/script_state.h"

#include <cstring>

#include "script/script_library.h"

namespace vorlan {

int32_t ScriptState::Init(ScriptEngine* engine, int32_t stackCells) {
  handle = engine;
  self = this;
  currentSource = 0;
  // The field has no initializer; left unset, TakePendingLine could decode leftover bits as a slot
  // and line.
  pendingLine = kNoPendingLine;
  std::memset(static_cast<void*>(sources), 0, sizeof sources);
  rootParent = ScriptValue{};
  globalTable = ScriptValue{};
  classTable = ScriptValue{};
  if (!heap.Init(this)) return 0;
  if (!interpreter.Init(this, stackCells)) return 0;
  return RegisterScriptLibrary(engine);
}

}  // namespace vorlan
