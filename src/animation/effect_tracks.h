#pragma once
// The effect tracks (5214-5223). Deforming effects build a changed copy of their
// object and run in pass 3, never in a restricted evaluation; pulsate and vibrate
// move the object itself in pass 1. Taper, twist and bend blend their records
// between keys; the others give the deformer the sequence fraction (morph the
// local time) and the record of the key in force. The deformers come with the
// effects themselves; until then the tracks evaluate and leave the object alone.
#include <cstdint>

#include "animation/effect_key_records.h"
#include "animation/object_name_key.h"
#include "animation/track_family.h"

namespace vorlan {

template <int32_t Type, int32_t NameId, EvaluationKind Kind>
class DeformingTrack : public TypedTrack<Type, NameId, 3, 0, 0, Kind> {};

class MorphTrack : public DeformingTrack<TRACK_MORPH, 6149, EVALUATE_TIME> {};
class MorphSequence : public TypedSequence<TRACK_MORPH> {};
class MorphKey : public ObjectNameKey<TRACK_MORPH, 0> {};

class ExplosionTrack : public DeformingTrack<TRACK_EXPLOSION, 6150, EVALUATE_FRACTION> {};
class ExplosionSequence : public TypedSequence<TRACK_EXPLOSION> {};
class ExplosionKey : public RecordKey<TRACK_EXPLOSION, ExplosionInfo, KEY_VALUES_PARAMETER> {};

class WindTrack : public DeformingTrack<TRACK_WIND, 6152, EVALUATE_FRACTION> {};
class WindSequence : public TypedSequence<TRACK_WIND> {};
class WindKey : public RecordKey<TRACK_WIND, WindInfo, KEY_VALUES_PARAMETER> {};

class PulsateTrack : public TypedTrack<TRACK_PULSATE, 6153, 1, 0, 1, EVALUATE_FRACTION> {};
class PulsateSequence : public TypedSequence<TRACK_PULSATE> {};
class PulsateKey : public RecordKey<TRACK_PULSATE, PulsateInfo, KEY_VALUES_PARAMETER> {};

class VibrateTrack : public TypedTrack<TRACK_VIBRATE, 6154, 1, 0, 1, EVALUATE_FRACTION> {};
class VibrateSequence : public TypedSequence<TRACK_VIBRATE> {};
class VibrateKey : public RecordKey<TRACK_VIBRATE, VibrateInfo, KEY_VALUES_PARAMETER> {};

class MeltTrack : public DeformingTrack<TRACK_MELT, 6195, EVALUATE_FRACTION> {};
class MeltSequence : public TypedSequence<TRACK_MELT> {};
class MeltKey : public RecordKey<TRACK_MELT, MeltInfo, KEY_VALUES_PARAMETER> {};

class TaperTrack : public DeformingTrack<TRACK_TAPER, 6336, EVALUATE_LINEAR> {};
class TaperSequence : public TypedSequence<TRACK_TAPER> {};
class TaperKey : public RecordKey<TRACK_TAPER, TaperInfo, KEY_VALUES_RECORD> {};

class TwistTrack : public DeformingTrack<TRACK_TWIST, 6337, EVALUATE_LINEAR> {};
class TwistSequence : public TypedSequence<TRACK_TWIST> {};
class TwistKey : public RecordKey<TRACK_TWIST, TwistInfo, KEY_VALUES_RECORD> {};

class BendTrack : public DeformingTrack<TRACK_BEND, 6338, EVALUATE_LINEAR> {};
class BendSequence : public TypedSequence<TRACK_BEND> {};
class BendKey : public RecordKey<TRACK_BEND, BendInfo, KEY_VALUES_RECORD> {};

class ShatterTrack : public DeformingTrack<TRACK_SHATTER, 6339, EVALUATE_FRACTION> {};
class ShatterSequence : public TypedSequence<TRACK_SHATTER> {};
class ShatterKey : public RecordKey<TRACK_SHATTER, ShatterInfo, KEY_VALUES_PARAMETER> {};

}  // namespace vorlan
