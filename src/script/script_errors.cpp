/*
 * Turns an error code into recorded engine state and a thrown ScriptUnwind. The raising functions
 * pick a message template, read line and file from the current source slot, fill the error fields
 * of the engine and finish in ScriptJump, which throws to the nearest ScriptBoundary. A
 * thread-local depth count lets ScriptJump assert that such a boundary exists. The argument checks
 * at the end either answer through an out-parameter or take the same raising path.
 */
#include "script/script_errors.h"

#include <cassert>
#include <cstdarg>
#include <cstring>

#include "platform/os/c_locale.h"
#include "platform/os/path.h"
#include "platform/os/text.h"
#include "script/script_engine.h"
#include "script/script_interface.h"
#include "script/script_names.h"
#include "script/script_state.h"

namespace vorlan {

// Searched linearly, so the order is free, but the row with code 0 must stay last: it ends the
// search. The placeholders are a contract with the raisers; code 5, for example, consumes the two
// strings that RaiseScriptTypeError passes.
const ScriptErrorRow ScriptErrorTable[] = {
    {999, "Internal error"},
    {1, "Bad type: %i"},
    {2, "Not enough memory"},
    {3, "To much parameter"},
    {4, "To less parameter"},
    {6, "Wrong PCODE %02x"},
    {7, "%s is not a function"},
    {8, "is not a function -> %s"},
    {9, "Member not found"},
    {10, "Member is not PUBLIC"},
    {12, "Member is PRIVATE"},
    {11, "Member is PROTECTED"},
    {5, "Incompatible values... %s / %s"},
    {15, "Division by 0"},
    {13, "Subscript out of range: %i"},
    {14, "Stack overflow"},
    {16, "Unhandled exception \n[%s]"},
    {17, "Stopped by the user"},
    {100, "Declaration expected"},
    {101, "Member declaration expected"},
    {102, "Function declaration expected"},
    {103, "Expression already defined"},
    {104, "Class name expected"},
    {113, "Parent class not finished"},
    {114, "Class has no parent class"},
    {115, "[super] wrong or used twice"},
    {116, "[super()] in constructor expected"},
    {105, "To much nested loops"},
    {106, "BREAK without loop/switch"},
    {107, "CONTINUE without loop"},
    {108, "CASE/DEFAULT not allowed here"},
    {109, "SWITCH without CASE"},
    {110, "Variables declaration not allowed here"},
    {111, "Lvalue expected"},
    {112, "Not a class member"},
    {117, "Object is protected"},
    {118, "Variable or function expected"},
    {119, "Expression expected"},
    {120, "Not enough memory for PCODE"},
    {121, "' expected"},
    {122, "To much parameter"},
    {123, "To less parameter"},
    {124, "Syntax error"},
    {125, "Error in 'include'"},
    {200, "Class '%s', Base class '%s'"},
    {201, "Class '%s'"},
    {202, "Function '%s'"},
    {203, "Class method '%s::%s'"},
    {204, "Expected: '%s',found: '%s'"},
    {0, ""},
};

namespace {

// Nested boundaries add up, and each thread counts its own.
thread_local int32_t t_boundaries = 0;

// Code 0 is never found, because the loop stops at the end row before comparing. RaiseScriptError
// with code 0 therefore ends up with the fallback template.
const ScriptErrorRow* FindRow(int32_t code) {
  for (const ScriptErrorRow* row = ScriptErrorTable; row->code != 0; ++row)
    if (row->code == code) return row;
  return nullptr;
}

const ScriptSourceFile* CurrentSource(ScriptEngine* engine) {
  if (engine == nullptr || engine->state == nullptr) return nullptr;
  ScriptState* s = engine->state;
  // Must come before the slot is read, since callers take line and column from the slot returned
  // here.
  s->TakePendingLine();
  if (s->currentSource < 0 || s->currentSource >= kScriptSourceSlots) return nullptr;
  return &s->sources[s->currentSource];
}

// Leaves an empty string when there is no source or no path; "/x/y/t.kav" gives "t.kav".
void NamePartOf(const ScriptSourceFile* source, char* out, int32_t size) {
  out[0] = 0;
  if (source == nullptr || source->path[0] == 0) return;
  char directory[kMaxPath];
  char name[kMaxPath];
  SplitPath(source->path, directory, name);
  StrCopyBounded(out, name, size);
}

}  // namespace

// Never answers null: if neither code has a row the result is "". Code 77 with fallback 1 gives
// "Bad type: %i".
const char* ScriptErrorTemplate(int32_t code, int32_t fallback) {
  const ScriptErrorRow* row = FindRow(code);
  if (row == nullptr) row = FindRow(fallback);
  return row ? row->message : "";
}

ScriptBoundaryDepth::ScriptBoundaryDepth() { ++t_boundaries; }
// Runs during unwinding too, so the count stays balanced when a body throws.
ScriptBoundaryDepth::~ScriptBoundaryDepth() { --t_boundaries; }
int32_t ScriptBoundaryDepth::Current() { return t_boundaries; }

void ScriptJump(int32_t code) {
  assert(t_boundaries > 0 && "script error raised outside every boundary");
  // ScriptBoundary answers 0 for a completed body, so an unwind with 0 would pass for success.
  throw ScriptUnwind{code == 0 ? SCRIPT_ERR_INTERNAL : code};
}

// The variable arguments must fit the template that is chosen: a code without a row, and 999 as
// well, needs one int for "Bad type: %i". A null engine skips the recording but still unwinds.
void RaiseScriptError(ScriptEngine* engine, int32_t code, ...) {
  // Code 999 has a row but takes the general template, like unknown codes.
  const char* format = code == SCRIPT_ERR_INTERNAL ? ScriptErrorTemplate(1, 1) : ScriptErrorTemplate(code, 1);
  char text[kScriptErrorMessage];
  va_list args;
  va_start(args, code);
  CLocaleVsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (engine != nullptr) {
    const ScriptSourceFile* source = CurrentSource(engine);
    // The raw code is kept here, so code 0 is recorded as 0 while the unwind carries 999.
    engine->errorCode = code;
    engine->errorLine = source ? source->line : 0;
    if (engine->state != nullptr && engine->state->lineInfo) {
      NamePartOf(source, engine->errorFile, kScriptErrorFile);
      ScriptPrintf(engine->errorMessage, kScriptErrorMessage, "%s \nin line %d...", text, engine->errorLine);
    } else {
      // Clears the name an earlier error may have left. The line number above is recorded even
      // with line information off.
      engine->errorFile[0] = 0;
      ScriptPrintf(engine->errorMessage, kScriptErrorMessage, "%s ...", text);
    }
  }
  ScriptJump(code);
}

// The caller's boundary sees 1 for every compile error; the actual code is found only in
// errorCode. File and line are recorded whatever lineInfo says.
void RaiseCompileError(ScriptEngine* engine, int32_t code) {
  if (engine != nullptr) {
    const ScriptSourceFile* source = CurrentSource(engine);
    engine->errorCode = code;
    engine->errorLine = source ? source->line : 0;
    // RaiseScriptError does not touch this field, so after a runtime error it still holds its
    // earlier value.
    engine->errorPosition = source ? source->column : 0;
    NamePartOf(source, engine->errorFile, kScriptErrorFile);
    StrCopyBounded(engine->errorMessage, ScriptErrorTemplate(code, SCRIPT_ERR_INTERNAL), kScriptErrorMessage);
  }
  ScriptJump(1);
}

void PrintScriptContext(ScriptEngine*, int32_t code, ...) {
  char text[kScriptErrorMessage];
  va_list args;
  va_start(args, code);
  CLocaleVsnprintf(text, sizeof text, ScriptErrorTemplate(code, SCRIPT_ERR_INTERNAL), args);
  va_end(args);
  // The frame adds five characters, "[ " and " ]\n", so the longest text still fits with its
  // terminator.
  char line[kScriptErrorMessage + 8];
  ScriptPrintf(line, sizeof line, "[ %s ]\n", text);
  PrintScriptText(line);
}

void RaiseScriptTypeError(ScriptEngine* engine, int32_t given, int32_t expected) {
  // Both names are copied: an unknown code's name lives in one per-thread buffer.
  char a[24];
  char b[24];
  StrCopyBounded(a, GetScriptTypeName(given), sizeof a);
  StrCopyBounded(b, GetScriptTypeName(expected), sizeof b);
  RaiseScriptError(engine, SCRIPT_ERR_INCOMPATIBLE, a, b);
}

// Equal counts would be reported as too few, so call this only after a mismatch; 3 given for 2
// expected raises code 3.
void RaiseScriptArgCountError(ScriptEngine* engine, int32_t given, int32_t expected) {
  RaiseScriptError(engine, given > expected ? SCRIPT_ERR_TOO_MANY_ARGS : SCRIPT_ERR_TOO_FEW_ARGS);
}

void ThrowUnhandled(ScriptEngine* engine, const ScriptValue& value) {
  // Goes straight to the jump, so the error fields of the engine keep what they held before.
  if (value.type == SV_EXCEPTION) ScriptJump(static_cast<int32_t>(value.w1));
  char text[kScriptTextBuffer];
  FormatScriptValue(value, text);
  RaiseScriptError(engine, SCRIPT_ERR_UNHANDLED, text);
}

namespace {
// Needs a non-null pointer, which the callers test first; CheckPassed accepts null.
int32_t CheckFailed(int32_t* error) {
  *error = -1;
  return 0;
}
int32_t CheckPassed(int32_t* error) {
  if (error) *error = 0;
  return 1;
}
}  // namespace

int32_t CheckArgCount(ScriptEngine* engine, int32_t given, int32_t expected, int32_t* error) {
  if (given == expected) return CheckPassed(error);
  if (error) return CheckFailed(error);
  // Does not return, which is why no result follows.
  RaiseScriptArgCountError(engine, given, expected);
}

int32_t CheckArgType(ScriptEngine* engine, const ScriptValue& value, int32_t type, int32_t* error) {
  // IsType is wider than comparing type codes: SV_NUMBER accepts both a long and a float.
  if (value.IsType(type)) return CheckPassed(error);
  if (error) return CheckFailed(error);
  RaiseScriptTypeError(engine, value.type, type);
}

namespace {
int32_t CheckInstance(ScriptEngine* engine, const ScriptValue& value, const ScriptValue* cls, int32_t* error) {
  // An unknown class arrives as null and counts as a failed check, not as an error of its own.
  if (cls != nullptr && value.InstanceOf(*cls) == 1) return CheckPassed(error);
  if (error) return CheckFailed(error);
  // The message names only the type, so an object of the wrong class reads "OBJECT / OBJECT".
  RaiseScriptTypeError(engine, value.type, SV_OBJECT);
}
}  // namespace

int32_t CheckArgInstance(ScriptEngine* engine, const ScriptValue& value, const char* className,
                         int32_t* error) {
  return CheckInstance(engine, value, FindScriptClass(engine, className), error);
}

int32_t CheckArgInstanceById(ScriptEngine* engine, const ScriptValue& value, int32_t nameNumber,
                             int32_t* error) {
  return CheckInstance(engine, value, FindScriptClassById(engine, nameNumber), error);
}

}  // namespace vorlan
