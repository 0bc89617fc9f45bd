/*
 * Finds, sets and clears the Time Line's selection by walking the object tree and testing a flag
 * on the elements themselves. Nothing is cached, so each finder walks the tree anew and answers
 * for the document as it is at the call. Search goes through the objects and OwnSelected through
 * one object's tracks, sequences and keys. The Select functions test for null, clear the whole
 * tree and then mark their element, in that order.
 */
#include "animation/timeline/timeline_selection.h"

#include "platform/gui/dialog_window.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/tracks/key.h"
#include "scene/scene_object.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"

namespace vorlan {

namespace {

bool Selected(const NodeHeader* node) { return (node->GetFlags() & NODE_SELECTED) != 0; }

// Which kind of element a search looks for.
enum class Level { kObject, kTrack, kSequence, kKey };

// The last selected element of the object's own animation at the level.
NodeHeader* OwnSelected(SceneObject* object, Level level) {
  if (level == Level::kObject) return Selected(object) ? object : nullptr;
  // Returns at the first flagged element in list order, so of two selected keys in one object the
  // one earlier in its lists answers.
  for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
    if (level == Level::kTrack) {
      if (Selected(track)) return track;
      continue;
    }
    for (Sequence* sequence = track->GetFirstSequence(); sequence; sequence = sequence->GetNext()) {
      if (level == Level::kSequence) {
        if (Selected(sequence)) return sequence;
        continue;
      }
      for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) {
        if (Selected(key)) return key;
      }
    }
  }
  return nullptr;
}

// Each sibling list stops at its first object whose own elements hold the
// flag; deeper finds do not stop the lists around them.
void Search(SceneObject* first, Level level, NodeHeader** found) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    if (NodeHeader* own = OwnSelected(object, level)) {
      *found = own;
      return;
    }
    // Children are searched only when the object itself has no match. A find down there is kept
    // only until a later object of this list matches and overwrites it: with a child of the first
    // object and the second object both selected, the second one answers.
    Search(object->GetDown(), level, found);
  }
}

NodeHeader* FindSelected(Document* document, Level level) {
  NodeHeader* found = nullptr;
  if (document) Search(document->GetFirstObject(), level, &found);
  return found;
}

NodeHeader* FindSelected(Level level) { return FindSelected(ActiveDocument(), level); }

// Clears all four kinds, whichever is about to be selected. Siblings are looped over and only
// children recurse, so the stack grows with the depth of the tree, not with its number of objects.
void ClearTree(SceneObject* first) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    object->ClearFlag(NODE_SELECTED);
    for (Track* track = object->GetFirstTrack(); track; track = track->GetNext()) {
      track->SetFlags(track->GetFlags() & ~NODE_SELECTED);
      for (Sequence* sequence = track->GetFirstSequence(); sequence; sequence = sequence->GetNext()) {
        sequence->SetFlags(sequence->GetFlags() & ~NODE_SELECTED);
        for (Key* key = sequence->GetFirstKey(); key; key = key->GetNext()) key->SetFlags(key->GetFlags() & ~NODE_SELECTED);
      }
    }
    ClearTree(object->GetDown());
  }
}

void Mark(NodeHeader* node) { node->SetFlags(node->GetFlags() | NODE_SELECTED); }

}  // namespace

void TellSequenceWindows() {
  Application* application = GetApplication();
  if (!application) return;
  for (int32_t slot : {LAYOUT_TIME_CONTROL, LAYOUT_SPACE_CONTROL}) {
    // The cast gives null for an empty slot as well as for a window that is no DialogWindow, so
    // one test covers both.
    auto* window = dynamic_cast<DialogWindow*>(application->layoutWindows[slot]);
    if (window && window->IsOpen()) window->EventHook(kSelectedSequenceEvent, 0, 0);
  }
}

// The casts hold because OwnSelected returns an element of exactly the kind that the level asks
// for.
SceneObject* FindActiveAnimObject() { return static_cast<SceneObject*>(FindSelected(Level::kObject)); }
Track* FindActiveAnimTrack() { return static_cast<Track*>(FindSelected(Level::kTrack)); }
Sequence* FindActiveAnimSequence() { return static_cast<Sequence*>(FindSelected(Level::kSequence)); }
Key* FindActiveAnimKey() { return static_cast<Key*>(FindSelected(Level::kKey)); }

AnimSelection FindAnimSelection(Document* document) {
  AnimSelection selection;
  // Each kind is searched on its own, so the four results need not belong to one another.
  selection.object = static_cast<SceneObject*>(FindSelected(document, Level::kObject));
  selection.track = static_cast<Track*>(FindSelected(document, Level::kTrack));
  selection.sequence = static_cast<Sequence*>(FindSelected(document, Level::kSequence));
  selection.key = static_cast<Key*>(FindSelected(document, Level::kKey));
  return selection;
}

SceneObject* FindActiveAnimOwner() {
  // The order decides when several kinds are selected: a key added to a selected object leaves
  // that object selected, and the object answers here, not the key's owner.
  if (SceneObject* object = FindActiveAnimObject()) return object;
  if (Track* track = FindActiveAnimTrack()) return track->GetObject();
  if (Sequence* sequence = FindActiveAnimSequence()) return sequence->GetObject();
  Key* key = FindActiveAnimKey();
  return key ? key->GetObject() : nullptr;
}

void DeselectAnimElements() {
  if (Document* document = ActiveDocument()) ClearTree(document->GetFirstObject());
}

void SelectAnimObject(SceneObject* object) {
  if (!object) return;
  DeselectAnimElements();
  object->SetFlag(NODE_SELECTED);
}

void SelectAnimTrack(Track* track) {
  if (!track) return;
  DeselectAnimElements();
  Mark(track);
}

void SelectAnimSequence(Sequence* sequence) {
  if (!sequence) return;
  DeselectAnimElements();
  Mark(sequence);
  // Sent after the flag is set, so that a window asking for the active sequence while it handles
  // the event gets the new one.
  TellSequenceWindows();
}

void SelectAnimKey(Key* key, int32_t added) {
  if (!key) return;
  // When added, elements of the other kinds stay selected as well, not only keys.
  if (!added) DeselectAnimElements();
  Mark(key);
}

}  // namespace vorlan
