/*
 * Paints a texture point by turning it about the middle of the square, by an angle that depends on
 * its distance and the time, and letting fractal noise at the turned place weigh two colours. The
 * noise reads the octave weights in g_weights, which Init fills, so Init has to run before the
 * first sample.
 */
#include "materials/shaders/cyclone_shader.h"

#include <cmath>
#include <numbers>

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

struct Cyclone {
  static constexpr int32_t kId = kCycloneShaderId;
  // The order is the record's, as CycloneColor unpacks it: colours at 0 and 3, single values at 6,
  // 7 and 8.
  static constexpr float kDefaults[9] = {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f};
  static constexpr ShaderField kFields[] = {
      ColorField(1385, 0, 1298), ColorField(1386, 3, 1029), RealField(1391, 6),
      RealField(1016, 7),        PercentField(1400, 8),
  };
  static constexpr ShaderDialogTable kDialog = {446, kFields, 5, 1};
  static constexpr bool kFlipV = false;
  static constexpr ChannelColorFunction Color = CycloneColor;
  static constexpr int32_t kOctaves = 4;
  static constexpr float kLacunarity = 2.0f, kH = 1.0f;
  static constexpr auto Init = InitWeights<&g_weights, Cyclone>;
};

}  // namespace

Vector* CycloneColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                     float time) {
  float p[9];
  *out = Vector();
  if (!ReadRecord(data, p)) return out;
  const Vector first(p[0], p[1], p[2]), second(p[3], p[4], p[5]);
  const float timeFrequency = p[6], rotation = p[7], clouds = p[8];
  const float x = u - 0.5f, y = v - 0.5f;
  const float d = std::sqrt(x * x + y * y);
  // The twist tends to pi far out and is weakest at the centre.
  const float a =
      ((1.0f - std::exp2(0.4f - 2.0f * d)) * std::numbers::pi_v<float> - timeFrequency * time * 0.5f) *
      rotation;
  // At time 0 and rotation 1 the angle is about -1.0 radian at the centre, 0 at d = 0.2 and about
  // 1.59 at a corner. Rotation multiplies the time term too, so 0 stops the turning along with the
  // twist.
  const float cosine = std::cos(a), sine = std::sin(a);
  const float twistedX = (cosine * x - sine * y) * 5.12f;
  const float twistedY = (cosine * y + sine * x) * 5.12f;
  // The limit of 4 octaves has to stay within the weights that kOctaves makes Init fill.
  const float octaves = FootprintOctaves(0.058f, du + dv, 4.0f);
  const float n = WeightedFractalNoise(&g_weights, twistedX, twistedY, 0.0f, octaves);
  *out = Mix(second, first, Clamp(clouds + 0.5f * n, 0.0f, 1.0f));
  FiniteOrBlack(out);
  return out;
}

int32_t RegisterCycloneShader(ChannelShaderTable* table) {
  return RegisterModule<Cyclone>(table);
}

}  // namespace vorlan
