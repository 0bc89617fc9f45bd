/*
 * Puts the script API into the engines. InstallScriptApi sets the track and shader hooks and
 * enters ScriptApiRegistrar in the type registry under TYPE_SCRIPTSTART; when an engine is
 * created, the registrar walks kSteps and registers classes, functions and constants one step
 * after another. BindScriptApi only hands the installer over and registers nothing itself.
 */
#include "script_api/script_api.h"

#include <atomic>

#include "filters/studio3ds_script_api.h"
#include "platform/os/hook.h"
#include "platform/os/type_registry.h"
#include "scene/builtin_types.h"
#include "script_api/base_object_class.h"
#include "script_api/bitmap_class.h"
#include "script_api/bone_ffd_classes.h"
#include "script_api/camera_light_info.h"
#include "script_api/document_class.h"
#include "script_api/generator_classes.h"
#include "script_api/global_functions.h"
#include "script_api/instance_wrappers.h"
#include "script_api/key_classes.h"
#include "script_api/material_classes.h"
#include "script_api/matrix_class.h"
#include "script_api/particle_classes.h"
#include "script_api/plugin_hooks.h"
#include "script_api/polygon_object_class.h"
#include "script_api/script_shaders.h"
#include "script_api/simple_dialog_class.h"
#include "script_api/simple_object_classes.h"
#include "script_api/spline_object_class.h"
#include "script_api/tag_classes.h"
#include "script_api/track_classes.h"

namespace vorlan {

namespace {

// The id the registrar was entered under; 0 means it has not been installed yet.
int16_t registrarId = 0;

using RegistrarStep = int32_t (*)(ScriptEngine*);

// The order is binding: a subclass names its parent, so parents come first.
constexpr RegistrarStep kSteps[kScriptApiStepCount] = {
    RegisterMenuHookFunction,    // 1
    RegisterFilterHookFunction,  // 2
    RegisterGlobalFunctions,   // 3
    RegisterMatrixClass,       // 4
    RegisterBaseObjectClass,   // 5
    RegisterPolygonObjectClasses,  // 6
    RegisterCameraClasses,     // 7
    RegisterSplineObjectClasses,   // 8
    RegisterLightClasses,      // 9
    RegisterSimpleObjectClasses,  // 10
    RegisterParticleClasses,   // 11
    RegisterGeneratorClasses,  // 12
    RegisterBoneClasses,       // 13
    RegisterFfdClasses,        // 14
    RegisterTrackClasses,      // 15
    RegisterKeyClasses,        // 16
    RegisterBitmapClass,       // 17
    RegisterDocumentClass,     // 18
    RegisterPluginTrackFunctions,  // 19 KeyData and RegisterTrack
    RegisterSimpleDialogClass,  // 20
    RegisterChannelShaderApi,  // 21
    RegisterVolumeShaderApi,   // 22
    InitStudio3dsScriptApi,    // 23
    RegisterTagBaseClass,      // 24 BaseTag
    RegisterTagClasses,        // 25
    RegisterMaterialClasses,   // 26
};

Hook<RegistrarStep> testStep;
std::atomic<int32_t> testStepIndex{-1};

}  // namespace

int32_t ScriptApiRegistrar(ScriptEngine* engine) {
  for (int32_t i = 0; i < kScriptApiStepCount; ++i) {
    // With testStepIndex at -1 no i matches, so the table's own step runs; a null from the hook
    // falls back to it as well.
    const RegistrarStep replaced = i == testStepIndex ? testStep.Get() : nullptr;
    const RegistrarStep step = replaced ? replaced : kSteps[i];
    if (!step(engine)) return 0;
  }
  return 1;
}

void ReplaceScriptApiStep(int32_t index, int32_t (*step)(ScriptEngine*)) {
  testStepIndex = step ? index : -1;
  testStep.Set(step);
}

int32_t InstallScriptApi() {
  InstallScriptPluginTrackCalls();
  InstallScriptShaderHooks();
  TypeEntry* entry = nullptr;
  // The remembered id alone is not enough: the registry is asked too, so a registrar that is no
  // longer entered gets registered again instead of being taken for present.
  if (registrarId != 0 && TypeRegistry::Find(registrarId, &entry, TYPE_SCRIPTSTART)) return 1;
  int16_t id = 0;
  if (!TypeRegistry::FreeId(&id)) return 0;
  if (!TypeRegistry::Register(id, TYPE_SCRIPTSTART, 0, reinterpret_cast<void*>(&ScriptApiRegistrar)))
    return 0;
  // Stored only after the registration succeeded, so a failed attempt can be repeated from the
  // start.
  registrarId = id;
  return 1;
}

void BindScriptApi() {
  BindScriptApiInstaller(&InstallScriptApi);
}

}  // namespace vorlan
