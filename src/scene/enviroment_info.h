#pragma once
// The record of the environment object and of environment keys: ambient light,
// fog, and a sun given by place and time (SunData). The member names are the
// ones scripts see.
#include <cstddef>
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

class DataStream;
class RemapTable;
class SceneObject;

struct SunData {
  float latitude = 0.8901179f;  // radians, 51 degrees
  int32_t hour = 12;
  int32_t day = 21;
  int32_t month = 9;
  int32_t minutes = 0;
  int32_t shadow = 1;
};

class EnviromentInfo {
 public:
  static constexpr int32_t kValueCount = 11;

  EnviromentInfo() = default;

  void CopyTo(EnviromentInfo* destination, RemapTable* table) const;
  static int32_t GetVersion() { return 0; }
  // Nothing for a negative level; 1 (a short record leaves the stream's error).
  int32_t Read(DataStream* stream, int32_t level);
  void Write(DataStream* stream) const;

  static int32_t GetValueCount() { return kValueCount; }
  // Colours, strengths, distance, time of day in hours, latitude.
  void GetValues(float* out) const;
  // Clamped; a value that is no number keeps its field.
  void SetValues(const float* values);

  // Fields in their stored order.
  Vector diffuse_color{1.0f, 1.0f, 1.0f};
  Vector fog_color{1.0f, 1.0f, 1.0f};
  float diffuse_strength = 0.0f;
  float fog_strength = 1.0f;
  float distance = 10000.0f;  // of the fog
  SunData sun;
  int32_t fog_active = 0;
  int32_t sun_active = 0;
};

static_assert(sizeof(SunData) == 24);
static_assert(sizeof(EnviromentInfo) == 68);
static_assert(offsetof(EnviromentInfo, sun) == 36);
static_assert(offsetof(EnviromentInfo, sun_active) == 64);

// A parallel light named "Sun" placed in the sky by latitude, date and time and
// coloured by the air it shines through; the caller owns it. Null when the sun is
// at or below the horizon, for a latitude that is no finite number, or when no
// light object can be made.
SceneObject* CreateSunLight(const SunData& sun);

}  // namespace vorlan
