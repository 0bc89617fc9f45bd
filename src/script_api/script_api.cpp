#include "script_api/script_api.h"

#include "platform/os/type_registry.h"
#include "scene/builtin_types.h"

namespace vorlan {

namespace {

int16_t registrarId = 0;

// No binding class is built yet.
int32_t ScriptApiRegistrar(ScriptEngine*) {
  return 1;
}

}  // namespace

int32_t InstallScriptApi() {
  TypeEntry* entry = nullptr;
  if (registrarId != 0 && TypeRegistry::Find(registrarId, &entry, TYPE_SCRIPTSTART)) return 1;
  int16_t id = 0;
  if (!TypeRegistry::FreeId(&id)) return 0;
  if (!TypeRegistry::Register(id, TYPE_SCRIPTSTART, 0,
                              reinterpret_cast<void*>(&ScriptApiRegistrar)))
    return 0;
  registrarId = id;
  return 1;
}

void BindScriptApi() {
  BindScriptApiInstaller(&InstallScriptApi);
}

}  // namespace vorlan
