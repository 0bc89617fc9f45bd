/*
 * Computes marble veins from a fractal sum and a gradient noise, and offers them as a channel
 * shader and a lit volume shader. Both pattern functions read the block, turn the footprint into
 * an octave budget and meet in MarbleColor, which blends the two colours by MarbleThreshold.
 * Previews call the same pattern functions as the renderer. MarbleDialog edits the turbulence
 * apart from the field tables, because its stored value is offset by 1.
 */
#include "materials/shaders/marble_shader.h"

#include <cmath>
#include <iterator>

#include "materials/noise/fractal_noise.h"
#include "materials/noise/gradient_noise.h"
#include "materials/shading/render_services.h"
#include "materials/shading/shading_record.h"
#include "scene/material.h"

namespace vorlan {
namespace {

using enum RangeCheck;

// Places in the block; the turbulence sits at a different index in the two shaders, so the dialog
// takes it as a template argument.
constexpr int32_t kTurbulence2D = 8;
constexpr int32_t kTurbulence3D = 9;
constexpr int32_t kReflection = 10;
constexpr int32_t kHighlight = 11;

// Turbulence is left out of this table on purpose: a plain field would write it without the added
// 1.
const ShaderField kFields2D[] = {
    ColorField(1385, 0, 1298),
    ColorField(1386, 3, 1029),
    RealField(1393, 6),
    RealField(1394, 7),
};
const ShaderDialogTable kDialog2D = {438, kFields2D, int32_t(std::size(kFields2D)), 0};

// Reflection and highlight do not change the preview: no live clamp, only the
// check on OK.
const ShaderField kFields3D[] = {
    ColorField(1385, 0, 1298),
    ColorField(1386, 3, 1029),
    RealField(1397, 6),
    RealField(1395, 7),
    RealField(1396, 8),
    {1394, kReflection, SHADER_FIELD_PERCENT, 0.0f, 1.0f, 0, kWithin, 0.0, 100.0, 0, 1},
    {1390, kHighlight, SHADER_FIELD_REAL, 0.0f, channel_shader_kit::kMaxReal, 0, kWithin, 0.0,
     channel_shader_kit::kMaxReal, 0, 1},
};
const ShaderDialogTable kDialog3D = {430, kFields3D, int32_t(std::size(kFields3D)), 0};

// The turbulence is stored plus 1 and shown as (value - 1) in percent.
template <int32_t Item, int32_t Index>
class MarbleDialog : public ShaderDialog {
 public:
  using ShaderDialog::ShaderDialog;

  // While typing, the value is limited rather than rejected: 30 percent is stored as 1.3, 250
  // percent as 2, and a negative one as 1. Text that can't be read leaves the block as it was.
  int32_t EditChanged(int32_t item) override {
    if (item != Item) return ShaderDialog::EditChanged(item);
    float* value = Turbulence();
    float read = 0.0f;
    // A nonzero writing_ means WriteFields is filling the item itself; storing that echo would
    // feed the displayed, formatted value back into the block.
    if (writing_ || !value || !GetPercent(Item, &read)) return 1;
    // The block changes only between stopping and restarting the preview, so the new picture is
    // drawn with the new turbulence.
    StopPreview();
    *value = (read >= 1.0f ? 1.0f : read > 0.0f ? read : 0.0f) + 1.0f;
    RestartPreview();
    return 1;
  }

  // The base handles the command first and its result is what the caller gets. On OK the
  // turbulence is then checked strictly against 0 to 100 percent, unlike the limiting in
  // EditChanged; a failed check keeps the stored value.
  int32_t OnCommand(int32_t id) override {
    const int32_t result = ShaderDialog::OnCommand(id);
    float* value = Turbulence();
    if (id != kIdOk || !value) return result;
    float read = 0.0f;
    if (CheckPercent(Item, &read, RangeCheck::kWithin, 0.0, 100.0)) {
      *value = read + 1.0f;
    } else {
      RestartPreview();
    }
    return result;
  }

 protected:
  void WriteFields() override {
    ShaderDialog::WriteFields();
    if (const float* value = Turbulence()) {
      ++writing_;
      SetPercent(Item, *value - 1.0f);
      --writing_;
    }
  }

 private:
  // Null when there is no block or it is too short to hold Index; callers must test it before each
  // use.
  float* Turbulence() {
    ShaderData* data = GetShaderData();
    return data && data->values && data->count > Index ? data->values + Index : nullptr;
  }

  // Greater than 0 while WriteFields sets the item.
  int32_t writing_ = 0;
};

// The channel preview runs v downwards.
struct Marble2DPreview : ShaderPreviewThread {
  // End is called here and not left to the base destructor, because once that starts a virtual
  // call no longer reaches this PreviewSampler.
  ~Marble2DPreview() override { End(); }
  Vector* PreviewSampler(Vector* out, float u, float v, float) override {
    *out = Marble2DPattern(data, u, 1.0f - v, 0.0f, 0.0f);
    return out;
  }
};

struct Marble3DPreview : ShaderPreviewThread {
  ~Marble3DPreview() override { End(); }
  Vector* PreviewSampler(Vector* out, float u, float v, float) override {
    *out = Marble3DPattern(data, PreviewPlanePoint(u, v), Vector());
    return out;
  }
};

void Defaults2D(ShaderData* data, ShaderCallRecord*) {
  // White and black, frequencies 1, and a last value of 1 that means no turbulence.
  const float defaults[kMarble2DShaderValues] = {1, 1, 1, 0, 0, 0, 1, 1, 1};
  channel_shader_kit::WriteDefaults(data, defaults);
}

int32_t DataSize2D(ShaderData*, ShaderCallRecord*) {
  return kMarble2DShaderValues;
}

void Sample(ShaderData* data, ChannelSample* sample, ShaderCallRecord*) {
  sample->color = Marble2DPattern(data, sample->u, sample->v, sample->du, sample->dv);
}

void MeanColors3D(ShaderData* data, float* nine, ShaderCallRecord*) {
  const float* values = MeanOfTwoColours(data, kMarble3DShaderValues, nine);
  if (!values) return;
  // The last three of the nine hold the reflection as a grey.
  for (int32_t i = 0; i < 3; ++i) nine[6 + i] = values[kReflection];
}

void VolumeSample3D(ShaderData* data, ShadingRecord* record, ShaderCallRecord*) {
  const float* values = BlockOf(data, kMarble3DShaderValues);
  if (!values) return;
  const float r = values[kReflection];
  record->reflection.Fill(r);
  Vector diffuse, specular, light, lit;
  // The highlight setting goes to the illumination service, which returns diffuse and specular
  // apart so that only the diffuse part is tinted by the pattern.
  GetRenderServices().ComputeIllumination.Call(record, &diffuse, &specular, values[kHighlight]);
  const Vector pattern = Marble3DPattern(data, record->texturePoint, record->footprint);
  VectorAdd(light, record->ambient, diffuse);
  VectorMulComponents(lit, pattern, light);
  // The highlight goes on top of the weighted colour.
  lit.Scale(1.0f - r);
  VectorAdd(record->color, lit, specular);
}

struct Marble3D {
  static constexpr int32_t kId = kMarble3DShaderId;
  static constexpr int32_t kFlags = VOL_COLOR | VOL_REFLECTANCE | VOL_SHADOW | VOL_FILTERED;
  static constexpr float kDefaults[kMarble3DShaderValues] = {1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 0.15f, 50.0f};
  static constexpr auto Edit = EditPattern<MakeMarble3DDialog>;
  static constexpr auto MeanColors = MeanColors3D;
  static constexpr auto VolumeSample = VolumeSample3D;
};

// The veins at the scaled point p.
Vector MarbleColor(const float* values, const Vector& p, float n, float t) {
  // The callers allow up to 100 octaves; this is where the budget really ends.
  n = n > 6.0f ? 6.0f : n;
  const float f = FractalNoise(p.x, p.y, p.z, n, 1);
  // x and y are swapped and z is left out, so along z only the fractal sum changes the veins.
  const float g = GradientNoise(p.y, p.x, 0.0f);
  return BlendColor(ColorAt(values, 3), ColorAt(values, 0), MarbleThreshold(f, g, n, t));
}

}  // namespace

// The sine of m swings w about its middle, and a smoothstep between lo and hi turns w into the
// blend. With t = 1 and n at least 4, c is 1, the band is 0 .. 1 and w runs from 0.25 to 1.25,
// giving 0.156 at the low end and 1 from w = 1 up. A larger t widens the band and softens the
// contrast.
float MarbleThreshold(float f, float g, float n, float t) {
  const float m = f * t + 0.5f * (g + 1.0f);
  // Below 4 octaves the veins fade out: at n = 0 the sine drops away, w is 0.5 in the middle of
  // the band, and the result is an even 0.5.
  const float c = n > 4.0f ? 1.0f : n / 4.0f;
  const float w = c * (0.25f + 0.5f * float(std::sin(m * 15.707963267948966))) + 0.5f;
  const float lo = c - t;
  const float hi = t - c + 1.0f;
  // A band that is empty or reversed (t below 1 from a block) never divides.
  if (w < lo) return 0.0f;
  // Here w is at least lo, so if hi is not above lo this test holds as well and the division below
  // is never reached.
  if (w >= hi) return 1.0f;
  const float s = (w - lo) / (hi - lo);
  return (3.0f - 2.0f * s) * s * s;
}

Vector Marble2DPattern(const ShaderData* data, float u, float v, float du, float dv) {
  const float* values = BlockOf(data, kMarble2DShaderValues);
  if (!values) return Vector();
  const float uf = values[6], vf = values[7];
  // 0.06 is the volume shader's 0.3 divided by 5, the factor that scales u and v below, so both
  // shaders lose detail at the same footprint in noise space. With frequencies 1, du + dv = 0.02
  // leaves 3 octaves.
  const float n = FootprintOctaves(0.06f, du * uf + dv * vf, 100.0f);
  return MarbleColor(values, Vector(uf * u * 5.0f, vf * v * 5.0f, 0.0f), n, values[kTurbulence2D]);
}

Vector Marble3DPattern(const ShaderData* data, const Vector& point, const Vector& footprint) {
  const float* values = BlockOf(data, kMarble3DShaderValues);
  if (!values) return Vector();
  const float xf = values[6], yf = values[7], zf = values[8];
  // Each axis is weighted by its frequency, since a denser pattern runs out of visible detail
  // sooner.
  const float n =
      FootprintOctaves(0.3f, footprint.x * xf + footprint.y * yf + footprint.z * zf, 100.0f);
  return MarbleColor(values, Vector(xf * point.x, yf * point.y, zf * point.z), n,
                     values[kTurbulence3D]);
}

PatternDialogParts MakeMarble2DDialog() {
  // 1026 is the turbulence item of this dialog; the volume dialog uses 1399.
  return MakePatternDialog<Marble2DPreview, MarbleDialog<1026, kTurbulence2D>>(kDialog2D);
}

PatternDialogParts MakeMarble3DDialog() {
  return MakePatternDialog<Marble3DPreview, MarbleDialog<1399, kTurbulence3D>>(kDialog3D);
}

int32_t RegisterMarble2DShader(ChannelShaderTable* table) {
  return channel_shader_kit::RegisterChannelTable(table, kMarble2DShaderId,
                                                  {.Init = channel_shader_kit::ReadyInit,
                                                   .Free = [](ShaderCallRecord*) {},
                                                   .Edit = EditPattern<MakeMarble2DDialog>,
                                                   .Defaults = Defaults2D,
                                                   .DataSize = DataSize2D,
                                                   .Sample = Sample});
}

int32_t RegisterMarble3DShader(VolumeShaderTable* table) {
  return RegisterVolumeModule<Marble3D>(table);
}

}  // namespace vorlan
