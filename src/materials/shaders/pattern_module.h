#pragma once
// What the Wood, Marble, Metal, Rust and Venus modules share beyond the channel
// shader kit and the volume module words: the diffuse lighting of a pattern,
// and a module's dialog paired with its preview thread.
#include <cstdint>
#include <memory>

#include "materials/shaders/channel_shader_kit.h"
#include "materials/shaders/shader_dialog.h"
#include "materials/shaders/shader_interface.h"
#include "materials/shaders/volume_module.h"
#include "platform/math/vector.h"

namespace vorlan {

struct ShadingRecord;

using channel_shader_kit::ColorField;
using channel_shader_kit::FootprintOctaves;
using channel_shader_kit::PercentField;
using channel_shader_kit::RealField;

// from + t * (to - from), component by component.
inline Vector BlendColor(const Vector& from, const Vector& to, float t) {
  return channel_shader_kit::Mix(from, to, t);
}

// The mean colours of a two-colour pattern: the mean of the block's first two
// colours, everything else 0; all 0 for a block shorter than count.
inline const float* MeanOfTwoColours(const ShaderData* data, int32_t count, float* nine) {
  for (int32_t i = 0; i < 9; ++i) nine[i] = 0.0f;
  const float* values = BlockOf(data, count);
  if (!values) return nullptr;
  for (int32_t i = 0; i < 3; ++i) nine[i] = (values[i] + values[i + 3]) * 0.5f;
  return values;
}

// The pattern lit diffusely: color = pattern * (ambient + diffuse light).
void LightPatternDiffusely(ShadingRecord* record, const Vector& pattern);

// An unlit pattern at a texture-space point and footprint.
using PatternFunction = Vector (*)(const ShaderData* data, const Vector& point, const Vector& footprint);

// The pattern at the hit's texture point lit diffusely; nothing for a block
// shorter than count.
void SamplePatternDiffusely(const ShaderData* data, int32_t count, ShadingRecord* record, PatternFunction pattern);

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

template <PatternDialogParts (*Make)()>
int32_t EditPattern(ShaderData* data, ShaderCallRecord* call) {
  return RunPatternDialog(Make, data, call);
}

// The traits of a two-colour pattern lit diffusely, for RegisterVolumeModule,
// from a module that names kId, kFlags, kDefaults, MakeDialog and Pattern: its
// mean colours are the mean of its two colours.
template <typename Module>
struct DiffusePattern : Module {
  static constexpr auto Edit = EditPattern<Module::MakeDialog>;
  static void MeanColors(ShaderData* data, float* nine, ShaderCallRecord*) {
    MeanOfTwoColours(data, ModuleValues<Module>(), nine);
  }
  static void VolumeSample(ShaderData* data, ShadingRecord* record, ShaderCallRecord*) {
    SamplePatternDiffusely(data, ModuleValues<Module>(), record, Module::Pattern);
  }
};

// Where the unlit previews of the 3D patterns sample: the plane z = -0.5.
inline Vector PreviewPlanePoint(float u, float v) {
  return Vector(u - 0.5f, v - 0.5f, -0.5f);
}

}  // namespace vorlan
