/*
 * Edits the time keys of the given sequences directly, without undo steps, messages or repainting,
 * which stay with the callers. A time key is a position key whose value holds t in x and s in y,
 * with left and right as its tangents. New keys come from NewTimeKey and belong to the caller
 * until InsertTimeKey accepts them. The walks follow the list order, which matters where a
 * function stops before its end.
 */
#include "animation/timecontrol/time_control_commands.h"

#include "animation/timecontrol/time_control.h"

#include "platform/math/formula_parser.h"
#include "platform/math/vector.h"
#include "scene/element_factories.h"
#include "scene/tracks/key.h"
#include "scene/tracks/key_list_head.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan {
namespace {

// Dereferences without a test, so the key must carry PSR data, as those made by NewTimeKey do.
PSRKeyData& ValuesOf(Key* key) {
  return *PSRKeyData::Of(key);
}

// s(t) as the curve takes it: a value the formula cannot give, or one that is
// not a number, is 0.
float EvaluateAt(FormulaParser& parser, const char* formula) {
  int32_t error = 0;
  float s = 0.0f;
  if (!parser.Evaluate(formula, &error, &s, UNIT_NONE, ANGLE_RADIANS, 10)) return 0.0f;
  // Written as a negated comparison so that it catches NaN as well as negative values: NaN >= 0 is
  // false.
  if (!(s >= 0.0f)) return 0.0f;
  return s > 1.0f ? 1.0f : s;
}

}  // namespace

int32_t CountSelectedTimeKeys(const SequenceList& sequences) {
  int32_t count = 0;
  for (Sequence* sequence : sequences) {
    for (Key* key = sequence->GetFirstTimeKey(); key; key = key->GetNext()) count += IsTimeKeySelected(key);
  }
  return count;
}

Key* FirstSelectedTimeKey(Sequence* sequence) {
  Key* key = sequence ? sequence->GetFirstTimeKey() : nullptr;
  while (key && !IsTimeKeySelected(key)) key = key->GetNext();
  return key;
}

// Time keys are the keys of a position track, made by a track that lives
// only for this.
Key* NewTimeKey(const Vector& value) {
  Track* track = AllocTrack(TRACK_POSITION);
  if (!track) return nullptr;
  Key* key = AllocKey(track);
  // Goes before the null test so that the helper track is freed whether or not a key was made.
  track->Delete(1);
  if (!key) return nullptr;
  PSRKeyData* data = PSRKeyData::Of(key);
  if (!data) {
    key->Delete(1);
    return nullptr;
  }
  data->value = value;
  return key;
}

void ClearTimeCurves(const SequenceList& sequences) {
  for (Sequence* sequence : sequences) sequence->GetTimeKeyList()->Clear();
}

void DeleteSelectedTimeKeys(const SequenceList& sequences) {
  for (Sequence* sequence : sequences) {
    Key* first = sequence->GetFirstTimeKey();
    for (Key* key = first; key;) {
      // Read before the delete, after which key can no longer be asked for its successor.
      Key* next = key->GetNext();
      // A null next marks the last key. With keys 0, 1, 3 and 4 of five selected, only 1 and 3 go.
      if (IsTimeKeySelected(key) && key != first && next) key->Delete(1);
      key = next;
    }
  }
}

void LineariseTimeCurves(const SequenceList& sequences) {
  for (Sequence* sequence : sequences) {
    const int32_t steps = sequence->GetTimeKeyCount() - 1;
    if (steps <= 0) return;
    // Half the distance between two keys: five keys have 4 steps, lie 0.25 apart and get tangents
    // of 0.125.
    const float half = 0.5f / float(steps);
    int32_t i = 0;
    for (Key* key = sequence->GetFirstTimeKey(); key; key = key->GetNext(), ++i) {
      PSRKeyData& values = ValuesOf(key);
      // Only x and y are replaced; the key's z stays.
      values.value.x = values.value.y = float(i) / float(steps);
      values.left = Vector(-half, -half, -half);
      values.right = Vector(half, half, half);
    }
  }
}

int32_t BuildFormulaCurves(const SequenceList& sequences, const char* formula, int32_t keyCount) {
  FormulaParser parser;
  float t = 0.0f;
  // The parser is given the address of t, so assigning t in the loop below changes what the next
  // evaluation sees.
  parser.AddVariable("t", &t);
  for (Sequence* sequence : sequences) {
    // With keyCount 0 the loop adds nothing and the curve stays empty, which is the identity.
    sequence->GetTimeKeyList()->Clear();
    for (int32_t i = 0; i < keyCount; ++i) {
      // A single key has no step: it takes t = 0.
      t = keyCount > 1 ? float(i) / float(keyCount - 1) : 0.0f;
      Key* key = NewTimeKey(Vector(t, EvaluateAt(parser, formula), 0.0f));
      if (!key) return 0;
      // A refused key belongs to no curve and has to be freed here.
      if (!sequence->InsertTimeKey(key)) key->Delete(1);
    }
    // Done once per curve, when all its keys are in place.
    sequence->UpdateTimeKeyTangents();
  }
  return 1;
}

}  // namespace vorlan
