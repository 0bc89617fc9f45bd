#pragma once
// How every shader, built-in or script, meets the rest of the program: a table of
// callbacks registered in the type registry under the shader id (kind 9 channel,
// kind 10 volume shaders), a parameter block of 4-byte values owned by its user,
// and a call record that the shader resource passes to every callback.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

struct UnitSettings;
struct ShadingRecord;
struct GlowParams;

// Memory tag of parameter values; whoever frees or replaces them uses MemFree.
inline constexpr int32_t kTagShaderValues = 925902;

// Parameter values of a shader; key names the shader they belong to.
struct ShaderData {
  float* values = nullptr;  // owned by the channel or shader material
  int32_t count = 0;
  int32_t key = -1;  // -1: none
};

// One per shader resource; the last argument of every callback.
struct ShaderCallRecord {
  void* resource = nullptr;  // the owning shader resource
  UnitSettings* units = nullptr;  // set by the caller of Edit
  void* window = nullptr;         // the window Edit's dialog is modal to
  int32_t fps = 0;                // of the document, set by the caller of Edit
};

// One lookup of a channel shader, built on the stack.
struct ChannelSample {
  float u = 0, v = 0, w = 0;
  Vector extra;  // passed through from the material's sampling; no built-in reads it
  float du = 0, dv = 0, dw = 0;  // footprint: octave counts and edge blur come from it
  Vector color;                  // out
  float time = 0;
  int32_t flags = 0;  // bit 0: tiled
};

inline constexpr int32_t CHANNEL_SAMPLE_TILED = 1;

// Every word may be empty.
struct ChannelShaderTable {
  int32_t (*Init)(ShaderCallRecord* call) = nullptr;  // nonzero: ready
  void (*Free)(ShaderCallRecord* call) = nullptr;     // also after a failed Init
  int32_t (*Edit)(ShaderData* data, ShaderCallRecord* call) = nullptr;  // 1 accepted
  void (*Defaults)(ShaderData* data, ShaderCallRecord* call) = nullptr;
  int32_t (*DataSize)(ShaderData* data, ShaderCallRecord* call) = nullptr;
  void (*Sample)(ShaderData* data, ChannelSample* sample, ShaderCallRecord* call) = nullptr;
};

struct VolumeShaderTable {
  int32_t (*Init)(ShaderCallRecord* call) = nullptr;
  void (*Free)(ShaderCallRecord* call) = nullptr;
  int32_t (*Edit)(ShaderData* data, ShaderCallRecord* call) = nullptr;
  void (*Defaults)(ShaderData* data, ShaderCallRecord* call) = nullptr;
  int32_t (*DataSize)(ShaderData* data, ShaderCallRecord* call) = nullptr;
  int32_t (*Flags)(ShaderData* data, ShaderCallRecord* call) = nullptr;  // VOL_* bits
  // Mean colour, mean transparency, mean reflection.
  void (*MeanColors)(ShaderData* data, float* nineReals, ShaderCallRecord* call) = nullptr;
  void (*Displace)(ShaderData* data, ShadingRecord* hit, ShaderCallRecord* call) = nullptr;
  int32_t (*Auxiliary)(ShaderData* data, int32_t value, ShaderCallRecord* call) = nullptr;
  void (*Bump)(ShaderData* data, ShadingRecord* hit, ShaderCallRecord* call) = nullptr;
  void (*VolumeSample)(ShaderData* data, ShadingRecord* hit, ShaderCallRecord* call) = nullptr;
  void (*Transparency)(ShaderData* data, ShadingRecord* hit, ShaderCallRecord* call) = nullptr;
  void (*Genlock)(ShaderData* data, ShadingRecord* hit, ShaderCallRecord* call) = nullptr;
  void (*Glow)(ShaderData* data, GlowParams* glow, ShaderCallRecord* call) = nullptr;
};

static_assert(sizeof(ChannelShaderTable) == 6 * sizeof(void*), "six callback words");
static_assert(sizeof(VolumeShaderTable) == 14 * sizeof(void*), "fourteen callback words");

// A built-in shader: its id, the caption of its parameter dialog (empty for the
// shaders without parameters) and the dialog template (0: none).
struct BuiltinShaderInfo {
  int32_t id;
  const char* name;
  int32_t dialog;
};

inline constexpr int32_t kChannelShaderCount = 19;
inline constexpr int32_t kVolumeShaderCount = 9;
extern const BuiltinShaderInfo kChannelShaders[kChannelShaderCount];
extern const BuiltinShaderInfo kVolumeShaders[kVolumeShaderCount];

// The entry of a built-in id of that kind (TYPE_CHANNELSHADER or
// TYPE_VOLUMESHADER), or null.
const BuiltinShaderInfo* FindBuiltinShader(int32_t id, int32_t kind);

}  // namespace vorlan
