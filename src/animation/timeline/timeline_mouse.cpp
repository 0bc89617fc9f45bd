// The Time Line's clicks: selecting, expanding, keys made with Ctrl, the time
// set in the ruler, the dialogs of double clicks and the hit tests beneath.
#include <cmath>

#include "animation/dialogs/sequence_dialog.h"
#include "animation/timeline/timeline_drag.h"
#include "animation/timeline/timeline_edits.h"
#include "animation/timeline/timeline_selection.h"
#include "animation/timeline/timeline_window.h"
#include "platform/gui/key_state.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/event_list.h"
#include "platform/os/mouse_cursor.h"
#include "scene/documents/document.h"
#include "scene/tracks/key.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

// The point is turned into the coordinates of its area first, because both the time and the row
// below are worked out from those and not from window coordinates. The time is then snapped to a
// whole frame at fps_, so a click anywhere within a frame's cell can set one definite frame.
TimeLineWindow::PointerPlace TimeLineWindow::PlaceOf(Document* document, int32_t x, int32_t y) {
  PointerPlace place;
  place.area = HitArea(x, y);
  place.x = x;
  place.y = y;
  ToAreaCoordinates(&place.x, &place.y, place.area);
  place.time = XToTime(place.x);
  place.time.Quantize(fps_);
  int32_t upper = 0, lower = 0;
  // A negative y lies above the first row. The name search is skipped for it and the object keeps
  // its default.
  if (place.y >= 0) place.object = objectNames_.HitTest(document->GetFirstObject(), place.y, &upper, &lower);
  return place;
}

// Walks down the object's tracks from the top of its block, one row height per track. With top 32
// and rows of 16, y 47 is still the first track and y 48 the second; y 32 to 39 is the first
// track's upper half. An object without tracks gives null, and so does a y below its last track.
Track* TimeLineWindow::HitTrack(Document* document, SceneObject* object, int32_t y, int32_t* upperHalf) {
  *upperHalf = 0;
  if (!document || !object || rowHeight_ <= 0) return nullptr;
  int32_t top = objectNames_.GetRowTop(document->GetFirstObject(), object);
  for (Track* track = object->GetFirstTrack(); track; track = track->GetNext(), top += rowHeight_) {
    if (y < top || y >= top + rowHeight_) continue;
    *upperHalf = y < top + rowHeight_ / 2 ? 1 : 0;
    return track;
  }
  return nullptr;
}

// The end frame's cell counts as part of the sequence, less a small gap on the right. With 6
// pixels per frame, a start at x 60 and an end at x 240, x 60 to 244 hits; below 66 is near the
// start, above 238 near the end. A sequence of length 0 sets both flags, so callers must choose.
// Loops are not looked at.
Sequence* TimeLineWindow::HitSequence(Track* track, int32_t x, int32_t* nearStart, int32_t* nearEnd) {
  *nearStart = *nearEnd = 0;
  if (!track) return nullptr;
  const double p = PixelsPerFrame();
  for (Sequence* sequence = track->GetFirstSequence(); sequence; sequence = sequence->GetNext()) {
    const double left = double(TimeToX(sequence->GetStart()));
    const double right = std::trunc(p + double(TimeToX(sequence->GetEnd())) - 2);
    if (x < left || x > right) continue;
    *nearStart = x < left + p ? 1 : 0;
    *nearEnd = x > right - p ? 1 : 0;
    return sequence;
  }
  return nullptr;
}

// A key covers its frame's cell and a pixel more on either side: at x 120 with 6 pixels per frame,
// 119 to 127. The areas of keys on neighbouring frames overlap there, and the earlier one in the
// list wins.
Key* TimeLineWindow::HitKey(Sequence* sequence, int32_t x) {
  if (!sequence) return nullptr;
  const double p = PixelsPerFrame();
  for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) {
    const double at = double(TimeToX(key->GetTime()));
    if (x >= at - 1 && x <= std::trunc(p + at) + 1) return key;
  }
  return nullptr;
}

// The result is 1 as soon as a track is hit, even between its sequences. Callers must therefore
// still test sequence and key for null.
int32_t TimeLineWindow::HitRow(Document* document, const PointerPlace& place, RowHit* hit) {
  hit->track = HitTrack(document, place.object, place.y, &hit->upperHalf);
  if (!hit->track) return 0;
  hit->sequence = HitSequence(hit->track, place.x, &hit->nearStart, &hit->nearEnd);
  hit->key = HitKey(hit->sequence, place.x);
  return 1;
}

// Expanding shifts the rows beneath, so the layout is redone at once; the next hit test depends on
// it.
void TimeLineWindow::ToggleExpanded(SceneObject* object) {
  if (!object->GetDown()) return;
  SetObjectExpanded(object, (object->GetFlags() & NODE_EXPANDED_TIMELINE) ? 0 : 1);
  Relayout();
}

void TimeLineWindow::MouseDown(int32_t x, int32_t y, int32_t button) {
  Document* document = ActiveDocument();
  if (button != 1 || !document) return;
  const int32_t ctrl = KeyStateDown(VK_CONTROL);
  const PointerPlace place = PlaceOf(document, x, y);
  // The ruler needs no object under the pointer; the other areas act on one.
  if (!place.object && place.area != TIMELINE_RULER) return;
  switch (place.area) {
    case TIMELINE_TREE:
      if (place.x < objectNames_.GetIndent(document->GetFirstObject(), place.object)) {
        ToggleExpanded(place.object);
      } else {
        SelectAnimObject(place.object);
        Invalidate();
      }
      break;
    case TIMELINE_TRACK_NAMES: {
      int32_t upper = 0;
      Track* track = HitTrack(document, place.object, place.y, &upper);
      if (track) {
        SelectAnimTrack(track);
      } else {
        SelectAnimObject(place.object);
      }
      Invalidate();
      break;
    }
    case TIMELINE_ROWS: {
      RowHit hit;
      if (!HitRow(document, place, &hit)) {
        SelectAnimObject(place.object);
        Invalidate();
      } else if (hit.key) {
        // Keys are tested before Ctrl, so a Ctrl click on an existing key selects it and does not
        // put a second key there.
        SelectAnimKey(hit.key, KeyStateDown(VK_SHIFT));
        Invalidate();
      } else if (hit.sequence && ctrl) {
        // A new key after its data dialog; Shift is read once the dialog is done.
        if (Key* key = NewAnimKeyAt(document, hit.sequence, place.time, [this](Key* k) { return k->Edit(this); })) {
          // A null key, as after a cancelled dialog, leaves the selection alone and posts nothing.
          SelectAnimKey(key, KeyStateDown(VK_SHIFT));
          PostAnimationOfStep(document, ACTIVE_OBJECT_CHANGED);
        }
      } else if (hit.sequence) {
        SelectAnimSequence(hit.sequence);
        Invalidate();
      }
      break;
    }
    case TIMELINE_RULER:
      // The main window's answer to the event evaluates the document again.
      document->SetTime(place.time, 1, 0, 1, 0);
      PostEvent(DOCUMENT_CHANGED, 2, 0);
      break;
    default:
      break;
  }
  SetMouseCursor(MOUSE_ARROW);
}

void TimeLineWindow::EditKey(Document* document, Key* key) {
  if (EditAnimKey(document, key, [this](Key* k) { return k->Edit(this); })) PostAnimationOfStep(document, DOCUMENT_CHANGED);
}

// The step is recorded before the dialog opens and goes again on Cancel.
void TimeLineWindow::EditSequence(Document* document, Sequence* sequence) {
  const int32_t edited = EditAnimSequence(document, sequence, [&](SequenceSpan* span) {
    return RunSequenceDialog(document, this, sequence->GetTrack(), &span->start, &span->end, &span->loops,
                             &span->soft, sequence, sequence->GetObject());
  });
  if (edited) PostAnimationOfStep(document, DOCUMENT_CHANGED);
}

void TimeLineWindow::DoubleClick(int32_t x, int32_t y) {
  Document* document = ActiveDocument();
  if (!document) return;
  const PointerPlace place = PlaceOf(document, x, y);
  if (!place.object) return;
  // The whole row toggles here, whereas a single press does so only left of the indent.
  if (place.area == TIMELINE_TREE) {
    ToggleExpanded(place.object);
    return;
  }
  RowHit hit;
  if (place.area != TIMELINE_ROWS || !HitRow(document, place, &hit)) return;
  // A key lies within its sequence, so it has to be asked for first or its dialog could not be
  // reached.
  if (hit.key) {
    EditKey(document, hit.key);
  } else if (hit.sequence) {
    EditSequence(document, hit.sequence);
  }
}

// The press of the left button is replayed first, so the menu opens on what lies under the
// pointer. Its other effects come along: in the ruler the time is set, and with Ctrl held a key
// may be made.
int32_t TimeLineWindow::RightClickQuery(int32_t x, int32_t y, int32_t, int32_t* menu) {
  MouseDown(x, y, 1);
  *menu = kTimeLinePopup;
  return 1;
}

// Codes: 1 up, 2 down, 3 left, 4 right, 0 none. The sides are tested before top and bottom, so a
// corner of the rows scrolls sideways. With a name column of 100 and a width of 900, x below 176
// gives 3 and x above 884 gives 4.
int32_t TimeLineWindow::AutoScrollCode(int32_t x, int32_t y) {
  const int32_t area = HitArea(x, y);
  if (!ActiveDocument() || area == TIMELINE_HEADER) return 0;
  if (area == TIMELINE_ROWS || area == TIMELINE_RULER) {
    if (x < Layout().nameColumnWidth + 76) return 3;
    if (x > Width() - 16) return 4;
    // Stops here because a ruler point with y under 36 would otherwise scroll up.
    if (area == TIMELINE_RULER) return 0;
  }
  if (y < 36) return 1;
  if (y > Height() - 16) return 2;
  return 0;
}

}  // namespace vorlan
