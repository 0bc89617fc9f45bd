#pragma once
// The script API's place at start-up: its registrar runs in every new script
// engine (a kind-11 entry) and registers the binding classes step by step.
#include <cstdint>

namespace vorlan {

class ScriptEngine;

inline constexpr int32_t kScriptApiStepCount = 26;

// Registers the registrar under a free id; 1, or 0 when the registry is full.
int32_t InstallScriptApi();
// Lets the built-in type table run InstallScriptApi first.
void BindScriptApi();

// Runs the registration steps in order; 1, or 0 at the first step that fails
// (the later ones do not run, and the engine's creation fails).
int32_t ScriptApiRegistrar(ScriptEngine* engine);
// Test hook: step index (0-based) runs the given function instead; null restores.
void ReplaceScriptApiStep(int32_t index, int32_t (*step)(ScriptEngine*));

}  // namespace vorlan
