#pragma once
// Start-up and teardown of the script system, the start hook every engine
// runs, and the script file type in the type registry.
#include <cstdint>

namespace vorlan {

class ScriptEngine;

// Creates the name table, registers the script file type and the start hook.
int32_t InitScriptSystem();
void FreeScriptSystem();
// Puts the two functions above into the program's start-up and teardown lists.
void InstallScriptSystemSteps();

// The program's own start hook: registers "lulal".
int32_t ScriptStartHook(ScriptEngine* engine);
using ScriptStartHookFunction = int32_t (*)(ScriptEngine* engine);

// 1 for a head starting with the compiled-script signature or a path ending
// in ".KAV" (any case); 0 otherwise and for an empty path.
int32_t RecognizeScriptFile(const char* path, const void* head, int32_t headLength);

// The 16-byte signature that starts a compiled script file.
extern const char kCompiledScriptSignature[17];

}  // namespace vorlan
