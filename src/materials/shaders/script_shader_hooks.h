#pragma once
// What the shader resources need of the script bindings, installed by them at
// start-up. The registration a script's main made passes through process-wide
// state there, so these are called only under the global lock, right after main.
#include <cstdint>

#include "platform/os/hook.h"

namespace vorlan {

struct ChannelShaderTable;
struct VolumeShaderTable;

struct ScriptShaderHooks {
  // The last accepted RegisterChannelShader: id, value and three function numbers.
  Hook<void (*)(int32_t* id, int32_t* value, int32_t* functions)> GetChannelShaderRegistration;
  // The last accepted RegisterVolumeShader: id, value, VOL_* flags, four function
  // numbers and four optional ones (-1 when absent).
  Hook<void (*)(int32_t* id, int32_t* value, int32_t* flags, int32_t* functions, int32_t* optional)>
      GetVolumeShaderRegistration;
  // Fill the table with script bridges and register it under id (kind 9 or 10):
  // 1 registered, 0 refused.
  Hook<int32_t (*)(ChannelShaderTable* table, int32_t id)> RegisterChannelShaderCallbacks;
  Hook<int32_t (*)(VolumeShaderTable* table, int32_t id, int32_t flags, int32_t hasExtraFunction)>
      RegisterVolumeShaderCallbacks;
  // 1 when the last main run tried to register the other kind of shader than
  // its engine takes (a volume shader in a channel shader's engine, or back).
  Hook<int32_t (*)()> AskedOtherKind;
};

// Without its hooks a script shader fails to load.
ScriptShaderHooks& GetScriptShaderHooks();

}  // namespace vorlan
