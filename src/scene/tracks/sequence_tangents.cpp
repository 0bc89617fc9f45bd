// Automatic tangents of a sequence's keys and time-curve keys, and even spreading
// of its keys.
#include "platform/math/vector.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"

namespace vorlan {

namespace {

// Value keys reach a quarter of their effective tangent (the evaluation scales
// by 4); time-curve keys take half the neighbour distance and are not scaled.
constexpr float kKeyTangentFactor = 0.25f;
constexpr float kTimeKeyTangentFactor = 0.5f;

// Derives the right tangent from the neighbouring values and makes the left one its exact
// opposite. A key without data, or one for which AutomaticTangent returns false, keeps the
// tangents it had. With factor 0.5, a key at (0, 0) whose only neighbour is at (1, 1) gets right
// (0.5, 0.5) and left (-0.5, -0.5).
void UpdateTangent(Key* key, float factor) {
  PSRKeyData* data = key ? PSRKeyData::Of(key) : nullptr;
  if (!data) return;
  // The node before the first key is the list head, which must not be read as a neighbouring key.
  PSRKeyData* previous = key->GetPrev() && !key->GetPrev()->IsHead() ? PSRKeyData::Of(key->GetPrev()) : nullptr;
  PSRKeyData* next = key->GetNext() ? PSRKeyData::Of(key->GetNext()) : nullptr;
  Vector tangent;
  if (!AutomaticTangent(tangent, previous ? &previous->value : nullptr, data->value, next ? &next->value : nullptr,
                        factor)) {
    return;
  }
  data->right = tangent;
  Vector::Negated(data->left, tangent);
}

// A key's value also enters its neighbours' tangents, so up to three keys are recomputed. Their
// order is free, since only values are read and only tangents written.
void UpdateAround(Key* key, float factor) {
  if (!key) return;
  UpdateTangent(key, factor);
  UpdateTangent(key->GetNext(), factor);
  if (key->GetPrev() && !key->GetPrev()->IsHead()) UpdateTangent(key->GetPrev(), factor);
}

void UpdateAll(Key* first, float factor) {
  for (Key* key = first; key; key = key->GetNext()) UpdateTangent(key, factor);
}

void ClearAll(Key* first) {
  for (Key* key = first; key; key = key->GetNext()) {
    if (PSRKeyData* data = PSRKeyData::Of(key)) data->left = data->right = Vector();
  }
}

}  // namespace

void Sequence::UpdateTimeKeyTangents() {
  UpdateAll(GetFirstTimeKey(), kTimeKeyTangentFactor);
}

void Sequence::UpdateTimeKeyTangent(Key* timeKey) {
  UpdateTangent(timeKey, kTimeKeyTangentFactor);
}

void Sequence::UpdateTimeKeyTangentsAround(Key* timeKey) {
  UpdateAround(timeKey, kTimeKeyTangentFactor);
}

void Sequence::ClearTimeKeyTangents() {
  ClearAll(GetFirstTimeKey());
}

void Sequence::SetTangents() {
  UpdateAll(GetFirstKey(), kKeyTangentFactor);
}

void Sequence::ClearTangents() {
  ClearAll(GetFirstKey());
}

void Sequence::UpdateKeyTangentsAround(Key* key) {
  UpdateAround(key, kKeyTangentFactor);
}

// Spreads the keys over the sequence's span, not over the stretch between first and last key. Key
// i goes to start + length * i / (count - 1), but the last key keeps its time: in a span of frames
// 0 to 40, keys at 0, 6 and 34 end up at 0, 20 and 34.
void Sequence::DistributeKeys() {
  const int32_t count = GetKeyCount();
  if (count < 2) return;
  Time length;
  Time::Sub(length, GetEnd(), GetStart());
  int32_t i = 0;
  for (Key* key = GetFirstKey(); key && i < count - 1; key = key->GetNext(), ++i) {
    Time fraction, time;
    fraction.Set(i, count - 1);
    Time::Mul(time, length, fraction);
    Time::Add(time, GetStart(), time);
    key->SetTime(time);
  }
}

void SetSequenceTangents(Sequence* sequence) {
  sequence->SetTangents();
}

void ClearSequenceTangents(Sequence* sequence) {
  sequence->ClearTangents();
}

void DistributeSequenceKeys(Sequence* sequence) {
  sequence->DistributeKeys();
}

void UpdateKeyTangentsAround(Sequence* sequence, Key* key) {
  sequence->UpdateKeyTangentsAround(key);
}

}  // namespace vorlan
