/*
 * Blends two colours by one twisted noise value per point and registers the result as a volume
 * shader. VenusBlend finds the factor, VenusPattern applies it to the two colours, and both the
 * Venus traits and the dialog's preview take their colour from VenusPattern. The dialog fields,
 * kDefaults and VenusBlend must agree on the slots of the block: 0 and 3 start the colours, 6 to 8
 * hold the frequencies, 9 the rotation.
 */
#include "materials/shaders/venus_shader.h"

#include <cfloat>
#include <cmath>
#include <iterator>

#include "materials/noise/fractal_noise.h"
#include "materials/shading/shading_record.h"
#include "scene/material.h"

namespace vorlan {
namespace {

constexpr int32_t kRotation = 9;

// The rotation is read without a live clamp and checked on OK in degrees.
const ShaderField kFields[] = {
    ColorField(1385, 0, 1298),
    ColorField(1386, 3, 1029),
    RealField(1393, 6),
    RealField(1394, 7),
    RealField(1395, 8),
    {1016, kRotation, SHADER_FIELD_DEGREE, -FLT_MAX, FLT_MAX, 1, RangeCheck::kWithin, -10000000.0,
     10000000.0, 0, 0},
};
const ShaderDialogTable kDialog = {431, kFields, int32_t(std::size(kFields)), 0};

// The plane y = 0, in which the twist acts.
struct VenusPreview : ShaderPreviewThread {
  // End runs here because in the base destructor a virtual call would no longer reach this
  // PreviewSampler.
  ~VenusPreview() override { End(); }
  Vector* PreviewSampler(Vector* out, float u, float v, float) override {
    *out = VenusPattern(data, Vector(u - 0.5f, 0.0f, v - 0.5f), Vector());
    return out;
  }
};

struct Venus {
  static constexpr int32_t kId = kVenusShaderId;
  static constexpr int32_t kFlags = VOL_COLOR | VOL_SHADOW | VOL_FILTERED;
  static constexpr float kDefaults[kVenusShaderValues] = {1, 1, 1, 0, 0, 0, 1, 1, 1, 0.5235988f};
  static constexpr auto MakeDialog = MakeVenusDialog;
  static constexpr auto Pattern = VenusPattern;
};

}  // namespace

float VenusBlend(const float* values, const Vector& point, const Vector& footprint) {
  const float xf = values[6], yf = values[7], zf = values[8];
  const float x = point.x, z = point.z;
  const float n =
      FootprintOctaves(0.3f, footprint.z * zf + footprint.x * xf + footprint.y * yf, 6.0f);
  // The default rotation 0.5235988 turns a point at distance 1 by about 3.29 radians, and one at
  // distance 2 by four times that.
  const float beta = float((x * x + z * z) * values[kRotation] * 6.28318530718);
  const float c = std::cos(beta), s = std::sin(beta);
  const float f = FractalNoise(xf * (x * c - z * s), yf * point.y, zf * (x * s + z * c), n, 0);
  // Negative sums are folded back: a noise value of -1 gives 0.2, not -0.2.
  return std::fabs(0.4f + 0.6f * f);
}

Vector VenusPattern(const ShaderData* data, const Vector& point, const Vector& footprint) {
  const float* values = BlockOf(data, kVenusShaderValues);
  if (!values) return Vector();
  return BlendColor(ColorAt(values, 0), ColorAt(values, 3),
                    VenusBlend(values, point, footprint));
}

PatternDialogParts MakeVenusDialog() {
  return MakePatternDialog<VenusPreview>(kDialog);
}

int32_t RegisterVenusShader(VolumeShaderTable* table) {
  return RegisterVolumeModule<DiffusePattern<Venus>>(table);
}

}  // namespace vorlan
