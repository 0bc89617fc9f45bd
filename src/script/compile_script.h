#pragma once
// Script files as a file type: loading one into a resident engine, and the
// type-registry hook that recognises Kavrin sources and compiled scripts.
// CompileScript itself is declared with the engine interface.
#include <cstdint>

namespace vorlan {

class ScriptEngine;
struct ScriptValue;

// A new engine (512 stack cells) with the user value that compiled the file
// and ran its main; null when any step fails (the engine is freed). The
// engine belongs to the caller.
ScriptEngine* LoadScriptFile(const char* path, int32_t userValue);

// Registers the script file type under type-registry kind 2 with the smallest
// free id (once); 1/0. Unregister removes it again.
int32_t RegisterScriptFileType();
void UnregisterScriptFileType();

// Where a compiled script of the source goes: its last character replaced by
// b. 0 when that names the source itself (a source whose name ends in b).
int32_t CompiledScriptPath(const char* source, char* out, int32_t size);

// The script function SysCompileFile (file object, write switch, guard):
// compiles the file named by the object in a temporary engine, writing a
// compiled script file when asked; 1, or nil on failure and for any other
// guard than kCompileFileGuard.
constexpr int32_t kCompileFileGuard = 0x4B617642;
void SysCompileFile(ScriptEngine* engine, ScriptValue** sp, int32_t argc);

}  // namespace vorlan
