/*
 * Keeps a track's sequences in start order. InsertSorted appends or, after an overlap check, walks
 * to the right place. The head itself is the node to insert behind when no sequence precedes the
 * new one.
 */
#include "scene/tracks/sequence_list_head.h"

#include "platform/os/debug_trace.h"
#include "scene/documents/document.h"
#include "scene/tracks/track.h"

namespace vorlan {

SequenceListHead::~SequenceListHead() {
  Clear();
}

int32_t SequenceListHead::IsHead() {
  return 1;
}

Track* SequenceListHead::GetTrack() {
  return owner_;
}

// Each pass reads the head's next again, so the loop ends only if Delete unlinks the sequence.
void SequenceListHead::Clear() {
  while (Sequence* sequence = GetNext()) sequence->Delete(1);
}

int32_t SequenceListHead::InsertSorted(Sequence* sequence) {
  Time start = sequence->GetStart();
  Sequence* last = GetLast();
  Time lastEnd;
  // A start equal to the last total end, say both at frame 42, fails this test and goes on to the
  // overlap check.
  if (!last || Time::Greater(start, last->GetTotalEnd(lastEnd))) {
    sequence->InsertAfter(last ? last : this);
    return 1;
  }
  // A sequence not yet in the track has no document of its own: its repetitions
  // count at the track's frame rate.
  Time totalEnd;
  Document* document = owner_ ? owner_->GetDocument() : nullptr;
  if (document) {
    sequence->GetTotalEnd(totalEnd, document->GetFps());
  } else {
    sequence->GetTotalEnd(totalEnd);
  }
  if (Track::HasOverlap(owner_, start, totalEnd, nullptr)) {
    DebugTrace("WARNING: overlap");
    return 0;
  }
  Sequence* after = this;
  for (Sequence* s = GetFirst(); s; s = s->GetNext()) {
    Time end;
    if (Time::LessEqual(s->GetTotalEnd(end), start)) after = s;
  }
  sequence->InsertAfter(after);
  return 1;
}

}  // namespace vorlan
