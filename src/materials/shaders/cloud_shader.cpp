/*
 * Blends two colours by a noise value that is offset, clamped and smoothed. CloudColor serves as
 * the module's colour function and reads the octave weights in g_weights, which the module's Init
 * has to fill first. The record is read again on each call, so the weights are the only state kept
 * here.
 */
#include "materials/shaders/cloud_shader.h"

#include "materials/noise/fractal_noise.h"
#include "materials/noise/octave_weights.h"
#include "materials/shaders/channel_shader_kit.h"
#include "materials/shaders/channel_shader_modules.h"
#include "platform/math/vector.h"

namespace vorlan {
namespace {

using namespace channel_shader_kit;

// One resource per id exists, so the table Init fills is the module's own.
OctaveWeights g_weights;

struct Cloud {
  static constexpr int32_t kId = kCloudShaderId;
  static constexpr float kDefaults[9] = {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f};
  static constexpr ShaderField kFields[] = {
      ColorField(1385, 0, 1298), ColorField(1386, 3, 1029), RealField(1393, 6),
      RealField(1394, 7),        PercentField(1400, 8),
  };
  static constexpr ShaderDialogTable kDialog = {436, kFields, 5, 0};
  static constexpr bool kFlipV = false;
  static constexpr ChannelColorFunction Color = CloudColor;
  static constexpr int32_t kOctaves = 8;
  static constexpr float kLacunarity = 2.0f, kH = 0.5f;
  static constexpr auto Init = InitWeights<&g_weights, Cloud>;
};

}  // namespace

Vector* CloudColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv, float) {
  float p[9];
  *out = Vector();
  if (!ReadRecord(data, p)) return out;
  const Vector first(p[0], p[1], p[2]), second(p[3], p[4], p[5]);
  const float uFrequency = p[6], vFrequency = p[7], clouds = p[8];
  // The footprints of both axes are added after scaling by their frequencies, so a wide footprint
  // in either one affects the octave count.
  const float octaves = FootprintOctaves(0.06f, dv * vFrequency + du * uFrequency, 8.0f);
  const float n = WeightedFractalNoise(&g_weights, uFrequency * u * 5.0f, vFrequency * v * 5.0f, 0.0f, octaves);
  // Clouds shifts the blend towards colour 2: at 0.5, noise 0 gives t 0.5 and an even mix, while
  // noise 1 gives t 0.75 and a weight of 0.84375.
  const float t = Clamp(clouds + 0.25f * n, 0.0f, 1.0f);
  *out = Mix(first, second, t * t * (3.0f - 2.0f * t));
  FiniteOrBlack(out);
  return out;
}

int32_t RegisterCloudShader(ChannelShaderTable* table) {
  return RegisterModule<Cloud>(table);
}

}  // namespace vorlan
