/*
 * Copies, stores and animates the environment record. Read and Write handle all thirteen fields in
 * one fixed order. GetValues and SetValues exchange eleven floats instead, with hour and minutes
 * joined into one time of day; day, month, shadow and the two active flags are not among them.
 * Values coming in are clamped field by field, while Read takes over what the stream gives.
 */
#include "scene/enviroment_info.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "scene/files/data_stream.h"

namespace vorlan {

namespace {

constexpr float kMinDistance = 0.001f;
constexpr float kMaxDistance = 10000000.0f;

// Values from keys or scripts may be anything; a value that is no number leaves
// the field as it was.
void SetClamped(float& field, float value, float low, float high) {
  // std::clamp would hand a NaN through, as it compares false with both limits. Infinities are
  // numbers here and end at a limit.
  if (!std::isnan(value)) field = std::clamp(value, low, high);
}

// Takes three consecutive floats. Each component is judged alone, so a NaN in one leaves the other
// two to be set.
void SetClamped(Vector& field, const float* values, float low, float high) {
  SetClamped(field.x, values[0], low, high);
  SetClamped(field.y, values[1], low, high);
  SetClamped(field.z, values[2], low, high);
}

void WriteVector(DataStream* stream, const Vector& v) {
  stream->WriteVector(v.x, v.y, v.z);
}

}  // namespace

void EnviromentInfo::CopyTo(EnviromentInfo* destination, RemapTable*) const {
  if (destination) *destination = *this;
}

// The calls must keep the order and types of those in Write, or all fields after the first
// difference are read from the wrong bytes.
int32_t EnviromentInfo::Read(DataStream* stream, int32_t level) {
  if (level < 0) return 1;
  stream->ReadVector(&diffuse_color);
  stream->ReadVector(&fog_color);
  stream->ReadReal(&diffuse_strength);
  stream->ReadReal(&fog_strength);
  stream->ReadReal(&distance);
  stream->ReadReal(&sun.latitude);
  stream->ReadLong(&sun.hour);
  stream->ReadLong(&sun.day);
  stream->ReadLong(&sun.month);
  stream->ReadLong(&sun.minutes);
  stream->ReadBool(&sun.shadow);
  stream->ReadBool(&fog_active);
  stream->ReadBool(&sun_active);
  return 1;
}

void EnviromentInfo::Write(DataStream* stream) const {
  WriteVector(stream, diffuse_color);
  WriteVector(stream, fog_color);
  stream->WriteReal(diffuse_strength);
  stream->WriteReal(fog_strength);
  stream->WriteReal(distance);
  stream->WriteReal(sun.latitude);
  stream->WriteLong(sun.hour);
  stream->WriteLong(sun.day);
  stream->WriteLong(sun.month);
  stream->WriteLong(sun.minutes);
  stream->WriteBool(sun.shadow);
  stream->WriteBool(fog_active);
  stream->WriteBool(sun_active);
}

void EnviromentInfo::GetValues(float* out) const {
  out[0] = diffuse_color.x;
  out[1] = diffuse_color.y;
  out[2] = diffuse_color.z;
  out[3] = fog_color.x;
  out[4] = fog_color.y;
  out[5] = fog_color.z;
  out[6] = diffuse_strength;
  out[7] = fog_strength;
  out[8] = distance;
  // 7 hours and 45 minutes become 7.75.
  out[9] = float(sun.hour) + float(sun.minutes) / 60.0f;
  out[10] = sun.latitude;
}

void EnviromentInfo::SetValues(const float* values) {
  SetClamped(diffuse_color, values, 0.0f, 1.0f);
  SetClamped(fog_color, values + 3, 0.0f, 1.0f);
  SetClamped(diffuse_strength, values[6], 0.0f, 1.0f);
  SetClamped(fog_strength, values[7], 0.0f, 1.0f);
  SetClamped(distance, values[8], kMinDistance, kMaxDistance);
  if (!std::isnan(values[9])) {
    // Clamped while still real, so no time overflows the longs.
    const double hours = values[9];
    // Hour and minutes are clamped separately: 25.5 gives hour 24 and minutes 30, and -0.5 gives 0
    // and 0, since its fraction of -30 minutes is raised to 0.
    const double whole = std::trunc(hours);
    sun.hour = int32_t(std::clamp(whole, 0.0, 24.0));
    // Infinity minus infinity is NaN, which would pass the clamp and has no defined conversion to
    // an integer.
    const double fraction = std::isinf(hours) ? 0.0 : hours - whole;
    sun.minutes = int32_t(std::clamp(fraction * 60.0, 0.0, 60.0));
  }
  SetClamped(sun.latitude, values[10], -float(std::numbers::pi / 2.0), float(std::numbers::pi / 2.0));
}

}  // namespace vorlan
