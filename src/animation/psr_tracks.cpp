#include "animation/psr_tracks.h"

#include <cmath>
#include <vector>

#include "platform/math/vector.h"
#include "platform/os/res_string.h"
#include "scene/document.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

// Display names in the string table.
enum : int32_t {
  kNameScale = 6139,
  kNameDirection = 6140,
  kNamePosition = 6156,
};

// Samples of the path per segment between keys.
constexpr int32_t kPathSamples = 20;

struct PathEntry {
  float length;  // travelled so far
  float time;    // seconds
};

Time Seconds(double seconds) {
  Time t;
  t.SetSeconds(seconds);
  return t;
}

}  // namespace

void PSRTrack::Animate(Document*, SceneObject* object, const Time& time) {
  Vector value;
  if (object && Evaluate(time, &value.x)) Apply(object, value);
}

int32_t PSRTrack::GetBaseType() {
  return GetType();
}

int32_t PSRTrack::GetSequenceType() {
  return GetType() + 100;
}

int32_t PSRTrack::GetKeyType() {
  return GetType() + 200;
}

int32_t PSRTrack::GetPass() {
  return 0;
}

int32_t PSRTrack::HasPSRKeys() {
  return 1;
}

int32_t PSRTrack::EvaluateSequence(Sequence* sequence, const Time& time, float* out) {
  Vector value;
  EvaluateVector(value, sequence, MapTimeToPathLength(this, sequence, time), 0);
  out[0] = value.x;
  out[1] = value.y;
  out[2] = value.z;
  return 1;
}

void PositionTrack::GetName(char* buffer) {
  LoadResString(kNamePosition, buffer);
}
int32_t PositionTrack::GetType() {
  return TRACK_POSITION;
}
int32_t PositionTrack::MovesPosition() {
  return 1;
}
void PositionTrack::Apply(SceneObject* object, const Vector& value) {
  object->SetPosition(value.x, value.y, value.z);
}

void ScaleTrack::GetName(char* buffer) {
  LoadResString(kNameScale, buffer);
}
int32_t ScaleTrack::GetType() {
  return TRACK_SCALE;
}
int32_t ScaleTrack::MovesScale() {
  return 1;
}
void ScaleTrack::Apply(SceneObject* object, const Vector& value) {
  object->SetScale(value.x, value.y, value.z);
}

void DirectionTrack::GetName(char* buffer) {
  LoadResString(kNameDirection, buffer);
}
int32_t DirectionTrack::GetType() {
  return TRACK_DIRECTION;
}
int32_t DirectionTrack::MovesRotation() {
  return 1;
}
void DirectionTrack::Apply(SceneObject* object, const Vector& value) {
  object->SetRotation(value.x, value.y, value.z);
}

int32_t PSRChannelKey::GetType() {
  return GetTrackType() + 200;
}

int32_t PSRChannelKey::Edit(DialogWindow*) {
  return 0;
}

int32_t PSRChannelKey::SetFromObject() {
  SceneObject* object = GetObject();
  if (!object) return 0;
  data.value = Channel(object);
  return 1;
}

int32_t PositionKey::GetTrackType() {
  return TRACK_POSITION;
}
const Vector& PositionKey::Channel(SceneObject* object) {
  return object->GetPosition();
}

ScaleKey::ScaleKey() {
  data.value = Vector(1.0f, 1.0f, 1.0f);
}
int32_t ScaleKey::GetTrackType() {
  return TRACK_SCALE;
}
const Vector& ScaleKey::Channel(SceneObject* object) {
  return object->GetScale();
}

int32_t DirectionKey::GetTrackType() {
  return TRACK_DIRECTION;
}
const Vector& DirectionKey::Channel(SceneObject* object) {
  return object->GetRotation();
}

Time MapTimeToPathLength(Track* track, Sequence* sequence, const Time& t) {
  if (sequence->GetTimeKeyCount() < 2 || !track->GetDocument() || sequence->GetKeyCount() < 2) return t;

  // The range and its segments: the keys' span, or for a soft sequence one pass
  // with the stretches before the first and after the last key.
  Key* first = sequence->GetFirstKey();
  Key* last = sequence->GetLastKey();
  Time a = first->GetTime();
  Time b = last->GetTime();
  std::vector<Time> bounds;
  if (sequence->GetSoft()) {
    a = sequence->GetStart();
    b = sequence->GetEnd();
    if (Time::NotEqual(first->GetTime(), a)) bounds.push_back(a);
  }
  for (Key* key = first; key; key = key->GetNext()) bounds.push_back(key->GetTime());
  if (sequence->GetSoft() && Time::NotEqual(last->GetTime(), b)) bounds.push_back(b);
  if (Time::Equal(a, b)) return t;

  // Cumulative path length at evenly spaced times of every segment.
  const size_t segments = bounds.size() - 1;
  std::vector<PathEntry> table;
  table.reserve(segments * kPathSamples + 1);
  Vector previous, point, step;
  Track::EvaluateVector(previous, sequence, a, 0);
  float sum = 0.0f;
  for (size_t i = 0; i < segments; ++i) {
    Time width, stepTime;
    Time::Sub(width, bounds[i + 1], bounds[i]);
    Time fraction;
    fraction.Set(1, kPathSamples);
    Time::Mul(stepTime, width, fraction);
    const int32_t samples = i + 1 == segments ? kPathSamples + 1 : kPathSamples;
    for (int32_t j = 0; j < samples; ++j) {
      Time sample, count;
      count.Set(j, 1);
      Time::Mul(sample, stepTime, count);
      Time::Add(sample, bounds[i], sample);
      Track::EvaluateVector(point, sequence, sample, 0);
      sum += Vector::Length(VectorSub(step, point, previous));
      table.push_back({sum, sample.Get()});
      previous = point;
    }
  }

  // The time at which the curve's fraction of the whole path is reached.
  Time offset, span;
  Time::Sub(offset, t, a);
  Time::Sub(span, b, a);
  const float target = offset.Get() / span.Get() * table.back().length;
  size_t found = 1;
  while (found < table.size() && table[found].length < target) ++found;
  if (found == table.size()) return Seconds(table.back().time);
  const PathEntry& lower = table[found - 1];
  const PathEntry& upper = table[found];
  const float rise = upper.length - lower.length;
  float u = rise > 0.0f ? (target - lower.length) / rise : 0.0f;
  u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
  Time result;
  return Time::Add(result, Seconds(lower.time), Seconds((upper.time - lower.time) * u));
}

}  // namespace vorlan
