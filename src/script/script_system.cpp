/*
 * Ties scripts into the host program: start-up registers the script file type and a start hook,
 * and teardown removes both. InitScriptSystem and FreeScriptSystem share g_startHookId, where zero
 * means that no hook is registered, so a repeated start-up adds no second one. RecognizeScriptFile
 * uses none of that state and judges a file by its first bytes, then by its name.
 */
#include "script/script_system.h"

#include <cstring>

#include "platform/gui/file_requester.h"
#include "platform/os/startup.h"
#include "platform/os/type_registry.h"
#include "script/compile_script.h"
#include "script/script_engine.h"
#include "script/script_file_class.h"
#include "script/script_interface.h"
#include "script/script_names.h"
#include "script/script_value.h"

namespace vorlan {

// Sixteen characters and a closing zero, which the comparison in RecognizeScriptFile leaves out.
const char kCompiledScriptSignature[17] = "QZ7-TRUMBLE-5821";

namespace {

int16_t g_startHookId = 0;

// Prints and drops its arguments; writes no result, so the callee cell (the
// function value itself) stays as the result.
void Lulal(ScriptEngine*, ScriptValue** sp, int32_t argc) {
  PrintScriptText("Oops\n");
  *sp += argc;
}

}  // namespace

int32_t ScriptStartHook(ScriptEngine* engine) { return RegisterScriptFunction(engine, "lulal", Lulal); }

int32_t InitScriptSystem() {
  // Interning the first name sets the table up with the four fixed numbers.
  if (InternScriptName("main") != 0) return 0;
  if (!RegisterScriptFileType()) return 0;
  if (g_startHookId != 0) return 1;
  int16_t id = 0;
  if (!TypeRegistry::FreeId(&id)) return 0;
  if (!TypeRegistry::Register(id, TYPE_SCRIPTSTART, 0, reinterpret_cast<void*>(&ScriptStartHook))) return 0;
  // Stored only once Register has succeeded, so after a failure a later call tries again.
  g_startHookId = id;
  return 1;
}

void FreeScriptSystem() {
  UnregisterScriptFileType();
  if (g_startHookId != 0) TypeRegistry::Remove(g_startHookId);
  g_startHookId = 0;
}

void InstallScriptSystemSteps() {
  SetStartupStep("InitScriptSystem", [] { InitScriptSystem(); });
  SetStartupStep("FreeScriptSystem", [] { FreeScriptSystem(); });
  SetScriptFileRequester(SelectScriptFile);
}

int32_t RecognizeScriptFile(const char* path, const void* head, int32_t headLength) {
  if (path == nullptr || path[0] == 0) return 0;
  if (head != nullptr && headLength >= 16 && std::memcmp(head, kCompiledScriptSignature, 16) == 0) return 1;
  size_t n = std::strlen(path);
  if (n < 4) return 0;
  char suffix[5];
  for (int i = 0; i < 4; ++i) {
    // For "a.Kav" n is 5, so copying starts at index 1 and gives ".KAV"; the path itself stays
    // unchanged.
    char c = path[n - 4 + i];
    suffix[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  }
  suffix[4] = 0;
  return std::strcmp(suffix, ".KAV") == 0;
}

}  // namespace vorlan
