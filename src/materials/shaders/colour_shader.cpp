/*
 * Colours a volume with three independent waves, red varying along x, green along y and blue along
 * z. ColourWaves computes the pattern for both the preview and VolumeSample, and VolumeSample then
 * multiplies it by the light at the point. The three frequencies come from the shader's data
 * block, and without that block the pattern is black and VolumeSample does nothing.
 */
#include "materials/shaders/colour_shader.h"

#include <cmath>

#include "materials/shaders/shader_dialog.h"
#include "materials/shaders/volume_module.h"
#include "materials/shading/render_services.h"
#include "materials/shading/shading_record.h"
#include "scene/material.h"

namespace vorlan {
namespace {

using enum RangeCheck;

constexpr float kMaxFrequency = 10000000.0f;

const ShaderField kFields[] = {
    {1393, 0, SHADER_FIELD_REAL, 0.0f, kMaxFrequency, 1, kWithin, 0.0, kMaxFrequency, 0, 0},
    {1394, 1, SHADER_FIELD_REAL, 0.0f, kMaxFrequency, 1, kWithin, 0.0, kMaxFrequency, 0, 0},
    {1395, 2, SHADER_FIELD_REAL, 0.0f, kMaxFrequency, 1, kWithin, 0.0, kMaxFrequency, 0, 0},
};
const ShaderDialogTable kDialog = {428, kFields, 3, 0};

// A slice of the pattern, unlit.
struct ColourPreview : ShaderPreviewThread {
  // End is called here because, once the base destructor runs, virtual calls no longer reach this
  // PreviewSampler.
  ~ColourPreview() override { End(); }
  Vector* PreviewSampler(Vector* out, float u, float v, float) override {
    // Maps u and v from 0 .. 1 to x and z from -2 .. 2. With y fixed at 2, green is the same
    // across the whole slice.
    return ColourWaves(out, data, (u - 0.5f) * 4.0f, 2.0f, (v - 0.5f) * 4.0f);
  }
};

struct Colour {
  static constexpr int32_t kId = kColourShaderId;
  static constexpr int32_t kFlags = VOL_COLOR | VOL_SHADOW;
  static constexpr float kDefaults[kColourShaderValues] = {1.0f, 1.0f, 1.0f};

  static int32_t Edit(ShaderData* data, ShaderCallRecord* call) {
    return RunModuleDialog<ColourPreview>(kDialog, data, call);
  }

  static void MeanColors(ShaderData*, float* nine, ShaderCallRecord*) {
    // The first three values are 0.5, the mean of each wave over a full period; the other six stay
    // 0.
    for (int32_t i = 0; i < 9; ++i) nine[i] = i < 3 ? 0.5f : 0.0f;
  }

  static void VolumeSample(ShaderData* data, ShadingRecord* record, ShaderCallRecord*) {
    if (!BlockOf(data, kColourShaderValues)) return;
    Vector diffuse, specular, waves;
    // Fills diffuse, which the sum below needs. The specular result does not enter the colour.
    GetRenderServices().ComputeIllumination.Call(record, &diffuse, &specular, 0.0f);
    const Vector& p = record->texturePoint;
    ColourWaves(&waves, data, p.x, p.y, p.z);
    Vector light;
    VectorAdd(light, record->ambient, diffuse);
    VectorMulComponents(record->color, light, waves);
  }
};

}  // namespace

// Each component stays within 0 .. 1. At frequency 1 a wave repeats about every 1.26 units (2 pi /
// 5); with all frequencies 0 the colour is a constant (0.5, 1, 0.5), since green uses the cosine.
Vector* ColourWaves(Vector* out, const ShaderData* data, float x, float y, float z) {
  const float* f = BlockOf(data, kColourShaderValues);
  if (!f) {
    out->Fill(0.0f);
    return out;
  }
  *out = Vector(std::sin(5.0f * f[0] * x) * 0.5f + 0.5f, std::cos(5.0f * f[1] * y) * 0.5f + 0.5f,
                std::sin(5.0f * f[2] * z) * 0.5f + 0.5f);
  return out;
}

int32_t RegisterColourShader(VolumeShaderTable* table) {
  return RegisterVolumeModule<Colour>(table);
}

}  // namespace vorlan
