/*
 * Shades two volume materials, a rough metal and the same metal with patches of rust, both driven
 * by fractal noise at the texture point. MetalLayout tells the shared bump code where each block
 * keeps its settings. For rust, the sign of one field decides everything: RustField at 0 or above
 * means rust, below 0 bare metal, and colour, reflection and bump all follow that split. Previews
 * use the same fields without lighting.
 */
#include "materials/shaders/metal_shader.h"

#include <cmath>
#include <iterator>

#include "materials/noise/fractal_noise.h"
#include "materials/shading/render_services.h"
#include "materials/shading/shading_record.h"
#include "scene/material.h"

namespace vorlan {
namespace {

// Where each module keeps its settings in the block.
struct MetalLayout {
  // All but id and count are indexes into the block; count is the length a block needs before any
  // of them is read.
  int32_t id, count, bump, frequency, reflection, highlight;
};
constexpr MetalLayout kMetal = {kMetalShaderId, kMetalShaderValues, 3, 4, 5, 6};
constexpr MetalLayout kRust = {kRustShaderId, kRustShaderValues, 7, 8, 9, 10};
constexpr int32_t kRustAmount = 6;

// The distance between the noise samples of the bump, and the largest height difference that one
// axis may contribute.
constexpr float kBumpStep = 0.01f;
constexpr float kBumpLimit = 0.04f;

// The second argument is the place in the block and must agree with kMetal: 3 bump, 4 frequency, 5
// reflection, 6 highlight.
const ShaderField kMetalFields[] = {
    ColorField(1385, 0, 1298), PercentField(115, 3), RealField(1388, 4),
    PercentField(1409, 5),     RealField(1390, 6),
};
const ShaderDialogTable kMetalDialog = {450, kMetalFields, int32_t(std::size(kMetalFields)), 0};

// These places must agree with kRust and kRustAmount in the same way.
const ShaderField kRustFields[] = {
    ColorField(1385, 0, 1298), ColorField(1386, 3, 1299), PercentField(116, 6),
    PercentField(115, 7),      RealField(1388, 8),        PercentField(1409, 9),
    RealField(1390, 10),
};
const ShaderDialogTable kRustDialog = {451, kRustFields, int32_t(std::size(kRustFields)), 0};

float Clamp(float value, float low, float high) {
  // NaN, from a damaged block, moves nothing.
  if (!(value == value)) return 0.0f;
  return value < low ? low : value > high ? high : value;
}

// The field the bump follows: M for the metal, R for the rust.
float BumpField(const MetalLayout& layout, const float* values, const Vector& p, float octaves) {
  return layout.id == kMetalShaderId ? MetalRoughness(values, p, octaves)
                                     : RustField(values, p, octaves);
}

struct MetalPreview : ShaderPreviewThread {
  ~MetalPreview() override { End(); }
  Vector* PreviewSampler(Vector* out, float u, float v, float) override {
    const float* values = BlockOf(data, kMetalShaderValues);
    if (!values) {
      out->Fill(0.0f);
      return out;
    }
    // An unlit preview can't show a bump, so the roughness appears as brightness; in a render it
    // acts through MetalBump alone. The zero footprint keeps full detail.
    const float m = MetalRoughness(values, PreviewPlanePoint(u, v), MetalOctaves(Vector()));
    VectorMulReal(*out, ColorAt(values, 0), m);
    return out;
  }
};

struct RustPreview : ShaderPreviewThread {
  ~RustPreview() override { End(); }
  Vector* PreviewSampler(Vector* out, float u, float v, float) override {
    const float* values = BlockOf(data, kRustShaderValues);
    *out = values ? RustColor(values,
                              RustField(values, PreviewPlanePoint(u, v), MetalOctaves(Vector())))
                  : Vector();
    return out;
  }
};

constexpr int32_t kMetalFlags = VOL_COLOR | VOL_REFLECTANCE | VOL_BUMP | VOL_SHADOW | VOL_FILTERED;

// Tilts bump_n by forward differences of the field: one sample at the point and one a small step
// along each axis. It costs four noise sums, so the cases that change nothing leave early.
template <const MetalLayout& Layout>
void MetalBump(ShaderData* data, ShadingRecord* record, ShaderCallRecord*) {
  const float* values = BlockOf(data, Layout.count);
  if (!values) return;
  const float strength = values[Layout.bump];
  // An infinite or NaN strength would spread into the normal through every component.
  if (!std::isfinite(strength)) return;
  const bool rust = Layout.id == kRustShaderId;
  if (rust && strength == 0.0f) return;
  const float octaves = MetalOctaves(record->footprint);
  const Vector& p = record->texturePoint;
  const float h0 = BumpField(Layout, values, p, octaves);
  // Bare metal beside rust stays smooth.
  if (rust && !(h0 >= 0.0f)) return;
  const float hx = BumpField(Layout, values, Vector(p.x + kBumpStep, p.y, p.z), octaves);
  const float hy = BumpField(Layout, values, Vector(p.x, p.y + kBumpStep, p.z), octaves);
  const float hz = BumpField(Layout, values, Vector(p.x, p.y, p.z + kBumpStep), octaves);
  // 25 times the limit of 0.04 is 1, so no component moves by more than the strength. At strength
  // 0.3 a rise of 0.02 moves it by 0.15, and a rise of 0.06 is cut to 0.04 and moves it by 0.3.
  const float scale = 25.0f * strength;
  // Subtracting turns the vector away from the side where the field rises.
  record->bump_n.x -= scale * Clamp(hx - h0, -kBumpLimit, kBumpLimit);
  record->bump_n.y -= scale * Clamp(hy - h0, -kBumpLimit, kBumpLimit);
  record->bump_n.z -= scale * Clamp(hz - h0, -kBumpLimit, kBumpLimit);
}

void MeanColorsMetal(ShaderData* data, float* nine, ShaderCallRecord*) {
  // Cleared before the block is looked up, so a missing block reports black and no reflection.
  // Entries 3 to 5 stay 0 in any case.
  for (int32_t i = 0; i < 9; ++i) nine[i] = 0.0f;
  const float* values = BlockOf(data, kMetalShaderValues);
  if (!values) return;
  for (int32_t i = 0; i < 3; ++i) {
    nine[i] = values[i];
    nine[6 + i] = values[kMetal.reflection];
  }
}

void VolumeSampleMetal(ShaderData* data, ShadingRecord* record, ShaderCallRecord*) {
  const float* values = BlockOf(data, kMetalShaderValues);
  if (!values) return;
  Vector diffuse, specular, light;
  GetRenderServices().ComputeIllumination.Call(record, &diffuse, &specular, values[kMetal.highlight]);
  VectorAdd(light, record->ambient, diffuse);
  ShadeMetal(ColorAt(values, 0), light, specular, values[kMetal.reflection], &record->color,
             &record->reflection);
}

void MeanColorsRust(ShaderData* data, float* nine, ShaderCallRecord*) {
  for (int32_t i = 0; i < 9; ++i) nine[i] = 0.0f;
  const float* values = BlockOf(data, kRustShaderValues);
  if (!values) return;
  // Only the metal colour is reported; the reflection entries stay 0 here, as the rusted parts
  // reflect nothing.
  for (int32_t i = 0; i < 3; ++i) nine[i] = values[i];
}

void VolumeSampleRust(ShaderData* data, ShadingRecord* record, ShaderCallRecord*) {
  const float* values = BlockOf(data, kRustShaderValues);
  if (!values) return;
  Vector diffuse, specular, light;
  GetRenderServices().ComputeIllumination.Call(record, &diffuse, &specular, values[kRust.highlight]);
  // The same field and octave rule as in MetalBump, so the bumps begin where the colour turns to
  // rust.
  const float r = RustField(values, record->texturePoint, MetalOctaves(record->footprint));
  VectorAdd(light, record->ambient, diffuse);
  ShadeRust(values, r, light, specular, &record->color, &record->reflection);
}

struct Metal {
  static constexpr int32_t kId = kMetalShaderId;
  static constexpr int32_t kFlags = kMetalFlags;
  static constexpr float kDefaults[kMetalShaderValues] = {0.0f, 0.5f, 1.0f, 0.3f, 1.0f, 0.4f, 50.0f};
  static constexpr auto Edit = EditPattern<MakeMetalDialog>;
  static constexpr auto MeanColors = MeanColorsMetal;
  static constexpr auto Bump = MetalBump<kMetal>;
  static constexpr auto VolumeSample = VolumeSampleMetal;
};

struct Rust {
  static constexpr int32_t kId = kRustShaderId;
  static constexpr int32_t kFlags = kMetalFlags;
  static constexpr float kDefaults[kRustShaderValues] = {0.0f, 0.5f, 1.0f, 0.25f, 0.0f, 0.0f,
                                                         0.4f, 0.5f, 1.0f, 0.4f,  50.0f};
  static constexpr auto Edit = EditPattern<MakeRustDialog>;
  static constexpr auto MeanColors = MeanColorsRust;
  static constexpr auto Bump = MetalBump<kRust>;
  static constexpr auto VolumeSample = VolumeSampleRust;
};

}  // namespace

// Adds up the footprint over the three axes: a sum of 0.1 leaves 3 octaves, and 0.05 or less gives
// the full 6.
float MetalOctaves(const Vector& footprint) {
  return FootprintOctaves(0.3f, footprint.x + footprint.y + footprint.z, 6.0f);
}

// Shifts the noise so that -1.22 becomes 0; noise 0 gives 0.61.
float RoughnessFromNoise(float noise) {
  return (noise + 1.22f) * 0.5f;
}

// The amount moves the threshold between metal and rust. At 0.4 the offset is -0.03, so noise from
// 0.03 up rusts; at 0 it takes noise of 1.03, and at 1 anything above -1.47 is rust.
float RustFromNoise(float noise, float amount) {
  return noise + 2.5f * amount - 1.03f;
}

float MetalRoughness(const float* values, const Vector& p, float octaves) {
  const float f = 2.0f * values[kMetal.frequency];
  return RoughnessFromNoise(FractalNoise(f * p.x, f * p.y, f * p.z, octaves, 0));
}

float RustField(const float* values, const Vector& p, float octaves) {
  const float f = 2.0f * values[kRust.frequency];
  // Measured from the point (0.5, 0.5, 0.5), so a change of frequency grows or shrinks the patches
  // about that point instead of sliding them away from the origin.
  const float n = FractalNoise(f * (p.x - 0.5f), f * (p.y - 0.5f), f * (p.z - 0.5f), octaves, 0);
  return RustFromNoise(n, values[kRustAmount]);
}

// Light and highlight are multiplied, not added: full light with specular 1 gives 0.75 of the
// colour, without specular 0.5, and where the light is 0 the highlight vanishes too.
void ShadeMetal(const Vector& color, const Vector& light, const Vector& specular, float reflection,
                Vector* outColor, Vector* outReflection) {
  // The highlight brightens the metal's own colour instead of adding white.
  outColor->x = 0.5f * color.x * light.x * (1.0f + 0.5f * specular.x);
  outColor->y = 0.5f * color.y * light.y * (1.0f + 0.5f * specular.y);
  outColor->z = 0.5f * color.z * light.z * (1.0f + 0.5f * specular.z);
  outReflection->Fill(reflection);
}

void ShadeRust(const float* values, float r, const Vector& light, const Vector& specular,
               Vector* outColor, Vector* outReflection) {
  const Vector k = RustColor(values, r);
  // Rust is matt: the specular part is dropped and nothing is reflected. A NaN field fails this
  // test and is shaded as metal, which matches the choice in RustColor.
  if (r >= 0.0f) {
    VectorMulComponents(*outColor, k, light);
    outReflection->Fill(0.0f);
  } else {
    ShadeMetal(k, light, specular, values[kRust.reflection], outColor, outReflection);
  }
}

Vector RustColor(const float* values, float r) {
  const Vector metal = ColorAt(values, 0);
  if (!(r >= 0.0f)) return metal;
  // The rust colour comes in gradually from the edge of a patch: r = 0 is still the metal colour,
  // 0.2 gives 40 percent rust, and from 0.5 on it is full.
  const float g = 2.0f * r >= 1.0f ? 1.0f : 2.0f * r;
  return BlendColor(metal, ColorAt(values, 3), g);
}

PatternDialogParts MakeMetalDialog() {
  return MakePatternDialog<MetalPreview>(kMetalDialog);
}

PatternDialogParts MakeRustDialog() {
  return MakePatternDialog<RustPreview>(kRustDialog);
}

int32_t RegisterMetalShader(VolumeShaderTable* table) {
  return RegisterVolumeModule<Metal>(table);
}

int32_t RegisterRustShader(VolumeShaderTable* table) {
  return RegisterVolumeModule<Rust>(table);
}

}  // namespace vorlan
