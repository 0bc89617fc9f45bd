/*
 * Two colour functions blend a pair of colours by noise, and the traits structs above them hand
 * each one to the channel kit's registration. Each starts its output as black, so a record that
 * cannot be read leaves black, then unpacks the two colours and frequencies, scales the point by
 * the frequencies to take the noise, and mixes. The result passes through FiniteOrBlack last,
 * after the arithmetic that damaged values could spoil.
 */
#include "materials/shaders/noise_shader.h"

#include "materials/noise/fractal_noise.h"
#include "materials/noise/gradient_noise.h"
#include "materials/shaders/channel_shader_kit.h"
#include "materials/shaders/channel_shader_modules.h"
#include "platform/math/vector.h"

namespace vorlan {
namespace {

using namespace channel_shader_kit;

struct Noise : TwoColourRecord {
  static constexpr int32_t kId = kNoiseShaderId;
  static constexpr ShaderDialogTable kDialog = {435, kFields, 4, 0};
  static constexpr bool kFlipV = false;
  static constexpr ChannelColorFunction Color = NoiseColor;
};

struct Turbulence {
  static constexpr int32_t kId = kTurbulenceShaderId;
  static constexpr float kDefaults[9] = {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 4.0f};
  static constexpr ShaderField kFields[] = {
      ColorField(1385, 0, 1298),
      ColorField(1386, 3, 1029),
      RealField(1393, 6),
      RealField(1394, 7),
      WholeField(1400, 8, 1.0f, 8.0f, 1.0, 8.0),
  };
  static constexpr ShaderDialogTable kDialog = {434, kFields, 5, 0};
  static constexpr bool kFlipV = false;
  static constexpr ChannelColorFunction Color = TurbulenceColor;
  static constexpr auto Init = ReadyInit;
};

}  // namespace

Vector* NoiseColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                   float) {
  float p[8];
  *out = Vector();
  if (!ReadRecord(data, p)) return out;
  const Vector first(p[0], p[1], p[2]), second(p[3], p[4], p[5]);
  const float uFrequency = p[6], vFrequency = p[7];
  float g = GradientNoise(u * uFrequency * 25.0f, v * vFrequency * 25.0f, 0.0f);
  // The noise fades as the footprint outgrows its detail.
  const float footprint = vFrequency * dv + uFrequency * du;
  // The factor is 1 at 0.012, so the fade starts without a jump; a footprint of 0.024 halves g and
  // draws the mix towards the even blend. A zero footprint never reaches the division.
  if (footprint > 0.012f) g *= 0.012f / footprint;
  *out = Mix(first, second, (g + 1.0f) / 2.0f);
  FiniteOrBlack(out);
  return out;
}

Vector* TurbulenceColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                        float) {
  float p[9];
  *out = Vector();
  if (!ReadRecord(data, p)) return out;
  const Vector first(p[0], p[1], p[2]), second(p[3], p[4], p[5]);
  const float uFrequency = p[6], vFrequency = p[7];
  // A damaged block's step count stays within what the dialog accepts.
  const float steps = Clamp(p[8], 1.0f, 8.0f);
  // The footprint is weighted by the frequencies, as the noise coordinates are: a sum of 0.047
  // leaves one octave and 0.0235 two, up to steps.
  const float octaves = FootprintOctaves(0.047f, du * uFrequency + dv * vFrequency, steps);
  const float f = FractalNoise(u * uFrequency * 6.4f, v * vFrequency * 6.4f, 0.0f, octaves, 0);
  *out = Mix(first, second, 0.5f + 0.25f * f);
  FiniteOrBlack(out);
  return out;
}

int32_t RegisterNoiseShader(ChannelShaderTable* table) {
  return RegisterModule<Noise>(table);
}

int32_t RegisterTurbulenceShader(ChannelShaderTable* table) {
  return RegisterModule<Turbulence>(table);
}

}  // namespace vorlan
