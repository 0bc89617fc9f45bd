/*
 * Selects, drags, inserts, deletes and rebuilds the time keys of one or more sequences. For a drag
 * the caller first records an undo step and holds the curves; DragLimitsOf then narrows the
 * allowed move, DragTimeKeys applies it, and a cancel puts the held values back. The commands
 * record first and change afterwards, and stop when nothing could be recorded; where a callback
 * can refuse the edit, the record is dropped again. Selection lives in flags on the keys, which is
 * how a click, a drag and the commands agree on what they work on.
 */
#include "animation/timecontrol/time_control_edits.h"

#include <algorithm>

#include "animation/timecontrol/active_sequence_iterator.h"
#include "animation/timecontrol/time_control.h"
#include "geometry/spline/tangent_follow.h"
#include "platform/math/matrix.h"
#include "scene/documents/document.h"
#include "scene/files/file_result.h"
#include "scene/files/own_files.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {

// How near in pixels a click must come to a key or a handle.
constexpr float kSelectReach = 5.0f;

// Borders count as inside. lo has to hold the smaller value on both axes, or the box holds
// nothing.
struct Box {
  Vector lo, hi;
  bool Holds(const Vector& p) const { return lo.x <= p.x && p.x <= hi.x && lo.y <= p.y && p.y <= hi.y; }
};

Vector Plus(const Vector& a, const Vector& b) { return Vector(a.x + b.x, a.y + b.y, a.z + b.z); }

// Limits that may cross (keys outside 0..1) still give a value between them.
float Limit(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }

void ClearAllTimeKeyFlags(Document* document, int32_t bits) {
  if (document) ClearTimeKeyFlags(document->GetFirstObject(), bits);
}

// With shift the walk goes on after a key's value is hit, so one click can toggle several keys in
// reach. Without shift the first match in curve order ends it, and a key's value is tested before
// its handles, so a key with zero-length tangents can still be picked.
int32_t SelectIn(Document* document, Sequence* sequence, const Box& box, int32_t secondPass, int32_t shift) {
  int32_t hit = 0;
  for (Key* key = sequence->GetFirstTimeKey(); key; key = key->GetNext()) {
    const PSRKeyData* data = PSRKeyData::Of(key);
    if (!data) continue;
    const bool onValue = box.Holds(data->value);
    if (onValue) {
      if (shift) {
        ToggleTimeKeyFlags(key, TIME_KEY_SELECTED);
        if (IsTimeKeySelected(key)) hit = 1;
        ClearAllTimeKeyFlags(document, TIME_KEY_HANDLES);
      } else {
        // Pressing on one of three selected keys keeps all three, ready to be dragged together;
        // the second pass narrows the selection to that key.
        if (secondPass || !IsTimeKeySelected(key)) {
          ClearAllTimeKeyFlags(document, TIME_KEY_ALL);
          SetTimeKeyFlags(key, TIME_KEY_SELECTED);
        }
        return 1;
      }
    }
    // Every key's handles count, drawn or not.
    const int32_t handle = box.Holds(Plus(data->value, data->left))    ? TIME_KEY_LEFT_HANDLE
                           : box.Holds(Plus(data->value, data->right)) ? TIME_KEY_RIGHT_HANDLE
                                                                       : 0;
    // The key carries TIME_KEY_SELECTED beside its handle flag; DragTimeKeys tests the handle
    // flags first, so the tangent moves and the value stays.
    if (handle) {
      ClearAllTimeKeyFlags(document, TIME_KEY_ALL);
      SetTimeKeyFlags(key, TIME_KEY_SELECTED | handle);
      return 1;
    }
  }
  return hit;
}

}  // namespace

SequenceList ActiveSequences() {
  SequenceList sequences;
  ActiveSequenceIterator walk;
  for (Sequence* sequence = walk.First(); sequence; sequence = walk.Next()) sequences.push_back(sequence);
  return sequences;
}

int32_t RecordTimeCurveStep(Document* document, Sequence* first) {
  return document && document->GetUndoBuffer()->AddUndo(UNDO_SEQUENCE_DATA, first) ? 1 : 0;
}

int32_t RecordTimeCurvesStep(Document* document, const SequenceList& sequences) {
  // A damaged curve whose copy cannot be made is left out, as the edit does
  // not need it recorded to go on.
  UndoStepScope step;
  int32_t recorded = 0;
  // The sum is the count DiscardTimeCurvesStep needs: three sequences of which one fails give 2.
  for (Sequence* sequence : sequences) recorded += RecordTimeCurveStep(document, sequence);
  return recorded;
}

void DiscardTimeCurvesStep(Document* document, int32_t count) {
  while (count-- > 0) document->GetUndoBuffer()->DiscardLast();
}

// --- Mouse ---

int32_t SelectTimeKeysAt(Document* document, const SequenceList& sequences, const ToSequenceSpace& toSequence,
                         int32_t x, int32_t y, int32_t secondPass, int32_t shift) {
  // The first pass has already toggled the key; a second toggle would undo it.
  if (secondPass && shift) return 1;
  int32_t hit = 0;
  for (Sequence* sequence : sequences) {
    // Screen y grows downwards and s upwards, so a click at (100, 50) takes lo from pixel (95, 55)
    // and hi from (105, 45). Each sequence has its own mapping and so its own box.
    const Box box{toSequence(float(x) - kSelectReach, float(y) + kSelectReach, sequence),
                  toSequence(float(x) + kSelectReach, float(y) - kSelectReach, sequence)};
    hit |= SelectIn(document, sequence, box, secondPass, shift);
  }
  return hit;
}

// The tightest selected key governs the whole selection. A key at (0.4, 0.5) between neighbours at
// t 0.1 and 0.9 narrows dx to -0.3..0.5 and dy to -0.5..0.5, while a selected end key stops the
// others in t as well.
TimeKeyDragLimits DragLimitsOf(const SequenceList& sequences) {
  TimeKeyDragLimits limits;
  for (Sequence* sequence : sequences) {
    for (Key* key = sequence->GetFirstTimeKey(); key; key = key->GetNext()) {
      const PSRKeyData* data = PSRKeyData::Of(key);
      if (!data || !IsTimeKeySelected(key)) continue;
      Key* previous = key->GetPrev() && !key->GetPrev()->IsHead() ? key->GetPrev() : nullptr;
      Key* next = key->GetNext();
      // The ends of a curve stay at t 0 and 1.
      if (!previous || !next) limits.minDx = limits.maxDx = 0.0f;
      const Vector& k = data->value;
      limits.maxDx = std::min(limits.maxDx, 1.0f - k.x);
      limits.minDx = std::max(limits.minDx, -k.x);
      limits.maxDy = std::min(limits.maxDy, 1.0f - k.y);
      limits.minDy = std::max(limits.minDy, -k.y);
      if (const PSRKeyData* after = next ? PSRKeyData::Of(next) : nullptr) {
        limits.maxDx = std::min(limits.maxDx, after->value.x - k.x);
      }
      if (const PSRKeyData* before = previous ? PSRKeyData::Of(previous) : nullptr) {
        limits.minDx = std::max(limits.minDx, before->value.x - k.x);
      }
    }
  }
  return limits;
}

void DragTimeKeys(const SequenceList& sequences, const ToSequenceSpace& toSequence, int32_t dx, int32_t dy,
                  const TimeKeyDragLimits& limits, int32_t alone) {
  for (Sequence* sequence : sequences) {
    const Vector a = toSequence(float(dx), float(dy), sequence);
    const Vector b = toSequence(0.0f, 0.0f, sequence);
    // The move is added to the values as they stand, so dx and dy count from the previous call,
    // and the limits have to fit the keys' present places.
    const Vector delta(a.x - b.x, a.y - b.y, a.z - b.z);
    Matrix move;
    MatrixTranslation(move, delta);
    for (Key* key = sequence->GetFirstTimeKey(); key; key = key->GetNext()) {
      PSRKeyData* data = PSRKeyData::Of(key);
      if (!data) continue;
      const int32_t flags = key->GetFlags();
      if (flags & TIME_KEY_LEFT_HANDLE) {
        MoveSplineTangent(data->left, data->right, &data->left, &data->right, move, alone, 1);
      } else if (flags & TIME_KEY_RIGHT_HANDLE) {
        MoveSplineTangent(data->left, data->right, &data->left, &data->right, move, alone, 2);
      } else if (flags & TIME_KEY_SELECTED) {
        data->value.x += Limit(delta.x, limits.minDx, limits.maxDx);
        data->value.y += Limit(delta.y, limits.minDy, limits.maxDy);
      }
    }
  }
}

HeldTimeCurves HoldTimeCurves(const SequenceList& sequences) {
  HeldTimeCurves held;
  for (Sequence* sequence : sequences) {
    for (Key* key = sequence->GetFirstTimeKey(); key; key = key->GetNext()) {
      if (const PSRKeyData* data = PSRKeyData::Of(static_cast<const Key*>(key))) {
        held.push_back({key, data->value, data->left, data->right});
      }
    }
  }
  return held;
}

void RestoreTimeCurves(const SequenceList& sequences, const HeldTimeCurves& held) {
  // A drag neither adds, drops nor re-sorts keys, so they come in the held
  // order; a held pointer is only compared, never followed.
  size_t next = 0;
  for (Sequence* sequence : sequences) {
    for (Key* key = sequence->GetFirstTimeKey(); key && next < held.size(); key = key->GetNext()) {
      // Keys without data were not held, so they are passed over while next waits. The sequences
      // have to come in the order they were held in: a held key that does not turn up leaves the
      // rest unrestored.
      if (held[next].key != key) continue;
      if (PSRKeyData* data = PSRKeyData::Of(key)) {
        data->value = held[next].value;
        data->left = held[next].left;
        data->right = held[next].right;
      }
      ++next;
    }
  }
}

int32_t InsertTimeKeyAt(Document* document, Sequence* target, const Vector& point, int32_t shift) {
  if (!RecordTimeCurveStep(document, target)) return 0;
  const Vector clicked(Limit(point.x, 0.0f, 1.0f), Limit(point.y, 0.0f, 1.0f), 0.0f);
  if (target->GetFirstTimeKey()) {
    Key* key = NewTimeKey(clicked);
    if (!key) return 0;
    // A refused key still belongs to this function and has to be deleted here.
    if (!target->InsertTimeKey(key)) {
      key->Delete(1);
      return 0;
    }
    target->UpdateTimeKeyTangentsAround(key);
    if (!shift) ClearAllTimeKeyFlags(document, TIME_KEY_ALL);
    SetTimeKeyFlags(key, TIME_KEY_SELECTED);
    return 1;
  }
  // An empty curve gets its two ends as well, so that it spans t 0 to 1. All three keys are made
  // before one goes in, so a failure leaves the curve empty.
  Key* start = NewTimeKey(Vector(0.0f, 0.0f, 0.0f));
  Key* middle = NewTimeKey(clicked);
  Key* end = NewTimeKey(Vector(1.0f, 1.0f, 0.0f));
  if (!start || !middle || !end) {
    for (Key* key : {start, middle, end}) {
      if (key) key->Delete(1);
    }
    return 0;
  }
  // The clicked key goes in last: at t 0 or 1 it replaces the end key there
  // rather than being replaced (and freed) by it.
  target->InsertTimeKey(start);
  target->InsertTimeKey(end);
  target->InsertTimeKey(middle);
  target->UpdateTimeKeyTangentsAround(middle);
  ClearAllTimeKeyFlags(document, TIME_KEY_ALL);
  SetTimeKeyFlags(middle, TIME_KEY_SELECTED);
  return 1;
}

// --- Commands ---

int32_t ClearTimeCurvesStep(Document* document, const SequenceList& sequences) {
  // An empty list records nothing either and gives 0. The same test guards the three commands
  // below.
  if (!RecordTimeCurvesStep(document, sequences)) return 0;
  ClearTimeCurves(sequences);
  return 1;
}

int32_t DeleteSelectedTimeKeysStep(Document* document, const SequenceList& sequences) {
  if (!RecordTimeCurvesStep(document, sequences)) return 0;
  DeleteSelectedTimeKeys(sequences);
  return 1;
}

int32_t LineariseTimeCurvesStep(Document* document, const SequenceList& sequences) {
  if (!RecordTimeCurvesStep(document, sequences)) return 0;
  LineariseTimeCurves(sequences);
  return 1;
}

int32_t BuildFormulaCurvesStep(Document* document, const SequenceList& sequences, const char* formula,
                               int32_t keyCount) {
  if (!RecordTimeCurvesStep(document, sequences)) return 0;
  BuildFormulaCurves(sequences, formula, keyCount);
  return 1;
}

int32_t EditTimeKeyStep(Document* document, Sequence* first, const std::function<int32_t(Key*)>& edit) {
  Key* key = FirstSelectedTimeKey(first);
  // A key selected in another sequence only: there is nothing to record.
  if (!key || !RecordTimeCurveStep(document, first)) return 0;
  // An edit that returns 0 has to leave the key as it was, since dropping the entry does not put
  // old values back.
  if (edit(key)) return 1;
  document->GetUndoBuffer()->DiscardLast();
  return 0;
}

int32_t InsertTimeKeyStep(Document* document, Sequence* first, Vector* value,
                          const std::function<int32_t(Key*)>& edit) {
  if (!RecordTimeCurveStep(document, first)) return 0;
  const bool ends = first->GetFirstTimeKey() == nullptr;
  Key* made[3] = {};
  // The array stays in order of t: start, middle and end for an empty curve, or the new key alone
  // in slot 0.
  Key*& middle = ends ? made[1] : made[0];
  middle = NewTimeKey(*value);
  if (ends) {
    made[0] = NewTimeKey(Vector(0.0f, 0.0f, 0.0f));
    made[2] = NewTimeKey(Vector(1.0f, 1.0f, 0.0f));
  }
  const bool allMade = middle && (!ends || (made[0] && made[2]));
  // The edit sees the key before it is in the curve, so RunTimeKeyDialog would let it take any t
  // from 0 to 1. Nothing has been inserted yet, so on a refusal the keys can simply be deleted.
  if (!allMade || !edit(middle)) {
    for (Key* key : made) {
      if (key) key->Delete(1);
    }
    document->GetUndoBuffer()->DiscardLast();
    return 0;
  }
  *value = PSRKeyData::Of(middle)->value;
  // Flagged before it goes in: an end key at the same t replaces it there.
  SetTimeKeyFlags(middle, TIME_KEY_SELECTED);
  // Inserting can free a key that is replaced at the same t, so middle must not be read from here
  // on.
  for (Key* key : made) {
    if (key && !first->InsertTimeKey(key)) key->Delete(1);
  }
  return 1;
}

int32_t ReadCurveFileStep(Document* document, const SequenceList& sequences, const char* path,
                          DialogWindow* progress, int32_t* failure) {
  *failure = FILE_RESULT_OK;
  const int32_t recorded = RecordTimeCurvesStep(document, sequences);
  if (!recorded) return 0;
  for (size_t i = 0; i < sequences.size(); ++i) {
    const FileResult result = CurveFileReader(path, progress, sequences[i]);
    if (result == FILE_RESULT_OK) continue;
    // A failure on the first sequence drops the record. On a later one the curves already read
    // stay changed, so the record is kept for undo, and the sequences after it are not tried. The
    // result is 1 either way; the caller learns of the failure from the failure argument.
    if (i == 0) DiscardTimeCurvesStep(document, recorded);
    *failure = result;
    break;
  }
  return 1;
}

}  // namespace vorlan
