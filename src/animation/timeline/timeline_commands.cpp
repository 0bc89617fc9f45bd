// The Time Line's commands that delete and restructure: Delete, Delete
// Hierarchy, Adjust, Divide and Connect, and the dispatch of every own command.
#include "animation/timeline/timeline_commands.h"

#include "animation/dialogs/timeline_dialogs.h"
#include "animation/timeline/timeline_commands_support.h"
#include "animation/timeline/timeline_selection.h"
#include "animation/timeline/timeline_window.h"
#include "platform/os/event_list.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tracks/key.h"
#include "scene/scene_object.h"
#include "scene/script_hook.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {

constexpr int32_t kPleaseSelectSequence = 6158;
constexpr int32_t kPleaseSelectKey = 6159;

// The first track of the type on the object, or null.
Track* FirstTrackOfType(SceneObject* object, int32_t type) {
  for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
    if (track->GetType() == type) return track;
  }
  return nullptr;
}

// Calls visit for every descendant of the object, depth first.
template <class Visit>
void ForEachDescendant(SceneObject* object, Visit visit) {
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
    visit(child);
    ForEachDescendant(child, visit);
  }
}

Sequence* Predecessor(Sequence* sequence) {
  ListNode* previous = sequence->ListNode::GetPrev();
  auto* before = static_cast<Sequence*>(previous);
  return before && !before->IsHead() ? before : nullptr;
}

// The first sequence takes over every one behind it.
void ConnectAll(Track* track) {
  Sequence* first = track->GetFirstSequence();
  while (Sequence* next = first ? first->GetNext() : nullptr) first->Connect(&next);
}

// A repeating sequence that took in a neighbour repeats a longer pass: it keeps
// only the repetitions that end before the next sequence.
void KeepLoopsBeforeNext(Sequence* sequence, int32_t fps) {
  Sequence* next = sequence->GetNext();
  Time end;
  while (next && sequence->GetLoops() > 0 && Time::GreaterEqual(sequence->GetTotalEnd(end, fps), next->GetStart())) {
    sequence->SetLoops(sequence->GetLoops() - 1);
  }
}

void FitAll(Track* track) {
  for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) s->FitToKeys();
}

}  // namespace

int32_t RecordUndo(int32_t kind, NodeHeader* element) {
  Document* document = ActiveDocument();
  return document && document->GetUndoBuffer()->AddUndo(kind, element) ? 1 : 0;
}

void DiscardUndo() {
  if (Document* document = ActiveDocument()) document->GetUndoBuffer()->DiscardLast();
}

void PostTimeLineChange(int32_t p1) { PostEvent(DOCUMENT_CHANGED, p1, 0); }

Key* RequireSelectedKey(DialogWindow* window) {
  Key* key = FindActiveAnimKey();
  if (!key) ShowMessage(window, kPleaseSelectKey);
  return key;
}

Sequence* RequireSelectedSequence(DialogWindow* window) {
  Sequence* sequence = FindActiveAnimSequence();
  if (!sequence) ShowMessage(window, kPleaseSelectSequence);
  return sequence;
}

void KillTracksInTree(SceneObject* object) {
  if (!object) return;
  object->KillAllTracks();
  ForEachDescendant(object, [](SceneObject* child) { child->KillAllTracks(); });
}

void DeleteTrackInTree(SceneObject* object, Track* track) {
  const int32_t type = track->GetType();
  ForEachDescendant(object, [type](SceneObject* child) {
    if (Track* match = FirstTrackOfType(child, type)) match->Delete(1);
  });
  track->Delete(1);
}

void DeleteSequenceInTree(SceneObject* object, Sequence* sequence) {
  const int32_t type = sequence->GetTrackType();
  const Time start = sequence->GetStart();
  Time end;
  sequence->GetTotalEnd(end);
  ForEachDescendant(object, [&](SceneObject* child) {
    Track* match = FirstTrackOfType(child, type);
    for (Sequence* s = match ? match->GetFirstSequence() : nullptr; s;) {
      Sequence* next = s->GetNext();
      Time totalEnd;
      if (Time::Equal(s->GetStart(), start) && Time::Equal(s->GetTotalEnd(totalEnd), end)) s->Delete(1);
      s = next;
    }
  });
  sequence->Delete(1);
}

void DeleteKeyInTree(SceneObject* object, Key* key) {
  const int32_t type = key->GetTrackType();
  const Time time = key->GetTime();
  ForEachDescendant(object, [&](SceneObject* child) {
    Track* match = FirstTrackOfType(child, type);
    for (Sequence* s = match ? match->GetFirstSequence() : nullptr; s; s = s->GetNext()) {
      for (Key* k = s->GetFirstKey(); k;) {
        Key* next = k->GetNext();
        if (Time::Equal(k->GetTime(), time)) k->Delete(1);
        k = next;
      }
    }
  });
  key->Delete(1);
}

int32_t DivideSequence(SceneObject* object, Sequence** sequence, const Time& point) {
  Sequence* old = sequence ? *sequence : nullptr;
  Track* track = old ? old->GetTrack() : nullptr;
  Document* document = object ? object->GetDocument() : nullptr;
  if (!track || !document) return 0;
  const int32_t fps = document->GetFps();
  // A point on frame k gives k - 1 and k; one within the first frame leaves
  // nothing for the first sequence.
  Time halfFrame, frame, end1, start2;
  halfFrame.Set(1, 2.0 * fps);
  frame.Set(1, fps);
  Time::Sub(end1, point, halfFrame).Quantize(fps);
  Time::Add(start2, end1, frame).Quantize(fps);
  if (Time::Less(end1, old->GetStart()) || Time::Greater(start2, old->GetEnd())) return 0;
  Sequence* first = AllocSequence(track);
  Sequence* second = first ? AllocSequence(track) : nullptr;
  if (!second) {
    if (first) first->Delete(1);
    return 0;
  }
  first->SetStart(old->GetStart());
  first->SetEnd(end1);
  second->SetStart(start2);
  second->SetEnd(old->GetEnd());
  while (Key* key = old->GetFirstKey()) {
    ListNode::Remove(key);
    Sequence* into = Time::LessEqual(key->GetTime(), end1) ? first : second;
    if (!into->InsertKey(key)) key->Delete(1);
  }
  old->Delete(1);
  *sequence = nullptr;
  track->InsertSequence(first);
  track->InsertSequence(second);
  return 1;
}

int32_t TimeLineWindow::WholeFps() const { return int32_t(fps_); }

int32_t TimeLineWindow::RunOwnCommand(int32_t id) {
  if (Document* document = ActiveDocument()) fps_ = float(document->GetFps());
  if (const int32_t type = NewTrackTypeOf(id)) {
    if (NewTrack(type)) PostTimeLineChange(0);
    return 1;
  }
  if (id >= kTrackHookFirstId && id < kTrackHookFirstId + 100) {
    NewPluginTrack(id - kTrackHookFirstId);
    return 1;
  }
  switch (id) {
    case kCommandTimeLineDelete: DeleteSelection(); return 1;
    case kCommandDeleteHierarchy: DeleteHierarchy(); return 1;
    case kCommandNewSequence: {
      Time start, end;
      if (Document* document = ActiveDocument()) document->GetMaxTime(end, 0);
      if (NewSequence(start, end)) PostTimeLineChange(2);
      return 1;
    }
    case kCommandNewKey: NewKey(); return 1;
    case kCommandAdjust: Adjust(); return 1;
    case kCommandDivide: Divide(); return 1;
    case kCommandConnect:
    case kCommandConnectContext: Connect(); return 1;
    case kCommandScale: Scale(); return 1;
    case kCommandScaleDocument: ScaleDocument(); return 1;
    case kCommandEditData: EditData(); return 1;
    case kCommandEditTime: EditTime(); return 1;
    default: return 0;
  }
}

void TimeLineWindow::DeleteSelection() {
  if (Key* key = FindActiveAnimKey()) {
    if (!RecordUndo(UNDO_KEY_KILL, key)) return;
    key->Delete(1);
  } else if (Sequence* sequence = FindActiveAnimSequence()) {
    if (!RecordUndo(UNDO_SEQUENCE_KILL, sequence)) return;
    sequence->Delete(1);
  } else if (Track* track = FindActiveAnimTrack()) {
    if (!RecordUndo(UNDO_TRACK_KILL, track)) return;
    track->Delete(1);
  } else if (SceneObject* object = FindActiveAnimObject()) {
    if (!RecordUndo(UNDO_OBJECT_FULL, object)) return;
    object->KillAllTracks();
  } else {
    return;
  }
  PostTimeLineChange(2);
}

void TimeLineWindow::DeleteHierarchy() {
  if (SceneObject* object = FindActiveAnimObject()) {
    if (!RecordUndo(UNDO_OBJECT_FULL_R, object)) return;
    KillTracksInTree(object);
  } else if (Track* track = FindActiveAnimTrack()) {
    SceneObject* owner = track->GetObject();
    if (!owner || !RecordUndo(UNDO_OBJECT_FULL_R, owner)) return;
    DeleteTrackInTree(owner, track);
  } else if (Sequence* sequence = FindActiveAnimSequence()) {
    SceneObject* owner = sequence->GetObject();
    if (!owner || !RecordUndo(UNDO_OBJECT_FULL_R, owner)) return;
    DeleteSequenceInTree(owner, sequence);
  } else if (Key* key = FindActiveAnimKey()) {
    SceneObject* owner = key->GetObject();
    if (!owner || !RecordUndo(UNDO_OBJECT_FULL_R, owner)) return;
    DeleteKeyInTree(owner, key);
  } else {
    return;
  }
  PostTimeLineChange(2);
}

void TimeLineWindow::Adjust() {
  if (Sequence* sequence = FindActiveAnimSequence()) {
    if (!RecordUndo(UNDO_SEQUENCE_DATA, sequence)) return;
    sequence->FitToKeys();
  } else if (Track* track = FindActiveAnimTrack()) {
    if (!RecordUndo(UNDO_TRACK_DATA, track)) return;
    FitAll(track);
  } else if (SceneObject* object = FindActiveAnimObject()) {
    if (!RecordUndo(UNDO_OBJECT_FULL, object)) return;
    for (Track* t = object->GetFirstTrack(); t; t = t->GetNext()) FitAll(t);
  } else {
    ShowMessage(this, kPleaseSelectSequenceOrTrack);
    return;
  }
  PostTimeLineChange(2);
}

void TimeLineWindow::Divide() {
  Sequence* sequence = RequireSelectedSequence(this);
  if (!sequence) return;
  const int32_t fps = WholeFps();
  Time point, half;
  half.Set(1, 2);
  Time::Add(point, sequence->GetStart(), sequence->GetEnd());
  Time::Mul(point, point, half).Quantize(fps);
  if (!RunDivideDialog(ActiveDocument(), this, &point, sequence->GetStart(), sequence->GetEnd())) return;
  // The old sequence goes, so only a copy of its track can bring it back.
  Track* track = sequence->GetTrack();
  if (!RecordUndo(UNDO_TRACK_DATA, track)) return;
  if (!DivideSequence(sequence->GetObject(), &sequence, point)) {
    DiscardUndo();
    return;
  }
  PostTimeLineChange(2);
}

void TimeLineWindow::Connect() {
  if (Sequence* sequence = FindActiveAnimSequence()) {
    Sequence* previous = Predecessor(sequence);
    int32_t left = previous ? 1 : 0;
    int32_t right = sequence->GetNext() ? 1 : 0;
    if (!RunConnectDialog(ActiveDocument(), this, &left, &right)) return;
    // The neighbours it takes in are freed, so only a copy of the track can
    // bring them back.
    if (!RecordUndo(UNDO_TRACK_DATA, sequence->GetTrack())) return;
    if (left && previous) sequence->Connect(&previous);
    if (Sequence* next = right ? sequence->GetNext() : nullptr) sequence->Connect(&next);
    KeepLoopsBeforeNext(sequence, WholeFps());
  } else if (Track* track = FindActiveAnimTrack()) {
    if (!track->GetFirstSequence() || !RecordUndo(UNDO_TRACK_DATA, track)) return;
    ConnectAll(track);
  } else if (SceneObject* object = FindActiveAnimObject()) {
    if (!RecordUndo(UNDO_OBJECT_FULL, object)) return;
    for (Track* t = object->GetFirstTrack(); t; t = t->GetNext()) ConnectAll(t);
  } else {
    ShowMessage(this, kPleaseSelectSequenceOrTrack);
    return;
  }
  PostTimeLineChange(2);
}

}  // namespace vorlan
