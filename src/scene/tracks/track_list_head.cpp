/*
 * Empties a track list from the front and links whole chains into it.
 */
#include "scene/tracks/track_list_head.h"

namespace vorlan {

TrackListHead::~TrackListHead() {
  Clear();
}

int32_t TrackListHead::IsHead() {
  return 1;
}

SceneObject* TrackListHead::GetObject() {
  return owner_;
}

void TrackListHead::Clear() {
  while (Track* track = GetNext()) track->Delete(1);
}

Track* TrackListHead::Append(Track* chain) {
  if (!chain) return nullptr;
  // An empty list has no last track, so the head itself is the node to insert behind.
  chain->InsertAfter(GetLast() ? GetLast() : this);
  return GetLast();
}

void TrackListHead::InsertFirst(Track* chain) {
  if (chain) chain->InsertAfter(this);
}

}  // namespace vorlan
