/*
 * Blends two colours over the unit square, along a direction or outwards from the centre, and
 * registers the result as a channel shader. GradientColor works from the stored sine and cosine
 * and never reads the angle itself, so DeriveGradientDirection has to run after each change of the
 * angle.
 */
#include "materials/shaders/gradient_shader.h"

#include <cmath>

#include "materials/shaders/channel_shader_kit.h"
#include "materials/shaders/channel_shader_modules.h"
#include "platform/math/vector.h"
#include "resources/dialog_ids.h"

namespace vorlan {
namespace {

using namespace channel_shader_kit;

using namespace dialog_ids::GradientShaderDialog;

struct Gradient {
  static constexpr int32_t kId = kGradientShaderId;
  // The last two zeros are the sine and cosine before derivation; left so, an axial blend would be
  // 0.5 everywhere.
  static constexpr float kDefaults[kGradientValues] = {1.0f, 0.0f, 0.0f,       0.0f, 0.0f,
                                                       1.0f, 0.0f, 0.7853982f, 0.0f, 0.0f};
  static constexpr ShaderField kFields[] = {
      ColorField(1385, 0, 1298),
      ColorField(1386, 3, 1029),
      ComboField(1178, 6),
      DegreeField(kAngle, 7),
  };
  static constexpr ShaderDialogTable kDialog = {437, kFields, 4, 0};
  static constexpr bool kFlipV = true;
  static constexpr ChannelColorFunction Color = GradientColor;
  static constexpr auto Init = ReadyInit;
  static constexpr auto Derive = DeriveGradientDirection;
  using Dialog = DerivingShaderDialog<DeriveGradientDirection, kAngle>;
};

}  // namespace

void DeriveGradientDirection(ShaderData* data) {
  if (!data || !data->values || data->count < kGradientValues) return;
  float* p = data->values;
  p[8] = std::sin(p[7]);
  p[9] = std::cos(p[7]);
}

Vector* GradientColor(Vector* out, const ShaderData* data, float u, float v, float, float, float) {
  float p[kGradientValues];
  *out = Vector();
  if (!ReadRecord(data, p)) return out;
  const Vector first(p[0], p[1], p[2]), second(p[3], p[4], p[5]);
  const float x = u - 0.5f, y = v - 0.5f;
  const float sine = p[8], cosine = p[9];
  // Axial at angle 0 runs from u = 0.25 (t = 0) to u = 0.75 (t = 1), with 0.5 at the centre for
  // any angle. Radial reaches the second colour at distance 0.5, so the corners, at t of about
  // 1.41, rely on the clamp.
  const float t =
      p[6] == 0.0f ? 2.0f * (x * cosine - y * sine + 0.25f) : 2.0f * std::sqrt(x * x + y * y);
  *out = Mix(first, second, Clamp(t, 0.0f, 1.0f));
  FiniteOrBlack(out);
  return out;
}

int32_t RegisterGradientShader(ChannelShaderTable* table) {
  return RegisterModule<Gradient>(table);
}

}  // namespace vorlan
