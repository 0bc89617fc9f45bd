#pragma once
// What the Wood, Marble, Metal, Rust and Venus modules share: their parameter
// blocks come from documents and are trusted for nothing (too short a block
// gives no pattern), their colours blend per component, and their patterns fade
// with the octave budget a footprint leaves.
#include <cstdint>
#include <memory>

#include "materials/shaders/shader_dialog.h"
#include "materials/shaders/shader_interface.h"
#include "platform/math/vector.h"

namespace vorlan {

struct ShadingRecord;

inline constexpr float kPatternMaxFrequency = 10000000.0f;

// The block's values when it holds at least count of them, else null.
inline const float* PatternBlock(const ShaderData* data, int32_t count) {
  if (!data || !data->values || data->count < count) return nullptr;
  return data->values;
}

// Three values of the block as a colour.
inline Vector BlockColor(const float* values, int32_t index) {
  return Vector(values[index], values[index + 1], values[index + 2]);
}

// from + t * (to - from), component by component.
Vector BlendColor(const Vector& from, const Vector& to, float t);

// scale / footprintSum, or 100 for a zero footprint; at most cap.
float OctaveBudget(float footprintSum, float scale, float cap);

// The pattern lit diffusely: color = pattern * (ambient + diffuse light).
void LightPatternDiffusely(ShadingRecord* record, const Vector& pattern);

// Writes the module's words into the table and registers it under the id:
// 1 registered, 0 refused.
int32_t RegisterPatternModule(ChannelShaderTable* table, const ChannelShaderTable& words, int32_t id);
int32_t RegisterPatternModule(VolumeShaderTable* table, const VolumeShaderTable& words, int32_t id);

// A frequency field: live clamp and OK check 0..10,000,000.
inline constexpr ShaderField FrequencyField(int32_t item, int32_t index) {
  return {item, index, SHADER_FIELD_REAL, 0.0f, kPatternMaxFrequency, 1, 5, 0.0, kPatternMaxFrequency, 0};
}
inline constexpr ShaderField ColorField(int32_t button, int32_t index, int32_t swatch) {
  return {button, index, SHADER_FIELD_COLOR, 0.0f, 1.0f, 1, 0, 0.0, 0.0, swatch};
}

// A module's dialog and the preview thread it samples through; the thread
// outlives the dialog.
struct PatternDialogParts {
  std::unique_ptr<ShaderPreviewThread> preview;
  std::unique_ptr<ShaderDialog> dialog;
};

template <typename Preview, typename Dialog = ShaderDialog>
PatternDialogParts MakePatternDialog(const ShaderDialogTable& table) {
  PatternDialogParts parts;
  parts.preview = std::make_unique<Preview>();
  parts.dialog = std::make_unique<Dialog>(table, parts.preview.get());
  return parts;
}

// The Edit word: the dialog made by make, modal on the block.
inline int32_t RunPatternDialog(PatternDialogParts (*make)(), ShaderData* data, ShaderCallRecord* call) {
  PatternDialogParts parts = make();
  return RunShaderDialog(parts.dialog.get(), data, call);
}

// Where the unlit previews of the 3D patterns sample: the plane z = -0.5.
inline Vector PreviewPlanePoint(float u, float v) {
  return Vector(u - 0.5f, v - 0.5f, -0.5f);
}

}  // namespace vorlan
