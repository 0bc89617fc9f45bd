/*
 * Handles the time-key selection bits, the mapping between document seconds and a sequence's own
 * 0..1 range, and the window's keyboard, double-click and event input. Keys and double clicks do
 * no editing here: they are turned into command ids and go through SendCommand. Document and
 * selection events make an open window reload its values and repaint. The coordinate helpers chain
 * the base window's screen-to-curve conversion with the per-sequence one, so one screen point
 * gives a different t for sequences with different times.
 */
#include "animation/timecontrol/time_control.h"

#include "animation/timeline/timeline_selection.h"
#include "platform/os/event_list.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/files/data_stream.h"
#include "scene/documents/document.h"
#include "scene/tracks/key.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan {
namespace {

enum : int32_t {
  kKeyBackspace = 8,
  kKeyReturn = 13,
  kKeyDelete = 46,
};

void ClearSequenceFlags(Sequence* sequence, int32_t bits) {
  for (Key* key = sequence->GetFirstTimeKey(); key; key = key->GetNext()) key->SetFlags(key->GetFlags() & ~bits);
}

}  // namespace

// Masks off the node's other flags, so the result can be compared directly with TIME_KEY_
// constants.
int32_t TimeKeyFlags(const Key* key) { return key->GetFlags() & TIME_KEY_ALL; }

bool IsTimeKeySelected(const Key* key) { return (key->GetFlags() & TIME_KEY_SELECTED) != 0; }

void SetTimeKeyFlags(Key* key, int32_t bits) { key->SetFlags(key->GetFlags() | bits); }

// Flips each bit on its own: toggling TIME_KEY_ALL (14) on a key that has just TIME_KEY_SELECTED
// (2) leaves 12, both handles without the key's own flag. Callers have to choose bits that keep a
// handle together with its key.
void ToggleTimeKeyFlags(Key* key, int32_t bits) { key->SetFlags(key->GetFlags() ^ bits); }

void ClearTimeKeyFlags(SceneObject* first, int32_t bits) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
      for (Sequence* sequence = track->GetFirstSequence(); sequence; sequence = sequence->GetNext()) {
        ClearSequenceFlags(sequence, bits);
      }
    }
    // Siblings are walked by the loop and children by recursion, so the depth grows with the
    // hierarchy, not with the number of objects. A null child ends at once.
    ClearTimeKeyFlags(object->GetDown(), bits);
  }
}

Vector CurveToSequenceSpace(float x, float y, float z, Sequence* sequence) {
  const float start = sequence->GetStart().Get();
  const float end = sequence->GetEnd().Get();
  // Guards the division below. Otherwise a sequence from 2 s to 4 s turns x = 2.5 into t = 0.25.
  if (end == start) return Vector(x, y, z);
  return Vector((x - start) / (end - start), y, z);
}

Vector SequenceToCurveSpace(float t, float y, float z, Sequence* sequence) {
  const float start = sequence->GetStart().Get();
  const float end = sequence->GetEnd().Get();
  // The same sequence from 2 s to 4 s turns t = 0.25 back into 2.5. With zero length the result is
  // the start for any finite t.
  return Vector(start + t * (end - start), y, z);
}

int32_t NiceStep(int32_t a, int32_t b) {
  // A text of no height still gets one line per pixel rather than a division by zero.
  const int32_t q = a / (b > 0 ? b : 1);
  // The quotient is already truncated, and the tests round it down to the nearest listed step: 75
  // / 10 gives 7 and so 5, while a smaller than b gives 0 and so 1.
  if (q > 99) return 100;
  if (q > 49) return 50;
  if (q > 19) return 20;
  if (q > 9) return 10;
  if (q > 4) return 5;
  if (q == 4) return 4;
  if (q == 2 || q == 3) return 2;
  return 1;
}

TimeControl::TimeControl(CurveViewHost* host, WindowPlacement* record)
    : CurveViewWindow(kTimeControlTemplate, host, record) {}

void TimeControl::DoubleClick(int32_t, int32_t) { SendCommand(command_ids::kTimeControlEditData); }

int32_t TimeControl::OnKey(int32_t key) {
  switch (key) {
    case kKeyBackspace:
    case kKeyDelete: SendCommand(command_ids::kDelete); break;
    case kKeyReturn: SendCommand(command_ids::kTimeControlEditData); break;
    default: CurveViewWindow::OnKey(key); break;
  }
  // Reports the key as handled in all cases; the base window's own result is dropped.
  return 1;
}

int32_t TimeControl::OnEvent(int32_t event, int32_t, int32_t) {
  if (!IsOpen()) return 0;
  switch (event) {
    case ACTIVE_OBJECT_CHANGED:
    case DOCUMENT_CHANGED:
    case ALL_CHANGED:
    case kSelectedSequenceEvent:
      InitValues();
      Redraw();
      return 1;
    default: return 0;
  }
}

void TimeControl::WriteLayout(DataStream* stream) const { Placement().Write(stream); }

void TimeControl::ReadLayout(DataStream* stream) { MutablePlacement().Read(stream); }

Vector TimeControl::ScreenToSequence(float x, float y, Sequence* sequence) const {
  Vector p;
  ScreenToCurve(p, x, y, 0.0f);
  return CurveToSequenceSpace(p.x, p.y, p.z, sequence);
}

Vector TimeControl::SequenceToScreen(const Vector& p, Sequence* sequence) const {
  const Vector c = SequenceToCurveSpace(p.x, p.y, p.z, sequence);
  Vector out;
  return CurveToScreen(out, c.x, c.y, c.z);
}

}  // namespace vorlan
