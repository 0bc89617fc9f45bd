/*
 * Applies the effect tracks to their objects at a given time. Each Animate evaluates its track,
 * stops if no key is in force, and hands the result to one Apply function. What the evaluation
 * leaves in the values depends on the track: a fraction of the sequence, a blended record, or for
 * morph a local time as numerator and denominator. Wind and pulsate turn the fraction into elapsed
 * time first, and morph searches the sequence's keys again for the neighbours of the local time.
 */
#include "animation/effect_tracks.h"

#include <cstring>

#include "animation/effects/effect_deformers.h"
#include "animation/effects/effect_support.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

// The key in force with its sequence and the value the evaluation produced.
struct KeyInForce {
  Key* key = nullptr;
  Sequence* sequence = nullptr;
  float values[kMaxKeyValues + 4] = {};
};

// True only with an object, a key and that key's sequence, so after it the callers use both
// pointers without a check.
bool EvaluateEffect(Track* track, SceneObject* object, const Time& time, KeyInForce& out) {
  if (!object) return false;
  out.key = track->Evaluate(time, out.values);
  out.sequence = out.key ? out.key->GetSequence() : nullptr;
  return out.sequence != nullptr;
}

// 0 up to the first key, the time since the sequence's start between the keys,
// and the sequence's whole length with its repetitions from the last key on.
Time ElapsedTime(Sequence* sequence, const Time& time, float fraction) {
  // For a sequence from 2 s with a total end at 10 s, time 3.5 s gives 1.5 s. Once the fraction
  // reaches 1 the result stays at 8 s however late the time is, which holds the effect in its
  // final state.
  Time elapsed;
  if (!(fraction > 0.0f)) return elapsed;
  if (fraction < 1.0f) return Time::Sub(elapsed, time, sequence->GetStart());
  Time end;
  return Time::Sub(elapsed, sequence->GetTotalEnd(end), sequence->GetStart());
}

template <class K>
auto& RecordOf(Key* key) {
  return static_cast<K*>(key)->data;
}

// The record with the defaults, given the blended values.
template <class Record>
Record Blended(const float* values) {
  Record record;
  record.SetValues(values);
  return record;
}

// A key's object name, terminated.
struct KeyName {
  // The extra zero byte ends a name that fills all kObjectNameLength bytes. A null key leaves the
  // text empty.
  char text[kObjectNameLength + 1] = {};
  explicit KeyName(Key* key) {
    if (key) std::memcpy(text, static_cast<MorphKey*>(key)->data.name, kObjectNameLength);
  }
};

}  // namespace

// Two floats carry the time, and MorphTrack::Animate puts them together again with Time::Set.
int32_t MorphKey::GetValue(float* out, const Time&, Key*, float) {
  out[0] = GetTime().GetNumerator();
  out[1] = GetTime().GetDenominator();
  return 1;
}

Key* FindMorphKeys(Key* first, const Time& time, float* fraction) {
  *fraction = 0.0f;
  Key* m = first;
  if (!m) return nullptr;
  // Moves on only while the next key is also strictly before the time. With keys at 0, 1 and 2 and
  // time 2 it stops at 1, and the fraction becomes (2 - 1) / 1 = 1.
  while (Time::Less(m->GetTime(), time) && m->GetNext() && Time::Less(m->GetNext()->GetTime(), time)) {
    m = m->GetNext();
  }
  constexpr double kSameTime = 0.001;
  if (Key* next = m->GetNext()) {
    const double from = m->GetTime().Get();
    const double span = double(next->GetTime().Get()) - from;
    // Keys this close would mean dividing by almost nothing, so the fraction stays 0.
    if (span > kSameTime || span < -kSameTime) {
      // With keys at 1 and 3, time 1.5 gives 0.25. A time before the first key gives a negative
      // value, which is clamped to 0.
      const double f = (double(time.Get()) - from) / span;
      *fraction = float(f < 0.0 ? 0.0 : f > 1.0 ? 1.0 : f);
    }
  }
  return m;
}

void MorphTrack::Animate(Document* document, SceneObject* object, const Time& time) {
  KeyInForce k;
  if (!EvaluateEffect(this, object, time, k)) return;
  Time local;
  local.Set(k.values[0], k.values[1]);
  float f = 0.0f;
  Key* first = k.sequence->GetFirstKey();
  Key* m = FindMorphKeys(first, local, &f);
  if (!m) return;
  // The first key of the sequence has no earlier shape to offer, so its previous name stays empty.
  const KeyName previousName(m != first ? m->GetPrev() : nullptr);
  const KeyName currentName(m);
  const KeyName nextName(m->GetNext());
  ApplyMorph(document, object, f, previousName.text, currentName.text, nextName.text);
}

void ExplosionTrack::Animate(Document* document, SceneObject* object, const Time& time) {
  KeyInForce k;
  if (EvaluateEffect(this, object, time, k)) ApplyExplosion(document, object, k.values[0], &RecordOf<ExplosionKey>(k.key));
}

void ShatterTrack::Animate(Document* document, SceneObject* object, const Time& time) {
  KeyInForce k;
  if (EvaluateEffect(this, object, time, k)) ApplyShatter(document, object, k.values[0], &RecordOf<ShatterKey>(k.key));
}

void MeltTrack::Animate(Document* document, SceneObject* object, const Time& time) {
  KeyInForce k;
  if (EvaluateEffect(this, object, time, k)) ApplyMelt(document, object, k.values[0], &RecordOf<MeltKey>(k.key));
}

void WindTrack::Animate(Document* document, SceneObject* object, const Time& time) {
  KeyInForce k;
  if (!EvaluateEffect(this, object, time, k)) return;
  ApplyWind(document, object, ElapsedTime(k.sequence, time, k.values[0]), &RecordOf<WindKey>(k.key));
}

void PulsateTrack::Animate(Document* document, SceneObject* object, const Time& time) {
  KeyInForce k;
  if (!EvaluateEffect(this, object, time, k)) return;
  // ApplyPulsate changes the object it is given, so it must get the copy; when none can be made
  // the effect is skipped.
  if (SceneObject* copy = MakeCacheCopy(object)) {
    ApplyPulsate(document, copy, ElapsedTime(k.sequence, time, k.values[0]), &RecordOf<PulsateKey>(k.key));
  }
}

void VibrateTrack::Animate(Document* document, SceneObject* object, const Time& time) {
  KeyInForce k;
  if (!EvaluateEffect(this, object, time, k)) return;
  if (SceneObject* copy = MakeCacheCopy(object)) ApplyVibrate(document, copy, k.values[0], &RecordOf<VibrateKey>(k.key));
}

void TaperTrack::Animate(Document* document, SceneObject* object, const Time& time) {
  KeyInForce k;
  if (!EvaluateEffect(this, object, time, k)) return;
  // Going through the record applies the clamp of SetValues to the blended numbers before the
  // deformer sees them.
  const TaperInfo taper = Blended<TaperInfo>(k.values);
  ApplyTaper(document, object, taper.strength, taper.curvature);
}

void TwistTrack::Animate(Document* document, SceneObject* object, const Time& time) {
  KeyInForce k;
  if (EvaluateEffect(this, object, time, k)) ApplyTwist(document, object, Blended<TwistInfo>(k.values).twist);
}

void BendTrack::Animate(Document* document, SceneObject* object, const Time& time) {
  KeyInForce k;
  // Unlike taper, the blended angle is passed on unclamped, so bends may be negative or exceed 1.
  if (EvaluateEffect(this, object, time, k)) ApplyBend(document, object, Blended<BendInfo>(k.values).bend);
}

}  // namespace vorlan
