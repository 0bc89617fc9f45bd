#include "scene/tracks/sequence.h"

#include <cmath>

#include "platform/math/vector.h"
#include "platform/os/debug_trace.h"
#include "scene/files/data_stream.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/list_unlinks.h"
#include "scene/node_clone.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/scene_object.h"
#include "scene/tracks/track.h"

namespace vorlan {

namespace {

void WrongSequenceType() {
  DebugTrace("Wrong sequence type");
}

// Bytes of one stored time key: its value vector, and its two tangents where
// they are stored too.
constexpr int32_t kStoredTimeKeySize = 12;
constexpr int32_t kStoredTangentsSize = 24;

// Where each thread's last key lookups in a sequence ended. A small table
// indexed by the sequence's address: a lookup whose slot another sequence took
// starts afresh, which is slower but right. The last two ends are
// kept, since a frame looks up both the track's time and the time its curve
// gives, and each of the two walks on from its own.
struct LookupHint {
  const Sequence* sequence = nullptr;
  Key* keys[2] = {};
  int32_t newest = 0;
  uint64_t unlinks = 0;
};
constexpr size_t kLookupHints = 64;
thread_local LookupHint lookupHints[kLookupHints];
thread_local int64_t lookupVisits = 0;

LookupHint& HintOf(const Sequence* sequence) {
  const uint64_t address = reinterpret_cast<uintptr_t>(sequence);
  return lookupHints[(address * 0x9E3779B97F4A7C15ull) >> 58];
}

static_assert(kLookupHints == 64, "HintOf keeps the top six bits");

Key* PreviousKey(Key* key) {
  ListNode* previous = key->GetPrev();
  return previous && !previous->IsHead() ? static_cast<Key*>(previous) : nullptr;
}

// From start, the last key that before accepts (keys in time order), walking
// forward or back as start lies; null when none does.
template <class Before>
Key* WalkToLastBefore(Key* start, Before before) {
  Key* key = start;
  ++lookupVisits;
  if (before(key)) {
    while (key->GetNext() && before(key->GetNext())) {
      key = key->GetNext();
      ++lookupVisits;
    }
    return key;
  }
  while (key && !before(key)) {
    key = PreviousKey(key);
    ++lookupVisits;
  }
  return key;
}

int32_t CountKeys(const Key* key) {
  int32_t count = 0;
  for (; key; key = key->GetNext()) ++count;
  lookupVisits += count;
  return count;
}

// Places key at the node the walk reached: before it, after it (the last), or in
// its place when both compare equal.
void PlaceAt(Key* reached, Key* key, int32_t newIsLess, int32_t newIsGreater) {
  if (newIsGreater) {
    key->InsertAfter(reached);
  } else {
    key->InsertBefore(reached);
    if (!newIsLess) reached->Delete(1);
  }
}

// Builds a position key for a time curve; time keys are keys of a position track.
Key* AllocTimeKey() {
  Track* track = AllocTrack(TRACK_POSITION);
  if (!track) return nullptr;
  Key* key = AllocKey(track);
  track->Delete(1);
  return key;
}

// Clones every key of the chain into the destination; 0 as soon as one fails.
int32_t CloneKeys(Key* first, Sequence* destination, RemapTable* table, int32_t keepStamp,
                  int32_t (Sequence::*insert)(Key*)) {
  for (Key* key = first; key; key = key->GetNext()) {
    Key* clone = key->Clone(table, keepStamp);
    if (!clone) return 0;
    if (!(destination->*insert)(clone)) {
      clone->Delete(1);
      return 0;
    }
  }
  return 1;
}

}  // namespace

Sequence::Sequence() {
  start_.SetSeconds(0);
  end_.SetSeconds(0);
  keys_.SetOwner(this);
  timeKeys_.SetOwner(this);
}

Sequence::~Sequence() = default;

Track* Sequence::GetTrack() {
  ListNode* head = FindHead();
  return head ? static_cast<Sequence*>(head)->GetTrack() : nullptr;
}

void Sequence::CopyData(Sequence*, RemapTable*) {}

int32_t Sequence::GetTrackType() {
  WrongSequenceType();
  return 0;
}

int32_t Sequence::GetType() {
  WrongSequenceType();
  return 0;
}

void Sequence::RemapLinks(RemapTable* table) {
  for (Key* key = GetFirstKey(); key; key = key->GetNext()) key->RemapLinks(table);
}

void Sequence::MarkUsedMaterials() {
  for (Key* key = GetFirstKey(); key; key = key->GetNext()) key->MarkUsedMaterials();
}

void Sequence::SetPluginId(int32_t) {}

void Sequence::SetStart(const Time& time) {
  start_ = time;
  if (Document* document = GetDocument()) start_.Quantize(document->GetFps());
}

void Sequence::SetEnd(const Time& time) {
  end_ = time;
  if (Document* document = GetDocument()) end_.Quantize(document->GetFps());
}

Key* Sequence::GetLastKey() const {
  return keys_.GetLast();
}

int32_t Sequence::GetKeyCount() const {
  return CountKeys(GetFirstKey());
}

int32_t Sequence::GetTimeKeyCount() const {
  return CountKeys(GetFirstTimeKey());
}

SceneObject* Sequence::GetObject() {
  Track* track = GetTrack();
  return track ? track->GetObject() : nullptr;
}

Document* Sequence::GetDocument() {
  SceneObject* object = GetObject();
  return object ? object->GetDocument() : nullptr;
}

Time& Sequence::GetTotalEnd(Time& out) {
  // Only a sequence that repeats needs its document's rate.
  Document* document = loops_ == 0 ? nullptr : GetDocument();
  if (!document) {
    out = end_;
    return out;
  }
  return GetTotalEnd(out, document->GetFps());
}

Time& Sequence::GetTotalEnd(Time& out, int32_t fps) {
  return TotalEndOf(out, start_, end_, loops_, fps);
}

Time& Sequence::TotalEndOf(Time& out, const Time& start, const Time& end, int32_t loops, int32_t fps) {
  if (loops == 0 || fps <= 0) {
    out = end;
    return out;
  }
  // start + (end - start + frame) x (loops + 1) - frame
  Time frame, pass, repeats;
  frame.Set(1, fps);
  Time::Sub(pass, end, start);
  Time::Add(pass, pass, frame);
  repeats.Set(double(loops) + 1.0, 1);
  Time::Mul(pass, pass, repeats);
  Time::Add(out, start, pass);
  return Time::Sub(out, out, frame);
}

Time& Sequence::GetFirstKeyTime(Time& out) {
  Key* key = GetFirstKey();
  out = key ? key->GetTime() : start_;
  return out;
}

Time& Sequence::GetLastKeyTime(Time& out) {
  Key* key = GetLastKey();
  out = key ? key->GetTime() : end_;
  return out;
}

int32_t Sequence::InsertKeyAfter(Key* key, Key* last) {
  if (!key || !last || last->GetNext() || key->GetTrackType() != GetTrackType() ||
      !Time::Greater(key->GetTime(), last->GetTime())) {
    return InsertKey(key);
  }
  key->InsertAfter(last);
  return 1;
}

int32_t Sequence::InsertKey(Key* key) {
  if (!key || key->GetTrackType() != GetTrackType()) {
    DebugTrace("Wrong key type");
    return 0;
  }
  const Time& time = key->GetTime();
  // Keys out of order mostly land near the end (recording, a file's), so the
  // walk goes back from the last key.
  Key* at = LastKeyAtOrBefore(time, GetLastKey());
  if (at && Time::Equal(at->GetTime(), time)) {
    key->InsertAfter(at);
    at->Delete(1);
  } else if (at) {
    key->InsertAfter(at);
  } else {
    keys_.InsertFirst(key);
  }
  return 1;
}

Key* Sequence::LastKeyAtOrBefore(const Time& time, Key* from) const {
  // Keys come in time order from files, and moves often go to either end: both
  // ends are looked at before a walk.
  Key* last = GetLastKey();
  if (!last || !Time::Less(time, last->GetTime())) return last;
  if (Time::Less(time, GetFirstKey()->GetTime())) return nullptr;
  return WalkToLastBefore(from, [&](const Key* k) { return Time::LessEqual(k->GetTime(), time); });
}

int32_t Sequence::InsertTimeKeyAfter(Key* key, Key* last) {
  PSRKeyData* data = key ? PSRKeyData::Of(key) : nullptr;
  if (!data || !last || last->GetNext() || key->GetTrackType() != TRACK_POSITION || !(data->value.x <= 1.0f) ||
      !(data->value.x > PSRKeyData::Of(last)->value.x)) {
    return InsertTimeKey(key);
  }
  key->InsertAfter(last);
  return 1;
}

int32_t Sequence::InsertTimeKey(Key* key) {
  PSRKeyData* data = key ? PSRKeyData::Of(key) : nullptr;
  if (!data || key->GetTrackType() != TRACK_POSITION || !(data->value.x >= 0.0f && data->value.x <= 1.0f)) {
    DebugTrace("Wrong key type or out of range");
    return 0;
  }
  Key* reached = GetFirstTimeKey();
  if (!reached) {
    timeKeys_.InsertFirst(key);
    return 1;
  }
  const float x = data->value.x;
  while (reached->GetNext() && PSRKeyData::Of(reached)->value.x < x) reached = reached->GetNext();
  const float reachedX = PSRKeyData::Of(reached)->value.x;
  PlaceAt(reached, key, x < reachedX, x > reachedX);
  return 1;
}

Key* Sequence::FindKeyAt(const Time& time) {
  Key* key = FindKeyBefore(time, 1);
  if (!key || !Time::Equal(key->GetTime(), time)) return nullptr;
  // Keys scaled onto one frame share a time: the first of them is the one.
  while (Key* previous = PreviousKey(key)) {
    if (!Time::Equal(previous->GetTime(), time)) break;
    key = previous;
    ++lookupVisits;
  }
  return key;
}

Key* Sequence::FindKeyBefore(const Time& time, int32_t atOrBefore) const {
  auto before = [&](const Key* key) {
    return atOrBefore ? Time::LessEqual(key->GetTime(), time) : Time::Less(key->GetTime(), time);
  };
  LookupHint& hint = HintOf(this);
  const uint64_t unlinks = ListUnlinkCount();
  if (hint.sequence != this || hint.unlinks != unlinks) hint = LookupHint{this, {}, 0, unlinks};
  // From the nearer end in time; without one from the last key when that one
  // lies before the time, else from the first.
  Key* start = hint.keys[hint.newest];
  Key* older = hint.keys[1 - hint.newest];
  const float t = time.Get();
  if (older && (!start || std::fabs(older->GetTime().Get() - t) < std::fabs(start->GetTime().Get() - t)))
    start = older;
  if (!start) {
    Key* last = GetLastKey();
    if (!last) return nullptr;
    start = before(last) ? last : GetFirstKey();
  }
  Key* key = WalkToLastBefore(start, before);
  hint.newest = 1 - hint.newest;
  hint.keys[hint.newest] = key ? key : GetFirstKey();
  return key;
}

int32_t Sequence::MoveKey(Key* key, const Time& time) {
  if (!key || key->FindHead() != &keys_) return 0;
  Time t = time;
  if (Document* document = GetDocument()) t.Quantize(document->GetFps());
  Key* previous = PreviousKey(key);
  Key* next = key->GetNext();
  // Between its neighbours the key keeps its place, and the list stays as it is.
  if ((!previous || Time::Less(previous->GetTime(), t)) && (!next || Time::Greater(next->GetTime(), t))) {
    key->SetTime(t);
    return 1;
  }
  // Out of the list, the walk from its old neighbour cannot meet it.
  ListNode::Remove(key);
  auto putAfter = [&](Key* after) {
    if (after) {
      key->InsertAfter(after);
    } else {
      keys_.InsertFirst(key);
    }
  };
  Key* after = LastKeyAtOrBefore(t, previous ? previous : next);
  if (after && Time::Equal(after->GetTime(), t)) {
    putAfter(previous);
    return 0;
  }
  key->SetTime(t);
  putAfter(after);
  return 1;
}

int64_t KeyLookupVisits() {
  return lookupVisits;
}

float Sequence::TimeToFraction(const Time& time) {
  if (!GetDocument()) return 0.0f;
  Time from, to;
  // Evaluated at every frame: two keys or more are told without counting them.
  if (GetFirstKey() && GetFirstKey()->GetNext()) {
    from = GetFirstKey()->GetTime();
    to = GetLastKey()->GetTime();
  } else {
    GetFirstKeyTime(from);
    to = end_;
  }
  Time length, offset;
  Time::Sub(length, to, from);
  if (length.Get() == 0.0f) return 0.0f;
  Time::Sub(offset, time, from);
  const float r = offset.Get() / length.Get();
  if (r >= 1.0f) return 1.0f;
  if (r <= 0.0f) return 0.0f;
  return r;
}

int32_t Sequence::CopyTo(Sequence* destination, RemapTable* table, int32_t keepStamp) {
  CopyData(destination, table);
  destination->SetStart(start_);
  destination->SetEnd(end_);
  destination->loops_ = loops_;
  destination->soft_ = soft_;
  destination->SetFlags(GetFlags());
  return CloneKeys(GetFirstKey(), destination, table, keepStamp, &Sequence::InsertKey) &&
         CloneKeys(GetFirstTimeKey(), destination, table, keepStamp, &Sequence::InsertTimeKey);
}

int32_t Sequence::CopyTimeKeysTo(Sequence* destination) {
  return CloneKeys(GetFirstTimeKey(), destination, nullptr, 0, &Sequence::InsertTimeKey);
}

Sequence* Sequence::Clone(RemapTable* table, int32_t keepStamp) {
  return CloneNode(this, keepStamp, [this] { return AllocSequence(GetTrack()); },
                   [&](Sequence* clone) { return CopyTo(clone, table, keepStamp); });
}

int32_t Sequence::Connect(Sequence** other) {
  Sequence* absorbed = *other;
  if (Time::Less(absorbed->start_, start_)) start_ = absorbed->start_;
  if (Time::Greater(absorbed->end_, end_)) end_ = absorbed->end_;
  while (Key* key = absorbed->GetFirstKey()) {
    ListNode::Remove(key);
    if (!InsertKey(key)) key->Delete(1);
  }
  absorbed->Delete(1);
  *other = nullptr;
  return 1;
}

void Sequence::FitToKeys() {
  Key* first = GetFirstKey();
  if (!first) return;
  start_ = first->GetTime();
  end_ = GetLastKey()->GetTime();
}

void Sequence::ScaleTime(float factor, float fps) {
  Time f;
  f.Set(double(factor) * 10000.0, 10000);
  Time::Mul(start_, start_, f);
  Time::Mul(end_, end_, f);
  for (Key* key = GetFirstKey(); key; key = key->GetNext()) {
    Time time;
    Time::Mul(time, key->GetTime(), f);
    time.Quantize(fps);
    key->SetTime(time);
  }
}

int32_t Sequence::ReadData(DataStream* stream, int32_t level) {
  if (level < 0) return 1;
  stream->ReadTime(&start_);
  stream->ReadTime(&end_);
  stream->ReadLong(&loops_);
  stream->ReadBool(&soft_);
  return ReadTimeCurve(stream, stream->GetBytesLeft());
}

int32_t Sequence::ReadTimeCurve(DataStream* stream, int32_t bytesLeft, int32_t withTangents) {
  timeKeys_.Clear();
  int32_t count = 0;
  stream->ReadLong(&count);
  if (stream->GetError()) return 1;
  // A count the remaining bytes cannot hold is a broken record: refuse it before
  // anything is allocated.
  const int32_t keySize = kStoredTimeKeySize + (withTangents ? kStoredTangentsSize : 0);
  if (count < 0 || count > (bytesLeft - 4) / keySize) {
    stream->SetError(FILE_RESULT_STRUCTURE);
    return 1;
  }
  Key* last = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    Key* key = AllocTimeKey();
    if (!key) return 0;
    PSRKeyData* data = PSRKeyData::Of(key);
    if (data) stream->ReadVector(&data->value);
    if (!data || stream->GetError() || !InsertTimeKeyAfter(key, last)) {
      key->Delete(1);
      if (!data) return 0;
      if (stream->GetError()) break;
    } else {
      last = key;
    }
  }
  UpdateTimeKeyTangents();
  return 1;
}

void Sequence::WriteTimeCurve(DataStream* stream) {
  stream->WriteLong(GetTimeKeyCount());
  for (Key* key = GetFirstTimeKey(); key; key = key->GetNext()) {
    const Vector& v = PSRKeyData::Of(key)->value;
    stream->WriteVector(v.x, v.y, v.z);
  }
}

int32_t Sequence::WriteData(DataStream* stream, int32_t level) {
  if (level < 0) return 1;
  stream->WriteTime(start_.GetNumerator(), start_.GetDenominator());
  stream->WriteTime(end_.GetNumerator(), end_.GetDenominator());
  stream->WriteLong(loops_);
  stream->WriteBool(soft_);
  WriteTimeCurve(stream);
  return 1;
}

}  // namespace vorlan
