// The Time Line's drags: keys, sequences and tracks moved or copied (Ctrl),
// sequence borders, new sequences, the time marker and the name column.
#include "animation/timeline/timeline_drag.h"

#include <algorithm>

#include "animation/timeline/timeline_edits.h"
#include "animation/timeline/timeline_selection.h"
#include "animation/timeline/timeline_window.h"
#include "platform/gui/key_state.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/event_list.h"
#include "scene/documents/document.h"
#include "scene/tracks/key.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

constexpr int32_t kLeftButton = 1;
constexpr int32_t kMinNameColumn = 50;
// Room the time area keeps right of the name column.
constexpr int32_t kTimeAreaRoom = 60;

// StartKeyDrag and StartSequenceDrag overwrite this whole record and hand out its address as the
// drag's data, so it has to outlive the event that began the drag. The pointer of the other kind
// is null.
TimeLineDragRecord dragRecord;

// Drags hold element pointers across events, so each use first finds the
// element again in the active document.
bool InTree(SceneObject* first, const NodeHeader* node) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    if (object == node) return true;
    for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
      if (track == node) return true;
      for (Sequence* sequence = track->GetFirstSequence(); sequence; sequence = sequence->GetNext()) {
        if (sequence == node) return true;
        for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) {
          if (key == node) return true;
        }
      }
    }
    if (InTree(object->GetDown(), node)) return true;
  }
  return false;
}

// A null document or node gives false, so callers need no null check of their own for the element.
bool InDocument(Document* document, const NodeHeader* node) {
  return document && node && InTree(document->GetFirstObject(), node);
}

// The bit is cleared first and then set on demand; the node's other flags stay as they were.
void SetMark(NodeHeader* node, bool hidden) {
  const int32_t flags = node->GetFlags() & ~NODE_TIMELINE_MARK;
  node->SetFlags(hidden ? flags | NODE_TIMELINE_MARK : flags);
}

int32_t MoveOrCopyCursor(int32_t ctrl) { return ctrl ? kTimeLineCursorCopy : kTimeLineCursorMove; }

}  // namespace

void TimeLineHost::SetDocumentTime(const Time& time, int32_t quantize) {
  if (Document* document = ActiveDocument()) document->SetTime(time, quantize, 0, 1, 0);
}

// Marks come off only the elements still in the document, but both pointers are dropped either
// way. The offsets in the feedback stay until the next start or move overwrites them.
void TimeLineWindow::ClearFeedback() {
  Document* document = ActiveDocument();
  for (NodeHeader* node : {static_cast<NodeHeader*>(feedback_.key), static_cast<NodeHeader*>(feedback_.sequence)}) {
    if (InDocument(document, node)) SetMark(node, false);
  }
  feedback_.key = nullptr;
  feedback_.sequence = nullptr;
}

// Integer division finds the top of the pressed row: with a row height of 16, a press at 37 gives
// row 2, top 32 and middle 40. A height of 0 returns the press itself instead of dividing by it.
int32_t TimeLineWindow::FeedbackRowMiddle(int32_t pressY) const {
  return rowHeight_ > 0 ? (pressY / rowHeight_) * rowHeight_ + rowHeight_ / 2 : pressY;
}

// --- Start ---

int32_t TimeLineWindow::DragStart(int32_t x, int32_t y, int32_t* kind, void** data) {
  Document* document = ActiveDocument();
  if (!document) return 0;
  const int32_t left = KeyStateDown(kLeftButton), ctrl = KeyStateDown(VK_CONTROL);
  *data = nullptr;
  const int32_t w = layout_->nameColumnWidth;
  // The grip is six pixels wide: for a width of 200 it takes x from 197 to 202. It is tested
  // before PlaceOf, so it wins over whatever lies under it.
  if (left && x >= w - 3 && x <= w + 2) {
    *kind = TIMELINE_DRAG_COLUMN;
    return 1;
  }
  const PointerPlace place = PlaceOf(document, x, y);
  switch (place.area) {
    case TIMELINE_TRACK_NAMES: {
      int32_t upper = 0;
      Track* track = HitTrack(document, place.object, place.y, &upper);
      if (!track) return 0;
      *kind = TIMELINE_DRAG_TRACK;
      *data = track;
      SelectAnimTrack(track);
      Invalidate();
      return 1;
    }
    case TIMELINE_ROWS: {
      RowHit hit;
      if (!HitRow(document, place, &hit)) return 0;
      // The key is asked first, so a hit that names a sequence as well still drags the key.
      if (hit.key) return StartKeyDrag(place, hit.key, ctrl, kind, data);
      if (hit.sequence) return StartSequenceDrag(document, place, hit, ctrl, kind, data);
      return ctrl ? NewSequenceDrag(document, place, hit.track, kind, data) : 0;
    }
    case TIMELINE_RULER: {
      const double x0 = double(TimeToX(document->GetTime()));
      // The marker can be gripped over the width of one frame, right edge excluded: at x0 120 with
      // 8 pixels per frame, from 120 to just below 128.
      if (!left || place.x < x0 || place.x >= x0 + PixelsPerFrame()) return 0;
      *kind = TIMELINE_DRAG_TIME;
      Invalidate();
      return 1;
    }
    default:
      return 0;
  }
}

// The data is the record, not the key, because DragKeyOver and DropKey also need the press point.
// Nothing in the document's timing changes until the drop.
int32_t TimeLineWindow::StartKeyDrag(const PointerPlace& place, Key* key, int32_t ctrl, int32_t* kind,
                                     void** data) {
  dragRecord = TimeLineDragRecord{place.x, place.y, key, nullptr, 0, place.time};
  // With Ctrl the original stays in place and visible, since the drop will make a copy.
  if (!ctrl) SetMark(key, true);
  feedback_ = TimeLineDragFeedback{};
  feedback_.key = key;
  feedback_.y = FeedbackRowMiddle(place.y);
  *kind = TIMELINE_DRAG_KEY;
  *data = &dragRecord;
  SelectAnimKey(key, KeyStateDown(VK_SHIFT));
  Invalidate();
  return 1;
}

int32_t TimeLineWindow::StartSequenceDrag(Document* document, const PointerPlace& place, const RowHit& hit,
                                          int32_t ctrl, int32_t* kind, void** data) {
  Sequence* sequence = hit.sequence;
  // On a sequence so short that both borders are near, the start wins.
  if (hit.nearStart || hit.nearEnd) {
    *kind = hit.nearStart ? TIMELINE_DRAG_START : TIMELINE_DRAG_END;
    *data = sequence;
    // Borders change live in DragOver, so the undo step is recorded before the first move. If that
    // fails, the 0 returned here starts no drag.
    const int32_t recorded = BeginBorderDrag(document, sequence);
    Invalidate();
    return recorded;
  }
  dragRecord = TimeLineDragRecord{place.x, place.y, nullptr, sequence, 0, place.time};
  *kind = TIMELINE_DRAG_SEQUENCE;
  *data = &dragRecord;
  SelectAnimSequence(sequence);
  if (!ctrl) {
    SetMark(sequence, true);
    feedback_ = TimeLineDragFeedback{};
    feedback_.sequence = sequence;
    feedback_.y = FeedbackRowMiddle(place.y);
  }
  Invalidate();
  return 1;
}

// Ctrl in an empty part of a track: a sequence of length 0 whose end follows.
int32_t TimeLineWindow::NewSequenceDrag(Document* document, const PointerPlace& place, Track* track, int32_t* kind,
                                        void** data) {
  // The sequence is inserted and recorded at once, or refused where the time is already taken.
  // From here on it is an ordinary drag of its end border.
  Sequence* sequence = StartNewSequence(document, track, place.time);
  if (!sequence) return 0;
  *kind = TIMELINE_DRAG_END;
  *data = sequence;
  Invalidate();
  return 1;
}

// --- Over ---

int32_t TimeLineWindow::DragOver(int32_t x, int32_t y, int32_t kind, void* data) {
  Document* document = ActiveDocument();
  if (!document) return 0;
  const int32_t left = KeyStateDown(kLeftButton), ctrl = KeyStateDown(VK_CONTROL);
  if (kind == TIMELINE_DRAG_COLUMN && left) {
    // The upper limit is applied last and wins. At a window width of 400, x 20 gives 50 and x 390
    // gives 340; at a width of 100 the result is 40, below the minimum.
    layout_->nameColumnWidth = std::min(std::max(x, kMinNameColumn), Width() - kTimeAreaRoom);
    Relayout();
    return kTimeLineCursorColumn;
  }
  if (kind == TIMELINE_DRAG_TIME && left) {
    int32_t tx = x, ty = y;
    ToAreaCoordinates(&tx, &ty, TIMELINE_RULER);
    // Left of the time axis the marker rests at 0.
    Time t = XToTime(std::max(tx, 0));
    // Snapping to frames comes before the comparison, so pointer moves within one frame neither
    // set the time again nor post an event.
    t.Quantize(fps_);
    if (Time::NotEqual(t, document->GetTime())) {
      if (host_) {
        host_->SetDocumentTime(t, 1);
      } else {
        document->SetTime(t, 1, 0, 1, 0);
      }
      Invalidate();
      if (host_) host_->RedrawViews(0, 1, 0);
      PostEvent(DOCUMENT_CHANGED, 2, 0);
    }
    return kTimeLineCursorColumn;
  }
  const PointerPlace place = PlaceOf(document, x, y);
  switch (kind) {
    case TIMELINE_DRAG_KEY:
      return DragKeyOver(document, place, ctrl, data);
    case TIMELINE_DRAG_SEQUENCE:
      return DragSequenceOver(document, place, ctrl, data);
    case TIMELINE_DRAG_START:
    case TIMELINE_DRAG_END:
      return DragBorderOver(document, place, kind, data);
    case TIMELINE_DRAG_TRACK:
      // A track drag changes nothing before the drop. An object without a track under the pointer
      // is accepted too, as DropTrack can insert there.
      return place.area == TIMELINE_TRACK_NAMES && place.object ? MoveOrCopyCursor(ctrl) : 0;
    default:
      return 0;
  }
}

// The drawn element keeps its grip: pressed at 37 in a 16 pixel row and now at 50, it lies at 40 +
// 13 = 53. The time offset also feeds the check in DragSequenceOver.
void TimeLineWindow::MoveFeedback(const PointerPlace& place, void* data) {
  const auto* record = static_cast<const TimeLineDragRecord*>(data);
  feedback_.y = FeedbackRowMiddle(record->pressY) + (place.y - record->pressY);
  feedback_.dx = place.x - record->pressX;
  Time::Sub(feedback_.dt, place.time, record->pressTime);
}

int32_t TimeLineWindow::DragKeyOver(Document* document, const PointerPlace& place, int32_t ctrl, void* data) {
  auto* record = static_cast<TimeLineDragRecord*>(data);
  if (place.area != TIMELINE_ROWS || !record || !InDocument(document, record->key)) return 0;
  Key* key = record->key;
  // Ctrl may be pressed or released in mid-drag, so the mark is set anew on each event.
  SetMark(key, !ctrl);
  feedback_.key = key;
  // The feedback moves before the target is checked, so it follows the pointer over rows where a
  // drop would be refused.
  MoveFeedback(place, record);
  Invalidate();
  RowHit hit;
  // A place already showing a key is refused, and DropKey applies the same rule.
  if (!HitRow(document, place, &hit) || !hit.sequence || hit.key) return 0;
  return KeyMayMoveInto(key, hit.sequence) ? MoveOrCopyCursor(ctrl) : 0;
}

int32_t TimeLineWindow::DragSequenceOver(Document* document, const PointerPlace& place, int32_t ctrl,
                                         void* data) {
  auto* record = static_cast<TimeLineDragRecord*>(data);
  if (place.area != TIMELINE_ROWS || !record || !InDocument(document, record->sequence)) return 0;
  Sequence* sequence = record->sequence;
  // This must come before SequenceMayMove below, which reads the offset it stores.
  MoveFeedback(place, record);
  Invalidate();
  int32_t upper = 0;
  Track* track = HitTrack(document, place.object, place.y, &upper);
  if (!track) return 0;
  SetMark(sequence, !ctrl);
  // A hidden sequence is always the feedback one, which the event's end shows again.
  if (!ctrl) feedback_.sequence = sequence;
  return SequenceMayMove(track, sequence, feedback_.dt, ctrl) ? MoveOrCopyCursor(ctrl) : 0;
}

// Unlike the key and sequence drags, this one edits the document during the drag, and its data is
// the sequence itself rather than the record.
int32_t TimeLineWindow::DragBorderOver(Document* document, const PointerPlace& place, int32_t kind, void* data) {
  auto* sequence = static_cast<Sequence*>(data);
  if (place.area != TIMELINE_ROWS || !InDocument(document, sequence)) return 0;
  switch (MoveSequenceBorder(document, sequence, place.time, kind == TIMELINE_DRAG_START, fps_)) {
    case kBorderRefused:
      return 0;
    case kBorderMoved:
      Relayout();
      PostAnimationOfStep(document, DOCUMENT_CHANGED);
      return kTimeLineCursorBorder;
    // The border already lies at this time: the place is valid, but there is nothing to lay out or
    // announce.
    default:
      return kTimeLineCursorBorder;
  }
}

// --- Drop and end ---

int32_t TimeLineWindow::Drop(int32_t x, int32_t y, int32_t kind, void* data) {
  Document* document = ActiveDocument();
  if (!document) return 0;
  const int32_t ctrl = KeyStateDown(VK_CONTROL);
  const PointerPlace place = PlaceOf(document, x, y);
  switch (kind) {
    case TIMELINE_DRAG_KEY:
      DropKey(document, place, ctrl, data);
      return 1;
    case TIMELINE_DRAG_SEQUENCE:
      DropSequence(document, place, ctrl, data);
      return 1;
    case TIMELINE_DRAG_TRACK:
      DropTrack(document, place, ctrl, data);
      return 1;
    // Column, time and border drags did their work in DragOver, so a drop has nothing left to do.
    // The kinds above answer 1 even when their edit is refused.
    default:
      return 0;
  }
}

void TimeLineWindow::DropKey(Document* document, const PointerPlace& place, int32_t ctrl, void* data) {
  auto* record = static_cast<TimeLineDragRecord*>(data);
  RowHit hit;
  if (place.area != TIMELINE_ROWS || !record || !InDocument(document, record->key)) return;
  if (!HitRow(document, place, &hit) || !hit.sequence || hit.key) return;
  // Only an accepted place gets here; after an early return the mark stays until DragEnd takes it
  // off.
  ClearFeedback();
  // The key lands at the pointer's own time, not at its old time plus an offset as a sequence
  // does.
  if (DropAnimKey(document, record->key, hit.sequence, place.time, ctrl, KeyStateDown(VK_SHIFT))) {
    PostAnimationOfStep(document, DOCUMENT_CHANGED);
  }
}

// The checks of the drag-over run again: the release point and Ctrl may differ
// from the last check, and a refused sequence must not be lost.
void TimeLineWindow::DropSequence(Document* document, const PointerPlace& place, int32_t ctrl, void* data) {
  auto* record = static_cast<TimeLineDragRecord*>(data);
  if (place.area != TIMELINE_ROWS || !record || !InDocument(document, record->sequence)) return;
  int32_t upper = 0;
  Track* track = HitTrack(document, place.object, place.y, &upper);
  if (!track) return;
  ClearFeedback();
  Time dt;
  // The offset is taken from the release point, not from the last feedback. Pressed at 2 s and
  // released at 5 s, a sequence starting at 1 s moves to 4 s, wherever it was gripped.
  Time::Sub(dt, place.time, record->pressTime);
  if (DropAnimSequence(document, record->sequence, track, dt, ctrl)) PostAnimationOfStep(document, DOCUMENT_CHANGED);
}

void TimeLineWindow::DropTrack(Document* document, const PointerPlace& place, int32_t ctrl, void* data) {
  auto* track = static_cast<Track*>(data);
  if (place.area != TIMELINE_TRACK_NAMES || !place.object || !InDocument(document, track)) return;
  int32_t upper = 0;
  // The target may be null, and the track then goes into the object itself. Otherwise upper
  // chooses between before and after the target.
  Track* target = HitTrack(document, place.object, place.y, &upper);
  if (DropAnimTrack(document, track, place.object, target, upper, ctrl)) PostAnimationOfStep(document, DOCUMENT_CHANGED);
}

void TimeLineWindow::DragEnd(DialogWindow* target) {
  // Only the call with a null target cleans up, which also covers drags that were refused or
  // dropped elsewhere.
  if (target) return;
  ClearFeedback();
  Invalidate();
  TellSequenceWindows();
}

}  // namespace vorlan
