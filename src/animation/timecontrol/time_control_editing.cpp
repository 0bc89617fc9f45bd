// The Time Control's mouse editing: selecting keys and tangent handles,
// dragging them within their limits and inserting keys with Ctrl+click.
#include <algorithm>

#include "animation/timecontrol/time_control.h"
#include "animation/timecontrol/time_control_commands.h"
#include "geometry/spline/tangent_follow.h"
#include "platform/gui/virtual_keys.h"
#include "platform/math/matrix.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {

// How near in pixels a click must come to a key or a handle.
constexpr float kSelectReach = 5.0f;
// How near in pixels a Ctrl+click must come to a curve.
constexpr int32_t kInsertReach = 3;

struct Box {
  Vector lo, hi;
  bool Holds(const Vector& p) const { return lo.x <= p.x && p.x <= hi.x && lo.y <= p.y && p.y <= hi.y; }
};

Vector Plus(const Vector& a, const Vector& b) { return Vector(a.x + b.x, a.y + b.y, a.z + b.z); }

// Limits that may cross (keys outside 0..1) still give a value between them.
float Limit(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }

int32_t RecordUndo(Sequence* sequence) {
  Document* document = sequence->GetDocument();
  return document && document->GetUndoBuffer()->AddUndo(UNDO_SEQUENCE_DATA, sequence) ? 1 : 0;
}

}  // namespace

int32_t TimeControl::SelectAt(int32_t x, int32_t y, int32_t secondPass) {
  const int32_t shift = IsKeyDown(VK_SHIFT) ? 1 : 0;
  if (secondPass && shift) return 1;
  int32_t hit = 0;
  ActiveSequenceIterator sequences;
  for (Sequence* sequence = sequences.First(); sequence; sequence = sequences.Next()) {
    hit |= SelectIn(sequence, x, y, secondPass, shift);
  }
  return hit;
}

int32_t TimeControl::SelectIn(Sequence* sequence, int32_t x, int32_t y, int32_t secondPass, int32_t shift) {
  const Box box{ScreenToSequence(float(x) - kSelectReach, float(y) + kSelectReach, sequence),
                ScreenToSequence(float(x) + kSelectReach, float(y) - kSelectReach, sequence)};
  int32_t hit = 0;
  for (Key* key = sequence->GetFirstTimeKey(); key; key = key->GetNext()) {
    const PSRKeyData* data = PSRKeyData::Of(key);
    if (!data) continue;
    const bool onValue = box.Holds(data->value);
    if (onValue) {
      if (shift) {
        ToggleTimeKeyFlags(key, TIME_KEY_SELECTED);
        if (IsTimeKeySelected(key)) hit = 1;
        ClearAllTimeKeyFlags(TIME_KEY_HANDLES);
      } else {
        if (secondPass || !IsTimeKeySelected(key)) {
          ClearAllTimeKeyFlags(TIME_KEY_ALL);
          SetTimeKeyFlags(key, TIME_KEY_SELECTED);
        }
        return 1;
      }
    }
    // Every key's handles count, drawn or not.
    const int32_t handle = box.Holds(Plus(data->value, data->left))    ? TIME_KEY_LEFT_HANDLE
                           : box.Holds(Plus(data->value, data->right)) ? TIME_KEY_RIGHT_HANDLE
                                                                       : 0;
    if (handle) {
      ClearAllTimeKeyFlags(TIME_KEY_ALL);
      SetTimeKeyFlags(key, TIME_KEY_SELECTED | handle);
      return 1;
    }
  }
  return hit;
}

int32_t TimeControl::BeginDrag() {
  ActiveSequenceIterator sequences;
  Sequence* first = sequences.First();
  return first ? RecordUndo(first) : 0;
}

void TimeControl::GetDragLimits(float* minDx, float* maxDx, float* minDy, float* maxDy) {
  *minDx = -1.0f;
  *maxDx = 1.0f;
  *minDy = -1.0f;
  *maxDy = 1.0f;
  ActiveSequenceIterator sequences;
  for (Sequence* sequence = sequences.First(); sequence; sequence = sequences.Next()) {
    for (Key* key = sequence->GetFirstTimeKey(); key; key = key->GetNext()) {
      const PSRKeyData* data = PSRKeyData::Of(key);
      if (!data || !IsTimeKeySelected(key)) continue;
      Key* previous = key->GetPrev() && !key->GetPrev()->IsHead() ? key->GetPrev() : nullptr;
      Key* next = key->GetNext();
      // The ends of a curve stay at t 0 and 1.
      if (!previous || !next) *minDx = *maxDx = 0.0f;
      const Vector& k = data->value;
      *maxDx = std::min(*maxDx, 1.0f - k.x);
      *minDx = std::max(*minDx, -k.x);
      *maxDy = std::min(*maxDy, 1.0f - k.y);
      *minDy = std::max(*minDy, -k.y);
      if (const PSRKeyData* after = next ? PSRKeyData::Of(next) : nullptr) *maxDx = std::min(*maxDx, after->value.x - k.x);
      if (const PSRKeyData* before = previous ? PSRKeyData::Of(previous) : nullptr) {
        *minDx = std::max(*minDx, before->value.x - k.x);
      }
    }
  }
}

void TimeControl::DragSelection(int32_t dx, int32_t dy, float minDx, float maxDx, float minDy, float maxDy) {
  const int32_t alone = IsKeyDown(VK_SHIFT) ? 1 : 0;
  ActiveSequenceIterator sequences;
  for (Sequence* sequence = sequences.First(); sequence; sequence = sequences.Next()) {
    const Vector a = ScreenToSequence(float(dx), float(dy), sequence);
    const Vector b = ScreenToSequence(0.0f, 0.0f, sequence);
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
        data->value.x += Limit(delta.x, minDx, maxDx);
        data->value.y += Limit(delta.y, minDy, maxDy);
      }
    }
  }
}

Sequence* TimeControl::InsertTarget(int32_t x, int32_t y) {
  Vector a, b;
  const float reach = ScreenToCurve(a, 0.0f, float(kInsertReach), 0.0f).y - ScreenToCurve(b, 0.0f, 0.0f, 0.0f).y;
  ActiveSequenceIterator sequences;
  for (Sequence* sequence = sequences.First(); sequence;) {
    Sequence* following = sequences.Next();
    if (!sequence->GetFirstTimeKey() && !following) return sequence;
    float lo = 9e18f, hi = -9e18f;
    for (int32_t column = x - kInsertReach; column <= x + kInsertReach; ++column) {
      const float s = sequence->MapTimeCurve(ScreenToSequence(float(column), float(y), sequence).x);
      lo = std::min({lo, s - reach, s + reach});
      hi = std::max({hi, s - reach, s + reach});
    }
    const float clicked = ScreenToSequence(float(x), float(y), sequence).y;
    if (lo <= clicked && clicked <= hi) return sequence;
    sequence = following;
  }
  return nullptr;
}

int32_t TimeControl::InsertAt(int32_t x, int32_t y) {
  Sequence* target = InsertTarget(x, y);
  if (!target || !RecordUndo(target)) return 0;
  const Vector p = ScreenToSequence(float(x), float(y), target);
  const Vector clicked(Limit(p.x, 0.0f, 1.0f), Limit(p.y, 0.0f, 1.0f), 0.0f);
  if (target->GetFirstTimeKey()) {
    Key* key = NewTimeKey(clicked);
    if (!key) return 0;
    if (!target->InsertTimeKey(key)) {
      key->Delete(1);
      return 0;
    }
    target->UpdateTimeKeyTangentsAround(key);
    if (!IsKeyDown(VK_SHIFT)) ClearAllTimeKeyFlags(TIME_KEY_ALL);
    SetTimeKeyFlags(key, TIME_KEY_SELECTED);
    return 1;
  }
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
  ClearAllTimeKeyFlags(TIME_KEY_ALL);
  SetTimeKeyFlags(middle, TIME_KEY_SELECTED);
  return 1;
}

}  // namespace vorlan
