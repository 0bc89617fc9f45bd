#pragma once
// Head of a track's sequence list, in start order without overlaps; its owner
// word names the track.
#include "scene/tracks/sequence.h"

namespace vorlan {

class SequenceListHead : public Sequence {
 public:
  SequenceListHead() = default;
  // Frees every sequence, then the sequence part.
  ~SequenceListHead() override;

  int32_t IsHead() override;
  Track* GetTrack() override;

  void SetOwner(Track* owner) { owner_ = owner; }
  // Destroys and frees every sequence.
  void Clear();
  // After the last sequence that ends before the new start; 0 (with a developer
  // text) when the new span, with its repetitions, overlaps one already there.
  // Spans that run forward and do not overlap end later down the list, so a
  // span that starts after the last one's total end goes last without a walk.
  int32_t InsertSorted(Sequence* sequence);
  Sequence* GetFirst() const { return GetNext(); }
  // Null while empty.
  Sequence* GetLast() const { return static_cast<Sequence*>(ListNode::GetLast()); }

 private:
  Track* owner_ = nullptr;
};

}  // namespace vorlan
