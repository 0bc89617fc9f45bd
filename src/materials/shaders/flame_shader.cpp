/*
 * Shapes a single flame from a heat value that grows with v, is disturbed by rising noise and is
 * squeezed towards the middle of u, then sends it through the fire ramp. FlameColor needs just its
 * two values and the sample.
 */
#include "materials/shaders/flame_shader.h"

#include <cmath>

#include "materials/noise/fire_color.h"
#include "materials/noise/fractal_noise.h"
#include "materials/shaders/channel_shader_kit.h"
#include "materials/shaders/channel_shader_modules.h"
#include "platform/math/vector.h"

namespace vorlan {
namespace {

using namespace channel_shader_kit;

struct Flame {
  static constexpr int32_t kId = kFlameShaderId;
  static constexpr float kDefaults[2] = {1.0f, 1.0f};
  static constexpr ShaderField kFields[] = {
      RealField(1026, 0, 10.0f),
      RealField(1391, 1),
  };
  static constexpr ShaderDialogTable kDialog = {441, kFields, 2, 1};
  static constexpr bool kFlipV = true;
  static constexpr ChannelColorFunction Color = FlameColor;
  // The noise here takes no weight table, so Init has nothing of the shader's own to fill.
  static constexpr auto Init = ReadyInit;
};

}  // namespace

Vector* FlameColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                   float time) {
  float p[2];
  *out = Vector();
  if (!ReadRecord(data, p)) return out;
  const float turbulence = p[0], timeFrequency = p[1];
  if (!(u >= 0.0f && u <= 1.0f) || v - dv > 1.0f || v < -2.5f) return out;
  const float x = u - 0.5f;
  const float g = 1.0f - v;
  // Fades the burning edge over the footprint: g = 0 with dv = 0.02 gives one half.
  const float coverage = g - dv < 0.0f && dv != 0.0f ? (g + dv) / (2.0f * dv) : 1.0f;
  const float octaves = FootprintOctaves(0.047f, du + dv, 6.0f);
  // Time is subtracted from g, so the pattern moves away from the edge v = 1, by 0.5 in v per unit
  // of time at time frequency 1.
  const float n =
      0.3f * turbulence * FractalNoise(6.4f * x, 3.2f * (g - 0.5f * timeFrequency * time), 0.0f, octaves, 1);
  // Narrowing towards both sides.
  const float width = (1.0f - 2.0f * std::fabs(x)) * (1.0f - 2.0f * std::fabs(x));
  // With v + n = 0.9 the heat is 0.9 at u = 0.5, but 0.225 at u = 0.75, where the width is 0.25.
  FireColor(out, Clamp((v + n) * width, 0.0f, 1.0f));
  out->Scale(coverage);
  FiniteOrBlack(out);
  return out;
}

int32_t RegisterFlameShader(ChannelShaderTable* table) {
  return RegisterModule<Flame>(table);
}

}  // namespace vorlan
