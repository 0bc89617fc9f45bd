#pragma once
// Head of an object's track list, in evaluation order; its owner word names the object.
#include "scene/tracks/track.h"

namespace vorlan {

class TrackListHead : public Track {
 public:
  TrackListHead() = default;
  // Deletes every track, then unlinks the head.
  ~TrackListHead() override;

  int32_t IsHead() override;
  SceneObject* GetObject() override;

  void SetOwner(SceneObject* owner) { owner_ = owner; }
  void Clear();
  // After the last track; answers the chain's last track (null for null).
  Track* Append(Track* chain);
  // Right after the head; nothing for null.
  void InsertFirst(Track* chain);
  Track* GetFirst() const { return GetNext(); }
  // Null while empty.
  Track* GetLast() const { return static_cast<Track*>(ListNode::GetLast()); }

 private:
  SceneObject* owner_ = nullptr;
};

}  // namespace vorlan
