// The Time Line's drags: keys, sequences and tracks moved or copied (Ctrl),
// sequence borders, new sequences, the time marker and the name column.
#include "animation/timeline/timeline_drag.h"

#include <algorithm>
#include <vector>

#include "animation/timeline/timeline_selection.h"
#include "animation/timeline/timeline_window.h"
#include "platform/gui/key_state.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/event_list.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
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

bool InDocument(Document* document, const NodeHeader* node) {
  return document && node && InTree(document->GetFirstObject(), node);
}

void SetMark(NodeHeader* node, bool hidden) {
  const int32_t flags = node->GetFlags() & ~NODE_TIMELINE_MARK;
  node->SetFlags(hidden ? flags | NODE_TIMELINE_MARK : flags);
}

int32_t MoveOrCopyCursor(int32_t ctrl) { return ctrl ? kTimeLineCursorCopy : kTimeLineCursorMove; }

// A moved sequence keeps its place in time within the target track: same
// track type, no overlap (a copy may not even overlap its source), no negative start.
bool SequenceFits(Track* track, Sequence* sequence, const Time& dt, int32_t copy) {
  if (track->GetType() != sequence->GetTrackType()) return false;
  Time start, end;
  Time::Add(start, sequence->GetStart(), dt);
  sequence->GetTotalEnd(end);
  Time::Add(end, end, dt);
  if (Time::Less(start, Time())) return false;
  return !Track::HasOverlap(track, start, end, copy ? nullptr : sequence);
}

// A sequence's span and key times, to shift it and to put it back.
struct SequenceTimes {
  Time start, end;
  std::vector<Time> keys;

  explicit SequenceTimes(Sequence* sequence) : start(sequence->GetStart()), end(sequence->GetEnd()) {
    for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) keys.push_back(key->GetTime());
  }
  void ApplyTo(Sequence* sequence, const Time& dt) const {
    Time t;
    sequence->SetStart(Time::Add(t, start, dt));
    sequence->SetEnd(Time::Add(t, end, dt));
    size_t i = 0;
    for (Key* key = sequence->GetFirstKey(); key && i < keys.size(); key = key->GetNext()) {
      key->SetTime(Time::Add(t, keys[i++], dt));
    }
  }
};

// The total end of a sequence whose start or end moves: soft sequences repeat
// without the extra frame.
Time TotalEndOf(const Time& start, const Time& end, Sequence* sequence, float fps) {
  Time pass, repeats, out;
  Time::Sub(pass, end, start);
  if (!sequence->GetSoft() && fps > 0) {
    Time frame;
    Time::Add(pass, pass, frame.Set(1, fps));
  }
  repeats.Set(sequence->GetLoops(), 1);
  Time::Mul(pass, pass, repeats);
  return Time::Add(out, end, pass);
}

}  // namespace

void TimeLineHost::SetDocumentTime(const Time& time, int32_t quantize) {
  if (Document* document = ActiveDocument()) document->SetTime(time, quantize, 0, 1, 0);
}

void TimeLineWindow::ClearFeedback() {
  Document* document = ActiveDocument();
  for (NodeHeader* node : {static_cast<NodeHeader*>(feedback_.key), static_cast<NodeHeader*>(feedback_.sequence)}) {
    if (InDocument(document, node)) SetMark(node, false);
  }
  feedback_.key = nullptr;
  feedback_.sequence = nullptr;
}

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
      if (hit.key) return StartKeyDrag(place, hit.key, ctrl, kind, data);
      if (hit.sequence) return StartSequenceDrag(document, place, hit, ctrl, kind, data);
      return ctrl ? NewSequenceDrag(document, place, hit.track, kind, data) : 0;
    }
    case TIMELINE_RULER: {
      const double x0 = double(TimeToX(document->GetTime()));
      if (!left || place.x < x0 || place.x >= x0 + PixelsPerFrame()) return 0;
      *kind = TIMELINE_DRAG_TIME;
      Invalidate();
      return 1;
    }
    default:
      return 0;
  }
}

int32_t TimeLineWindow::StartKeyDrag(const PointerPlace& place, Key* key, int32_t ctrl, int32_t* kind,
                                     void** data) {
  dragRecord = TimeLineDragRecord{place.x, place.y, key, nullptr, 0, place.time};
  if (!ctrl) SetMark(key, true);
  feedback_ = TimeLineDragFeedback{};
  feedback_.key = key;
  feedback_.y = FeedbackRowMiddle(place.y);
  *kind = TIMELINE_DRAG_KEY;
  *data = &dragRecord;
  SelectAnimKey(key);
  Invalidate();
  return 1;
}

int32_t TimeLineWindow::StartSequenceDrag(Document* document, const PointerPlace& place, const RowHit& hit,
                                          int32_t ctrl, int32_t* kind, void** data) {
  Sequence* sequence = hit.sequence;
  if (hit.nearStart || hit.nearEnd) {
    *kind = hit.nearStart ? TIMELINE_DRAG_START : TIMELINE_DRAG_END;
    *data = sequence;
    SelectAnimSequence(sequence);
    Invalidate();
    // The step stays even when the border does not move.
    return document->GetUndoBuffer()->AddUndo(UNDO_SEQUENCE_DATA, sequence);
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
  if (Track::HasOverlap(track, place.time, place.time, nullptr)) return 0;
  Sequence* sequence = AllocSequence(track);
  if (!sequence) return 0;
  sequence->SetStart(place.time);
  sequence->SetEnd(place.time);
  if (!track->InsertSequence(sequence)) {
    sequence->Delete(1);
    return 0;
  }
  document->GetUndoBuffer()->AddUndo(UNDO_SEQUENCE_NEW, sequence);
  SelectAnimSequence(sequence);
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
    layout_->nameColumnWidth = std::min(std::max(x, kMinNameColumn), Width() - kTimeAreaRoom);
    Relayout();
    return kTimeLineCursorColumn;
  }
  if (kind == TIMELINE_DRAG_TIME && left) {
    int32_t tx = x, ty = y;
    ToAreaCoordinates(&tx, &ty, TIMELINE_RULER);
    // Left of the time axis the marker rests at 0.
    Time t = XToTime(std::max(tx, 0));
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
      return place.area == TIMELINE_TRACK_NAMES && place.object ? MoveOrCopyCursor(ctrl) : 0;
    default:
      return 0;
  }
}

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
  SetMark(key, !ctrl);
  feedback_.key = key;
  MoveFeedback(place, record);
  Invalidate();
  RowHit hit;
  if (!HitRow(document, place, &hit) || !hit.sequence || hit.key) return 0;
  return hit.sequence->GetTrackType() == key->GetTrackType() ? MoveOrCopyCursor(ctrl) : 0;
}

int32_t TimeLineWindow::DragSequenceOver(Document* document, const PointerPlace& place, int32_t ctrl,
                                         void* data) {
  auto* record = static_cast<TimeLineDragRecord*>(data);
  if (place.area != TIMELINE_ROWS || !record || !InDocument(document, record->sequence)) return 0;
  Sequence* sequence = record->sequence;
  MoveFeedback(place, record);
  Invalidate();
  int32_t upper = 0;
  Track* track = HitTrack(document, place.object, place.y, &upper);
  if (!track) return 0;
  SetMark(sequence, !ctrl);
  // A hidden sequence is always the feedback one, which the event's end shows again.
  if (!ctrl) feedback_.sequence = sequence;
  return SequenceFits(track, sequence, feedback_.dt, ctrl) ? MoveOrCopyCursor(ctrl) : 0;
}

// The border stops at the keys and before the neighbours, the last pass included.
int32_t TimeLineWindow::DragBorderOver(Document* document, const PointerPlace& place, int32_t kind, void* data) {
  auto* sequence = static_cast<Sequence*>(data);
  if (place.area != TIMELINE_ROWS || !InDocument(document, sequence)) return 0;
  Track* track = sequence->GetTrack();
  if (!track) return 0;
  const Time& t = place.time;
  const bool start = kind == TIMELINE_DRAG_START;
  if (start) {
    Key* first = sequence->GetFirstKey();
    if (Time::Greater(t, first ? first->GetTime() : sequence->GetEnd())) return 0;
    const Time totalEnd = TotalEndOf(t, sequence->GetEnd(), sequence, fps_);
    if (Track::HasOverlap(track, t, totalEnd, sequence)) return 0;
  } else {
    Key* last = sequence->GetLastKey();
    if (Time::Less(t, last ? last->GetTime() : sequence->GetStart())) return 0;
    const Time totalEnd = TotalEndOf(sequence->GetStart(), t, sequence, fps_);
    if (Track::HasOverlap(track, sequence->GetStart(), totalEnd, sequence)) return 0;
  }
  // The drag loop asks again while the pointer rests: only a change is news.
  if (Time::Equal(t, start ? sequence->GetStart() : sequence->GetEnd())) return kTimeLineCursorBorder;
  if (start) {
    sequence->SetStart(t);
    document->SetChanged();
  } else {
    sequence->SetEnd(t);
  }
  Relayout();
  PostEvent(DOCUMENT_CHANGED, 2, 0);
  return kTimeLineCursorBorder;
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
    default:
      return 0;
  }
}

void TimeLineWindow::DropKey(Document* document, const PointerPlace& place, int32_t ctrl, void* data) {
  auto* record = static_cast<TimeLineDragRecord*>(data);
  RowHit hit;
  if (place.area != TIMELINE_ROWS || !record || !InDocument(document, record->key)) return;
  if (!HitRow(document, place, &hit) || !hit.sequence || hit.key) return;
  Key* key = record->key;
  ClearFeedback();
  if (hit.sequence->GetTrackType() != key->GetTrackType()) return;
  UndoBuffer* undo = document->GetUndoBuffer();
  if (ctrl) {
    Key* copy = key->Clone(nullptr, 0);
    if (!copy) return;
    copy->SetTime(place.time);
    if (!hit.sequence->InsertKey(copy)) {
      copy->Delete(1);
      return;
    }
    undo->AddUndo(UNDO_KEY_NEW, copy);
    key = copy;
  } else {
    Sequence* home = key->GetSequence();
    const Time old = key->GetTime();
    if (!home || !undo->AddUndo(UNDO_KEY_DATA, key)) return;
    ListNode::Remove(key);
    key->SetTime(place.time);
    if (!hit.sequence->InsertKey(key)) {
      key->SetTime(old);
      home->InsertKey(key);
      undo->DiscardLast();
      return;
    }
  }
  SelectAnimKey(key);
  PostEvent(DOCUMENT_CHANGED, 2, 0);
}

// The checks of the drag-over run again: the release point and Ctrl may differ
// from the last check, and a refused sequence must not be lost.
void TimeLineWindow::DropSequence(Document* document, const PointerPlace& place, int32_t ctrl, void* data) {
  auto* record = static_cast<TimeLineDragRecord*>(data);
  if (place.area != TIMELINE_ROWS || !record || !InDocument(document, record->sequence)) return;
  int32_t upper = 0;
  Track* track = HitTrack(document, place.object, place.y, &upper);
  if (!track) return;
  Sequence* sequence = record->sequence;
  ClearFeedback();
  Time dt;
  Time::Sub(dt, place.time, record->pressTime);
  if (!SequenceFits(track, sequence, dt, ctrl)) return;
  UndoBuffer* undo = document->GetUndoBuffer();
  const SequenceTimes times(sequence);
  Track* home = sequence->GetTrack();
  Sequence* moved = sequence;
  if (ctrl) {
    moved = sequence->Clone(nullptr, 0);
    if (!moved) return;
  } else {
    if (!home || !undo->AddUndo(UNDO_SEQUENCE_DATA, sequence)) return;
    ListNode::Remove(sequence);
  }
  times.ApplyTo(moved, dt);
  if (!track->InsertSequence(moved)) {
    if (ctrl) {
      moved->Delete(1);
    } else {
      times.ApplyTo(moved, Time());
      home->InsertSequence(moved);
      undo->DiscardLast();
    }
    return;
  }
  if (ctrl) undo->AddUndo(UNDO_SEQUENCE_NEW, moved);
  SelectAnimSequence(moved);
  PostEvent(DOCUMENT_CHANGED, 2, 0);
}

void TimeLineWindow::DropTrack(Document* document, const PointerPlace& place, int32_t ctrl, void* data) {
  auto* track = static_cast<Track*>(data);
  if (place.area != TIMELINE_TRACK_NAMES || !place.object || !InDocument(document, track)) return;
  int32_t upper = 0;
  Track* target = HitTrack(document, place.object, place.y, &upper);
  UndoBuffer* undo = document->GetUndoBuffer();
  Track* moved = track;
  if (ctrl) {
    moved = track->Clone(nullptr, 0);
    if (!moved) return;
  } else {
    if (target == track || !undo->AddUndo(UNDO_TRACK_DATA, track)) return;
    ListNode::Remove(track);
  }
  if (target && upper) {
    moved->InsertBefore(target);
  } else if (target) {
    moved->InsertAfter(target);
  } else {
    place.object->InsertTrack(moved, 0);
  }
  if (ctrl) undo->AddUndo(UNDO_TRACK_NEW, moved);
  SelectAnimTrack(moved);
  PostEvent(DOCUMENT_CHANGED, 2, 0);
}

void TimeLineWindow::DragEnd(DialogWindow* target) {
  if (target) return;
  ClearFeedback();
  Invalidate();
  TellSequenceWindows();
}

}  // namespace vorlan
