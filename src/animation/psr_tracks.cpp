#include "animation/psr_tracks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/math/vector.h"
#include "platform/os/hook.h"
#include "platform/os/res_string.h"
#include "scene/documents/document.h"
#include "scene/list_unlinks.h"
#include "scene/scene_object.h"
#include "scene/tracks/key_edits.h"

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

Hook<ValuesTangentsDialog> valuesTangentsDialog;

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

int32_t PSRChannelKey::Edit(DialogWindow* window) {
  Document* document = GetDocument();
  const ValuesTangentsDialog dialog = valuesTangentsDialog.Get();
  if (!document || !dialog) return 0;
  Vector value = data.value;
  Vector left = data.left;
  Vector right = data.right;
  const int32_t result = dialog(document, window, &value, &left, &right, GetTrackType() - TRACK_POSITION);
  if (result == 1) {
    NoteKeyEdit();
    data.value = value;
    data.left = left;
    data.right = right;
  }
  return result;
}

ValuesTangentsDialog SetValuesTangentsDialog(ValuesTangentsDialog dialog) {
  return valuesTangentsDialog.Set(dialog);
}

int32_t PSRChannelKey::SetFromObject() {
  SceneObject* object = GetObject();
  if (!object) return 0;
  NoteKeyEdit();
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

namespace {

// The range a..b of a sequence's path and the bounds of its segments.
struct PathRange {
  Time a;
  Time b;
  std::vector<Time> bounds;
};

// The keys' span, or for a soft sequence one pass with the stretches before the
// first and after the last key. False when the range is empty.
bool GetPathRange(Sequence* sequence, PathRange* range) {
  Key* first = sequence->GetFirstKey();
  Key* last = sequence->GetLastKey();
  range->a = first->GetTime();
  range->b = last->GetTime();
  if (sequence->GetSoft()) {
    range->a = sequence->GetStart();
    range->b = sequence->GetEnd();
    if (Time::NotEqual(first->GetTime(), range->a)) range->bounds.push_back(range->a);
  }
  for (Key* key = first; key; key = key->GetNext()) range->bounds.push_back(key->GetTime());
  if (sequence->GetSoft() && Time::NotEqual(last->GetTime(), range->b)) range->bounds.push_back(range->b);
  return Time::NotEqual(range->a, range->b);
}

thread_local int64_t pathSamples = 0;
thread_local int64_t pathChecks = 0;

// Cumulative path length at evenly spaced times of every segment.
std::vector<PathEntry> SamplePath(Sequence* sequence, const PathRange& range) {
  const size_t segments = range.bounds.size() - 1;
  std::vector<PathEntry> table;
  table.reserve(segments * kPathSamples + 1);
  Vector previous, point, step;
  Track::EvaluateVector(previous, sequence, range.a, 0);
  float sum = 0.0f;
  for (size_t i = 0; i < segments; ++i) {
    Time width, stepTime;
    Time::Sub(width, range.bounds[i + 1], range.bounds[i]);
    Time fraction;
    fraction.Set(1, kPathSamples);
    Time::Mul(stepTime, width, fraction);
    const int32_t samples = i + 1 == segments ? kPathSamples + 1 : kPathSamples;
    for (int32_t j = 0; j < samples; ++j) {
      Time sample, count;
      count.Set(j, 1);
      Time::Mul(sample, stepTime, count);
      Time::Add(sample, range.bounds[i], sample);
      Track::EvaluateVector(point, sequence, sample, 0);
      sum += Vector::Length(VectorSub(step, point, previous));
      table.push_back({sum, sample.Get()});
      previous = point;
    }
  }
  pathSamples += int64_t(table.size()) + 1;
  return table;
}

bool SameBits(float a, float b) {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

bool SameTime(const Time& a, const Time& b) {
  return SameBits(a.GetNumerator(), b.GetNumerator()) && SameBits(a.GetDenominator(), b.GetDenominator());
}

bool SameVector(const Vector& a, const Vector& b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

// What the sampling of one key reads.
struct SampledKey {
  const Key* key;
  Time time;
  bool psr;
  PSRKeyData data;

  explicit SampledKey(const Key* k) : key(k), time(k->GetTime()), psr(PSRKeyData::Of(k) != nullptr) {
    if (psr) data = *PSRKeyData::Of(k);
  }
  bool Matches(const Key* k) const {
    if (k != key || !SameTime(k->GetTime(), time)) return false;
    const PSRKeyData* now = PSRKeyData::Of(k);
    if ((now != nullptr) != psr) return false;
    return !now || (SameVector(now->value, data.value) && SameVector(now->left, data.left) &&
                    SameVector(now->right, data.right));
  }
};

// What moves whenever a key, a list or the document changes.
struct EditStamp {
  uint64_t keyEdits = 0;
  uint64_t inserts = 0;
  uint64_t unlinks = 0;
  uint64_t serial = 0;

  static EditStamp Now(Document* document) {
    return {KeyEditCount(), ListInsertCount(), ListUnlinkCount(), document ? document->GetChangeSerial() : 0};
  }
  bool operator==(const EditStamp&) const = default;
};

// A sampled path with everything its samples were taken from. While the edit
// stamp stands it is used as it is; once it moved (a key read for writing, a
// view drawing the path, any node put into or taken out of a list) the inputs
// are compared before the path is sampled again.
struct SampledPath {
  EditStamp stamp;
  Time start;
  Time end;
  int32_t soft = 0;
  int32_t fps = 0;
  std::vector<SampledKey> keys;
  bool empty = false;
  PathRange range;
  std::vector<PathEntry> table;

  bool SameSpan(Sequence* sequence, int32_t documentFps) const {
    return SameTime(start, sequence->GetStart()) && SameTime(end, sequence->GetEnd()) &&
           soft == sequence->GetSoft() && fps == documentFps;
  }
  bool SameKeys(Sequence* sequence) const {
    const Key* key = sequence->GetFirstKey();
    for (const SampledKey& kept : keys) {
      if (!key || !kept.Matches(key)) return false;
      key = key->GetNext();
    }
    return key == nullptr;
  }
};

// Per thread, since workers evaluate their own copies of a document.
thread_local std::unordered_map<const Sequence*, SampledPath> sampledPaths;
thread_local uint64_t sampledPathsUnlinks = 0;
// Beyond this many sequences the kept paths are dropped and sampled again.
constexpr size_t kMaxSampledPaths = 4096;

// The sampled path of a sequence with two keys, sampled again whenever what it
// reads differs from what it was sampled from.
const SampledPath& SampledPathOf(Sequence* sequence) {
  // A sequence outside a document samples as standing still.
  Document* document = sequence->GetDocument();
  const int32_t fps = document ? document->GetFps() : 0;
  const EditStamp stamp = EditStamp::Now(document);
  auto found = sampledPaths.find(sequence);
  if (found != sampledPaths.end()) {
    SampledPath& kept = found->second;
    const bool span = kept.SameSpan(sequence, fps);
    if (span && kept.stamp == stamp) return kept;
    ++pathChecks;
    if (span && kept.SameKeys(sequence)) {
      kept.stamp = stamp;
      return kept;
    }
  }
  if (found == sampledPaths.end()) {
    // A new sequence: paths of freed ones go when anything left a list since.
    if (sampledPathsUnlinks != ListUnlinkCount() || sampledPaths.size() >= kMaxSampledPaths) sampledPaths.clear();
    sampledPathsUnlinks = ListUnlinkCount();
  }
  SampledPath& path = sampledPaths[sequence];
  path = SampledPath();
  path.stamp = stamp;
  path.start = sequence->GetStart();
  path.end = sequence->GetEnd();
  path.soft = sequence->GetSoft();
  path.fps = fps;
  for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) path.keys.emplace_back(key);
  path.empty = !GetPathRange(sequence, &path.range);
  if (!path.empty) path.table = SamplePath(sequence, path.range);
  return path;
}

bool HasTwoKeys(Sequence* sequence) {
  Key* first = sequence->GetFirstKey();
  return first && first->GetNext();
}

}  // namespace

int64_t PathSamplesTaken() {
  return pathSamples;
}

int64_t PathInputChecks() {
  return pathChecks;
}

float GetPathLength(Sequence* sequence) {
  PathRange range;
  if (!HasTwoKeys(sequence) || !sequence->GetDocument() || !GetPathRange(sequence, &range)) return 0.0f;
  return SamplePath(sequence, range).back().length;
}

Time MapTimeToPathLength(Track* track, Sequence* sequence, const Time& t) {
  if (sequence->GetTimeKeyCount() < 2 || !track->GetDocument() || !HasTwoKeys(sequence)) return t;
  const SampledPath& path = SampledPathOf(sequence);
  if (path.empty) return t;
  const PathRange& range = path.range;
  const std::vector<PathEntry>& table = path.table;

  // The time at which the curve's fraction of the whole path is reached; past the
  // range the table's last time. Lengths never fall, so the first entry from the
  // second on that reaches the target is found by halving.
  Time offset, span;
  Time::Sub(offset, t, range.a);
  Time::Sub(span, range.b, range.a);
  const float target = offset.Get() / span.Get() * table.back().length;
  const auto reached = std::lower_bound(table.begin() + 1, table.end(), target,
                                        [](const PathEntry& entry, float value) { return entry.length < value; });
  if (reached == table.end()) return Seconds(table.back().time);
  const PathEntry& lower = *(reached - 1);
  const PathEntry& upper = *reached;
  const float rise = upper.length - lower.length;
  // A path of no length leaves every time equally good.
  float u = rise > 0.0f ? (target - lower.length) / rise : 0.0f;
  u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
  Time result;
  return Time::Add(result, Seconds(lower.time), Seconds((upper.time - lower.time) * u));
}

}  // namespace vorlan
