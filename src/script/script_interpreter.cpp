#include "script/script_interpreter.h"

#include <cstdio>

#include "platform/os/thread.h"

#include "script/script_blocks.h"
#include "script/script_engine.h"
#include "script/script_errors.h"
#include "script/script_interface.h"
#include "script/script_names.h"
#include "script/script_opcodes.h"
#include "script/script_space.h"
#include "script/script_state.h"
#include "script/script_step_table.h"
#include "script/script_stop.h"

namespace vorlan {

namespace {

ScriptValue LinkCell(int32_t type, uint32_t word, uint32_t tag = 0) { return ScriptValue{type, word, 0, tag}; }

ScriptValue* CellAt(uint32_t offset) { return offset ? static_cast<ScriptValue*>(ScriptAddress(offset)) : nullptr; }

}  // namespace

int32_t ScriptInterpreter::Init(ScriptState* s, int32_t cells) {
  state = s;
  sp = nullptr;
  fp = nullptr;
  pc = 0;
  collectPeriod = 0;
  stopCountdown = kStopCheckInterval;
  runView = nullptr;
  callView = nullptr;
  memberCacheEpoch = UINT64_MAX;  // emptied before its first use
  finalizelessEpoch = UINT64_MAX;
  runsStarted = 0;
  inPlaceKey = 0;
  inPlaceForm = nullptr;
  inPlaceZeroForm = nullptr;
  function.SetNil();
  if (cells <= 0) return 0;
  if (steps == nullptr) steps = new ScriptStepTable;
  // The stack lives in the script space: the collector threads chains through its cells.
  auto* stack = static_cast<ScriptValue*>(ScriptSpaceAlloc(uint64_t(cells) * sizeof(ScriptValue)));
  if (stack == nullptr) return 0;
  stackLimit = stack;
  stackTop = stack + cells;
  runLimit = stackTop;
  return 1;
}

void ScriptInterpreter::Release() {
  ScriptSpaceFree(stackLimit);
  stackLimit = stackTop = sp = fp = runLimit = nullptr;
  delete steps;
  steps = nullptr;
  callView = nullptr;
  function.SetNil();
}

void ScriptInterpreter::StackFull() { RaiseScriptError(state->handle, SCRIPT_ERR_STACK); }

void ScriptInterpreter::CheckStop() {
  stopCountdown = kStopCheckInterval;
  if (ScriptStopWanted()) RaiseScriptError(state->handle, SCRIPT_ERR_STOPPED);
}

int16_t ScriptInterpreter::CodeWord(int32_t index) const {
  int32_t words = 0;
  const int16_t* code = ScriptFunctionCode(function, &words);
  return index >= 0 && index < words ? code[index] : int16_t(0);
}

int32_t ScriptInterpreter::Throw(const ScriptValue& value) {
  if (sp == nullptr) return 0;
  ScriptValue thrownValue = value;
  if (ScriptEntry* last = state->heap.FindEntry(state->globalTable, SCRIPT_NAME_LAST_EXCEPTION))
    last->value = thrownValue;
  // The lowest cell of the most recent marker holds its function; above it
  // lie the pc of the marker's operand and the frame pointer.
  ScriptValue* limit = runLimit ? runLimit : stackTop;
  ScriptValue* marker = sp;
  while (marker < limit && marker->type != SV_TRYMARK) ++marker;
  if (marker + 2 >= limit) return 0;
  function = LinkCell(SV_BYTECODE, marker[0].w1);
  int32_t operandAt = static_cast<int32_t>(marker[1].w1);
  fp = CellAt(marker[2].w1);
  pc = operandAt + CodeWord(operandAt);
  sp = marker + 2;
  *sp = thrownValue;
  return 1;
}

namespace {

// The frame of the innermost run loop on this thread: a nested loop measures
// from it how much machine stack one level takes.
thread_local const char* t_runFrame = nullptr;

class RunFrameMark {
 public:
  RunFrameMark() : outer_(t_runFrame) { t_runFrame = Here(); }
  ~RunFrameMark() { t_runFrame = outer_; }
  static const char* Here() { return static_cast<const char*>(__builtin_frame_address(0)); }
  // Machine stack one level of nesting took, 0 before any loop ran on this thread.
  static size_t LevelBytes() {
    const char* here = Here();
    return t_runFrame != nullptr && t_runFrame > here ? static_cast<size_t>(t_runFrame - here) : 0;
  }

 private:
  const char* outer_;
};

// Kept free below the deepest run loop for the natives a script calls.
constexpr size_t kNativeStackReserve = 128 * 1024;

// A heap error, an uncaught throw and a stop end the run: no try of the
// script may take them (a stopped loop inside a try would go on for good).
bool IsCatchable(int32_t code) {
  return code != SCRIPT_ERR_BAD_TYPE && code != SCRIPT_ERR_UNHANDLED && code != SCRIPT_ERR_STOPPED;
}

}  // namespace

void ScriptInterpreter::RunNested(ScriptValue* savedSp, ScriptValue* savedFp) {
  // Constructors and finalizers run in loops nested on the machine stack, which
  // may be far smaller than the value stack allows (a worker's 512 KB): end the
  // recursion as a stack overflow before the thread's stack does.
  if (GetStackBytesLeft() < 2 * RunFrameMark::LevelBytes() + kNativeStackReserve)
    RaiseScriptError(state->handle, SCRIPT_ERR_STACK);
  RunFrameMark mark;
  // The caller's function and pc wait in the link cells of the frame just entered.
  ScriptValue savedFunction = fp[0].w1 ? LinkCell(SV_BYTECODE, fp[0].w1) : ScriptValue{};
  int32_t savedPc = static_cast<int32_t>(fp[1].w1);
  ScriptValue* savedLimit = runLimit;
  // This loop's part of the stack ends below the callee cell of its frame.
  runLimit = fp + 4 + static_cast<int32_t>(fp[3].w1);
  for (;;) {
    int32_t code = 0;
    try {
      ScriptBoundaryDepth depth;
      Run();
      break;
    } catch (const ScriptUnwind& unwind) {
      code = unwind.code;
    }
    ScriptValue thrownValue{};
    if (code == kThrownValueCode)
      thrownValue = state->thrown;
    else
      thrownValue.SetException(code);
    if (IsCatchable(code) && Throw(thrownValue)) continue;
    sp = savedSp;
    fp = savedFp;
    function = savedFunction;
    pc = savedPc;
    runLimit = savedLimit;
    ScriptJump(code);
  }
  runLimit = savedLimit;
  fp = savedFp;
}

void ScriptInterpreter::NewObject(int32_t n) {
  ScriptEngine* engine = state->handle;
  if (n < 1) RaiseScriptError(engine, SCRIPT_ERR_TOO_FEW_ARGS);
  ScriptValue* classCell = &sp[n - 1];
  if (classCell->type != SV_CLASS) RaiseScriptTypeError(engine, classCell->type, SV_CLASS);
  // The class cell is on the stack, so it follows the class if making the object moves it.
  ScriptObjectBlock* object = state->heap.NewObject(*classCell);
  ScriptClass* cls = classCell->GetClass();
  classCell->SetObject(object);
  ScriptEntry* ctor = state->heap.FindEntry(cls->methodTable, SCRIPT_NAME_CONSTRUCTOR);
  if (ctor == nullptr) RaiseScriptError(engine, SCRIPT_ERR_NO_MEMBER);
  if (ctor->kind != SE_METHOD_PUBLIC) RaiseScriptError(engine, SCRIPT_ERR_NOT_PUBLIC);
  ScriptValue value = ctor->value;
  if (value.type == SV_BYTECODE) {
    ScriptValue* callerSp = sp;
    ScriptValue* callerFp = fp;
    EnterFrame(value, n, true);
    RunNested(callerSp, callerFp);
    return;  // the constructor's result sits in the callee cell, the new top
  }
  if (ScriptHandler handler = value.GetHandler()) {
    handler(engine, &sp, n);
    return;
  }
  RaiseScriptError(engine, SCRIPT_ERR_NOT_METHOD, GetScriptTypeName(value.type));
}

void ScriptInterpreter::RunFinalizers(const ScriptValue& object) {
  ScriptObjectBlock* block = object.GetObject();
  if (block == nullptr) return;
  ScriptEngine* engine = state->handle;
  if (finalizelessEpoch != state->heap.lookupEpoch) {
    for (uint32_t& c : finalizeless) c = 0;
    finalizelessEpoch = state->heap.lookupEpoch;
  }
  const uint32_t classOffset = block->classValue.type == SV_CLASS ? block->classValue.w1 : 0;
  uint32_t& known = finalizeless[(classOffset >> 4) & 15];
  if (classOffset != 0 && known == classOffset) return;
  bool any = false;
  // Derived class first, then each ancestor's own "finalize".
  for (ScriptClass* cls = block->classValue.GetClass(); cls != nullptr;
       cls = cls->parent.type == SV_CLASS ? cls->parent.GetClass() : nullptr) {
    ScriptEntry* entry = state->heap.FindEntry(cls->methodTable, SCRIPT_NAME_FINALIZE);
    if (entry == nullptr) continue;
    any = true;
    // An error ends this finalizer only; the collection goes on.
    if (ScriptHandler handler = entry->value.GetHandler()) {
      ScriptValue cell = object;
      ScriptValue* s = &cell;
      ScriptBoundary([&] { handler(engine, &s, 1); });
    } else if (entry->value.type == SV_BYTECODE && sp != nullptr) {
      ScriptValue fn = entry->value;
      ScriptValue* savedSp = sp;
      ScriptValue* savedFp = fp;
      ScriptBoundary([&] {
        Need(2);
        *--sp = fn;
        *--sp = object;
        EnterFrame(fn, 1, true);
        RunNested(savedSp, savedFp);
      });
      sp = savedSp;
      fp = savedFp;
    }
  }
  if (!any && classOffset != 0) known = classOffset;
}

int32_t ScriptInterpreter::CallFunction(int32_t nameNumber, int32_t count, ScriptValue* values) {
  ScriptEngine* engine = state->handle;
  // A running engine (a handler, or a track re-entered from its own menu
  // function) would have its stack restarted under the running script.
  if (sp != nullptr) return 0;
  state->pendingLine = kNoPendingLine;
  state->currentSource = 0;
  state->sources[0].line = 0;
  engine->errorCode = engine->errorLine = engine->errorPosition = 0;
  engine->errorMessage[0] = 0;
  engine->errorFile[0] = 0;
  ScriptEntry* entry = state->heap.FindEntry(state->globalTable, nameNumber);
  if (entry == nullptr || entry->kind != SE_FUNCTION || entry->value.type != SV_BYTECODE) return 0;
  if (count < 0 || (count > 0 && values == nullptr) || int64_t(count) + 4 > stackTop - stackLimit) return 0;
  int32_t n = count > 0 ? count - 1 : 0;
  sp = stackTop;
  *--sp = entry->value;
  for (int32_t i = 1; i < count; ++i) *--sp = values[i];
  *--sp = LinkCell(SV_LONG, static_cast<uint32_t>(n));
  for (int i = 0; i < 3; ++i) *--sp = LinkCell(SV_LONG, 0);
  fp = sp;
  function = LinkCell(SV_BYTECODE, entry->value.w1);
  pc = 0;
  runLimit = stackTop;
  int32_t result = 0;
  ScriptRunMark running;
  if (CodeWord(0) == OP_TSTA && CodeWord(1) == n) {
    state->heap.EnableCollection(1);
    RunFrameMark mark;
    for (;;) {
      int32_t code = 0;
      try {
        ScriptBoundaryDepth depth;
        Run();
        result = 1;
        break;
      } catch (const ScriptUnwind& unwind) {
        code = unwind.code;
      }
      if (!IsCatchable(code)) break;
      ScriptValue thrownValue{};
      if (code == kThrownValueCode)
        thrownValue = state->thrown;
      else
        thrownValue.SetException(code);
      if (Throw(thrownValue)) continue;
      // An uncaught exception value ends the run with its code; any other
      // value with error 16 and its text.
      if (code == kThrownValueCode) ScriptBoundary([&] { ThrowUnhandled(engine, thrownValue); });
      break;
    }
    if (result && count > 0) {
      values[0] = stackTop[-1];
      for (int32_t i = 1; i < count; ++i) values[i] = stackTop[-1 - i];
    }
  }
  sp = fp = nullptr;
  function.SetNil();
  pc = 0;
  state->thrown.SetNil();
  if (!result) {
    char line[kScriptErrorMessage + 32];
    std::snprintf(line, sizeof line, "Runtime error: %d \n", engine->errorCode);
    PrintScriptText(line);
    if (engine->errorFile[0]) {
      std::snprintf(line, sizeof line, "File: %.200s\n", engine->errorFile);
      PrintScriptText(line);
    }
    std::snprintf(line, sizeof line, "%s \n", engine->errorMessage);
    PrintScriptText(line);
  }
  return result;
}

int32_t CallScriptFunction(ScriptEngine* engine, int32_t nameNumber, int32_t count, ScriptValue* values) {
  if (engine == nullptr || engine->state == nullptr) return 0;
  return engine->state->interpreter.CallFunction(nameNumber, count, values);
}

void ThrowScriptValue(ScriptEngine* engine, const ScriptValue& value) {
  engine->state->thrown = value;
  ScriptJump(kThrownValueCode);
}

}  // namespace vorlan
