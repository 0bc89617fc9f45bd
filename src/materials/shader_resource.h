#pragma once
// Cache entries of shaders: a channel shader (kind 2) stands in for a picture in
// a material channel, a volume shader (kind 4) is the whole of a shader material.
// An entry owns the shader's callback table, registered under the shader id while
// the entry lives, and for a script shader the resident engine that runs it.
// Users keep their parameter blocks themselves; InitData fits one to the shader.
#include <cstdint>

#include "materials/resource_cache.h"
#include "materials/shaders/shader_interface.h"

namespace vorlan {

class ScriptEngine;
struct FileTypeHook;

// The first 13 bytes of a shader reference file: "SHADER2D" or "SHADER3D" in any
// case, one separator of any kind, and the id as four decimal digits.
inline constexpr int32_t kShaderReferenceBytes = 13;

// 1 with the id when the bytes are a reference of that kind (channel 1:
// "SHADER2D", 0: "SHADER3D"); 0 otherwise.
int32_t ParseShaderReference(const uint8_t* bytes, int32_t count, int32_t* id, int32_t channel);
// The same for a file; 0 as well when it cannot be read.
int32_t ReadShaderReference(const char* path, int32_t* id, int32_t channel);

class ChannelShaderResource : public CachedResource {
 public:
  ~ChannelShaderResource() override;
  int32_t GetType() override { return RESOURCE_CHANNEL_SHADER; }
  int32_t InitData(ShaderData* data) override;
  // The average of 25 samples at u, v = 0, 0.2, ... 0.8.
  Vector* MeanColor(Vector* out, ShaderData* data) override;
  // The filter arguments do not apply to shaders.
  Vector* Sample(Vector* out, ShaderData* data, int32_t filterMode, float blurOffset,
                 float blurScale, Vector* uvw, Vector* footprint, Vector* further, float time,
                 int32_t wrapFlags) override;

  // 0, or the load error; they leave id 0 unless the table was registered.
  int32_t InitBuiltin(int32_t shaderId);
  int32_t InitScript(const char* path, const FileTypeHook* hook);

  ScriptEngine* engine = nullptr;
  int32_t registrationValue = 0;
  int32_t dataClass = 0;  // script name number of "ChannelData"
  int32_t scriptFunctions[3] = {};
  // Set by the first failing call of the script; its bridges then do nothing.
  int32_t scriptFailed = 0;
  ChannelShaderTable table;
  ShaderCallRecord call;
  int32_t initialised = 0;  // the built-in factory filled the table: Free is due
};

class VolumeShaderResource : public CachedResource {
 public:
  ~VolumeShaderResource() override;
  int32_t GetType() override { return RESOURCE_VOLUME_SHADER; }
  int32_t InitData(ShaderData* data) override;

  int32_t InitBuiltin(int32_t shaderId);
  int32_t InitScript(const char* path, const FileTypeHook* hook);

  ScriptEngine* engine = nullptr;
  int32_t registrationValue = 0;
  int32_t shaderClass = 0;  // script name numbers of "VolumeShader" and "VolumeData"
  int32_t dataClass = 0;
  int32_t flags = 0;  // VOL_* flags the script registered
  int32_t scriptFunctions[8] = {};  // four required, four optional (-1 when absent)
  int32_t scriptFailed = 0;
  VolumeShaderTable table;
  ShaderCallRecord call;
  int32_t initialised = 0;
};

// The cached entry of the file, locked once for the caller, with *error 0; or
// null with -102 (not a shader of this kind, or no module for its id), -106 (a
// script that fails or registers nothing, an id that a script shader or another
// type holds) or -100 (no memory). A reference file of a built-in shader that
// is cached already under another file's name shares that entry.
// hook is the file's type as FindFileType found it: a script hook makes a script
// shader, anything else is read as a reference file.
ChannelShaderResource* LoadChannelShaderResource(const char* path, int32_t* error,
                                                 const FileTypeHook* hook);
VolumeShaderResource* LoadVolumeShaderResource(const char* path, int32_t* error,
                                               const FileTypeHook* hook);

}  // namespace vorlan
