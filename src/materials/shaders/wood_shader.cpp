/*
 * Colours a point in texture space by its place between two rings around the z axis. WoodPattern
 * checks the block, lets WoodColors pick two colours by preset and blends them by the value of
 * WoodRamp. The registered module and the dialog's preview both go through WoodPattern. WoodDialog
 * edits the block that the preview samples, so it stops the preview before it writes the preset.
 */
#include "materials/shaders/wood_shader.h"

#include <cmath>
#include <iterator>

#include "materials/noise/fractal_noise.h"
#include "materials/shading/shading_record.h"
#include "scene/material.h"

namespace vorlan {
namespace {

using enum RangeCheck;

constexpr int32_t kPresetIndex = 10;
constexpr int32_t kPresetCount = 5;

// Light colour first, dark second, in 1/255 steps; preset 0 takes the user's.
constexpr int32_t kPresetBytes[kPresetCount][6] = {
    {0, 0, 0, 0, 0, 0},
    {112, 66, 32, 70, 44, 26},       // Walnut
    {152, 55, 31, 81, 43, 21},       // Mahogany
    {128, 62, 25, 62, 32, 14},       // Jacaranda
    {254, 228, 183, 225, 186, 145},  // Pinewood
};

// The second number of a row is its index in the block, and a colour takes three reals. The preset
// at index 10 has no row, so WoodDialog carries it between block and combo.
const ShaderField kFields[] = {
    ColorField(1385, 0, 1298), ColorField(1386, 3, 1029),
    RealField(1393, 6),        RealField(1394, 7),
    RealField(1395, 8),        {1398, 9, SHADER_FIELD_REAL, 0.0f, 3.0f, 1, kWithin, 0.0, 3.0, 0, 0},
};
const ShaderDialogTable kDialog = {432, kFields, int32_t(std::size(kFields)), 0};

// The preset index, or -1 for a value that names none (NaN included).
int32_t PresetOf(const float* values) {
  const float preset = values[kPresetIndex];
  // Testing the range as a float keeps the cast defined. The cast truncates towards zero, so 4.9
  // gives 4 and -0.5 gives 0, the user's colours.
  return preset > -1.0f && preset < float(kPresetCount) ? int32_t(preset) : -1;
}

// The preset is a real in the block, edited through the combo; a colour pick
// makes the user's colours count.
class WoodDialog : public ShaderDialog {
 public:
  using ShaderDialog::ShaderDialog;

  bool ChooseColor(Vector* color) override {
    const bool chosen = ShaderDialog::ChooseColor(color);
    // Stays set once a pick succeeds, so a later cancelled one within the same command cannot
    // clear it.
    picked_ = picked_ || chosen;
    return chosen;
  }

  int32_t OnCommand(int32_t id) override {
    float* values = GetShaderData() ? GetShaderData()->values : nullptr;
    if (!BlockOf(GetShaderData(), kWoodShaderValues)) return ShaderDialog::OnCommand(id);
    if (id == kWoodPresetItem) {
      SetPreset(values, GetSelection(kWoodPresetItem));
      return 1;
    }
    if (id == kIdOk) {
      const int32_t selected = GetSelection(kWoodPresetItem);
      // The preview thread samples these values.
      StopPreview();
      if (selected >= 0) values[kPresetIndex] = float(selected);
      return ShaderDialog::OnCommand(id);
    }
    // Cleared before the base class runs the command, so the test below sees only a pick made
    // during this call.
    picked_ = false;
    const int32_t result = ShaderDialog::OnCommand(id);
    if (picked_) {
      SetPreset(values, 0);
      ShaderDialog::SetSelection(kWoodPresetItem, 0);
    }
    return result;
  }

 protected:
  void WriteFields() override {
    ShaderDialog::WriteFields();
    if (const float* values = BlockOf(GetShaderData(), kWoodShaderValues)) {
      ShaderDialog::SetSelection(kWoodPresetItem, PresetOf(values));
    }
  }

 private:
  void SetPreset(float* values, int32_t preset) {
    if (preset < 0) return;
    StopPreview();
    values[kPresetIndex] = float(preset);
    RestartPreview();
  }

  bool picked_ = false;
};

struct WoodPreview : ShaderPreviewThread {
  // Ends in this destructor because, once it is over, PreviewSampler no longer resolves to this
  // type.
  ~WoodPreview() override { End(); }
  Vector* PreviewSampler(Vector* out, float u, float v, float) override {
    *out = WoodPattern(data, PreviewPlanePoint(u, v), Vector());
    return out;
  }
};

struct Wood {
  static constexpr int32_t kId = kWoodShaderId;
  static constexpr int32_t kFlags = VOL_COLOR | VOL_SHADOW | VOL_FILTERED;
  // Index 10 holds preset 1, so these defaults show Walnut; the white and black count only under
  // preset 0.
  static constexpr float kDefaults[kWoodShaderValues] = {1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1};
  static constexpr auto MakeDialog = MakeWoodDialog;
  static constexpr auto Pattern = WoodPattern;
};

}  // namespace

float WoodRamp(const float* values, const Vector& point, const Vector& footprint) {
  const float xf = values[6], yf = values[7], zf = values[8];
  const float a = xf * point.x, b = yf * point.y, c = zf * point.z;
  const float r = std::sqrt(a * a + b * b);
  if (r == 0.0f) return 0.0f;
  const float n =
      FootprintOctaves(0.3f, footprint.z * zf + footprint.y * yf + footprint.x * xf, 5.0f);
  const float q = a / r;
  // Rounding can push q just past 1 or -1, where acos gives NaN. The angle runs from 0 to pi, so b
  // and -b get the same noise.
  const float angle = q >= 1.0f ? 0.0f : q <= -1.0f ? 3.1415927f : std::acos(q);
  const float noise = FractalNoise(2.0f * angle, 0.5f + 0.25f * c, 0.0f, n, 0);
  // Without noise, 15 rings fit in one unit of radius: r 0.31 gives g 4.65 and f 0.65; with n at
  // 1.5, k is 0.5 and the ramp 0.575.
  const float g = r * (15.0f + 2.25f * values[9] * noise);
  const float f = g - std::floor(g);
  // Few octaves left: the rings flatten towards the mean of the two colours.
  const float k = n > 3.0f ? 1.0f : float(0.3333333333333333 * n);
  return k * (f - 0.5f) + 0.5f;
}

void WoodColors(const float* values, Vector* light, Vector* dark) {
  const int32_t preset = PresetOf(values);
  if (preset == 0) {
    *light = ColorAt(values, 0);
    *dark = ColorAt(values, 3);
  } else if (preset > 0) {
    const int32_t* bytes = kPresetBytes[preset];
    *light = Vector(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f);
    *dark = Vector(bytes[3] / 255.0f, bytes[4] / 255.0f, bytes[5] / 255.0f);
  } else {
    *light = *dark = Vector();
  }
}

Vector WoodPattern(const ShaderData* data, const Vector& point, const Vector& footprint) {
  const float* values = BlockOf(data, kWoodShaderValues);
  if (!values) return Vector();
  Vector light, dark;
  WoodColors(values, &light, &dark);
  return BlendColor(dark, light, WoodRamp(values, point, footprint));
}

PatternDialogParts MakeWoodDialog() {
  return MakePatternDialog<WoodPreview, WoodDialog>(kDialog);
}

int32_t RegisterWoodShader(VolumeShaderTable* table) {
  // The mean colours are the user's, whatever the preset.
  return RegisterVolumeModule<DiffusePattern<Wood>>(table);
}

}  // namespace vorlan
