/*
 * Changes the keys of one sequence under undo, both for single commands and for a mouse drag. Keys
 * are addressed by their place in the sequence's linked list. Commands add their undo step through
 * Record before they touch anything, while moving a key in time and making a new one are left to
 * the timeline functions. A drag has a fixed order: HitSpaceKey gives index, kind and component,
 * BeginSpaceKeyDrag records one step and fills a SpaceKeyDrag, DragSpaceKeyStep then alters key
 * and view for each mouse report without recording again, and CancelSpaceKeyDrag undoes that one
 * step.
 */
#include "managers/space_control/space_control_edits.h"

#include <cmath>
#include <cstdlib>

#include "animation/timeline/timeline_edits.h"
#include "animation/timeline/timeline_selection.h"
#include "scene/documents/document.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {

// How near in pixels (both ways, inclusive) the pointer must come to a point.
constexpr double kHitReach = 5.0;

// A coordinate that is NaN fails its comparison, so such a point is not hit.
bool Near(const SpacePoint& p, int32_t x, int32_t y) {
  return std::fabs(p.x - x) <= kHitReach && std::fabs(p.y - y) <= kHitReach;
}

// Null for the document or the element gives 0 before the undo buffer is asked, so callers can
// pass a failed lookup straight on.
int32_t Record(Document* document, int32_t kind, NodeHeader* element) {
  return document && element && document->GetUndoBuffer()->AddUndo(kind, element) ? 1 : 0;
}

bool IsShownTrackType(int32_t type) { return type == TRACK_POSITION || type == TRACK_SCALE || type == TRACK_DIRECTION; }

// Returns a reference into the key's own data, so writing to the result changes the key. Kinds
// other than the two handles give the value.
Vector& HitVector(PSRKeyData* data, int32_t kind) {
  if (kind == SPACE_HIT_LEFT_HANDLE) return data->left;
  if (kind == SPACE_HIT_RIGHT_HANDLE) return data->right;
  return data->value;
}

}  // namespace

Sequence* FindSpaceSequence() {
  Sequence* sequence = FindActiveAnimSequence();
  if (!sequence) {
    Key* key = FindActiveAnimKey();
    sequence = key ? key->GetSequence() : nullptr;
  }
  // The type is checked after the choice is made: a selected sequence of another type gives null
  // and does not fall back to the selected key.
  return sequence && IsShownTrackType(sequence->GetTrackType()) ? sequence : nullptr;
}

Key* SpaceKeyAt(Sequence* sequence, int32_t index) {
  if (!sequence || index < 0) return nullptr;
  Key* key = sequence->GetFirstKey();
  // An index past the last key runs off the list and leaves key null.
  for (int32_t i = 0; key && i < index; ++i) key = key->GetNext();
  return key;
}

// The inverse of SpaceKeyAt. A null key is not matched by the loop and gives -1, as does a null
// sequence.
int32_t SpaceKeyIndex(Sequence* sequence, Key* key) {
  int32_t i = 0;
  for (Key* k = sequence ? sequence->GetFirstKey() : nullptr; k; k = k->GetNext(), ++i) {
    if (k == key) return i;
  }
  return -1;
}

// Components other than 1 and 2 fall to x. The reference lets callers add to a component in place.
float& SpaceComponent(Vector& v, int32_t component) {
  if (component == 1) return v.y;
  if (component == 2) return v.z;
  return v.x;
}

// --- Commands ---

int32_t DeleteSpaceKey(Document* document, Key* key) {
  if (!Record(document, UNDO_KEY_KILL, key)) return 0;
  key->Delete(1);
  return 1;
}

int32_t SetSpaceTangents(Document* document, Sequence* sequence, int32_t soft) {
  if (!Record(document, UNDO_SEQUENCE_DATA, sequence)) return 0;
  if (soft) {
    sequence->SetTangents();
  } else {
    sequence->ClearTangents();
  }
  return 1;
}

int32_t LineariseSpaceKeys(Document* document, Sequence* sequence) {
  if (!Record(document, UNDO_SEQUENCE_DATA, sequence)) return 0;
  sequence->DistributeKeys();
  return 1;
}

int32_t EditSpaceKeyData(Document* document, Key* key, const SpaceKeyDialog& edit) {
  // The dialog works on the key itself, so its state has to be recorded before the dialog opens.
  if (!Record(document, UNDO_KEY_DATA, key)) return 0;
  if (edit(key)) return 1;
  // The step just added is the newest one, so this takes back that step and no earlier edit.
  document->GetUndoBuffer()->DiscardLast();
  return 0;
}

int32_t EditSpaceKeyTime(Document* document, Key* key, const SpaceTimeDialog& dialog) {
  // The key is read before the checks and must not be null.
  Sequence* sequence = key->GetSequence();
  if (!document || !sequence) return 0;
  Time time = key->GetTime();
  // The dialog changes a local copy of the time, and nothing is recorded yet, so a cancel has
  // nothing to take back.
  if (!dialog(&time, sequence->GetStart(), sequence->GetEnd())) return 0;
  // A key set past a neighbour would leave the list out of time order.
  return MoveAnimKeyTo(document, key, time, document->GetFps()) == kEditDone ? 1 : 0;
}

Key* InsertSpaceKeyAt(Document* document, Sequence* sequence, double seconds, const SpaceKeyDialog& edit) {
  Track* track = sequence->GetTrack();
  if (!document || !track) return nullptr;
  Time time;
  time.SetSeconds(seconds);
  // The span is tested with the unrounded time: where the sequence ends at 0.8 s, a click at 0.81
  // s is refused although it is less than a frame away at 25 frames a second.
  if (Time::Less(time, sequence->GetStart()) || Time::Greater(time, sequence->GetEnd())) return nullptr;
  time.Quantize(document->GetFps());
  return NewAnimKeyAt(document, sequence, time, edit);
}

// --- Mouse ---

SpaceHit HitSpaceKey(const SpaceView& view, Sequence* sequence, int32_t x, int32_t y, bool tangents,
                     int32_t selectedComponent) {
  SpaceHit hit;
  int32_t i = 0;
  for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext(), ++i) {
    PSRKeyData* data = PSRKeyData::Of(key);
    // A key without data is skipped but still counted by i, so the index keeps matching
    // SpaceKeyAt.
    if (!data) continue;
    const double t = key->GetTime().Get();
    if (tangents) {
      // Tangents are stored as offsets from the value: a value of 10 with a right tangent of 10
      // puts the handle at 20.
      const double value = SpaceComponent(data->value, selectedComponent);
      const int32_t handles[2] = {SPACE_HIT_LEFT_HANDLE, SPACE_HIT_RIGHT_HANDLE};
      for (int32_t kind : handles) {
        const double tangent = SpaceComponent(HitVector(data, kind), selectedComponent);
        if (Near(view.CurveToPixel(t, value + tangent), x, y)) hit = {i, kind, selectedComponent};
      }
    }
    // A match overwrites an earlier one. Testing the points after the handles, and z last, is what
    // gives them their precedence; another order would change which one is picked.
    for (int32_t c = 0; c < 3; ++c) {
      if (Near(view.CurveToPixel(t, SpaceComponent(data->value, c)), x, y)) hit = {i, SPACE_HIT_KEY, c};
    }
    // Returning only after the whole key is tested lets its later points win, yet still stops
    // before the next key.
    if (hit.kind != SPACE_HIT_NONE) return hit;
  }
  return hit;
}

int32_t BeginSpaceKeyDrag(Document* document, Sequence* sequence, const SpaceHit& hit, SpaceKeyDrag* drag) {
  Key* key = SpaceKeyAt(sequence, hit.index);
  // Record comes last in the chain, so a missing key or one without data leaves no undo step
  // behind.
  if (!key || !PSRKeyData::Of(key) || !Record(document, UNDO_KEY_DATA, key)) return 0;
  drag->key = key;
  drag->kind = hit.kind;
  drag->component = hit.component;
  // The predecessor can be the list's head, which is no key with a time; it counts as no neighbour
  // and the sequence's start becomes the limit.
  Key* previous = key->GetPrev() && !key->GetPrev()->IsHead() ? key->GetPrev() : nullptr;
  drag->lower = previous ? previous->GetTime() : sequence->GetStart();
  drag->upper = key->GetNext() ? key->GetNext()->GetTime() : sequence->GetEnd();
  drag->seconds = key->GetTime().Get();
  return 1;
}

Vector SpaceDragVector(const SpaceKeyDrag& drag) {
  PSRKeyData* data = PSRKeyData::Of(drag.key);
  return data ? HitVector(data, drag.kind) : Vector();
}

void DragSpaceKeyStep(SpaceKeyDrag* drag, SpaceView* view, int32_t mx, int32_t my, bool rightButton, bool shift,
                      int32_t fps) {
  PSRKeyData* data = PSRKeyData::Of(drag->key);
  if (!data) return;
  const int32_t c = drag->component;
  const double dv = view->PixelDeltaToValue(0.0, my).y;
  if (drag->kind == SPACE_HIT_KEY) {
    if (rightButton) {
      drag->seconds += view->PixelDeltaToValue(mx, 0.0).x;
    } else {
      SpaceComponent(data->value, c) += float(dv);
    }
  } else {
    // The right button plays no part here: a handle moves in value with either button.
    SpaceComponent(HitVector(data, drag->kind), c) += float(dv);
    const int32_t other = drag->kind == SPACE_HIT_LEFT_HANDLE ? SPACE_HIT_RIGHT_HANDLE : SPACE_HIT_LEFT_HANDLE;
    // The opposite handle takes the same amount with the sign turned, not a mirrored copy, so
    // unequal handles keep their sum. With tangents 3 and -3, a move of 8 gives 11 and -11.
    if (!shift) SpaceComponent(HitVector(data, other), c) -= float(dv);
  }
  // The dragged value stays in view.
  double shown = SpaceComponent(data->value, c);
  // A handle is drawn at value plus tangent, so that sum is what has to stay visible.
  if (drag->kind != SPACE_HIT_KEY) shown += SpaceComponent(HitVector(data, drag->kind), c);
  // Values grow upwards while pixels grow downwards, so the top left corner holds the largest
  // visible value and the earliest time. Row 20 is the plot's upper edge.
  const SpacePoint topLeft = view->PixelToCurve(view->left, 20);
  const SpacePoint bottomRight = view->PixelToCurve(view->Right(), view->Bottom());
  double oy = view->oy;
  if (shown > topLeft.y) {
    oy -= (shown - topLeft.y) * view->Factor();
  } else if (shown < bottomRight.y) {
    oy -= (shown - bottomRight.y) * view->Factor();
  }
  // A sum that overflowed or became NaN leaves the old offset standing; stored, it would spoil
  // later conversions through this view.
  if (std::isfinite(oy)) view->oy = float(oy);
  // The key stays between its neighbours, on a frame.
  Time time;
  time.SetSeconds(drag->seconds);
  time.Quantize(fps);
  // Limits are applied after the rounding, so a neighbour's time off the frame grid can still be
  // reached. drag->seconds is not limited: pulled to 0.2 s against a limit of 0.4 s, the key stays
  // at 0.4 until the pointer has come back those 0.2 s.
  if (Time::Less(time, drag->lower)) time = drag->lower;
  if (Time::Greater(time, drag->upper)) time = drag->upper;
  const double t = time.Get();
  // The view follows the limited time, so it stops scrolling when the key stops. A time 0.5 s
  // beyond the right edge lowers ox by 50.
  double ox = view->ox;
  if (t > bottomRight.x) {
    ox -= (t - bottomRight.x) * 100.0;
  } else if (t < topLeft.x) {
    ox -= (t - topLeft.x) * 100.0;
  }
  if (std::isfinite(ox)) view->ox = float(ox);
  drag->key->SetTime(time);
}

void CancelSpaceKeyDrag(Document* document) {
  // Takes back the newest step, whatever it is, so call it only after BeginSpaceKeyDrag returned 1
  // and before anything else is recorded.
  if (document) document->GetUndoBuffer()->Undo();
}

}  // namespace vorlan
