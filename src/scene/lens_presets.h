#pragma once
// The built-in lens presets as constant tables: which glows, beams and ring a glow
// preset switches on with which values, and the reflexes of a reflex preset.
// Elements a preset leaves out keep the base state SetLensPresets starts from.
#include <cstdint>

namespace vorlan {

struct LensRgb {
  float r, g, b;
};

// number 1..5 picks the element; 0 ends the list.
struct LensGlowEntry {
  int32_t number, type;
  float size, r;
  LensRgb color;
};

// An active beam (always Manual); its random and star flags stay those of the base.
struct LensBeamEntry {
  int32_t number, beams, breaks;
  float size, r, width, thickness, angle;
  LensRgb color;
};

struct GlowPreset {
  LensGlowEntry glows[4];
  LensBeamEntry beams[4];
  int32_t ringType;
  float ringSize;
  LensRgb ringColor;
};

struct LensReflexEntry {
  float position, size;
  LensRgb color;
  int32_t type;
};

inline constexpr int32_t kMaxPresetReflexes = 19;

struct ReflexPreset {
  int32_t count;
  float reflexR;
  LensReflexEntry reflexes[kMaxPresetReflexes];
};

inline constexpr int32_t kGlowPresetCount = 24;
inline constexpr int32_t kReflexPresetCount = 17;
// Tables start at the first preset with elements of its own (2, Default).
inline constexpr int32_t kFirstTablePreset = 2;
inline constexpr int32_t kLastTableReflexPreset = 13;

extern const GlowPreset kGlowPresets[kGlowPresetCount - kFirstTablePreset];
extern const ReflexPreset kReflexPresets[kLastTableReflexPreset - kFirstTablePreset + 1];

}  // namespace vorlan
