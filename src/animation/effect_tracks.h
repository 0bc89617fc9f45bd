#pragma once
// The effect tracks (5214-5223). Deforming effects change cache copies of their
// object's subtree and run in pass 3, never in a restricted evaluation; pulsate
// and vibrate move a cache copy of the object itself in pass 1. Taper, twist and
// bend blend their records between keys; the others give the effect the record
// of the key in force with the sequence fraction or the elapsed time, and morph
// the names of the keys around the local time (animation/effects).
#include <cstdint>

#include "animation/effect_key_records.h"
#include "animation/object_name_key.h"
#include "animation/track_family.h"

namespace vorlan {

template <int32_t Type, int32_t NameId, EvaluationKind Kind>
class DeformingTrack : public TypedTrack<Type, NameId, 3, 0, 0, Kind> {};

class MorphTrack : public DeformingTrack<TRACK_MORPH, 6149, EVALUATE_TIME> {
 public:
  void Animate(Document* document, SceneObject* object, const Time& time) override;
};
class MorphSequence : public TypedSequence<TRACK_MORPH> {};
class MorphKey : public ObjectNameKey<TRACK_MORPH, 0> {
 public:
  // The key's own time, numerator and denominator.
  int32_t GetValue(float* out, const Time& time, Key* next, float parameter) override;
};

// From the first key of a morph sequence, the last key strictly before the local
// time (the first key when none is); *fraction is the time's place between it
// and its next key, 0..1 (0 without a next key or when the two lie within a
// millisecond). A key exactly at the time ends the segment with fraction 1.
Key* FindMorphKeys(Key* first, const Time& time, float* fraction);

class ExplosionTrack : public DeformingTrack<TRACK_EXPLOSION, 6150, EVALUATE_FRACTION> {
 public:
  void Animate(Document* document, SceneObject* object, const Time& time) override;
};
class ExplosionSequence : public TypedSequence<TRACK_EXPLOSION> {};
class ExplosionKey : public RecordKey<TRACK_EXPLOSION, ExplosionInfo, KEY_VALUES_PARAMETER> {};

class WindTrack : public DeformingTrack<TRACK_WIND, 6152, EVALUATE_FRACTION> {
 public:
  void Animate(Document* document, SceneObject* object, const Time& time) override;
};
class WindSequence : public TypedSequence<TRACK_WIND> {};
class WindKey : public RecordKey<TRACK_WIND, WindInfo, KEY_VALUES_PARAMETER> {};

class PulsateTrack : public TypedTrack<TRACK_PULSATE, 6153, 1, 0, 1, EVALUATE_FRACTION> {
 public:
  void Animate(Document* document, SceneObject* object, const Time& time) override;
};
class PulsateSequence : public TypedSequence<TRACK_PULSATE> {};
class PulsateKey : public RecordKey<TRACK_PULSATE, PulsateInfo, KEY_VALUES_PARAMETER> {};

class VibrateTrack : public TypedTrack<TRACK_VIBRATE, 6154, 1, 0, 1, EVALUATE_FRACTION> {
 public:
  void Animate(Document* document, SceneObject* object, const Time& time) override;
};
class VibrateSequence : public TypedSequence<TRACK_VIBRATE> {};
class VibrateKey : public RecordKey<TRACK_VIBRATE, VibrateInfo, KEY_VALUES_PARAMETER> {};

class MeltTrack : public DeformingTrack<TRACK_MELT, 6195, EVALUATE_FRACTION> {
 public:
  void Animate(Document* document, SceneObject* object, const Time& time) override;
};
class MeltSequence : public TypedSequence<TRACK_MELT> {};
class MeltKey : public RecordKey<TRACK_MELT, MeltInfo, KEY_VALUES_PARAMETER> {};

class TaperTrack : public DeformingTrack<TRACK_TAPER, 6336, EVALUATE_LINEAR> {
 public:
  void Animate(Document* document, SceneObject* object, const Time& time) override;
};
class TaperSequence : public TypedSequence<TRACK_TAPER> {};
class TaperKey : public RecordKey<TRACK_TAPER, TaperInfo, KEY_VALUES_RECORD> {};

class TwistTrack : public DeformingTrack<TRACK_TWIST, 6337, EVALUATE_LINEAR> {
 public:
  void Animate(Document* document, SceneObject* object, const Time& time) override;
};
class TwistSequence : public TypedSequence<TRACK_TWIST> {};
class TwistKey : public RecordKey<TRACK_TWIST, TwistInfo, KEY_VALUES_RECORD> {};

class BendTrack : public DeformingTrack<TRACK_BEND, 6338, EVALUATE_LINEAR> {
 public:
  void Animate(Document* document, SceneObject* object, const Time& time) override;
};
class BendSequence : public TypedSequence<TRACK_BEND> {};
class BendKey : public RecordKey<TRACK_BEND, BendInfo, KEY_VALUES_RECORD> {};

class ShatterTrack : public DeformingTrack<TRACK_SHATTER, 6339, EVALUATE_FRACTION> {
 public:
  void Animate(Document* document, SceneObject* object, const Time& time) override;
};
class ShatterSequence : public TypedSequence<TRACK_SHATTER> {};
class ShatterKey : public RecordKey<TRACK_SHATTER, ShatterInfo, KEY_VALUES_PARAMETER> {};

}  // namespace vorlan
