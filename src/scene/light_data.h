#pragma once
// Every parameter of a light: colour and intensity, falloff, spot cone, shadow,
// visible light and the lens effects (glows, beams, a ring and reflexes). One plain
// record of fixed layout held by light objects and light keys; the member names
// are the ones scripts see.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

class DataStream;

struct LensGlow {
  float size = 0.0f;
  float r = 0.0f;
  Vector color;
  int32_t type = 0;  // 0 inactive, 1..4
};

struct LensBeam {
  int32_t random_distribution = 0;
  int32_t random_length = 0;
  int32_t star_like = 0;
  int32_t beams = 0;
  int32_t breaks = 0;
  float size = 0.0f;
  float r = 0.0f;
  float width = 0.0f;
  float thickness = 0.0f;
  float angle = 0.0f;
  Vector color;
  int32_t type = 0;  // 0 inactive, 1 manual, 2..6
};

struct LensReflex {
  float position = 0.0f;  // along the line through the picture centre; 0 at the light
  float size = 0.0f;
  Vector color;
  int32_t type = 0;  // shape 0..13
};

enum : int32_t {
  SHD_NONE = 0,
  SHD_SOFT = 1,
  SHD_HARD = 2,
};

class LightData {
 public:
  static constexpr int32_t kGlowCount = 5;
  static constexpr int32_t kReflexCount = 40;
  static constexpr int32_t kBeamCount = 5;
  static constexpr int32_t kValueCount = 289;

  // The defaults, with the Default lens elements stored but no lens preset chosen.
  LightData();

  // Fills the lens elements from a glow and a reflex preset; 1 (Manual) leaves
  // that side as it is. The preset indices are not stored.
  void SetLensPresets(int32_t glowPreset, int32_t reflexPreset);
  // The shape of a beam for a Beam Editor type; size, R, colour and type stay.
  void InitGlowElement(int32_t beam, int32_t type);

  static int32_t GetVersion() { return 3; }
  // Level 0 and up; fields of later levels keep their values. Counts, presets and
  // modes that index tables are brought into their ranges. 1.
  int32_t Read(DataStream* stream, int32_t level);
  // At the current version.
  void Write(DataStream* stream) const;

  static int32_t GetValueCount() { return kValueCount; }
  void ToValues(float* out) const;
  // Each value clamped to its field's range; the longs and flags stay.
  void FromValues(const float* values);

  Vector color{1.0f, 1.0f, 1.0f};
  Vector rad{100.0f, 100.0f, 100.0f};
  float distance = 8000.0f;
  float angle = 0.5236f;
  float strength = 1.0f;
  float radius = 100.0f;
  float glow_strength = 1.0f;
  float reflex_strength = 1.0f;
  float brightness = 0.5f;
  float rate = 10.0f;
  float bias = 0.05f;
  float glow_r = 1.0f;
  float reflex_r = 1.0f;
  int32_t decay = 0;
  int32_t shadowmap = SHD_NONE;
  int32_t mapsize = 1;
  int32_t reflex_count = 14;
  int32_t glow_preset = 0;
  int32_t reflex_preset = 0;
  int32_t use_light_parameters = 1;
  int32_t fade_behind_objects = 1;
  int32_t fade_approaching_objects = 0;
  int32_t fade_near_border = 0;
  int32_t spot = 0;
  int32_t decrease = 1;
  int32_t parallel = 0;
  int32_t softlight = 1;
  int32_t nolight = 0;
  float dust = 0.0f;
  float sampledistance = 75.0f;
  int32_t volumetric = 0;
  float display_length = 500.0f;
  LensGlow glows[kGlowCount];
  LensReflex reflexes[kReflexCount];
  LensBeam beams[kBeamCount];
  float ring_size = 0.1f;
  float ring_r = 1.0f;
  Vector ring_color{0.25f, 0.0f, 0.0f};
  int32_t ring_type = 1;

 private:
  void ClampIndices();
};

// The most reflexes MakeRandomReflexes makes.
int32_t GetMaxRandomReflexes();
// min(wanted, 150) reflexes strung along the line through the picture centre,
// the same on every call; random type 0, 1, 2 gives lens types 3, 7, 4 (type 2
// twice the sizes of type 0), other types keep position, size and lens type.
// The count goes to *count and is returned.
int32_t MakeRandomReflexes(LensReflex* elements, int32_t randomType, int32_t* count, int32_t wanted);

}  // namespace vorlan
