/*
 * Colours a point by its distance from the edge v = 1: heat decays exponentially away from the
 * edge, noise cools it further, and the fire ramp turns what remains into a colour. Points past
 * the edge or beyond the flames' reach return black early. The noise uses the weights in
 * g_weights, so Init comes before sampling.
 */
#include "materials/shaders/fire_shader.h"

#include <cmath>

#include "materials/noise/fire_color.h"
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

struct Fire {
  static constexpr int32_t kId = kFireShaderId;
  static constexpr float kDefaults[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  static constexpr ShaderField kFields[] = {
      RealField(1393, 0),
      RealField(1394, 1),
      RealField(1026, 2),
      RealField(1391, 3),
  };
  static constexpr ShaderDialogTable kDialog = {440, kFields, 4, 1};
  static constexpr bool kFlipV = true;
  static constexpr ChannelColorFunction Color = FireShaderColor;
  // Weights 0..5: up to six octaves are summed.
  static constexpr int32_t kOctaves = 5;
  static constexpr float kLacunarity = 2.0f, kH = 1.0f;
  static constexpr auto Init = InitWeights<&g_weights, Fire>;
};

}  // namespace

Vector* FireShaderColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                        float time) {
  float p[4];
  *out = Vector();
  if (!ReadRecord(data, p)) return out;
  const float uFrequency = p[0], vFrequency = p[1], turbulence = p[2], timeFrequency = p[3];
  // A higher frequency packs more noise into the same footprint, so the footprint is scaled before
  // the octaves are counted.
  du *= uFrequency;
  dv *= vFrequency;
  // Distance from the burning edge.
  const float g = 1.0f - v;
  if (!(g + dv >= 0.0f)) return out;
  // Softens the edge where the footprint straddles it: with dv = 0.02, g = 0 gives 0.5 and g =
  // 0.01 gives 0.75.
  const float coverage = g - dv < 0.0f && dv != 0.0f ? (g + dv) / (2.0f * dv) : 1.0f;
  // The flames reach at most 1 / v frequency from the edge.
  const float m = 4.0f * g * vFrequency;
  if (!(m <= 4.0f)) return out;
  const float octaves = FootprintOctaves(0.075f, du + dv, 6.0f);
  // b runs from 1 at the edge to about 0.018 at the tips. It is also the second noise coordinate,
  // which stretches the pattern towards the tips, where b hardly changes.
  const float b = std::exp(-(m > 0.0f ? m : 0.0f));
  const float n = std::fabs(WeightedFractalNoise(&g_weights, 4.0f * uFrequency * u, timeFrequency * time + b, 0.0f, octaves));
  // For v frequency 1 and v = 0.75, b is 0.368; without noise the ramp gets 0.294, and with
  // turbulence 1 and n = 0.2 it gets 0.124.
  const float cool = Clamp(1.0f - 0.8f * b + 0.85f * turbulence * n, 0.0f, 1.0f);
  FireColor(out, 1.0f - cool);
  out->Scale(coverage);
  FiniteOrBlack(out);
  return out;
}

int32_t RegisterFireShader(ChannelShaderTable* table) {
  return RegisterModule<Fire>(table);
}

}  // namespace vorlan
