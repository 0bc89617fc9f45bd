/*
 * Turns a record of four reals and a surface coordinate into a grey. The Water struct gathers the
 * id, defaults, dialog table and colour function, and RegisterWaterShader hands it to the kit as a
 * template argument. WaterColor blackens its result first, so a record that cannot be read leaves
 * black behind.
 */
#include "materials/shaders/water_shader.h"

#include <cmath>

#include "materials/noise/fractal_noise.h"
#include "materials/shaders/channel_shader_kit.h"
#include "materials/shaders/channel_shader_modules.h"
#include "platform/math/vector.h"

namespace vorlan {
namespace {

using namespace channel_shader_kit;

struct Water {
  static constexpr int32_t kId = kWaterShaderId;
  static constexpr float kDefaults[4] = {1.0f, 0.5f, 1.0f, 1.0f};
  static constexpr ShaderField kFields[] = {
      RealField(1393, 0),
      RealField(1394, 1),
      RealField(1391, 2),
      // Stronger winds may be typed but are refused on OK.
      WithOkRange(RealField(1401, 3), 0.0, 100.0),
  };
  static constexpr ShaderDialogTable kDialog = {439, kFields, 4, 1};
  static constexpr bool kFlipV = false;
  static constexpr ChannelColorFunction Color = WaterColor;
  static constexpr auto Init = ReadyInit;
};

}  // namespace

Vector* WaterColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv,
                   float time) {
  float p[4];
  *out = Vector();
  if (!ReadRecord(data, p)) return out;
  const float uFrequency = p[0], vFrequency = p[1], timeFrequency = p[2], wind = p[3];
  const float s = 0.02f * timeFrequency * time;
  // With T-Frequency 1, wind 1 and time 5, s is 0.1, so x slides back by 0.65 and z rises to 0.65;
  // wind 0 keeps z at 0.
  const float x = (u * uFrequency - s) * 6.5f, y = v * vFrequency * 6.5f, z = s * wind * 6.5f;
  const float octaves = FootprintOctaves(0.046f, du + dv, 4.0f);
  const float g = std::fabs(FractalNoise(x, y, z, octaves, 0));
  *out = Vector(g, g, g);
  FiniteOrBlack(out);
  return out;
}

int32_t RegisterWaterShader(ChannelShaderTable* table) {
  return RegisterModule<Water>(table);
}

}  // namespace vorlan
