/*
 * Holds the generic part of a track: a sorted chain of sequences, the walks over it for copying,
 * link remapping and overlap tests, and the answers a concrete track class falls back on.
 * Operations that a concrete class must supply trace a developer text, while optional ones quietly
 * answer a neutral value. Cloning allocates by type id, then copies own data, sequences and flags
 * in that order, passing each cloned sequence through the checked insertion.
 */
#include "scene/tracks/track.h"

#include <cstring>

#include "platform/os/debug_trace.h"
#include "scene/element_factories.h"
#include "scene/node_clone.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

// Never reset, so a caller measures work as the difference between two readings taken on the same
// thread.
thread_local int64_t overlapVisits = 0;

void WrongTrackType() {
  DebugTrace("Wrong track type");
}

}  // namespace

Track::Track() {
  sequences_.SetOwner(this);
}

Track::~Track() {
  sequences_.Clear();
}

SceneObject* Track::GetObject() {
  ListNode* head = FindHead();
  return head ? static_cast<Track*>(head)->GetObject() : nullptr;
}

void Track::CopyData(Track*, RemapTable*) {}

int32_t Track::GetDataLevel() {
  return 0;
}

void Track::WriteData(DataStream*) {}

int32_t Track::ReadData(DataStream*, int32_t) {
  return 1;
}

void Track::GetName(char* buffer) {
  if (buffer) buffer[0] = 0;
  WrongTrackType();
}

int32_t Track::GetType() {
  WrongTrackType();
  return 0;
}

void Track::Animate(Document*, SceneObject*, const Time&) {
  WrongTrackType();
}

int32_t Track::GetBaseType() {
  WrongTrackType();
  return 0;
}

int32_t Track::GetSequenceType() {
  WrongTrackType();
  return 0;
}

int32_t Track::GetKeyType() {
  WrongTrackType();
  return 0;
}

int32_t Track::GetPass() {
  return 0;
}

int32_t Track::MovesPosition() {
  return 0;
}

int32_t Track::MovesScale() {
  return 0;
}

int32_t Track::MovesRotation() {
  return 0;
}

int32_t Track::HasPSRKeys() {
  return 0;
}

int32_t Track::EvaluateSequence(Sequence* sequence, const Time& time, float* out) {
  return EvaluateKeys(sequence, time, out);
}

void Track::RemapLinks(RemapTable* table) {
  for (Sequence* s = GetFirstSequence(); s; s = s->GetNext()) s->RemapLinks(table);
}

void Track::MarkUsedMaterials() {
  for (Sequence* s = GetFirstSequence(); s; s = s->GetNext()) s->MarkUsedMaterials();
}

int32_t Track::RunsInRestrictedPass() {
  return 1;
}

Document* Track::GetDocument() {
  SceneObject* object = GetObject();
  return object ? object->GetDocument() : nullptr;
}

int32_t Track::GetSequenceCount() const {
  int32_t count = 0;
  for (Sequence* s = GetFirstSequence(); s; s = s->GetNext()) ++count;
  return count;
}

// The last byte is forced to zero, so at most 255 characters and a terminator are copied; the
// destination needs room for kTrackNameLength bytes.
void Track::CopyName(char* destination) {
  char name[kTrackNameLength] = {};
  GetName(name);
  name[kTrackNameLength - 1] = 0;
  std::strcpy(destination, name);
}

int32_t Track::InsertSequence(Sequence* sequence) {
  if (!sequence) return 0;
  if (sequence->GetTrackType() != GetType()) {
    DebugTrace("Wrong sequence type");
    return 0;
  }
  return sequences_.InsertSorted(sequence);
}

int32_t Track::CopyTo(Track* destination, RemapTable* table, int32_t keepStamp) {
  CopyData(destination, table);
  for (Sequence* s = GetFirstSequence(); s; s = s->GetNext()) {
    Sequence* clone = s->Clone(table, keepStamp);
    if (!clone) return 0;
    if (!destination->InsertSequence(clone)) {
      // A refused clone belongs to no list, so it is deleted here. Clones inserted earlier stay
      // with the destination, and the flags are not copied.
      clone->Delete(1);
      return 0;
    }
  }
  destination->SetFlags(GetFlags());
  return 1;
}

Track* Track::Clone(RemapTable* table, int32_t keepStamp) {
  return CloneNode(this, keepStamp, [this] { return AllocTrack(GetType()); },
                   [&](Track* clone) { return CopyTo(clone, table, keepStamp); });
}

// Both ends count: a sequence that ends at frame 10 overlaps a range that starts at frame 10. The
// end compared includes the repetitions, so a looping sequence blocks more than its first pass.
int32_t Track::HasOverlap(Track* track, const Time& from, const Time& to, Sequence* ignore) {
  if (!track) {
    DebugTrace("Oops");
    return 0;
  }
  for (Sequence* s = track->GetFirstSequence(); s; s = s->GetNext()) {
    if (s == ignore) continue;
    ++overlapVisits;
    Time totalEnd;
    if (Time::LessEqual(s->GetStart(), to) && Time::GreaterEqual(s->GetTotalEnd(totalEnd), from)) return 1;
  }
  return 0;
}

int64_t SequenceOverlapVisits() {
  return overlapVisits;
}

}  // namespace vorlan
