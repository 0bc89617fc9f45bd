/*
 * Paints a spiral disc on the unit square and hands it to the channel shader table through the
 * Galaxy description. GalaxyColor maps the square to a plane from -4 to 4, turns each point by an
 * angle that grows with its radius, and scales the record's colour by a radial falloff, an arm
 * profile and a finer dust noise. A record that can't be read gives black.
 */
#include "materials/shaders/galaxy_shader.h"

#include <cmath>
#include <numbers>

#include "materials/noise/lattice_noise.h"
#include "materials/shaders/channel_shader_kit.h"
#include "materials/shaders/channel_shader_modules.h"
#include "platform/math/vector.h"

namespace vorlan {
namespace {

using namespace channel_shader_kit;

struct Galaxy {
  static constexpr int32_t kId = kGalaxyShaderId;
  static constexpr float kDefaults[5] = {1.0f, 1.0f, 1.0f, 6.2831855f, 8.0f};
  static constexpr ShaderField kFields[] = {
      ColorField(1385, 0, 1298),
      DegreeField(1069, 3),
      WholeField(1128, 4, 0.0f, kMaxReal, 0.0, double(kMaxReal)),
  };
  static constexpr ShaderDialogTable kDialog = {444, kFields, 3, 0};
  static constexpr bool kFlipV = true;
  static constexpr ChannelColorFunction Color = GalaxyColor;
  static constexpr auto Init = ReadyInit;
};

// The arm angle of a point whose cosine against the arm axis is c: 0 .. pi,
// symmetric about the axis.
float ArmAngle(float c) {
  // Rounding can push xr / r just past 1 or -1, where acos gives NaN, so both ends are settled
  // first.
  if (c >= 1.0f) return 0.0f;
  if (c <= -1.0f) return std::numbers::pi_v<float>;
  return std::acos(c);
}

}  // namespace

Vector* GalaxyColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                    float) {
  float p[5];
  *out = Vector();
  if (!ReadRecord(data, p)) return out;
  const Vector color(p[0], p[1], p[2]);
  const float twist = p[3];
  // A damaged block's arm count stays within what the dialog accepts.
  const float arms = Clamp(p[4], 0.0f, kMaxReal);
  const float x = (u - 0.5f) * 8.0f, y = (0.5f - v) * 8.0f;
  const float r = std::sqrt(x * x + y * y);
  // The centre takes the plain colour because xr / r below would be 0 / 0; from radius 5 outwards
  // the point stays black.
  if (r == 0.0f) {
    *out = color;
  } else if (r < 5.0f) {
    const float octaves = FootprintOctaves(0.038f, du + dv, 4.0f);
    // With the default twist of 2 pi, a point at r = 1 turns by about 0.94 radians and one at r =
    // 5 by about 4.7, which bends straight arms into spirals.
    const float theta = 0.05f * LatticeNoise(x, y, 0.0f) + 0.15f * twist * r;
    const float c = std::cos(theta), s = std::sin(theta);
    const float xr = x * c - y * s, yr = y * c + x * s;
    // Rescales 0 .. pi to 0 .. arms: with 8 arms the noise is walked from 0 to 8 on either side of
    // the axis.
    const float arm = ArmAngle(xr / r) * arms * 0.3183098861837907f;
    const float profile = FractalLatticeNoise(arm, 0.0f, 0.0f, octaves, 1);
    const float h = std::exp(-r * r / 4.0f) * profile;
    const float dust = 0.2f + 0.8f * FractalLatticeNoise(xr, yr, 0.0f, 6.0f, 1);
    *out = Vector(color.x * h * dust, color.y * h * dust, color.z * h * dust);
  }
  FiniteOrBlack(out);
  return out;
}

int32_t RegisterGalaxyShader(ChannelShaderTable* table) {
  return RegisterModule<Galaxy>(table);
}

}  // namespace vorlan
