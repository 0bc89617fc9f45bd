#include "materials/shaders/brick_shader.h"

#include <cmath>

#include "materials/shaders/channel_shader_kit.h"
#include "materials/shaders/channel_shader_modules.h"
#include "platform/math/vector.h"

namespace vorlan {
namespace {

using namespace channel_shader_kit;

// Integral of the profile from 0 to y >= 0: nothing inside the joint, the ramp's
// parabola over the bevel, then the full height.
double RisingIntegral(double y, double c, double d) {
  if (y <= c) return 0.0;
  if (y <= c + d) return (y - c) * (y - c) / (2.0 * d);
  return 0.5 * d + (y - c - d);
}

// The profile is even, so its integral from 0 is odd.
double ProfileIntegral(double y, double c, double d) {
  return y < 0.0 ? -RisingIntegral(-y, c, d) : RisingIntegral(y, c, d);
}

// Widths from a block may be negative or NaN: they count as 0.
double Width(float value) {
  return value > 0.0f ? double(value) : 0.0;
}

float Frac(float x) {
  return x - std::floor(x);
}

// The distance from the nearer joint of a unit cell.
float Fold(float s) {
  return s > 0.5f ? 1.0f - s : s;
}

struct Brick {
  static constexpr int32_t kId = kBrickShaderId;
  static constexpr float kDefaults[kBrickValues] = {0.75f, 0.0f, 0.0f, 0.75f, 0.75f, 0.75f, 0.01f, 0.05f};
  static constexpr ShaderField kFields[] = {
      ColorField(1385, 0, 1298),
      ColorField(1386, 3, 1029),
      PercentField(1401, 7),
      PercentField(1402, 6),
  };
  static constexpr ShaderDialogTable kDialog = {442, kFields, 4, 0};
  static constexpr bool kFlipV = false;
  static constexpr ChannelColorFunction Color = BrickColor;
  static constexpr auto Init = ReadyInit;
};

}  // namespace

float JointProfile(float x, float filter, float c, float d) {
  const double w = filter > 0.0001f ? (filter < 0.5f ? double(filter) : 0.5) : 0.0001;
  const double joint = Width(c), bevel = Width(d);
  const double area =
      ProfileIntegral(double(x) + w, joint, bevel) - ProfileIntegral(double(x) - w, joint, bevel);
  return float(area / (2.0 * w));
}

Vector* BrickColor(Vector* out, const ShaderData* data, float u, float v, float du, float dv, float) {
  float p[kBrickValues];
  *out = Vector();
  if (!ReadRecord(data, p)) return out;
  const Vector brick(p[0], p[1], p[2]), joint(p[3], p[4], p[5]);
  const float bevel = p[6], width = p[7];
  // The upper row of each unit is shifted by half a brick.
  if (Frac(v) > 0.5f) u += 0.5f;
  // Rows are half a unit high; the row-direction profile works in row units.
  const float across = JointProfile(Fold(Frac(2.0f * v)), 1.5f * dv, width, bevel);
  const float along = JointProfile(Fold(Frac(u)), 1.5f * du, 0.5f * width, 0.5f * bevel);
  *out = Mix(joint, brick, across * along);
  FiniteOrBlack(out);
  return out;
}

int32_t RegisterBrickShader(ChannelShaderTable* table) {
  return RegisterModule<Brick>(table);
}

}  // namespace vorlan
