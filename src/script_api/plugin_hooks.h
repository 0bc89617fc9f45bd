#pragma once
// What plug-in scripts register with the application, and how the application
// calls back into them: menu commands and scene-file filters.
#include <cstdint>

namespace vorlan {

class Document;
class ScriptEngine;
class ScriptFilterHook;
class ScriptMenuHook;

// Registrar steps: the script functions RegisterMenuHook and
// RegisterFilterHook, which only plug-in engines may call; KeyData with
// RegisterTrack, which answers 0 silently outside plug-in loading.
int32_t RegisterMenuHookFunction(ScriptEngine* engine);
int32_t RegisterFilterHookFunction(ScriptEngine* engine);
int32_t RegisterPluginTrackFunctions(ScriptEngine* engine);

// Lets plug-in tracks call their scripts' animate, edit and record functions.
void InstallScriptPluginTrackCalls();

// Runs the hook's function with a Document instance of the document; the
// answer is ignored. Nothing without an engine or an instance.
void CallMenuHook(ScriptMenuHook* hook, Document* document);
// The options function; 1 when it answered the integer 1.
int32_t CallFilterOptions(ScriptFilterHook* hook);

}  // namespace vorlan
