#pragma once
// The Space Control's edits of the shown sequence and its keys, apart from the
// window: the window reads the mouse, its buttons and Shift and passes them in
// as plain values, and a dialog that comes between an undo step and the change
// as a call. Each edit records its undo step first and changes nothing when
// that fails.
#include <cstdint>
#include <functional>

#include "managers/space_control/space_curves.h"
#include "scene/time.h"

namespace vorlan {

class Document;
class Key;
class Sequence;

// The sequence the Space Control shows: the first one selected in the Time
// Line, else the one of the first selected key; only of a position, scale or
// direction track.
Sequence* FindSpaceSequence();
// The key at index in the sequence's list, or null.
Key* SpaceKeyAt(Sequence* sequence, int32_t index);
// The key's index in the sequence's list, or -1.
int32_t SpaceKeyIndex(Sequence* sequence, Key* key);
// The value vector of a key and a component of a vector (0 x, 1 y, 2 z).
float& SpaceComponent(Vector& v, int32_t component);

// A key's dialog on the key; 1 when confirmed.
using SpaceKeyDialog = std::function<int32_t(Key* key)>;
// The Key dialog on a time between two limits; 1 when confirmed.
using SpaceTimeDialog = std::function<int32_t(Time* time, const Time& lower, const Time& upper)>;

// --- Commands: 1 when the document changed ---

// Records the key's deletion, then unlinks and frees it.
int32_t DeleteSpaceKey(Document* document, Key* key);
// Automatic tangents on every key (soft) or all tangents zero.
int32_t SetSpaceTangents(Document* document, Sequence* sequence, int32_t soft);
// Keys spread evenly from start to end; the last keeps its time.
int32_t LineariseSpaceKeys(Document* document, Sequence* sequence);
// The key's own dialog; a cancel drops the step.
int32_t EditSpaceKeyData(Document* document, Key* key, const SpaceKeyDialog& edit);
// A time within the sequence's span; the key moves there and takes its place
// in time order again.
int32_t EditSpaceKeyTime(Document* document, Key* key, const SpaceTimeDialog& dialog);
// Ctrl-click: a new key at the frame of seconds (within the span) takes the
// object's values, then its dialog. Recorded only when confirmed, with a key
// it replaces in the same step; Cancel leaves the keys, Undo and Redo as they
// were. The confirmed key, or null.
Key* InsertSpaceKeyAt(Document* document, Sequence* sequence, double seconds, const SpaceKeyDialog& edit);

// --- Mouse ---

enum : int32_t {
  SPACE_HIT_NONE = -1,
  SPACE_HIT_KEY = 0,
  SPACE_HIT_LEFT_HANDLE = 1,
  SPACE_HIT_RIGHT_HANDLE = 2,
};

struct SpaceHit {
  int32_t index = -1;
  int32_t kind = SPACE_HIT_NONE;
  int32_t component = 0;
};
// The first key (in list order) within 5 pixels of (x, y): its three points,
// and with tangents shown the handles of the selected component; a point beats
// a handle on the same spot, and z beats y beats x.
SpaceHit HitSpaceKey(const SpaceView& view, Sequence* sequence, int32_t x, int32_t y, bool tangents,
                     int32_t selectedComponent);

struct SpaceKeyDrag {
  Key* key = nullptr;
  int32_t kind = SPACE_HIT_KEY;
  int32_t component = 0;
  // The neighbours' times (the span's ends for the end keys), both reachable.
  Time lower;
  Time upper;
  // Unrounded, so that moves smaller than a frame add up.
  double seconds = 0.0;
};
// Records the hit key (undo step 7) and fills the drag; 0 when it cannot.
int32_t BeginSpaceKeyDrag(Document* document, Sequence* sequence, const SpaceHit& hit, SpaceKeyDrag* drag);
// The dragged vector: the value or the hit tangent.
Vector SpaceDragVector(const SpaceKeyDrag& drag);
// One movement report, mx right and my up: with the right button a key moves
// in time, else its value (or the tangent) in the component; without Shift the
// opposite tangent mirrors. The view follows the key out of the plot.
void DragSpaceKeyStep(SpaceKeyDrag* drag, SpaceView* view, int32_t mx, int32_t my, bool rightButton, bool shift,
                      int32_t fps);
// A drag ended with Escape: the step BeginSpaceKeyDrag recorded is undone, so
// the key is back where it was.
void CancelSpaceKeyDrag(Document* document);

}  // namespace vorlan
