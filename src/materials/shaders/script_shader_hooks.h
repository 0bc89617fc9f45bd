#pragma once
// What the shader resources need of the script bindings, installed by them at
// start-up. The registration a script's main made passes through process-wide
// state there, so these are called only under the global lock, right after main.
#include <cstdint>

namespace vorlan {

struct ChannelShaderTable;
struct VolumeShaderTable;

struct ScriptShaderHooks {
  // The last accepted RegisterChannelShader: id, value and three function numbers.
  void (*GetChannelShaderRegistration)(int32_t* id, int32_t* value, int32_t* functions) = nullptr;
  // The last accepted RegisterVolumeShader: id, value, VOL_* flags, four function
  // numbers and four optional ones (-1 when absent).
  void (*GetVolumeShaderRegistration)(int32_t* id, int32_t* value, int32_t* flags,
                                      int32_t* functions, int32_t* optional) = nullptr;
  // Fill the table with script bridges and register it under id (kind 9 or 10):
  // 1 registered, 0 refused.
  int32_t (*RegisterChannelShaderCallbacks)(ChannelShaderTable* table, int32_t id) = nullptr;
  int32_t (*RegisterVolumeShaderCallbacks)(VolumeShaderTable* table, int32_t id, int32_t flags,
                                           int32_t hasExtraFunction) = nullptr;
};

// Null uninstalls; answers the hooks installed before. Without hooks every script
// shader fails to load.
const ScriptShaderHooks* SetScriptShaderHooks(const ScriptShaderHooks* hooks);
const ScriptShaderHooks* GetScriptShaderHooks();

}  // namespace vorlan
