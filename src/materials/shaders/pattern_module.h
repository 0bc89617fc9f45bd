#pragma once
// What the Wood, Marble, Metal, Rust and Venus modules share beyond the channel
// shader kit: their parameter blocks come from documents and are trusted for
// nothing (too short a block gives no pattern), the diffuse lighting of a
// pattern, and a module's dialog paired with its preview thread.
#include <cstdint>
#include <memory>

#include "materials/shaders/channel_shader_kit.h"
#include "materials/shaders/shader_dialog.h"
#include "materials/shaders/shader_interface.h"
#include "platform/math/vector.h"

namespace vorlan {

struct ShadingRecord;

using channel_shader_kit::ColorField;
using channel_shader_kit::FootprintOctaves;
using channel_shader_kit::PercentField;
using channel_shader_kit::RealField;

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
inline Vector BlendColor(const Vector& from, const Vector& to, float t) {
  return channel_shader_kit::Mix(from, to, t);
}

// The mean colours of a two-colour pattern: the mean of the block's first two
// colours, everything else 0; all 0 for a block shorter than count.
inline const float* MeanOfTwoColours(const ShaderData* data, int32_t count, float* nine) {
  for (int32_t i = 0; i < 9; ++i) nine[i] = 0.0f;
  const float* values = PatternBlock(data, count);
  if (!values) return nullptr;
  for (int32_t i = 0; i < 3; ++i) nine[i] = (values[i] + values[i + 3]) * 0.5f;
  return values;
}

// The pattern lit diffusely: color = pattern * (ambient + diffuse light).
void LightPatternDiffusely(ShadingRecord* record, const Vector& pattern);

// Writes the module's words into the table and registers it under the id as a
// volume shader: 1 registered, 0 refused.
int32_t RegisterPatternModule(VolumeShaderTable* table, const VolumeShaderTable& words, int32_t id);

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
inline int32_t RunPatternDialog(PatternDialogParts (*make)(), ShaderData* data,
                                ShaderCallRecord* call) {
  PatternDialogParts parts = make();
  return RunShaderDialog(parts.dialog.get(), data, call);
}

// Where the unlit previews of the 3D patterns sample: the plane z = -0.5.
inline Vector PreviewPlanePoint(float u, float v) {
  return Vector(u - 0.5f, v - 0.5f, -0.5f);
}

}  // namespace vorlan
