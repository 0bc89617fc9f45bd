#pragma once
// Helpers for native handlers of the built-in library: arguments in call
// order, results in the callee cell, and the checks every function makes.
#include <cstddef>
#include <cstdint>

#include "script/script_engine.h"
#include "script/script_errors.h"
#include "script/script_heap.h"
#include "script/script_interface.h"
#include "script/script_state.h"
#include "script/script_value.h"

namespace vorlan {

class NativeCall {
 public:
  NativeCall(ScriptEngine* engine, ScriptValue** sp, int32_t argc) : engine(engine), sp_(sp), argc(argc) {}

  // Argument i in call order (0 = first).
  ScriptValue& Arg(int32_t i) const { return (*sp_)[argc - 1 - i]; }
  // The callee cell, where the result goes; new blocks are kept here before
  // the next allocation.
  ScriptValue& Result() const { return (*sp_)[argc]; }
  // The checks answer at once when they pass; the general routines raise.
  void Count(int32_t expected) const {
    if (argc != expected) CheckArgCount(engine, argc, expected);
  }
  void CountBetween(int32_t low, int32_t high) const {
    if (argc < low) RaiseScriptArgCountError(engine, argc, low);
    if (argc > high) RaiseScriptArgCountError(engine, argc, high);
  }
  // A number (SV_NUMBER) is a long or a float, which no value's type equals.
  void Type(int32_t i, int32_t type) const {
    const ScriptValue& v = Arg(i);
    if (v.type == type || (type == SV_NUMBER && (v.type == SV_LONG || v.type == SV_FLOAT))) return;
    CheckArgType(engine, v, type);
  }
  // A number argument taken as a whole number (floats truncated).
  int32_t Number(int32_t i) const {
    Type(i, SV_NUMBER);
    const ScriptValue& v = Arg(i);
    return v.type == SV_LONG ? static_cast<int32_t>(v.w1) : v.GetLong();
  }
  ScriptHeap& Heap() const { return engine->state->heap; }

  // Ends the call: the result cell becomes the top.
  void Done() const { *sp_ += argc; }
  void ReturnNil() const {
    Result() = ScriptValue{};
    Done();
  }
  void ReturnLong(int32_t v) const {
    Result() = ScriptValue{};
    Result().SetLong(v);
    Done();
  }
  void ReturnFloat(float v) const {
    Result() = ScriptValue{};
    Result().SetFloat(v);
    Done();
  }
  void Return(const ScriptValue& v) const {
    ScriptValue copy = v;
    Result() = copy;
    Done();
  }

  ScriptEngine* engine;

 private:
  ScriptValue** sp_;

 public:
  int32_t argc;
};

// ScriptValue::GetLength inline, for the functions called most often.
inline int32_t LengthOf(const ScriptValue& v) {
  if (v.w1 == 0) return 0;
  switch (v.type) {
    case SV_ARRAY:
      return static_cast<const ScriptArrayBlock*>(ScriptAddress(v.w1))->count;
    case SV_BYTES:
      return static_cast<const ScriptBytesBlock*>(ScriptAddress(v.w1))->length;
    case SV_STRING:
      return static_cast<const ScriptStringBlock*>(ScriptAddress(v.w1))->length;
    default:
      return 0;
  }
}

struct ScriptFunctionRow {
  const char* name;
  ScriptHandler handler;
};
// Registers the global functions of a table in its order; 1, or 0 at the first failure.
template <size_t N>
int32_t RegisterScriptFunctions(ScriptEngine* engine, const ScriptFunctionRow (&rows)[N]) {
  for (const ScriptFunctionRow& row : rows)
    if (!RegisterScriptFunction(engine, row.name, row.handler)) return 0;
  return 1;
}

// Registration of the library's parts, in the library's order.
int32_t RegisterScriptTextFunctions(ScriptEngine* engine);    // strins .. memmem
int32_t RegisterScriptNumberFunctions(ScriptEngine* engine);  // abs .. liee2mem
int32_t RegisterScriptFileClass(ScriptEngine* engine);

}  // namespace vorlan
