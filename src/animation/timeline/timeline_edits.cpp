#include "animation/timeline/timeline_edits.h"

#include <algorithm>
#include <vector>

#include "animation/timeline/timeline_rescale.h"
#include "animation/timeline/timeline_selection.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/scene_object.h"
#include "scene/tracks/key.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {

// An undo step of the document; 0 when it cannot be recorded (the edit then
// stops without change).
int32_t Record(Document* document, int32_t kind, NodeHeader* element) {
  return document && document->GetUndoBuffer()->AddUndo(kind, element) ? 1 : 0;
}

// Drops the step of an edit that changed nothing after all.
void Discard(Document* document) { document->GetUndoBuffer()->DiscardLast(); }

// 1 when a key of the sequence other than except lies at the time: a key put
// in there would replace it.
bool OtherKeyAt(Sequence* sequence, const Time& time, const Key* except) {
  for (Key* k = sequence->FindKeyAt(time); k && Time::Equal(k->GetTime(), time); k = k->GetNext()) {
    if (k != except) return true;
  }
  return false;
}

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

// The factor that ends a scaled sequence one frame before next starts. A
// repeating sequence keeps its pass frame, so the passes share what is left.
float FactorBeforeNeighbour(Sequence* sequence, Sequence* next, int32_t fps) {
  Time totalEnd;
  sequence->GetTotalEnd(totalEnd, fps);
  const double start = sequence->GetStart().Get();
  if (Time::Equal(sequence->GetStart(), totalEnd)) return 1.0f;
  const double frame = 1.0 / std::max(fps, 1);
  const double room = (double(next->GetStart().Get()) - start) / (sequence->GetLoops() + 1.0) - frame;
  const double span = double(sequence->GetEnd().Get()) - start;
  if (!(span > 0.0)) return 1.0f;
  return float(std::max(room / span, 0.001));
}

// 1 when the sequence scaled about its start by factor reaches next.
int32_t ReachesNeighbour(Sequence* sequence, Sequence* next, float factor, int32_t fps) {
  Time f, end, totalEnd;
  f.SetSeconds(double(factor));
  const Time& start = sequence->GetStart();
  Time::Sub(end, sequence->GetEnd(), start);
  Time::Mul(end, end, f);
  Time::Add(end, end, start).Quantize(fps);
  Sequence::TotalEndOf(totalEnd, start, end, sequence->GetLoops(), fps);
  return Time::GreaterEqual(totalEnd, next->GetStart());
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

SequenceSpan SpanOf(Sequence* sequence) {
  SequenceSpan span;
  span.start = sequence->GetStart();
  span.end = sequence->GetEnd();
  span.loops = sequence->GetLoops();
  span.soft = sequence->GetSoft();
  return span;
}

// --- Deleting and restructuring ---

int32_t DeleteAnimSelection(Document* document, const AnimSelection& selection) {
  if (Key* key = selection.key) {
    if (!Record(document, UNDO_KEY_KILL, key)) return kEditUnchanged;
    key->Delete(1);
  } else if (Sequence* sequence = selection.sequence) {
    if (!Record(document, UNDO_SEQUENCE_KILL, sequence)) return kEditUnchanged;
    sequence->Delete(1);
  } else if (Track* track = selection.track) {
    if (!Record(document, UNDO_TRACK_KILL, track)) return kEditUnchanged;
    track->Delete(1);
  } else if (SceneObject* object = selection.object) {
    if (!Record(document, UNDO_OBJECT_FULL, object)) return kEditUnchanged;
    object->KillAllTracks();
  } else {
    return kEditNoTarget;
  }
  return kEditDone;
}

int32_t DeleteAnimHierarchy(Document* document, const AnimSelection& selection) {
  if (SceneObject* object = selection.object) {
    if (!Record(document, UNDO_OBJECT_FULL_R, object)) return kEditUnchanged;
    KillTracksInTree(object);
  } else if (Track* track = selection.track) {
    SceneObject* owner = track->GetObject();
    if (!owner || !Record(document, UNDO_OBJECT_FULL_R, owner)) return kEditUnchanged;
    DeleteTrackInTree(owner, track);
  } else if (Sequence* sequence = selection.sequence) {
    SceneObject* owner = sequence->GetObject();
    if (!owner || !Record(document, UNDO_OBJECT_FULL_R, owner)) return kEditUnchanged;
    DeleteSequenceInTree(owner, sequence);
  } else if (Key* key = selection.key) {
    SceneObject* owner = key->GetObject();
    if (!owner || !Record(document, UNDO_OBJECT_FULL_R, owner)) return kEditUnchanged;
    DeleteKeyInTree(owner, key);
  } else {
    return kEditNoTarget;
  }
  return kEditDone;
}

int32_t AdjustAnimSelection(Document* document, const AnimSelection& selection) {
  if (Sequence* sequence = selection.sequence) {
    if (!Record(document, UNDO_SEQUENCE_DATA, sequence)) return kEditUnchanged;
    sequence->FitToKeys();
  } else if (Track* track = selection.track) {
    if (!Record(document, UNDO_TRACK_DATA, track)) return kEditUnchanged;
    FitAll(track);
  } else if (SceneObject* object = selection.object) {
    if (!Record(document, UNDO_OBJECT_FULL, object)) return kEditUnchanged;
    for (Track* t = object->GetFirstTrack(); t; t = t->GetNext()) FitAll(t);
  } else {
    return kEditNoTarget;
  }
  return kEditDone;
}

Time DivisionProposal(Sequence* sequence, int32_t fps) {
  Time point, half;
  half.Set(1, 2);
  Time::Add(point, sequence->GetStart(), sequence->GetEnd());
  Time::Mul(point, point, half).Quantize(fps);
  return point;
}

int32_t DivideAnimSequence(Document* document, Sequence* sequence, const Time& point) {
  // The old sequence goes, so only a copy of its track can bring it back.
  if (!Record(document, UNDO_TRACK_DATA, sequence->GetTrack())) return kEditUnchanged;
  if (!DivideSequence(sequence->GetObject(), &sequence, point)) {
    Discard(document);
    return kEditUnchanged;
  }
  return kEditDone;
}

void ConnectableSides(Sequence* sequence, int32_t* left, int32_t* right) {
  *left = Predecessor(sequence) ? 1 : 0;
  *right = sequence->GetNext() ? 1 : 0;
}

int32_t ConnectAnimSelection(Document* document, const AnimSelection& selection, int32_t left, int32_t right,
                             int32_t fps) {
  if (Sequence* sequence = selection.sequence) {
    // The neighbours it takes in are freed, so only a copy of the track can
    // bring them back.
    if (!Record(document, UNDO_TRACK_DATA, sequence->GetTrack())) return kEditUnchanged;
    Sequence* previous = Predecessor(sequence);
    if (left && previous) sequence->Connect(&previous);
    if (Sequence* next = right ? sequence->GetNext() : nullptr) sequence->Connect(&next);
    KeepLoopsBeforeNext(sequence, fps);
  } else if (Track* track = selection.track) {
    if (!track->GetFirstSequence() || !Record(document, UNDO_TRACK_DATA, track)) return kEditUnchanged;
    ConnectAll(track);
  } else if (SceneObject* object = selection.object) {
    if (!Record(document, UNDO_OBJECT_FULL, object)) return kEditUnchanged;
    for (Track* t = object->GetFirstTrack(); t; t = t->GetNext()) ConnectAll(t);
  } else {
    return kEditNoTarget;
  }
  return kEditDone;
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

// --- Scaling ---

ScalePlan PlanAnimScale(const AnimSelection& selection, float factor, int32_t fps) {
  ScalePlan plan;
  plan.factor = factor;
  if (Sequence* sequence = selection.sequence) {
    Sequence* next = sequence->GetNext();
    if (next && ReachesNeighbour(sequence, next, plan.factor, fps)) {
      plan.factor = FactorBeforeNeighbour(sequence, next, fps);
      // The factor's rounding to milliseconds may still reach the neighbour.
      while (plan.factor > 0.001f && ReachesNeighbour(sequence, next, plan.factor, fps)) plan.factor -= 0.001f;
    }
    plan.mergesKeys = RescaleMergesKeys(sequence, plan.factor, sequence->GetStart(), fps);
  } else if (Track* track = selection.track) {
    plan.mergesKeys = RescaleMergesKeysInTrack(track, plan.factor, fps);
  } else if (SceneObject* object = selection.object) {
    plan.mergesKeys = RescaleMergesKeysInObject(object, plan.factor, fps);
  }
  return plan;
}

int32_t ScaleAnimSelection(Document* document, const AnimSelection& selection, float factor) {
  if (Sequence* sequence = selection.sequence) {
    const Time origin = sequence->GetStart();
    if (!Record(document, UNDO_SEQUENCE_DATA, sequence)) return kEditUnchanged;
    RescaleSequence(sequence, factor, origin);
  } else if (Track* track = selection.track) {
    if (!Record(document, UNDO_TRACK_DATA, track)) return kEditUnchanged;
    RescaleTrack(track, factor);
  } else if (SceneObject* object = selection.object) {
    if (!Record(document, UNDO_OBJECT_FULL, object)) return kEditUnchanged;
    RescaleObject(object, factor);
  } else {
    return kEditNoTarget;
  }
  return kEditDone;
}

void ScaleAnimDocument(Document* document, float factor) {
  // Each top-level object that holds tracks is recorded whole, in one step:
  // an undo must not find the older steps' keys in a rescaled scene.
  UndoStepScope step;
  for (SceneObject* object = document->GetFirstObject(); object; object = object->GetNext()) {
    bool animated = object->GetFirstTrack() != nullptr;
    ForEachDescendant(object, [&animated](SceneObject* child) { animated = animated || child->GetFirstTrack(); });
    if (animated) document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_FULL_R, object);
  }
  RescaleObjectTree(document->GetFirstObject(), factor);
  document->SetChanged();
}

// --- Creating ---

int32_t AddAnimTrack(Document* document, SceneObject* owner, Track* track) {
  owner->InsertTrack(track, 0);
  if (!Record(document, UNDO_TRACK_NEW, track)) {
    track->Delete(1);
    return kEditUnchanged;
  }
  SelectAnimTrack(track);
  return kEditDone;
}

int32_t NewAnimTrack(Document* document, SceneObject* owner, int32_t type) {
  Track* track = AllocTrack(type);
  return track ? AddAnimTrack(document, owner, track) : kEditUnchanged;
}

Track* NewSequenceTrack(const AnimSelection& selection) {
  if (selection.track) return selection.track;
  if (selection.sequence) return selection.sequence->GetTrack();
  return selection.key ? selection.key->GetTrack() : nullptr;
}

int32_t NewAnimSequence(Document* document, Track* track, const SequenceSpan& span, int32_t fps) {
  Sequence* sequence = AllocSequence(track);
  if (!sequence) return kEditUnchanged;
  // Not yet in the document, the sequence does not snap to frames by itself.
  Time from = span.start, to = span.end;
  from.Quantize(fps);
  to.Quantize(fps);
  sequence->SetStart(from);
  sequence->SetEnd(to);
  sequence->SetLoops(span.loops);
  sequence->SetSoft(span.soft);
  SelectAnimSequence(sequence);
  if (!track->InsertSequence(sequence) || !Record(document, UNDO_SEQUENCE_NEW, sequence)) {
    sequence->Delete(1);
    return kEditUnchanged;
  }
  return kEditDone;
}

Sequence* NewKeySequence(const AnimSelection& selection) {
  if (selection.sequence) return selection.sequence;
  return selection.key ? selection.key->GetSequence() : nullptr;
}

int32_t InsertNewAnimKey(Document* document, Sequence* sequence, Key* key, const Time& time, int32_t fps,
                         int32_t added) {
  Time t = time;
  t.Quantize(fps);
  key->SetTime(t);
  // A key it replaces comes back only with a copy of the sequence.
  const int32_t replaces = sequence->FindKeyAt(t) != nullptr;
  if (replaces && !Record(document, UNDO_SEQUENCE_DATA, sequence)) {
    key->Delete(1);
    return kEditUnchanged;
  }
  if (!sequence->InsertKey(key)) {
    key->Delete(1);
    if (replaces) Discard(document);
    return kEditUnchanged;
  }
  if (!replaces && !Record(document, UNDO_KEY_NEW, key)) {
    key->Delete(1);
    return kEditUnchanged;
  }
  key->SetFromObject();
  SelectAnimKey(key, added);
  return kEditDone;
}

Key* NewAnimKeyAt(Document* document, Sequence* sequence, const Time& time,
                  const std::function<int32_t(Key*)>& edit) {
  Track* track = sequence->GetTrack();
  Key* key = track ? AllocKey(track) : nullptr;
  if (!key) return nullptr;
  key->SetTime(time);
  // A key at that time is set aside while the dialog is open: Cancel puts it
  // back, OK replaces it in a step that can bring it back.
  Key* replaced = sequence->FindKeyAt(key->GetTime());
  if (replaced) ListNode::Remove(replaced);
  const bool placed = sequence->InsertKey(key);
  if (placed) key->SetFromObject();
  const bool confirmed = placed && edit(key);
  if (replaced) {
    ListNode::Remove(key);
    sequence->InsertKey(replaced);
  }
  if (!confirmed || (replaced && !Record(document, UNDO_SEQUENCE_DATA, sequence))) {
    key->Delete(1);  // unlinks it
    return nullptr;
  }
  if (replaced) {
    sequence->InsertKey(key);
  } else {
    document->GetUndoBuffer()->AddUndo(UNDO_KEY_NEW, key);
  }
  return key;
}

// --- Changing keys and sequences ---

int32_t EditAnimKey(Document* document, Key* key, const std::function<int32_t(Key*)>& edit) {
  if (!Record(document, UNDO_KEY_DATA, key)) return kEditUnchanged;
  if (edit(key)) return kEditDone;
  Discard(document);
  return kEditUnchanged;
}

int32_t MoveAnimKeyTo(Document* document, Key* key, const Time& time, int32_t fps) {
  Sequence* sequence = key->GetSequence();
  if (!sequence) return kEditUnchanged;
  // A key between frames (another rate's, or pasted from one) given its own
  // time back stays there: snapping it down would move it onto the key below.
  if (Time::Equal(time, key->GetTime())) {
    return Record(document, UNDO_KEY_DATA, key) ? kEditDone : kEditUnchanged;
  }
  Time t = time;
  t.Quantize(fps);
  // The key keeps its place in time order; one it lands on comes back only
  // with a copy of the sequence.
  const int32_t recorded = OtherKeyAt(sequence, t, key) ? Record(document, UNDO_SEQUENCE_DATA, sequence)
                                                         : Record(document, UNDO_KEY_DATA, key);
  if (!recorded) return kEditUnchanged;
  ListNode::Remove(key);
  key->SetTime(t);
  if (!sequence->InsertKey(key)) key->Delete(1);
  return kEditDone;
}

void SetSequenceSpan(Sequence* sequence, const SequenceSpan& span) {
  Track* track = sequence->GetTrack();
  const SequenceSpan old = SpanOf(sequence);
  // A border given its own time back keeps it, also between frames: snapped
  // down, an end could leave its last key outside the sequence.
  if (!Time::Equal(span.start, old.start)) sequence->SetStart(span.start);
  if (!Time::Equal(span.end, old.end)) sequence->SetEnd(span.end);
  sequence->SetLoops(span.loops);
  sequence->SetSoft(span.soft);
  if (!track) return;
  // A sequence moved past a neighbour takes its place in start order again.
  ListNode::Remove(sequence);
  if (track->InsertSequence(sequence)) return;
  // The dialog checked the overlap; should the track still refuse, the
  // sequence keeps its old span rather than being lost.
  sequence->SetStart(old.start);
  sequence->SetEnd(old.end);
  sequence->SetLoops(old.loops);
  sequence->SetSoft(old.soft);
  track->InsertSequence(sequence);
}

int32_t StoreAnimSequence(Document* document, Sequence* sequence, const SequenceSpan& span) {
  if (!Record(document, UNDO_SEQUENCE_DATA, sequence)) return kEditUnchanged;
  SetSequenceSpan(sequence, span);
  return kEditDone;
}

int32_t EditAnimSequence(Document* document, Sequence* sequence,
                         const std::function<int32_t(SequenceSpan*)>& edit) {
  SequenceSpan span = SpanOf(sequence);
  if (!Record(document, UNDO_SEQUENCE_DATA, sequence)) return kEditUnchanged;
  if (!edit(&span)) {
    Discard(document);
    return kEditUnchanged;
  }
  SetSequenceSpan(sequence, span);
  return kEditDone;
}

// --- Drags ---

int32_t BeginBorderDrag(Document* document, Sequence* sequence) {
  SelectAnimSequence(sequence);
  return document->GetUndoBuffer()->AddUndo(UNDO_SEQUENCE_DATA, sequence);
}

Sequence* StartNewSequence(Document* document, Track* track, const Time& time) {
  if (Track::HasOverlap(track, time, time, nullptr)) return nullptr;
  Sequence* sequence = AllocSequence(track);
  if (!sequence) return nullptr;
  sequence->SetStart(time);
  sequence->SetEnd(time);
  if (!track->InsertSequence(sequence)) {
    sequence->Delete(1);
    return nullptr;
  }
  document->GetUndoBuffer()->AddUndo(UNDO_SEQUENCE_NEW, sequence);
  SelectAnimSequence(sequence);
  return sequence;
}

int32_t MoveSequenceBorder(Document* document, Sequence* sequence, const Time& time, int32_t atStart, float fps) {
  Track* track = sequence->GetTrack();
  if (!track) return kBorderRefused;
  const Time& t = time;
  if (atStart) {
    Key* first = sequence->GetFirstKey();
    if (Time::Greater(t, first ? first->GetTime() : sequence->GetEnd())) return kBorderRefused;
    const Time totalEnd = TotalEndOf(t, sequence->GetEnd(), sequence, fps);
    if (Track::HasOverlap(track, t, totalEnd, sequence)) return kBorderRefused;
  } else {
    Key* last = sequence->GetLastKey();
    if (Time::Less(t, last ? last->GetTime() : sequence->GetStart())) return kBorderRefused;
    const Time totalEnd = TotalEndOf(sequence->GetStart(), t, sequence, fps);
    if (Track::HasOverlap(track, sequence->GetStart(), totalEnd, sequence)) return kBorderRefused;
  }
  // The drag loop asks again while the pointer rests: only a change is news.
  if (Time::Equal(t, atStart ? sequence->GetStart() : sequence->GetEnd())) return kBorderKept;
  if (atStart) {
    sequence->SetStart(t);
    document->SetChanged();
  } else {
    sequence->SetEnd(t);
  }
  return kBorderMoved;
}

bool KeyMayMoveInto(Key* key, Sequence* target) { return target->GetTrackType() == key->GetTrackType(); }

bool SequenceMayMove(Track* track, Sequence* sequence, const Time& dt, int32_t copy) {
  if (track->GetType() != sequence->GetTrackType()) return false;
  Time start, end;
  Time::Add(start, sequence->GetStart(), dt);
  sequence->GetTotalEnd(end);
  Time::Add(end, end, dt);
  if (Time::Less(start, Time())) return false;
  return !Track::HasOverlap(track, start, end, copy ? nullptr : sequence);
}

int32_t DropAnimKey(Document* document, Key* key, Sequence* target, const Time& time, int32_t copy, int32_t added) {
  if (!KeyMayMoveInto(key, target)) return kEditUnchanged;
  if (!copy && !key->GetSequence()) return kEditUnchanged;
  Key* made = copy ? key->Clone(nullptr, 0) : nullptr;
  if (copy && !made) return kEditUnchanged;
  // A key at the time is replaced: only a copy of the target brings it back.
  // It is recorded first, so that undo takes a moved key home before the
  // copy returns without it.
  UndoStepScope step;
  UndoBuffer* undo = document->GetUndoBuffer();
  const bool replaces = OtherKeyAt(target, time, copy ? nullptr : key);
  if (replaces && !undo->AddUndo(UNDO_SEQUENCE_DATA, target)) {
    if (made) made->Delete(1);
    return kEditUnchanged;
  }
  // The target's copy takes a copy that replaces a key away again.
  const int32_t kind = copy ? (replaces ? 0 : UNDO_KEY_NEW) : UNDO_KEY_DATA;
  if (kind && !undo->AddUndo(kind, copy ? made : key)) {
    if (made) made->Delete(1);
    if (replaces) undo->DiscardLast();
    return kEditUnchanged;
  }
  if (copy) {
    key = made;
  } else {
    ListNode::Remove(key);
  }
  key->SetTime(time);
  // The type was checked, and it is all that InsertKey refuses.
  target->InsertKey(key);
  SelectAnimKey(key, added);
  return kEditDone;
}

int32_t DropAnimSequence(Document* document, Sequence* sequence, Track* track, const Time& dt, int32_t copy) {
  if (!SequenceMayMove(track, sequence, dt, copy)) return kEditUnchanged;
  UndoBuffer* undo = document->GetUndoBuffer();
  const SequenceTimes times(sequence);
  Track* home = sequence->GetTrack();
  Sequence* moved = sequence;
  if (copy) {
    moved = sequence->Clone(nullptr, 0);
    if (!moved) return kEditUnchanged;
  } else {
    if (!home || !undo->AddUndo(UNDO_SEQUENCE_DATA, sequence)) return kEditUnchanged;
    ListNode::Remove(sequence);
  }
  times.ApplyTo(moved, dt);
  if (!track->InsertSequence(moved)) {
    if (copy) {
      moved->Delete(1);
    } else {
      times.ApplyTo(moved, Time());
      home->InsertSequence(moved);
      undo->DiscardLast();
    }
    return kEditUnchanged;
  }
  if (copy) undo->AddUndo(UNDO_SEQUENCE_NEW, moved);
  SelectAnimSequence(moved);
  return kEditDone;
}

int32_t DropAnimTrack(Document* document, Track* track, SceneObject* object, Track* target, int32_t upperHalf,
                      int32_t copy) {
  UndoBuffer* undo = document->GetUndoBuffer();
  Track* moved = track;
  if (copy) {
    moved = track->Clone(nullptr, 0);
    if (!moved) return kEditUnchanged;
  } else {
    if (target == track || !undo->AddUndo(UNDO_TRACK_DATA, track)) return kEditUnchanged;
    ListNode::Remove(track);
  }
  if (target && upperHalf) {
    moved->InsertBefore(target);
  } else if (target) {
    moved->InsertAfter(target);
  } else {
    object->InsertTrack(moved, 0);
  }
  if (copy) undo->AddUndo(UNDO_TRACK_NEW, moved);
  SelectAnimTrack(moved);
  return kEditDone;
}

}  // namespace vorlan
