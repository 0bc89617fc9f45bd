/*
 * Finds the selected sequences of the active document one at a time. Three searches build on each
 * other, over a chain of sequences, a chain of tracks and a tree of objects, and each gives the
 * first hit or null. First runs the tree search from the top, while Next picks up from the current
 * sequence's place by its owner links. Only that sequence is remembered, so it must still exist
 * when Next is called.
 */
#include "animation/timecontrol/active_sequence_iterator.h"

#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/list_node.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan {
namespace {

bool Active(const Sequence* sequence) { return (sequence->GetFlags() & NODE_SELECTED) != 0; }

Sequence* FirstActiveFrom(Sequence* sequence) {
  for (; sequence; sequence = sequence->GetNext()) {
    if (Active(sequence)) return sequence;
  }
  return nullptr;
}

Sequence* FirstActiveOfTracks(Track* track) {
  for (; track; track = track->GetNext()) {
    if (Sequence* found = FirstActiveFrom(track->GetFirstSequence())) return found;
  }
  return nullptr;
}

// Depth first from object on through its later siblings.
Sequence* FirstActiveOfTree(SceneObject* object) {
  for (; object; object = object->GetNext()) {
    if (Sequence* found = FirstActiveOfTracks(object->GetFirstTrack())) return found;
    // Recursion goes down one level per generation, while siblings are handled by the loop.
    if (Sequence* found = FirstActiveOfTree(object->GetDown())) return found;
  }
  return nullptr;
}

}  // namespace

Sequence* ActiveSequenceIterator::First() {
  Document* document = ActiveDocument();
  current_ = document ? FirstActiveOfTree(document->GetFirstObject()) : nullptr;
  return current_;
}

Sequence* ActiveSequenceIterator::Next() {
  if (!current_) return nullptr;
  Track* track = current_->GetTrack();
  SceneObject* object = track ? track->GetObject() : nullptr;
  if (!object) return current_ = nullptr;
  // The search widens step by step, from the rest of this track to the object's later tracks and
  // then its children.
  Sequence* found = FirstActiveFrom(current_->GetNext());
  if (!found) found = FirstActiveOfTracks(track->GetNext());
  if (!found) found = FirstActiveOfTree(object->GetDown());
  // The later siblings of the object and of each ancestor, with their subtrees.
  for (SceneObject* up = object; !found && up; up = up->GetUp()) found = FirstActiveOfTree(up->GetNext());
  current_ = found;
  return current_;
}

}  // namespace vorlan
