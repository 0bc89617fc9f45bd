#pragma once
// Errors of an engine. Every error unwinds by one private exception to the
// nearest boundary (compile, call, registration and allocation wrappers, heap
// set-up, nested run loops); the handle keeps code, line, position, message and
// file. Native handlers let it pass: they must not catch it.
#include <cstdint>

#include "script/script_value.h"

namespace vorlan {

class ScriptEngine;

// Runtime error codes (messages in ScriptErrorTable).
enum : int32_t {
  SCRIPT_ERR_INTERNAL = 999,
  SCRIPT_ERR_BAD_TYPE = 1,
  SCRIPT_ERR_MEMORY = 2,
  SCRIPT_ERR_TOO_MANY_ARGS = 3,
  SCRIPT_ERR_TOO_FEW_ARGS = 4,
  SCRIPT_ERR_INCOMPATIBLE = 5,
  SCRIPT_ERR_PCODE = 6,
  SCRIPT_ERR_NOT_FUNCTION = 7,
  SCRIPT_ERR_NOT_METHOD = 8,
  SCRIPT_ERR_NO_MEMBER = 9,
  SCRIPT_ERR_NOT_PUBLIC = 10,
  SCRIPT_ERR_PROTECTED = 11,
  SCRIPT_ERR_PRIVATE = 12,
  SCRIPT_ERR_RANGE = 13,
  SCRIPT_ERR_STACK = 14,
  SCRIPT_ERR_DIVISION = 15,
  SCRIPT_ERR_UNHANDLED = 16,
  SCRIPT_ERR_STOPPED = 17,  // the thread's stop poll ended the run (script_stop.h)
};

struct ScriptErrorRow {
  int32_t code;
  const char* message;
};
extern const ScriptErrorRow ScriptErrorTable[];  // ends with {0, ""}
// The template of a code; a code without a row gets the template of fallback.
const char* ScriptErrorTemplate(int32_t code, int32_t fallback);

// The one exception type of the engine's unwinding. Private to the engine and
// the native handlers it calls; it never leaves a public call of src/script.
struct ScriptUnwind {
  int32_t code;
};

// Unwinds with the code and nothing recorded (0 unwinds as 999).
[[noreturn]] void ScriptJump(int32_t code);
// Records code, line, file and the formatted message, then unwinds.
[[noreturn]] void RaiseScriptError(ScriptEngine* engine, int32_t code, ...);
// Records code, line, column and file of the current source slot and the
// code's unformatted template, then unwinds with 1.
[[noreturn]] void RaiseCompileError(ScriptEngine* engine, int32_t code);
// Prints "[ %s ]\n" with the code's formatted template (999's when unknown).
void PrintScriptContext(ScriptEngine* engine, int32_t code, ...);
[[noreturn]] void RaiseScriptTypeError(ScriptEngine* engine, int32_t given, int32_t expected);
[[noreturn]] void RaiseScriptArgCountError(ScriptEngine* engine, int32_t given, int32_t expected);
// End of an uncaught throw: an exception value unwinds with its own code (no
// message), any other value raises 16 with its text.
[[noreturn]] void ThrowUnhandled(ScriptEngine* engine, const ScriptValue& value);

// Argument checks for handlers. With error given, a failure sets -1 and answers
// 0, success sets 0 and answers 1; without it a failure raises.
int32_t CheckArgCount(ScriptEngine* engine, int32_t given, int32_t expected, int32_t* error = nullptr);
int32_t CheckArgType(ScriptEngine* engine, const ScriptValue& value, int32_t type,
                     int32_t* error = nullptr);
// The value must be an instance of the named class (always tested, whatever
// the line-information switch says).
int32_t CheckArgInstance(ScriptEngine* engine, const ScriptValue& value, const char* className,
                         int32_t* error = nullptr);
int32_t CheckArgInstanceById(ScriptEngine* engine, const ScriptValue& value, int32_t nameNumber,
                             int32_t* error = nullptr);

// Runs body inside a boundary of the engine's unwinding; answers 0 when it
// completed, else the code it unwound with.
class ScriptBoundaryDepth {
 public:
  ScriptBoundaryDepth();
  ~ScriptBoundaryDepth();
  static int32_t Current();  // boundaries active on this thread
};

template <class Body>
int32_t ScriptBoundary(Body&& body) {
  ScriptBoundaryDepth depth;
  try {
    body();
  } catch (const ScriptUnwind& unwind) {
    return unwind.code;
  }
  return 0;
}

}  // namespace vorlan
