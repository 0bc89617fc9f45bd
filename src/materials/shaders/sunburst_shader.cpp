/*
 * Paints a black disc with flames around it by turning a texture sample into an angle and a
 * distance from the centre. Lattice noise over angle and time-shifted distance decides how fast
 * the heat falls off beyond the rim, and the fire ramp turns the heat into a colour. The noise
 * reads the octave table that Init fills, so Init has to come before any sampling.
 */
#include "materials/shaders/sunburst_shader.h"

#include <cmath>
#include <numbers>

#include "materials/noise/fire_color.h"
#include "materials/noise/lattice_noise.h"
#include "materials/noise/octave_weights.h"
#include "materials/shaders/channel_shader_kit.h"
#include "materials/shaders/channel_shader_modules.h"
#include "platform/math/vector.h"

namespace vorlan {
namespace {

using namespace channel_shader_kit;

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// One resource per id exists, so the table Init fills is the module's own.
OctaveWeights g_weights;

struct Sunburst {
  static constexpr int32_t kId = kSunburstShaderId;
  static constexpr float kDefaults[6] = {1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f};
  static constexpr ShaderField kFields[] = {
      RealField(1393, 0), RealField(1394, 1),    RealField(1026, 2),
      RealField(1391, 3), PercentField(1003, 4), PercentField(1004, 5),
  };
  static constexpr ShaderDialogTable kDialog = {443, kFields, 6, 1};
  static constexpr bool kFlipV = true;
  static constexpr ChannelColorFunction Color = SunburstColor;
  static constexpr int32_t kOctaves = 6;
  static constexpr float kLacunarity = 2.0f, kH = 1.0f;
  static constexpr auto Init = InitWeights<&g_weights, Sunburst>;
};

// The angle of (x, y) about the centre, 0 .. 2 pi.
float Angle(float x, float y, float d) {
  if (d == 0.0f) return 0.0f;
  const float k = x / d;
  // Rounding can push k just past 1 or -1, where acos gives NaN. The lower half mirrors the upper:
  // (0, -1) has base pi / 2 and returns 3 pi / 2.
  const float base = k >= 1.0f ? 0.0f : k <= -1.0f ? std::numbers::pi_v<float> : std::acos(k);
  return y > 0.0f ? base : kTwoPi - base;
}

}  // namespace

Vector* SunburstColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                      float time) {
  float p[6];
  *out = Vector();
  if (!ReadRecord(data, p)) return out;
  const float radialFrequency = p[0], angularFrequency = p[1], turbulence = p[2];
  const float timeFrequency = p[3], radius = p[4], height = p[5];
  // Without a height the corona has no room: all black.
  if (!(height > 0.0f)) return out;
  const float rim = radius * 0.5f;
  const float x = u - 0.5f, y = v - 0.5f;
  float f = du > dv ? du : dv;
  // Keeps the division by 2 f finite at a zero footprint; the negated test catches NaN as well.
  if (!(f >= 0.0001f)) f = 0.0001f;
  const float d = std::sqrt(x * x + y * y);
  if (!(d + f > rim) || !(d < rim + 3.0f * height)) return out;
  // Rises linearly from 0 at rim - f to 1 at rim + f; on the rim itself it is 0.5.
  const float coverage = d - f >= rim ? 1.0f : (d + f - rim) / (2.0f * f);
  const float s = d - rim;
  const float octaves = FootprintOctaves(0.047f, (du + dv) * radialFrequency, 6.0f);
  const float a = Angle(x, y, d) * angularFrequency / kTwoPi * 64.0f;
  // Subtracting the time moves a given noise value to a larger s, so the flames stream outwards.
  const float r = (s * radialFrequency * 0.1f - timeFrequency * time * 0.02f) * 64.0f;
  const float n = std::fabs(WeightedLatticeNoise(&g_weights, a, r, 0.0f, octaves));
  // With height 0.5, turbulence 1, s 0.05 and n 0.5 the heat is 1 - 1.5 * 0.05 * 6 = 0.55. Inside
  // the rim s is negative and the clamp holds the heat at 1.
  const float heat = Clamp(1.0f - (n * turbulence + 1.0f) * s * 3.0f / height, 0.0f, 1.0f);
  FireColor(out, heat);
  out->Scale(coverage);
  FiniteOrBlack(out);
  return out;
}

int32_t RegisterSunburstShader(ChannelShaderTable* table) {
  return RegisterModule<Sunburst>(table);
}

}  // namespace vorlan
