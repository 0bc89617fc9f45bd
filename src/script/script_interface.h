#pragma once
// What other subsystems call in an engine: compiling, calling script functions
// by name number, registering native functions, globals, classes, members and
// methods, making heap values, lookups, variable slots and console output.
// None of these lets an error escape: failures answer 0 or null.
#include <cstdint>

#include "script/script_value.h"

namespace vorlan {

class ScriptEngine;

// Compiles a source file, or reads a compiled script file recognised by its
// signature; with write set a source is compiled and written as a compiled
// file as well. 1/0; failures are printed to the console.
int32_t CompileScript(ScriptEngine* engine, const char* path, int32_t write);

// Runs the global function with the name number. values[0] receives the
// result, values[1..count-1] are the arguments in call order and receive the
// final contents of the parameter slots. 1/0; failures are printed.
int32_t CallScriptFunction(ScriptEngine* engine, int32_t nameNumber, int32_t count, ScriptValue* values);

// Throws a value into the running script from a native handler, as the
// script's own throw does; does not return.
[[noreturn]] void ThrowScriptValue(ScriptEngine* engine, const ScriptValue& value);

// Registration: 1 (or the class block), 0 when the engine has no state or an
// error (such as an exhausted heap) happened inside. A later registration of
// a name hides the earlier one.
int32_t RegisterScriptFunction(ScriptEngine* engine, const char* name, ScriptHandler handler);
int32_t RegisterScriptGlobal(ScriptEngine* engine, const char* name, const ScriptValue* value, int32_t kind);
// 0 when parentName names no registered class (nothing is added).
ScriptClass* RegisterScriptClass(ScriptEngine* engine, const char* name, const char* parentName);
// Kind 2 public, 3 protected, 4 private; the member gets the class's member count as index.
int32_t RegisterScriptMember(ScriptEngine* engine, const char* name, ScriptClass* cls, int32_t kind);
// Kind 6 public, 7 protected, 8 private.
int32_t RegisterScriptMethod(ScriptEngine* engine, const char* name, ScriptClass* cls, int32_t kind,
                             ScriptHandler handler);

// New heap blocks, to be stored in a reachable cell before the next
// allocation; null on failure.
ScriptStringBlock* NewScriptString(ScriptEngine* engine, int32_t length);
ScriptBytesBlock* NewScriptBytes(ScriptEngine* engine, int32_t length);
ScriptArrayBlock* NewScriptArray(ScriptEngine* engine, int32_t count);
ScriptObjectBlock* NewScriptObject(ScriptEngine* engine, const char* className);
ScriptObjectBlock* NewScriptObjectById(ScriptEngine* engine, int32_t nameNumber);

// Lookups: the value inside the entry (a caller may change a global through
// it); null for a null name, an engine without state or nothing found.
ScriptValue* FindScriptGlobal(ScriptEngine* engine, const char* name);
ScriptValue* FindScriptGlobalById(ScriptEngine* engine, int32_t nameNumber);
ScriptValue* FindScriptClass(ScriptEngine* engine, const char* name);
ScriptValue* FindScriptClassById(ScriptEngine* engine, int32_t nameNumber);
// Variable slot 0..9 (roots of the collector); null for other indices.
ScriptValue* GetScriptVariable(ScriptEngine* engine, int32_t index);

// Appends the text literally to the program's console.
void PrintScriptText(const char* text);

}  // namespace vorlan
