/*
 * Takes the copy an undo entry holds, frees it and finds the live element the entry is about.
 * Capture clears the entry, notes the element's stamp and picks a helper by kind, which clones the
 * element and notes stamps of its neighbours or container. Places in the scene are kept as stamps,
 * so an entry can wait while the elements are deleted and restored. The copy itself is an untyped
 * pointer, so freeing it depends on the kind set at capture.
 */
#include "scene/undo/undo_entry.h"

#include <new>

#include "platform/os/memory.h"
#include "scene/documents/document.h"
#include "scene/tracks/key.h"
#include "scene/tracks/sequence.h"
#include "scene/documents/stamp_lookup.h"
#include "scene/tags/tag.h"
#include "scene/tags/tag_type_ids.h"
#include "scene/tracks/track.h"
#include "scene/undo/undo_buffer.h"
#include "scene/undo/undo_material_links.h"
#include "scene/undo/undo_texture_links.h"
#include "scene/undo/view_undo_data.h"

namespace vorlan {

namespace {

constexpr int32_t kUndoMemoryTag = 902125;

// List heads and missing neighbours have no stamp.
Stamp StampOf(NodeHeader* node) {
  return node && !node->IsHead() ? node->GetStamp() : Stamp{};
}

Stamp ActiveStamp(Document* document) {
  return document ? StampOf(document->GetActiveObject()) : Stamp{};
}

// A tree of plain objects holding only the base data, stamps kept.
SceneObject* CloneBaseData(const SceneObject* source, int32_t withChildren) {
  SceneObject* copy = new (kUndoMemoryTag) SceneObject();
  if (!copy) return nullptr;
  source->CopyBaseTo(copy, COPY_KEEP_STAMP);
  SceneObject* previous = nullptr;
  for (SceneObject* child = withChildren ? source->GetDown() : nullptr; child; child = child->GetNext()) {
    // Recursion passes 1, so withChildren decides only about the top object: it is copied alone or
    // with its whole subtree.
    SceneObject* childCopy = CloneBaseData(child, 1);
    if (!childCopy) {
      // The children copied so far already hang under copy, so deleting it takes them along and
      // the caller gets a whole tree or nothing.
      copy->Delete(1);
      return nullptr;
    }
    // Going in after the last copy keeps the children in source order; the first one has no
    // sibling yet and goes under the parent.
    if (previous) {
      childCopy->InsertAfter(previous);
    } else {
      childCopy->InsertUnder(copy);
    }
    previous = childCopy;
  }
  return copy;
}

NodeHeader* CaptureObject(Document* document, int32_t kind, SceneObject* object, UndoEntry& entry,
                          const Stamp* active) {
  entry.previous = StampOf(object->GetPrev());
  entry.parent = StampOf(object->GetUp());
  // Only a kill entry gives the active object back; finding it walks the
  // tree, which a step of many data entries would do for each.
  if (kind == UNDO_OBJECT_KILL) entry.active = active ? *active : ActiveStamp(document);
  switch (kind) {
    case UNDO_OBJECT_DATA:
    case UNDO_OBJECT_DATA_R:
      return CloneBaseData(object, kind == UNDO_OBJECT_DATA_R);
    default:
      // Only UNDO_OBJECT_FULL passes 0 as the first argument; a kill entry is cloned just like
      // UNDO_OBJECT_FULL_R.
      return object->Clone(kind != UNDO_OBJECT_FULL, nullptr, COPY_KEEP_STAMP);
  }
}

NodeHeader* CaptureTag(Tag* tag, UndoEntry& entry) {
  SceneObject* owner = tag->GetObject();
  if (!owner) return nullptr;
  entry.previous = StampOf(tag->GetPrev());
  // Counts the tags before this one that are not remade when the active object changes, so the
  // place still holds when selection tags come and go. With tags A, point selection, B, capturing
  // B gives 1, not 2.
  for (Tag* before = owner->GetFirstTag(); before && before != tag; before = before->GetNext()) {
    if (!IsSelectionTag(before)) ++entry.steadyIndex;
  }
  entry.parent = owner->GetStamp();
  return tag->Clone(nullptr, 1);
}

NodeHeader* CaptureTrack(Track* track, UndoEntry& entry) {
  SceneObject* owner = track->GetObject();
  if (!owner) return nullptr;
  entry.previous = StampOf(track->GetPrev());
  entry.parent = owner->GetStamp();
  return track->Clone(nullptr, 1);
}

NodeHeader* CaptureSequence(Sequence* sequence, UndoEntry& entry) {
  Track* track = sequence->GetTrack();
  if (!track) return nullptr;
  // Sequences and keys note only their container; unlike tags and tracks they get no previous
  // neighbour.
  entry.parent = track->GetStamp();
  return sequence->Clone(nullptr, 1);
}

NodeHeader* CaptureKey(Key* key, UndoEntry& entry) {
  Sequence* sequence = key->GetSequence();
  if (!sequence) return nullptr;
  entry.parent = sequence->GetStamp();
  return key->Clone(nullptr, 1);
}

NodeHeader* CaptureMaterial(Material* material, UndoEntry& entry) {
  // Materials have no container to note. The first one in the list gets a zero stamp here.
  entry.previous = StampOf(material->GetPrev());
  return material->Clone(0, 1);
}

void* CaptureView(Document* document) {
  if (!document) return nullptr;
  // The record is built in place in a MemAlloc block, so FreeUndoEntry has to return it with
  // MemFree and not with delete.
  void* block = MemAlloc(int32_t(sizeof(ViewUndoData)), kUndoMemoryTag);
  if (!block) return nullptr;
  ViewUndoData* view = new (block) ViewUndoData();
  view->Capture(document);
  return view;
}

// The copy of a data or kill entry, made by the kind's clone. Element copies are
// kept as NodeHeader pointers.
void* CaptureCopy(Document* document, int32_t kind, NodeHeader* element, UndoEntry& entry,
                  const Stamp* active) {
  // The casts rely on kind matching what element really is. The element helpers return
  // NodeHeader*, so the void* holds the base address that FreeUndoEntry casts back to; storing a
  // derived pointer directly could give another address.
  switch (kind) {
    case UNDO_OBJECT_FULL_R:
    case UNDO_OBJECT_FULL:
    case UNDO_OBJECT_DATA:
    case UNDO_OBJECT_DATA_R:
    case UNDO_OBJECT_KILL:
      return CaptureObject(document, kind, static_cast<SceneObject*>(element), entry, active);
    case UNDO_MATERIAL_DATA:
    case UNDO_MATERIAL_KILL:
      return CaptureMaterial(static_cast<Material*>(element), entry);
    case UNDO_TAG_DATA:
    case UNDO_TAG_KILL:
      return CaptureTag(static_cast<Tag*>(element), entry);
    case UNDO_KEY_DATA:
    case UNDO_KEY_KILL:
      return CaptureKey(static_cast<Key*>(element), entry);
    case UNDO_SEQUENCE_DATA:
    case UNDO_SEQUENCE_KILL:
      return CaptureSequence(static_cast<Sequence*>(element), entry);
    case UNDO_TRACK_DATA:
    case UNDO_TRACK_KILL:
      return CaptureTrack(static_cast<Track*>(element), entry);
    case kUndoView:
      return CaptureView(document);
  }
  // A kind without a case ends as null, which CaptureUndoEntry turns into a cleared entry and 0.
  return nullptr;
}

}  // namespace

bool IsSelectionTag(Tag* tag) {
  const int32_t type = tag->GetType();
  return type == TAG_POINT_SELECTION || type == TAG_SPLINE_ACTIVE_ELEMENT || type == TAG_ACTIVE_ELEMENT;
}

int32_t CaptureUndoEntry(Document* document, int32_t kind, NodeHeader* element, UndoEntry& entry,
                         const Stamp* active) {
  entry = UndoEntry{};
  // A view step must pass a non-null element too, though nothing of it is used later. The range
  // test leans on the order of the kinds in their enum.
  if (!element || kind < UNDO_OBJECT_FULL_R || kind > UNDO_OBJECT_ACTIVE) return 0;
  entry.kind = kind;
  if (kind != kUndoView) entry.element = element->GetStamp();
  // These kinds need no copy, the stamp is enough. The range takes in whatever lies between its
  // two ends, so a data or kill kind placed there would lose its copy.
  if ((kind >= UNDO_OBJECT_NEW && kind <= UNDO_MATERIAL_NEW) || kind == UNDO_OBJECT_ACTIVE) {
    // A stamp given by the caller is taken as it is, even a zero one for no active object; only a
    // null pointer makes the document be asked.
    if (kind == UNDO_OBJECT_NEW) entry.active = active ? *active : ActiveStamp(document);
    return 1;
  }
  entry.copy = CaptureCopy(document, kind, element, entry, active);
  // The helper may have written neighbour stamps before it failed, so the whole entry is cleared
  // and not just the copy.
  if (!entry.copy) {
    entry = UndoEntry{};
    return 0;
  }
  // Has to follow the clone, since the stamps go into the copy's own texture records, and has to
  // happen now, while their material pointers still lead to live materials.
  RecordMaterialStamps(entry);
  return 1;
}

void FreeUndoEntry(UndoEntry& entry) {
  if (entry.copy) {
    switch (entry.kind) {
      case kUndoView:
        MemFree(entry.copy);
        break;
      case kUndoMaterialLinks:
        delete static_cast<UndoMaterialLinks*>(entry.copy);
        break;
      case kUndoStep: {
        auto* step = static_cast<UndoStepEntries*>(entry.copy);
        // Each joined entry owns its copy, and deleting the step would release only the vector, so
        // they are freed first.
        for (UndoEntry& joined : step->entries) FreeUndoEntry(joined);
        delete step;
        break;
      }
      default:
        // Objects destroy their subtrees; the list elements unlink themselves.
        static_cast<NodeHeader*>(entry.copy)->Delete(1);
    }
  }
  // With the copy pointer cleared, freeing the same entry again does nothing.
  entry = UndoEntry{};
}

NodeHeader* FindUndoElement(Document* document, const UndoEntry& entry) {
  switch (entry.kind) {
    case UNDO_OBJECT_FULL_R:
    case UNDO_OBJECT_FULL:
    case UNDO_OBJECT_DATA:
    case UNDO_OBJECT_DATA_R: {
      if (SceneObject* object = FindObjectByStamp(document, entry.element)) return object;
      SceneObject* camera = document ? document->GetDefaultCamera() : nullptr;
      return camera && StampEqual(camera->GetStamp(), entry.element) ? camera : nullptr;
    }
    case UNDO_OBJECT_NEW:
    case UNDO_OBJECT_KILL:
    case UNDO_OBJECT_ACTIVE:
      return FindObjectByStamp(document, entry.element);
    case UNDO_MATERIAL_DATA:
    case UNDO_MATERIAL_NEW:
    case UNDO_MATERIAL_KILL:
      return FindMaterialByStamp(document, entry.element);
    case UNDO_TAG_DATA:
    case UNDO_TAG_NEW:
    case UNDO_TAG_KILL:
      return FindTagByStamp(document, entry.element);
    case UNDO_KEY_DATA:
    case UNDO_KEY_NEW:
    case UNDO_KEY_KILL:
      return FindKeyByStamp(document, entry.element);
    case UNDO_SEQUENCE_DATA:
    case UNDO_SEQUENCE_NEW:
    case UNDO_SEQUENCE_KILL:
      return FindSequenceByStamp(document, entry.element);
    case UNDO_TRACK_DATA:
    case UNDO_TRACK_NEW:
    case UNDO_TRACK_KILL:
      return FindTrackByStamp(document, entry.element);
  }
  // View, step and material link entries are not about one element and end here.
  return nullptr;
}

}  // namespace vorlan
