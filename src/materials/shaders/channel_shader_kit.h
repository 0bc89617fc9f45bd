#pragma once
// What the built-in channel shader modules share: reading their record out of a
// parameter block that may come from any file, the defaults, the registration of
// their table, the dialog rows of their fields and the Edit word over a preview
// thread that samples through the module's own colour function.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "materials/noise/octave_weights.h"
#include "materials/shaders/shader_dialog.h"
#include "materials/shaders/shader_interface.h"
#include "platform/math/vector.h"

namespace vorlan::channel_shader_kit {

// Reals of the dialogs are stored within 0 .. kMaxReal.
inline constexpr float kMaxReal = 10000000.0f;

// A record of Count reals laid over the block; false (and nothing read) when the
// block is missing or shorter. The values themselves may be anything.
template <int32_t Count>
bool ReadRecord(const ShaderData* data, float (&out)[Count]) {
  if (!data || !data->values || data->count < Count) return false;
  std::memcpy(out, data->values, sizeof out);
  return true;
}

template <int32_t Count>
void WriteDefaults(ShaderData* data, const float (&defaults)[Count]) {
  if (data && data->values && data->count >= Count) std::memcpy(data->values, defaults, sizeof defaults);
}

// Any component that is not a finite number makes the colour black, so damaged
// blocks never hand NaN to the renderer.
inline void FiniteOrBlack(Vector* color) {
  if (!std::isfinite(color->x) || !std::isfinite(color->y) || !std::isfinite(color->z)) *color = Vector();
}

// NaN gives low.
inline float Clamp(float value, float low, float high) {
  if (!(value >= low)) return low;
  return value > high ? high : value;
}

// The noise octaves a footprint leaves: scale / footprint, 100 for a zero
// footprint, never more than limit. A footprint that is not finite leaves none.
inline float FootprintOctaves(float scale, float footprint, float limit) {
  if (footprint == 0.0f) return limit < 100.0f ? limit : 100.0f;
  const float octaves = scale / footprint;
  return octaves < limit ? octaves : std::isnan(octaves) ? 0.0f : limit;
}

inline Vector Mix(const Vector& from, const Vector& to, float t) {
  return Vector(from.x + t * (to.x - from.x), from.y + t * (to.y - from.y), from.z + t * (to.z - from.z));
}

// The table with the module's words, registered under its id.
int32_t RegisterChannelTable(ChannelShaderTable* table, int32_t id, const ChannelShaderTable& words);

// Dialog rows: a real shown and read as typed (0 .. high), a percent (0 .. high) and
// a colour button with its swatch. Each edit restarts the preview.
constexpr ShaderField RealField(int32_t item, int32_t index, float high = kMaxReal) {
  return {item, index, SHADER_FIELD_REAL, 0.0f, high, 1, RangeCheck::kWithin, 0.0, double(high),
          0, 0};
}
constexpr ShaderField PercentField(int32_t item, int32_t index, float high = 1.0f) {
  return {item, index, SHADER_FIELD_PERCENT, 0.0f, high, 1, RangeCheck::kWithin, 0.0,
          100.0 * double(high), 0, 0};
}
constexpr ShaderField ColorField(int32_t button, int32_t index, int32_t swatch) {
  return {button, index, SHADER_FIELD_COLOR, 0.0f, 1.0f, 1, {}, 0.0, 0.0, swatch, 0};
}
// An angle stored in radians (0 .. kMaxReal), tested in degrees on OK.
constexpr ShaderField DegreeField(int32_t item, int32_t index) {
  return {item, index, SHADER_FIELD_DEGREE, 0.0f, kMaxReal, 1, RangeCheck::kWithin, 0.0,
          double(kMaxReal), 0, 0};
}
// A whole number stored as a real: clamped to low .. high while typed, tested
// against okLow .. okHigh on OK.
constexpr ShaderField WholeField(int32_t item, int32_t index, float low, float high, double okLow,
                                 double okHigh) {
  return {item, index, SHADER_FIELD_INTEGER, low, high, 1, RangeCheck::kWithin, okLow, okHigh, 0,
          0};
}
// The selection of a combo box, stored as a real.
constexpr ShaderField ComboField(int32_t item, int32_t index) {
  return {item, index, SHADER_FIELD_COMBO, 0.0f, 0.0f, 1, {}, 0.0, 0.0, 0, 0};
}
// A field whose OK test takes other limits than its live clamp.
constexpr ShaderField WithOkRange(ShaderField field, double low, double high) {
  field.a = low;
  field.b = high;
  return field;
}

// The dialog of a module whose block holds values derived from its fields:
// Derive runs after every edit of one of the input items, then the preview
// restarts with the derived values.
template <void (*Derive)(ShaderData*), int32_t... Inputs>
class DerivingShaderDialog : public ShaderDialog {
 public:
  using ShaderDialog::ShaderDialog;
  int32_t EditChanged(int32_t item) override {
    const int32_t result = ShaderDialog::EditChanged(item);
    const bool input = ((item == Inputs) || ...);
    if (input) {
      StopPreview();
      Derive(GetShaderData());
      RestartPreview();
    }
    return result;
  }
};

// A module's colour function as the preview and Sample call it.
using ChannelColorFunction = Vector* (*)(Vector* out, const ShaderData* data, float u, float v,
                                         float du, float dv, float time);

// The preview of a module: its colour function with a zero footprint and the
// dialog's time; flipped modules take v = y / H so that their pattern stands
// upright.
template <ChannelColorFunction Color, bool FlipV>
class ModulePreviewThread : public ShaderPreviewThread {
 public:
  ~ModulePreviewThread() override { End(); }
  Vector* PreviewSampler(Vector* out, float u, float v, float) override {
    return Color(out, data, u, FlipV ? 1.0f - v : v, 0.0f, 0.0f, extra);
  }
};

inline int32_t ReadyInit(ShaderCallRecord*) {
  return 1;
}

// Init of a module whose noise sums weigh their octaves from a table of its own:
// octaves + 1 weights for the module's kLacunarity and exponent kH. (The reals
// come from the module, since clang 14 takes no float template arguments.)
template <OctaveWeights* Weights, class Module>
int32_t InitWeights(ShaderCallRecord*) {
  InitOctaveWeights(Weights, Module::kOctaves, Module::kLacunarity, Module::kH);
  return 1;
}

// The block and dialog rows of a module of two colours over u and v
// frequencies: white to black, both frequencies 1.
struct TwoColourRecord {
  static constexpr float kDefaults[8] = {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
  static constexpr ShaderField kFields[] = {
      ColorField(1385, 0, 1298),
      ColorField(1386, 3, 1029),
      RealField(1393, 6),
      RealField(1394, 7),
  };
  static constexpr auto Init = ReadyInit;
};

// The dialog class of a module: its own Dialog when it names one.
template <typename Module>
struct ModuleDialog {
  using Type = ShaderDialog;
};
template <typename Module>
  requires requires { typename Module::Dialog; }
struct ModuleDialog<Module> {
  using Type = typename Module::Dialog;
};

// The six words of a module, described by a traits class with kId, kDefaults
// (the record's default values, whose count is DataSize), kDialog, kFlipV, Color
// and Init. Free has nothing to release: Init only fills module tables. A module
// may name its own Dialog class, and a Lookup (data, sample) for lookups that
// read more of the sample than u, v, the footprint and the time.
template <typename Module>
int32_t RegisterModule(ChannelShaderTable* table) {
  using Preview = ModulePreviewThread<Module::Color, Module::kFlipV>;
  ChannelShaderTable words;
  words.Init = Module::Init;
  words.Free = [](ShaderCallRecord*) {};
  words.Edit = [](ShaderData* data, ShaderCallRecord* call) {
    Preview thread;
    typename ModuleDialog<Module>::Type dialog(Module::kDialog, &thread);
    return RunShaderDialog(&dialog, data, call);
  };
  words.Defaults = [](ShaderData* data, ShaderCallRecord*) {
    WriteDefaults(data, Module::kDefaults);
    if constexpr (requires { Module::Derive(data); }) Module::Derive(data);
  };
  words.DataSize = [](ShaderData*, ShaderCallRecord*) { return int32_t(std::size(Module::kDefaults)); };
  words.Sample = [](ShaderData* data, ChannelSample* s, ShaderCallRecord*) {
    if constexpr (requires { Module::Lookup(data, s); }) {
      Module::Lookup(data, s);
    } else {
      Module::Color(&s->color, data, s->u, s->v, s->du, s->dv, s->time);
    }
  };
  return RegisterChannelTable(table, Module::kId, words);
}

}  // namespace vorlan::channel_shader_kit
