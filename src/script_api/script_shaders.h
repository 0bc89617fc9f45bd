#pragma once
// Shaders written as scripts: the classes their functions receive (ChannelData,
// VolumeData, VolumeShader, MeanCol, IllumData), RegisterChannelShader and
// RegisterVolumeShader, and the bridges that turn the renderer's callbacks into
// calls of the script's functions.
#include <cstdint>

namespace vorlan {

class ScriptEngine;
struct ChannelShaderTable;
struct VolumeShaderTable;

// ChannelData and RegisterChannelShader; the engine's ChannelData in variable 0.
int32_t RegisterChannelShaderApi(ScriptEngine* engine);
// MeanCol, IllumData, VolumeData, VolumeShader, the VOL_ constants and
// RegisterVolumeShader; the engine's VolumeData and VolumeShader in variables
// 1 and 2.
int32_t RegisterVolumeShaderApi(ScriptEngine* engine);

// The registration the last shader file's main made; a function not given is
// -1. Read only under the global lock, right after main.
void GetChannelShaderRegistration(int32_t* id, int32_t* dataSize, int32_t* functions);
void GetVolumeShaderRegistration(int32_t* id, int32_t* dataSize, int32_t* flags, int32_t* functions,
                                 int32_t* optional);
// Fill the shader resource's table with the bridges and register it under id;
// 1, or 0 when the registry refuses.
int32_t RegisterChannelShaderCallbacks(ChannelShaderTable* table, int32_t id);
int32_t RegisterVolumeShaderCallbacks(VolumeShaderTable* table, int32_t id, int32_t flags,
                                      int32_t hasExtraFunction);

// Installs the four above as the shader resources' hooks.
void InstallScriptShaderHooks();

}  // namespace vorlan
