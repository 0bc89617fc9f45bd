// Putting an undo entry's copy or identity back into its document.
#include "scene/documents/document.h"
#include "scene/tracks/key.h"
#include "scene/material.h"
#include "scene/remap_table.h"
#include "scene/tracks/sequence.h"
#include "scene/documents/stamp_lookup.h"
#include "scene/tags/tag.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"
#include "scene/undo/undo_entry.h"
#include "scene/undo/undo_material_links.h"
#include "scene/undo/undo_texture_links.h"
#include "scene/undo/view_undo_data.h"

namespace vorlan {

namespace {

template <class Element>
Element* CopyOf(const UndoEntry& entry) {
  return static_cast<Element*>(static_cast<NodeHeader*>(entry.copy));
}

// The copy belongs to the scene now.
void Release(UndoEntry& entry) {
  entry.kind = 0;
  entry.copy = nullptr;
}

void MakeOnlyActive(Document* document, SceneObject* object) {
  document->ClearActive(1, 0, 0, nullptr);
  if (object) object->SetFlag(NODE_ACTIVE_OBJECT);
}

// MakeOnlyActive for the object of the stamp, where every object but the known
// active one and the tree just put back was cleared by an entry before.
void MakeOnlyActive(Document* document, const Stamp& stamp, KnownActive* known, SceneObject* putBack) {
  SceneObject* object = FindObjectByStamp(document, stamp);
  if (!known || !known->known) {
    MakeOnlyActive(document, object);
  } else {
    if (SceneObject* before = FindObjectByStamp(document, known->active)) before->ClearFlag(NODE_ACTIVE_OBJECT);
    for (SceneObject* o = putBack; o;) {
      o->ClearFlag(NODE_ACTIVE_OBJECT);
      if (o->GetDown()) {
        o = o->GetDown();
        continue;
      }
      while (o != putBack && !o->GetNext()) o = o->GetUp();
      o = o == putBack ? nullptr : o->GetNext();
    }
    if (object) object->SetFlag(NODE_ACTIVE_OBJECT);
  }
  if (!known) return;
  known->known = true;
  known->active = object ? object->GetStamp() : Stamp{};
}

int32_t IsWithin(const SceneObject* object, const SceneObject* root) {
  for (const SceneObject* o = object; o; o = o->GetUp()) {
    if (o == root) return 1;
  }
  return 0;
}

// After the recorded predecessor, else first under the recorded parent, else
// first at the top level. A place inside the object itself (it was moved under
// one of its own descendants since) does not count.
void InsertAtRecordedPlace(Document* document, SceneObject* object, const UndoEntry& entry) {
  SceneObject* previous = FindObjectByStamp(document, entry.previous);
  SceneObject* parent = FindObjectByStamp(document, entry.parent);
  if (previous && IsWithin(previous, object)) previous = nullptr;
  if (parent && IsWithin(parent, object)) parent = nullptr;
  if (previous) {
    object->InsertAfter(previous);
  } else if (parent) {
    object->InsertUnder(parent);
  } else {
    document->InsertObject(object, nullptr, nullptr, 0);
  }
}

void MoveChildren(SceneObject* from, SceneObject* to) {
  SceneObject* previous = nullptr;
  while (SceneObject* child = from->GetDown()) {
    child->Unlink();
    if (previous) {
      child->InsertAfter(previous);
    } else {
      child->InsertUnder(to);
    }
    previous = child;
  }
}

void ApplyObject(Document* document, UndoEntry& entry, KnownActive* known) {
  SceneObject* copy = CopyOf<SceneObject>(entry);
  SceneObject* live = FindObjectByStamp(document, entry.element);
  SceneObject* camera = document->GetDefaultCamera();
  if (!live && camera && StampEqual(camera->GetStamp(), entry.element)) {
    // The editor's camera lives outside the tree: it takes the copy's data.
    while (Tag* tag = camera->GetFirstTag()) tag->Delete(1);
    camera->KillAllTracks();
    copy->CopyTo(camera, nullptr, COPY_KEEP_STAMP);
    return;
  }
  ReattachMaterials(document, entry);
  if (live) {
    copy->InsertAfter(live);
    if (entry.kind == UNDO_OBJECT_FULL) MoveChildren(live, copy);
  } else {
    InsertAtRecordedPlace(document, copy, entry);
  }
  // A live object replaced by its copy shares its stamp: what is active is unknown then.
  if (known && live) known->known = false;
  if (entry.kind == UNDO_OBJECT_KILL) MakeOnlyActive(document, entry.active, known, copy);
  if (live) live->Delete(1);
  Release(entry);
}

// The flags word comes back with the base data. When that makes the object
// active or no longer active, the activation hooks run as for any change of
// it, so that its selection tags come and go with the flag.
void CopyBaseWithActivity(const SceneObject* stored, SceneObject* live) {
  const int32_t wasActive = live->GetFlags() & NODE_ACTIVE_OBJECT;
  stored->CopyBaseTo(live, 0);
  const int32_t active = live->GetFlags() & NODE_ACTIVE_OBJECT;
  if (active == wasActive) return;
  live->SetFlags(live->GetFlags() ^ NODE_ACTIVE_OBJECT);
  if (active) {
    live->SetFlag(NODE_ACTIVE_OBJECT);
  } else {
    live->ClearFlag(NODE_ACTIVE_OBJECT);
  }
}

// Base data of both trees pairwise: siblings in order, then their children.
void CopyBaseData(const SceneObject* stored, SceneObject* live, int32_t withSiblings) {
  for (; stored && live; stored = stored->GetNext(), live = live->GetNext()) {
    CopyBaseWithActivity(stored, live);
    CopyBaseData(stored->GetDown(), live->GetDown(), 1);
    if (!withSiblings) return;
  }
}

void ApplyObjectData(Document* document, UndoEntry& entry) {
  SceneObject* live = static_cast<SceneObject*>(FindUndoElement(document, entry));
  if (!live) return;
  // The stored tree of kind 3 has no children, so those keep their data.
  CopyBaseData(CopyOf<SceneObject>(entry), live, 0);
  // The editor's camera has no place in the tree.
  if (live == document->GetDefaultCamera()) return;
  live->Unlink();
  InsertAtRecordedPlace(document, live, entry);
}

void ApplyMaterial(Document* document, UndoEntry& entry) {
  Material* copy = CopyOf<Material>(entry);
  Material* live = FindMaterialByStamp(document, entry.element);
  document->InsertMaterial(copy, FindMaterialByStamp(document, entry.previous), 0);
  if (live) {
    RemapTable table;
    if (table.SetSingle(live, copy)) document->RemapLinks(&table);
    Material::Remove(live);
    live->Delete(1);
  }
  Release(entry);
}

// The tag of the stamp when the owner has it.
Tag* TagOf(Document* document, const SceneObject* owner, const Stamp& stamp) {
  Tag* tag = stamp.Value() ? FindTagByStamp(document, stamp) : nullptr;
  return tag && tag->GetObject() == owner ? tag : nullptr;
}

// After the recorded predecessor while the owner has it, else after as many
// tags that are no selection tags as stood before it, and behind the
// selection tags that follow them. Null: first; a tag that was first stays first.
Tag* RecordedTagPlace(Document* document, SceneObject* owner, const UndoEntry& entry) {
  if (!entry.previous.Value()) return nullptr;
  if (Tag* previous = TagOf(document, owner, entry.previous)) return previous;
  Tag* place = nullptr;
  int32_t steady = 0;
  for (Tag* next = owner->GetFirstTag(); next; next = next->GetNext()) {
    if (steady == entry.steadyIndex && !IsSelectionTag(next)) break;
    if (!IsSelectionTag(next)) ++steady;
    place = next;
  }
  return place;
}

void ApplyTag(Document* document, UndoEntry& entry) {
  SceneObject* owner = FindObjectByStamp(document, entry.parent);
  if (!owner) return;
  if (Tag* live = FindTagByStamp(document, entry.element)) live->Delete(1);
  Tag* previous = RecordedTagPlace(document, owner, entry);
  ReattachMaterials(document, entry);
  owner->InsertTag(CopyOf<Tag>(entry), previous);
  Release(entry);
  owner->Update();
}

void ApplyKey(Document* document, UndoEntry& entry) {
  Sequence* sequence = FindSequenceByStamp(document, entry.parent);
  if (!sequence) return;
  if (Key* live = FindKeyByStamp(document, entry.element)) live->Delete(1);
  ReattachMaterials(document, entry);
  if (sequence->InsertKey(CopyOf<Key>(entry))) Release(entry);
}

void ApplySequence(Document* document, UndoEntry& entry) {
  Track* track = FindTrackByStamp(document, entry.parent);
  if (!track) return;
  if (Sequence* live = FindSequenceByStamp(document, entry.element)) live->Delete(1);
  ReattachMaterials(document, entry);
  if (track->InsertSequence(CopyOf<Sequence>(entry))) Release(entry);
}

void ApplyTrack(Document* document, UndoEntry& entry) {
  SceneObject* owner = FindObjectByStamp(document, entry.parent);
  if (!owner) return;
  if (Track* live = FindTrackByStamp(document, entry.element)) live->Delete(1);
  Track* copy = CopyOf<Track>(entry);
  ReattachMaterials(document, entry);
  Track* previous = FindTrackByStamp(document, entry.previous);
  if (previous && previous->GetObject() == owner) {
    copy->InsertAfter(previous);
  } else {
    owner->InsertTrack(copy, 1);
  }
  Release(entry);
}

// Deletes the element that an insertion entry names.
void ApplyInsertion(Document* document, UndoEntry& entry, KnownActive* known) {
  NodeHeader* live = FindUndoElement(document, entry);
  if (!live) return;
  if (entry.kind == UNDO_MATERIAL_NEW) Material::Remove(static_cast<Material*>(live));
  live->Delete(1);
  if (entry.kind == UNDO_OBJECT_NEW) MakeOnlyActive(document, entry.active, known, nullptr);
}

}  // namespace

void ApplyUndoEntry(Document* document, UndoEntry& entry, KnownActive* known) {
  if (!document) return;
  // Only object insertions and deletions keep track of the active object.
  if (known && entry.kind != UNDO_OBJECT_NEW && entry.kind != UNDO_OBJECT_KILL) known->known = false;
  switch (entry.kind) {
    case UNDO_OBJECT_FULL_R:
    case UNDO_OBJECT_FULL:
    case UNDO_OBJECT_KILL:
      ApplyObject(document, entry, known);
      break;
    case UNDO_OBJECT_DATA:
    case UNDO_OBJECT_DATA_R:
      ApplyObjectData(document, entry);
      break;
    case UNDO_MATERIAL_DATA:
    case UNDO_MATERIAL_KILL:
      ApplyMaterial(document, entry);
      break;
    case UNDO_TAG_DATA:
    case UNDO_TAG_KILL:
      ApplyTag(document, entry);
      break;
    case UNDO_KEY_DATA:
    case UNDO_KEY_KILL:
      ApplyKey(document, entry);
      break;
    case UNDO_SEQUENCE_DATA:
    case UNDO_SEQUENCE_KILL:
      ApplySequence(document, entry);
      break;
    case UNDO_TRACK_DATA:
    case UNDO_TRACK_KILL:
      ApplyTrack(document, entry);
      break;
    case UNDO_OBJECT_NEW:
    case UNDO_TAG_NEW:
    case UNDO_KEY_NEW:
    case UNDO_SEQUENCE_NEW:
    case UNDO_TRACK_NEW:
    case UNDO_MATERIAL_NEW:
      ApplyInsertion(document, entry, known);
      break;
    case kUndoMaterialLinks:
      ApplyMaterialLinks(document, entry);
      break;
    case kUndoView:
      static_cast<const ViewUndoData*>(entry.copy)->Restore(document);
      break;
    case UNDO_OBJECT_ACTIVE:
      // An entry without an element stands for a document without an active object.
      if (entry.element.Value() == 0) {
        MakeOnlyActive(document, nullptr);
      } else if (SceneObject* object = FindObjectByStamp(document, entry.element)) {
        MakeOnlyActive(document, object);
      }
      break;
  }
}

}  // namespace vorlan
