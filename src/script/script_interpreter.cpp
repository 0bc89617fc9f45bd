#include "script/script_interpreter.h"

#include <cstring>

#include "script/script_blocks.h"
#include "script/script_errors.h"
#include "script/script_names.h"
#include "script/script_space.h"
#include "script/script_state.h"

namespace vorlan {

int32_t ScriptInterpreter::Init(ScriptState* s, int32_t cells) {
  state = s;
  sp = nullptr;
  fp = nullptr;
  pc = 0;
  function.SetNil();
  if (cells <= 0) return 0;
  // The stack lives in the script space: the collector threads chains through its cells.
  auto* stack = static_cast<ScriptValue*>(ScriptSpaceAlloc(uint64_t(cells) * sizeof(ScriptValue)));
  if (stack == nullptr) return 0;
  stackLimit = stack;
  stackTop = stack + cells;
  return 1;
}

void ScriptInterpreter::Release() {
  ScriptSpaceFree(stackLimit);
  stackLimit = stackTop = sp = fp = nullptr;
  function.SetNil();
}

int32_t ScriptInterpreter::Throw(const ScriptValue& value) {
  if (sp == nullptr) return 0;
  ScriptValue thrown = value;
  if (ScriptEntry* last = ScriptDictionary::FindById(state->globalTable, SCRIPT_NAME_LAST_EXCEPTION))
    last->value = thrown;
  // The lowest cell of the most recent marker holds its function; above it
  // lie the pc of the marker's operand and the frame pointer.
  ScriptValue* marker = sp;
  while (marker < stackTop && marker->type != SV_TRYMARK) ++marker;
  if (marker + 2 >= stackTop) return 0;
  ScriptValue* fnCell = marker;
  ScriptValue* pcCell = marker + 1;
  ScriptValue* fpCell = marker + 2;
  function.type = SV_BYTECODE;
  function.w1 = fnCell->w1;
  function.w2 = function.w3 = 0;
  fp = fpCell->w1 ? static_cast<ScriptValue*>(ScriptAddress(fpCell->w1)) : nullptr;
  int32_t operandAt = static_cast<int32_t>(pcCell->w1);
  pc = operandAt + CodeWord(operandAt);
  sp = fpCell;
  *sp = thrown;
  return 1;
}

int16_t ScriptInterpreter::CodeWord(int32_t index) const {
  ScriptValue* code = function.GetType() == SV_BYTECODE
                          ? &static_cast<ScriptArrayBlock*>(function.Block())->items[0]
                          : nullptr;
  if (code == nullptr || code->type != SV_STRING || index < 0 || index * 2 + 1 >= code->GetLength()) return 0;
  const char* bytes = static_cast<ScriptStringBlock*>(code->Block())->text;
  int16_t word;
  std::memcpy(&word, bytes + index * 2, sizeof word);
  return word;
}

void ScriptInterpreter::RunFinalizers(const ScriptValue& object) {
  ScriptObjectBlock* block = object.GetObject();
  if (block == nullptr) return;
  ScriptEngine* engine = state->handle;
  // Derived class first, then each ancestor's own "finalize".
  for (ScriptClass* cls = block->classValue.GetClass(); cls != nullptr;
       cls = cls->parent.type == SV_CLASS ? cls->parent.GetClass() : nullptr) {
    ScriptEntry* entry = ScriptDictionary::FindById(cls->methodTable, SCRIPT_NAME_FINALIZE);
    if (entry == nullptr) continue;
    if (ScriptHandler handler = entry->value.GetHandler()) {
      ScriptValue cell = object;
      ScriptValue* s = &cell;
      // An error ends this finalizer only; the collection goes on.
      ScriptBoundary([&] { handler(engine, &s, 1); });
    }
  }
}

}  // namespace vorlan
