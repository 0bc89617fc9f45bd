/*
 * Turns one fractal height per texture point into a planet's surface. EarthHeight gives the
 * height, and its sign decides between sea and land for the colour, the highlights and the bump
 * alike, so coastlines agree among them. The sampler lights the colour, the bump tilts the normal
 * along the height's slope, and the preview shows the bare colour without light. They all read the
 * same block of values and do nothing to the record when there is none.
 */
#include "materials/shaders/earth_shader.h"

#include <algorithm>

#include "materials/noise/fractal_noise.h"
#include "materials/shaders/shader_dialog.h"
#include "materials/shaders/volume_module.h"
#include "platform/math/vector_ops.h"
#include "materials/shading/render_services.h"
#include "materials/shading/shading_record.h"
#include "scene/material.h"

namespace vorlan {
namespace {

using enum RangeCheck;

constexpr float kMaxReal = 10000000.0f;
// Forward-difference step of the bump and the limit of each difference.
constexpr float kBumpStep = 0.01f;
constexpr float kBumpLimit = 0.04f;

const ShaderField kFields[] = {
    {1385, EARTH_SEA, SHADER_FIELD_COLOR, 0.0f, 1.0f, 1, {}, 0.0, 0.0, 1298, 0},
    {1386, EARTH_LAND, SHADER_FIELD_COLOR, 0.0f, 1.0f, 1, {}, 0.0, 0.0, 1029, 0},
    {1387, EARTH_MOUNTAIN, SHADER_FIELD_COLOR, 0.0f, 1.0f, 1, {}, 0.0, 0.0, 1030, 0},
    {1388, EARTH_FREQUENCY, SHADER_FIELD_REAL, 0.0f, kMaxReal, 1, kWithin, 0.0, kMaxReal, 0, 0},
    {1389, EARTH_LEVEL, SHADER_FIELD_PERCENT, 0.0f, 1.0f, 1, kWithin, 0.0, 100.0, 0, 0},
    {115, EARTH_BUMP, SHADER_FIELD_PERCENT, 0.0f, 1.0f, 1, kWithin, 0.0, 100.0, 0, 0},
    {1390, EARTH_HIGHLIGHT, SHADER_FIELD_REAL, 0.0f, kMaxReal, 1, kWithin, 0.0, kMaxReal, 0, 0},
};
// The 7 is the number of rows in kFields and has to follow it when a row is added.
const ShaderDialogTable kDialog = {427, kFields, 7, 0};

struct EarthPreview : ShaderPreviewThread {
  // End() is called while the object is still whole: once a base destructor runs, PreviewSampler
  // no longer dispatches to this override.
  ~EarthPreview() override { End(); }
  Vector* PreviewSampler(Vector* out, float u, float v, float w) override {
    const float* values = BlockOf(data, kEarthShaderValues);
    if (!values) {
      out->Fill(0.0f);
      return out;
    }
    Vector p;
    // Moves the middle of the preview to the origin of the noise; the zero footprint passed below
    // asks for full detail.
    VectorSubReal(p, Vector(u, v, w), 0.5f);
    return EarthColor(out, values, EarthHeight(values, p, Vector()));
  }
};

int32_t EditEarth(ShaderData* data, ShaderCallRecord* call) {
  return RunModuleDialog<EarthPreview>(kDialog, data, call);
}

// The land colour stands for the whole planet in the first three floats. The other six stay 0, and
// so do all nine without a block.
void MeanColorsEarth(ShaderData* data, float* nine, ShaderCallRecord*) {
  std::fill(nine, nine + 9, 0.0f);
  if (const float* values = BlockOf(data, kEarthShaderValues)) {
    std::copy(values + EARTH_LAND, values + EARTH_LAND + 3, nine);
  }
}

void VolumeSampleEarth(ShaderData* data, ShadingRecord* record, ShaderCallRecord*) {
  const float* values = BlockOf(data, kEarthShaderValues);
  if (!values) return;
  const float h = EarthHeight(values, record->texturePoint, record->footprint);
  // Only the sea shines.
  const float exponent = h < 0.0f ? values[EARTH_HIGHLIGHT] : 0.0f;
  Vector diffuse, specular, color, light;
  GetRenderServices().ComputeIllumination.Call(record, &diffuse, &specular, exponent);
  EarthColor(&color, values, h);
  // Ambient and diffuse light are tinted by the surface colour, while the specular part is added
  // afterwards and keeps the colour of the light.
  VectorAdd(light, record->ambient, diffuse);
  VectorMulComponents(color, color, light);
  VectorAdd(record->color, color, specular);
}

// A difference limited to the bump range; NaN moves nothing.
float Limited(float difference) {
  // NaN fails both comparisons and gives 0; a difference of -0.1 fails the first, passes the
  // second and gives -0.04.
  if (!(difference > -kBumpLimit)) return difference < 0.0f ? -kBumpLimit : 0.0f;
  return std::min(difference, kBumpLimit);
}

void BumpEarth(ShaderData* data, ShadingRecord* record, ShaderCallRecord*) {
  const float* values = BlockOf(data, kEarthShaderValues);
  if (!values) return;
  const Vector& p = record->texturePoint;
  const Vector& f = record->footprint;
  const float h0 = EarthHeight(values, p, f);
  // The sea stays flat.
  if (!(h0 > 0.0f)) return;
  // All four heights use the same footprint and therefore the same octave count. With differing
  // counts the differences would contain detail that comes and goes instead of slope.
  const Vector slope(Limited(EarthHeight(values, Vector(p.x + kBumpStep, p.y, p.z), f) - h0),
                     Limited(EarthHeight(values, Vector(p.x, p.y + kBumpStep, p.z), f) - h0),
                     Limited(EarthHeight(values, Vector(p.x, p.y, p.z + kBumpStep), f) - h0));
  // The differences are not divided by the step, so this factor sets the strength: at bump 1 a
  // limited difference of 0.04 moves the normal by 1.0 along its axis, at 0.5 by half that. The
  // result is not normalised here.
  const float scale = 25.0f * values[EARTH_BUMP];
  Vector shift;
  VectorMulReal(shift, slope, scale);
  VectorSub(record->bump_n, record->bump_n, shift);
}

struct Earth {
  static constexpr int32_t kId = kEarthShaderId;
  // The bump reads the texture point itself, not the hit's u and v directions.
  static constexpr int32_t kFlags = VOL_COLOR | VOL_BUMP | VOL_SHADOW | VOL_FILTERED;
  static constexpr float kDefaults[kEarthShaderValues] = {0.0f,  0.5f,  1.0f, 0.0f, 0.5f, 0.0f, 0.75f,
                                                          0.75f, 0.75f, 1.0f, 0.5f, 0.5f, 0.0f};
  static constexpr auto Edit = EditEarth;
  static constexpr auto MeanColors = MeanColorsEarth;
  static constexpr auto Bump = BumpEarth;
  static constexpr auto VolumeSample = VolumeSampleEarth;
};

}  // namespace

float EarthHeight(const float* values, const Vector& p, const Vector& footprint) {
  // The detail fades as the footprint grows: a sum of 0.1 leaves 3 octaves, and from 0.05 down the
  // limit of 6 applies. A sum of 0 gets its own value because it cannot be divided by.
  const float size = footprint.x + footprint.y + footprint.z;
  float octaves = size == 0.0f ? 100.0f : 0.3f / size;
  // NaN from a damaged footprint counts as the most octaves too.
  if (!(octaves <= 6.0f)) octaves = 6.0f;
  const float f = 2.0f * values[EARTH_FREQUENCY];
  // The level shifts the whole surface against sea level at 0. At level 0.5 the offset is 0.02,
  // just above the sea; at level 0 it is -1.23, so land needs noise of at least 0.82.
  return 2.5f * values[EARTH_LEVEL] - 1.23f + 1.5f * FractalNoise(f * p.x, f * p.y, f * p.z, octaves, 0);
}

Vector* EarthColor(Vector* out, const float* values, float h) {
  const Vector sea = ColorAt(values, EARTH_SEA);
  if (h >= 0.0f) {
    // Heights above 1 stay at the mountain colour. With the default colours h = 0.5 gives (0.375,
    // 0.625, 0.375), halfway between land and mountain.
    const float t = std::min(h, 1.0f);
    const Vector land = ColorAt(values, EARTH_LAND);
    const Vector mountain = ColorAt(values, EARTH_MOUNTAIN);
    *out = Vector(land.x + t * (mountain.x - land.x), land.y + t * (mountain.y - land.y),
                  land.z + t * (mountain.z - land.z));
    return out;
  }
  // Deeper sea is darker, by 0.2 at most.
  const float t = h > -0.2f ? h : -0.2f;
  *out = Vector(sea.x + t, sea.y + t, sea.z + t);
  return out;
}

int32_t RegisterEarthShader(VolumeShaderTable* table) {
  return RegisterVolumeModule<Earth>(table);
}

}  // namespace vorlan
