#include "script_api/script_api.h"

#include "filters/studio3ds_script_api.h"
#include "platform/os/type_registry.h"
#include "scene/builtin_types.h"
#include "script_api/base_object_class.h"
#include "script_api/bitmap_class.h"
#include "script_api/document_class.h"
#include "script_api/global_functions.h"
#include "script_api/instance_wrappers.h"
#include "script_api/matrix_class.h"
#include "script_api/plugin_hooks.h"
#include "script_api/polygon_object_class.h"
#include "script_api/simple_dialog_class.h"
#include "script_api/spline_object_class.h"

namespace vorlan {

namespace {

int16_t registrarId = 0;

// A step whose classes are not built yet.
int32_t NothingYet(ScriptEngine*) {
  return 1;
}

using RegistrarStep = int32_t (*)(ScriptEngine*);

// The order is binding: a subclass names its parent, so parents come first.
constexpr RegistrarStep kSteps[kScriptApiStepCount] = {
    RegisterMenuHookFunction,    // 1
    RegisterFilterHookFunction,  // 2
    RegisterGlobalFunctions,   // 3
    RegisterMatrixClass,       // 4
    RegisterBaseObjectClass,   // 5
    RegisterPolygonObjectClasses,  // 6
    NothingYet,                // 7 camera
    RegisterSplineObjectClasses,   // 8
    NothingYet,                // 9 light
    NothingYet,                // 10 simple scene objects
    NothingYet,                // 11 particle emitter
    NothingYet,                // 12 generator objects
    NothingYet,                // 13 bone
    NothingYet,                // 14 free-form deformation
    RegisterTrackBaseClasses,  // 15 tracks and sequences (bare base classes so far)
    NothingYet,                // 16 key classes
    RegisterBitmapClass,       // 17
    RegisterDocumentClass,     // 18
    RegisterPluginTrackFunctions,  // 19 KeyData and RegisterTrack
    RegisterSimpleDialogClass,  // 20
    NothingYet,                // 21 channel shaders
    NothingYet,                // 22 volume shaders
    InitStudio3dsScriptApi,    // 23
    RegisterTagBaseClass,      // 24 BaseTag
    NothingYet,                // 25 tag classes
    RegisterMaterialBaseClass,  // 26 Material (bare so far) and channel classes
};

RegistrarStep testStep = nullptr;
int32_t testStepIndex = -1;

}  // namespace

int32_t ScriptApiRegistrar(ScriptEngine* engine) {
  for (int32_t i = 0; i < kScriptApiStepCount; ++i) {
    RegistrarStep step = i == testStepIndex && testStep ? testStep : kSteps[i];
    if (!step(engine)) return 0;
  }
  return 1;
}

void ReplaceScriptApiStep(int32_t index, int32_t (*step)(ScriptEngine*)) {
  testStepIndex = step ? index : -1;
  testStep = step;
}

int32_t InstallScriptApi() {
  InstallScriptPluginTrackCalls();
  TypeEntry* entry = nullptr;
  if (registrarId != 0 && TypeRegistry::Find(registrarId, &entry, TYPE_SCRIPTSTART)) return 1;
  int16_t id = 0;
  if (!TypeRegistry::FreeId(&id)) return 0;
  if (!TypeRegistry::Register(id, TYPE_SCRIPTSTART, 0, reinterpret_cast<void*>(&ScriptApiRegistrar)))
    return 0;
  registrarId = id;
  return 1;
}

void BindScriptApi() {
  BindScriptApiInstaller(&InstallScriptApi);
}

}  // namespace vorlan
