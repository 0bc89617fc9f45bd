#pragma once
// What the built-in track types share: a track class fixed by its id, display
// name, pass, channels, pre-roll answer and evaluation kind; a sequence class that
// answers its ids; key classes that keep one value record behind the time. A type
// of the family is then a line such as
//   class WindTrack : public TypedTrack<TRACK_WIND, 6152, 3, 0, 0, EVALUATE_FRACTION> {};
#include <cstdint>

#include "scene/files/data_stream.h"
#include "scene/tracks/key.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan {

class DialogWindow;

// Channels a track sets, for the Moves... answers.
enum : int32_t {
  MOVES_POSITION = 1,
  MOVES_SCALE = 2,
  MOVES_ROTATION = 4,
};

// How a track turns the keys of one sequence into values.
enum EvaluationKind : int32_t {
  EVALUATE_LINEAR,      // blend of the keys' values around the time
  EVALUATE_STEPPED,     // the key in force, asked with the sequence fraction
  EVALUATE_FRACTION,    // out[0] = the sequence fraction
  EVALUATE_TIME,        // out[0], out[1] = the local time's numerator, denominator
  EVALUATE_LINEAR_TIME, // the blend, with the local time in seconds behind it
  EVALUATE_NONE,        // nothing to compute
};

// The evaluation kinds; each answers 1 when it produced a value.
int32_t EvaluateStepped(Sequence* sequence, const Time& time, float* out);
int32_t EvaluateFraction(Sequence* sequence, const Time& time, float* out);
int32_t EvaluateLocalTime(Sequence* sequence, const Time& time, float* out);
// The blend of count values, then out[count] = the local time in seconds.
int32_t EvaluateLinearAndTime(Sequence* sequence, const Time& time, float* out, int32_t count);
// The key of a stepped sequence in force at the time: the last one at or before
// it, else the first.
Key* FindKeyInForce(Sequence* sequence, const Time& time);

// 1 when every one of the count values is a finite number; a key record read
// from a file may hold anything, and nothing that is not is applied.
int32_t ValuesFinite(const float* values, int32_t count);

// Loads a display name from the string table.
void LoadTrackName(int32_t nameId, char* buffer);

// The track answers of one built-in type. Animate evaluates and hands a produced
// value to Apply, which changes nothing until a type says how it acts.
template <int32_t Type, int32_t NameId, int32_t Pass, int32_t Moves, int32_t Preroll, EvaluationKind Kind>
class TypedTrack : public Track {
 public:
  void GetName(char* buffer) override { LoadTrackName(NameId, buffer); }
  int32_t GetType() override { return Type; }
  void Animate(Document* document, SceneObject* object, const Time& time) override {
    float values[kMaxKeyValues + 4];
    if (!object) return;
    if (Key* key = Evaluate(time, values)) Apply(document, object, key, values);
  }
  int32_t GetBaseType() override { return Type; }
  int32_t GetSequenceType() override { return Type + 100; }
  int32_t GetKeyType() override { return Type + 200; }
  int32_t GetPass() override { return Pass; }
  int32_t MovesPosition() override { return (Moves & MOVES_POSITION) != 0; }
  int32_t MovesScale() override { return (Moves & MOVES_SCALE) != 0; }
  int32_t MovesRotation() override { return (Moves & MOVES_ROTATION) != 0; }
  int32_t HasPSRKeys() override { return 0; }
  int32_t RunsInRestrictedPass() override { return Preroll; }
  int32_t EvaluateSequence(Sequence* sequence, const Time& time, float* out) override {
    switch (Kind) {
      case EVALUATE_STEPPED: return EvaluateStepped(sequence, time, out);
      case EVALUATE_FRACTION: return EvaluateFraction(sequence, time, out);
      case EVALUATE_TIME: return EvaluateLocalTime(sequence, time, out);
      case EVALUATE_LINEAR_TIME: {
        Key* first = sequence->GetFirstKey();
        return EvaluateLinearAndTime(sequence, time, out, first ? first->GetValueCount() : 0);
      }
      case EVALUATE_NONE: return 1;
      case EVALUATE_LINEAR: break;
    }
    return EvaluateKeys(sequence, time, out);
  }

 protected:
  virtual void Apply(Document*, SceneObject*, Key*, const float*) {}
};

// A sequence class answers its track type and its own id (track id + 100).
template <int32_t TrackType>
class TypedSequence : public Sequence {
 public:
  int32_t GetTrackType() override { return TrackType; }
  int32_t GetType() override { return TrackType + 100; }
};

template <int32_t TrackType>
class TypedKey : public Key {
 public:
  int32_t GetTrackType() override { return TrackType; }
  int32_t GetType() override { return TrackType + 200; }
};

// What a record key gives the generic evaluation.
enum KeyValues : int32_t {
  KEY_VALUES_NONE,       // nothing
  KEY_VALUES_PARAMETER,  // the parameter it is asked with, in out[0]
  KEY_VALUES_RECORD,     // the record's GetValueCount reals through GetValues
};

// Opens the dialog of a record key's type on its record: 1 when confirmed, 0
// when cancelled, for a key in no document or a type without a dialog.
int32_t EditRecordKey(Key* key, DialogWindow* window);

// A key whose value is one record with GetVersion, Read (stream, level) and Write
// (stream). Its dialog is found by its type.
template <int32_t TrackType, class Record, KeyValues Values>
class RecordKey : public TypedKey<TrackType> {
 public:
  Record data;

  void CopyData(Key* destination, RemapTable*) override {
    if (destination && destination->GetType() == TrackType + 200)
      static_cast<RecordKey*>(destination)->data = data;
  }
  int32_t GetDataLevel() override { return Record::GetVersion(); }
  void Write(DataStream* stream, RemapTable*) override { data.Write(stream); }
  int32_t Read(DataStream* stream, int32_t level, RemapTable*) override {
    if (level >= 0) data.Read(stream, level);
    return 1;
  }
  int32_t GetValueCount() override {
    if constexpr (Values == KEY_VALUES_RECORD) return Record::GetValueCount();
    return 0;
  }
  int32_t GetValue(float* out, const Time&, Key*, float parameter) override {
    if constexpr (Values == KEY_VALUES_RECORD) data.GetValues(out);
    if constexpr (Values == KEY_VALUES_PARAMETER) out[0] = parameter;
    return 1;
  }
  int32_t Edit(DialogWindow* window) override { return EditRecordKey(this, window); }
};

}  // namespace vorlan
