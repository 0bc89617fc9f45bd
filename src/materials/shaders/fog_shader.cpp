/*
 * Renders fog by stepping along the ray from its origin to the hit and averaging the colour found
 * at each step. FogSampleCount chooses the number of steps, FogDensity gives the coloured density
 * at a point in object space, and Falloff thins it with height. With the volumetric setting on,
 * each step is also lit at its world position. The mean becomes the colour and its complement the
 * transparency. The density reads lattice noise, so Init has to run before sampling or previewing.
 */
#include "materials/shaders/fog_shader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "materials/noise/lattice_noise.h"
#include "materials/shaders/shader_dialog.h"
#include "materials/shaders/volume_module.h"
#include "platform/math/vector_ops.h"
#include "materials/shading/render_services.h"
#include "materials/shading/shading_record.h"
#include "platform/math/matrix.h"
#include "scene/material.h"

namespace vorlan {
namespace {

using enum RangeCheck;

constexpr float kMaxReal = 10000000.0f;
// A decrease at or below 0 would divide by zero.
constexpr float kMinDecrease = 0.001f;
// These limits are samples per unit of object-space length and serve both the dialog field and
// FogSampleCount.
constexpr float kMinSamples = 4.0f;
constexpr float kMaxSamples = 99.0f;
// Must stay above 1, because the sampler divides by the count less one.
constexpr int32_t kFewestSamples = 4;
constexpr float kTwoPi = 6.283185307f;

const ShaderField kFields[] = {
    {1385, FOG_COLOR, SHADER_FIELD_COLOR, 0.0f, 1.0f, 1, {}, 0.0, 0.0, 1298, 0},
    {1393, FOG_FREQUENCY, SHADER_FIELD_REAL, 0.0f, kMaxReal, 1, kWithin, 0.0, kMaxReal, 0, 0},
    {1394, FOG_FREQUENCY + 1, SHADER_FIELD_REAL, 0.0f, kMaxReal, 1, kWithin, 0.0, kMaxReal, 0, 0},
    {1395, FOG_FREQUENCY + 2, SHADER_FIELD_REAL, 0.0f, kMaxReal, 1, kWithin, 0.0, kMaxReal, 0, 0},
    {1141, FOG_AMPLITUDE, SHADER_FIELD_REAL, 0.0f, kMaxReal, 1, kWithin, 0.0, 100.0, 0, 0},
    {1391, FOG_TIME_FREQUENCY, SHADER_FIELD_REAL, 0.0f, kMaxReal, 1, kWithin, 0.0, kMaxReal, 0, 0},
    {1025, FOG_SAMPLES, SHADER_FIELD_INTEGER, kMinSamples, kMaxSamples, 0, kWithin, 4.0, 99.0, 0,
     1},
    {1377, FOG_VOLUMETRIC, SHADER_FIELD_CHECK, 0.0f, 1.0f, 0, {}, 0.0, 0.0, 0, 1},
    {2225, FOG_TURBULENCE, SHADER_FIELD_REAL, 0.0f, kMaxReal, 1, kWithin, 0.0, kMaxReal, 0, 0},
    {2224, FOG_DECREASE, SHADER_FIELD_REAL, kMinDecrease, kMaxReal, 1, kAboveAtMost, 0.0, kMaxReal,
     0, 0},
    {2223, FOG_THICKNESS, SHADER_FIELD_REAL, 0.0f, kMaxReal, 1, kWithin, 0.0, kMaxReal, 0, 0},
    {1178, FOG_MODE, SHADER_FIELD_COMBO, 0.0f, 2.0f, 1, {}, 0.0, 0.0, 0, 0},
};
const ShaderDialogTable kDialog = {429, kFields, int32_t(sizeof kFields / sizeof kFields[0]), 1};

// One slice of the density at the preview's time, unlit.
struct FogPreview : ShaderPreviewThread {
  // Called here because PreviewSampler stops dispatching to this class once the base destructor
  // begins.
  ~FogPreview() override { End(); }
  Vector* PreviewSampler(Vector* out, float u, float v, float w) override {
    const float* values = BlockOf(data, kFogShaderValues);
    if (!values) {
      out->Fill(0.0f);
      return out;
    }
    // u is centred, whereas v goes in unshifted as the height, so the falloff starts at the v = 0
    // side of the preview.
    return FogDensity(out, values, u - 0.5f, v, w, extra);
  }
};

// The lattice stays for the program's life: nothing to free.
int32_t InitFog(ShaderCallRecord*) {
  return InitLatticeNoise();
}

int32_t EditFog(ShaderData* data, ShaderCallRecord* call) {
  return RunModuleDialog<FogPreview>(kDialog, data, call);
}

// The second triple is the complement of the colour, the same relation the sampler uses for
// transparency: a component of 0.2 gives 0.8. The last three floats stay 0.
void MeanColorsFog(ShaderData* data, float* nine, ShaderCallRecord*) {
  std::fill(nine, nine + 9, 0.0f);
  const float* values = BlockOf(data, kFogShaderValues);
  if (!values) return;
  for (int32_t i = 0; i < 3; ++i) {
    nine[i] = values[FOG_COLOR + i];
    nine[3 + i] = 1.0f - values[FOG_COLOR + i];
  }
}

float Clamp01(float v) {
  // NaN fails both comparisons and becomes 0.
  return v > 1.0f ? 1.0f : v > 0.0f ? v : 0.0f;
}

// Samples from the origin to the hit, both ends included.
void VolumeSampleFog(ShaderData* data, ShadingRecord* record, ShaderCallRecord*) {
  const float* values = BlockOf(data, kFogShaderValues);
  if (!values || !record->ray) return;
  Vector start, startLocal, endLocal;
  DVectorToVector(start, record->ray->origin);
  const Vector& end = record->point;
  startLocal = start;
  endLocal = end;
  // Without matrices the world coordinates serve as object coordinates.
  if (record->objectMatrices) {
    Vector::MulMatrixTo(startLocal, start, record->objectMatrices->globalToLocal);
    Vector::MulMatrixTo(endLocal, end, record->objectMatrices->globalToLocal);
  }
  // Two versions of the same path are kept: the pattern is evaluated in object space and so sticks
  // to the object, while the lights need world positions. The same t gives the same point on both.
  Vector pathLocal, path;
  VectorSub(pathLocal, endLocal, startLocal);
  VectorSub(path, end, start);
  const double length = std::sqrt(double(pathLocal.x) * pathLocal.x + double(pathLocal.y) * pathLocal.y +
                                  double(pathLocal.z) * pathLocal.z);
  // The length is taken in object space, so the sample setting counts per object unit and not per
  // world unit.
  const int32_t n = FogSampleCount(length, values[FOG_SAMPLES]);
  const float last = float(n - 1);
  const bool volumetric = WholeSetting(values[FOG_VOLUMETRIC], 0, 1, 0) != 0;
  const float full = float(n);
  Vector sum;
  for (int32_t k = 0; k < n; ++k) {
    // The clamped mean is 1 in every component already.
    if (sum.x >= full && sum.y >= full && sum.z >= full) break;
    // k = 0 falls on the origin and k = n - 1 on the hit.
    const float t = float(k) / last;
    Vector color;
    FogDensity(&color, values, startLocal.x + t * pathLocal.x, startLocal.y + t * pathLocal.y,
               startLocal.z + t * pathLocal.z, record->time);
    // Lighting costs one service call per step, so it is left out when the setting is off and the
    // fog keeps its own colour.
    if (volumetric) {
      const Vector at(start.x + t * path.x, start.y + t * path.y, start.z + t * path.z);
      Vector light;
      GetRenderServices().ComputeLightAt.Call(record, &light, &at, 1);
      VectorMulComponents(color, color, light);
    }
    sum.Add(color);
  }
  // Dividing by the count gives a mean, not a total: a longer ray takes more samples but does not
  // get thicker fog from its length alone.
  record->color = Vector(Clamp01(sum.x / full), Clamp01(sum.y / full), Clamp01(sum.z / full));
  // Taken from the finished colour, so fog dimmed by weak light also lets more through.
  record->transparency = Vector(1.0f - record->color.x, 1.0f - record->color.y, 1.0f - record->color.z);
}

// The height falloff; a mode outside 0..2 has none.
float Falloff(const float* values, float y) {
  // NaN fails the comparison as well and gets the minimum.
  float decrease = values[FOG_DECREASE];
  if (!(decrease >= kMinDecrease)) decrease = kMinDecrease;
  switch (WholeSetting(values[FOG_MODE], -1, 3, 2)) {
    // Full density up to y = 0, then a straight line down to nothing at y = decrease: y = 0.5 with
    // decrease 2 gives 0.75.
    case 0: return Clamp01(1.0f - y / decrease);
    // Falls to about a tenth at y = decrease and does not reach 0. Below y = 0 it rises above 1,
    // since this mode is not clamped.
    case 1: return std::exp(-2.3f * y / decrease);
    default: return 1.0f;
  }
}

struct Fog {
  static constexpr int32_t kId = kFogShaderId;
  static constexpr int32_t kFlags = VOL_COLOR | VOL_TRANSPARENCY | VOL_VOLUMETRIC;
  static constexpr float kDefaults[kFogShaderValues] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                                        1.0f, 8.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f};
  static constexpr auto Init = InitFog;
  static constexpr auto Edit = EditFog;
  static constexpr auto MeanColors = MeanColorsFog;
  static constexpr auto VolumeSample = VolumeSampleFog;
};

}  // namespace

// Length times samples per unit, cut to a whole number: 2.5 units at 8 give 20, while 0.1 units
// give 0 and are raised to 4. The sign of the length does not matter.
int32_t FogSampleCount(double length, float samples) {
  double perUnit = samples;
  if (!(perUnit >= kMinSamples)) perUnit = kMinSamples;  // NaN as well
  if (perUnit > kMaxSamples) perUnit = kMaxSamples;
  const double n = std::fabs(length) * perUnit;
  // Converting a non-finite or too large double to int32_t is undefined, so both cases are settled
  // before the cast.
  if (!std::isfinite(n)) return kFewestSamples;
  if (n >= double(INT32_MAX)) return INT32_MAX;
  return std::max(int32_t(n), kFewestSamples);
}

Vector* FogDensity(Vector* out, const float* values, float x, float y, float z, float time) {
  const float fx = x * values[FOG_FREQUENCY];
  const float fy = y * values[FOG_FREQUENCY + 1];
  const float fz = z * values[FOG_FREQUENCY + 2];
  // The falloff sees the height after scaling, so a y frequency of 2 halves the height at which
  // the fog thins out.
  float density = values[FOG_THICKNESS] * Falloff(values, fy);
  const float turbulence = values[FOG_TURBULENCE];
  // Zero turbulence leaves an even fog that changes with height alone and skips the noise.
  if (turbulence != 0.0f) {
    const float amplitude = values[FOG_AMPLITUDE];
    // The x coordinate is displaced by noise before it is used again, and w, derived from it,
    // shifts y and z below, which breaks up the regular look of a single noise.
    const float stirred = fx + 2.0f * FractalLatticeNoise(fx, fy, fz, 8.0f, 1);
    const float w = (LatticeNoise(stirred, fy, fz) + 1.0f) * 0.5f;
    const float a = values[FOG_TIME_FREQUENCY] * time * 0.5f;
    // The x and z offsets circle once for each whole step of a, while y moves on steadily. At time
    // frequency 1 a circle takes 2 units of time.
    const float phi = kTwoPi * a;
    density *= FractalLatticeNoise(turbulence * (stirred + 0.12f * amplitude * std::cos(phi)),
                                   turbulence * (w + fy + 4.0f - a),
                                   turbulence * (fz - w - 2.0f + 0.08f * amplitude * std::sin(phi)), 7.0f, 1);
  }
  *out = Vector(density * values[FOG_COLOR], density * values[FOG_COLOR + 1], density * values[FOG_COLOR + 2]);
  return out;
}

int32_t RegisterFogShader(VolumeShaderTable* table) {
  return RegisterVolumeModule<Fog>(table);
}

}  // namespace vorlan
