#pragma once
// The script API's place at start-up: its registrar runs in every new script
// engine (a kind-11 entry) and adds the binding classes as they are built.
#include <cstdint>

namespace vorlan {

class ScriptEngine;

// Registers the registrar under a free id; 1, or 0 when the registry is full.
int32_t InstallScriptApi();
// Lets the built-in type table run InstallScriptApi first.
void BindScriptApi();

}  // namespace vorlan
