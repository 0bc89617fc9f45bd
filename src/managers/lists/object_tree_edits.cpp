#include "managers/lists/object_tree_edits.h"

#include <algorithm>
#include <unordered_set>

#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/math/matrix.h"
#include "platform/os/event_list.h"
#include "platform/os/res_string.h"
#include "scene/documents/document.h"
#include "scene/documents/stamp_lookup.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

int64_t groupWork = 0;

}  // namespace

int64_t GetGroupWork() { return groupWork; }

int32_t IsInSubtree(SceneObject* root, SceneObject* object) {
  for (SceneObject* o = object; o; o = o->GetUp()) {
    if (o == root) return 1;
  }
  return 0;
}

namespace {

constexpr int32_t kObjectGroupName = 6293;

// Moves the object to a new place in the tree without moving it in the world.
template <class Place>
void MoveKeepingWorld(SceneObject* object, Place place) {
  Matrix global;
  object->GetGlobalMatrix(global);
  object->Unlink();
  place(object);
  object->SetMg(global);
}

// A tag whose element count follows the object's points.
int32_t FollowsPoints(int32_t type) { return type == TAG_UV || type == TAG_UVW; }

// A new parent shows its children, or the moved object would seem to vanish;
// its fold state goes into the step so that undo folds it again. Recorded
// after the object came in: the entry puts the parent back where it is now,
// which is where it lies when undo reaches it (a dragged object that was its
// previous sibling is still inside it then).
void UnfoldRecorded(UndoBuffer* undo, SceneObject* parent) {
  if (!parent || (parent->GetFlags() & NODE_EXPANDED_MANAGER)) return;
  undo->AddUndo(UNDO_OBJECT_DATA, parent);
  parent->SetFlag(NODE_EXPANDED_MANAGER);
}

// Recorded after the entries of what an edit changes, so that undo hands the
// activity back before it puts their flags back.
void RecordActiveChange(UndoBuffer* undo, SceneObject* active, SceneObject* becoming) {
  if (active && active != becoming) undo->AddUndo(UNDO_OBJECT_ACTIVE, active);
}

}  // namespace

int32_t ActivateObject(Document* document, SceneObject* object) {
  if (object->GetFlags() & NODE_ACTIVE_OBJECT) return 0;
  document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_ACTIVE, document->GetActiveObject());
  document->SetActiveObject(object);
  PostEvent(NEW_ACTIVE_OBJECT, 0, 0);
  return 1;
}

void ActivateTag(Document* document, SceneObject* object, Tag* tag) {
  if (!(object->GetFlags() & NODE_ACTIVE_OBJECT)) document->SetActiveObject(object);
  document->ClearActive(0, 1, 0, nullptr);
  tag->SetFlags(tag->GetFlags() | NODE_ACTIVE_TAG);
}

int32_t SelectObjectRow(Document* document, SceneObject* object) {
  document->ClearActive(0, 1, 0, nullptr);
  return ActivateObject(document, object);
}

int32_t MoveObjectInTree(Document* document, SceneObject* dragged, const TreePlace& place, int32_t copy) {
  if (!copy && place.after == dragged) return 0;
  UndoStepScope step;
  SceneObject* camera = document->GetActiveCamera();
  Matrix global;
  dragged->GetGlobalMatrix(global);
  UndoBuffer* undo = document->GetUndoBuffer();
  SceneObject* active = document->GetActiveObject();
  SceneObject* placed = dragged;
  if (copy) {
    placed = dragged->Clone(1, nullptr, 0);
    if (!placed) return 0;
    // Recorded before it goes in, so that the entry remembers the source as the
    // active object and not the clone, which carries the source's flags.
    if (!undo->AddUndo(UNDO_OBJECT_NEW, placed)) {
      placed->Delete(1);
      return 0;
    }
  } else if (!undo->AddUndo(UNDO_OBJECT_DATA, dragged)) {
    return 0;
  }
  if (!copy) dragged->Unlink();
  document->InsertObject(placed, place.parent, place.after, 0);
  UnfoldRecorded(undo, place.parent);
  // The drag's start made the object active as a step of its own; a move that
  // makes it active takes the former active object along.
  if (!copy) RecordActiveChange(undo, active, dragged);
  placed->SetMg(global);
  document->SetActiveObject(placed);
  document->SetActiveCamera(camera);
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t GroupObjects(Document* document, const std::vector<SceneObject*>& objects) {
  // Each taken once with its subtree.
  // An object is inside what was taken when it or one of its parents was taken.
  std::vector<SceneObject*> taken;
  std::unordered_set<SceneObject*> takenSet;
  for (SceneObject* object : objects) {
    bool inside = false;
    for (SceneObject* o = object; o && !inside; o = o->GetUp()) {
      ++groupWork;
      inside = takenSet.count(o) != 0;
    }
    if (!inside && takenSet.insert(object).second) taken.push_back(object);
  }
  if (taken.empty()) return 0;
  PolygonObject* group = CreatePolygonObject(GetResString(kObjectGroupName), 0, 0, 0, 0);
  if (!group) return 0;
  // One step, undone backwards: each object back to the place it left (the
  // ones taken later are back by then), and last the group goes.
  UndoStepScope step;
  UndoBuffer* undo = document->GetUndoBuffer();
  if (!undo->AddUndo(UNDO_OBJECT_NEW, group)) {
    group->Delete(1);
    return 0;
  }
  Vector mean;
  for (SceneObject* object : taken) {
    Matrix global;
    object->GetGlobalMatrix(global);
    mean.Add(global.offset);
  }
  mean.Scale(1.0f / float(taken.size()));
  group->SetPosition(mean.x, mean.y, mean.z);
  document->InsertObject(group, nullptr, nullptr, 1);
  SceneObject* previous = nullptr;
  for (SceneObject* object : taken) {
    undo->AddUndo(UNDO_OBJECT_DATA, object);
    MoveKeepingWorld(object, [&](SceneObject* o) {
      if (previous) {
        o->InsertAfter(previous);
      } else {
        o->InsertUnder(group);
      }
    });
    previous = object;
  }
  group->SetFlag(NODE_EXPANDED_MANAGER);
  document->SetActiveObject(group);
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t ExpandObjectGroup(Document* document) {
  SceneObject* group = document->GetActiveObject();
  if (!group) return 0;
  if (!group->GetDown()) return kTreeEditNoTarget;
  // One step: each child's place and matrices before it leaves (undone last
  // first, each back as the group's first child), then the childless group.
  UndoStepScope step;
  UndoBuffer* undo = document->GetUndoBuffer();
  SceneObject* after = group->GetPrev();
  int32_t moved = 0;
  while (SceneObject* child = group->GetDown()) {
    if (!undo->AddUndo(UNDO_OBJECT_DATA, child)) break;
    ++moved;
    MoveKeepingWorld(child, [&](SceneObject* o) {
      if (after) {
        o->InsertAfter(after);
      } else {
        o->InsertBefore(group);
      }
    });
    after = child;
  }
  if (!moved) return 0;
  // A group whose children could not all be recorded stays, holding the rest.
  if (!group->GetDown() && undo->AddUndo(UNDO_OBJECT_KILL, group)) {
    document->ClearActive(1, 1, 0, nullptr);
    group->Delete(1);
  }
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t OpenActiveObjectRow(Document* document) {
  SceneObject* active = document->GetActiveObject();
  if (!active) return 0;
  // The fold state is saved with the scene: the rows opened are one step, so
  // that undo folds them again before it takes back what came earlier.
  UndoStepScope step;
  for (SceneObject* o = active->GetUp(); o; o = o->GetUp()) UnfoldRecorded(document->GetUndoBuffer(), o);
  return 1;
}

int32_t MoveTagToObject(Document* document, const TagDragRecord& dragged, SceneObject* object, Tag* after,
                        int32_t copy) {
  // The drag's elements are found again: an event may have deleted them.
  SceneObject* source = FindObjectByStamp(document, dragged.objectStamp);
  Tag* tag = FindTagByStamp(document, dragged.tagStamp);
  if (!source || !tag || tag->GetObject() != source) return 0;
  if (!copy && after == tag) return 0;

  // Both objects are recorded whole: the drop changes their tags, the tag
  // that a single-instance tag replaces, and which object is active, whose
  // selection tags come and go with the activity. Only whole copies give
  // all of that back in its order.
  UndoStepScope step;
  UndoBuffer* undo = document->GetUndoBuffer();
  SceneObject* active = document->GetActiveObject();
  std::vector<SceneObject*> changed;
  for (SceneObject* o : {object, source, active}) {
    if (o && std::find(changed.begin(), changed.end(), o) == changed.end()) changed.push_back(o);
  }
  for (SceneObject* o : changed) {
    if (!undo->AddUndo(UNDO_OBJECT_FULL, o)) return 0;
  }
  Tag* placed = tag;
  if (copy) {
    placed = tag->Clone(nullptr, 0);
    if (!placed) return 0;
  } else {
    ListNode::Remove(tag);
  }
  if (FollowsPoints(placed->GetType())) placed->Resize(object->GetPointCount(), placed->GetCount(), nullptr);
  object->InsertTag(placed, after);
  ActivateTag(document, object, placed);
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t RelinkTextureTag(Document* document, Tag* tag, Material* material) {
  if (!tag || tag->GetType() != TAG_TEXTURE) return 0;
  document->GetUndoBuffer()->AddUndo(UNDO_TAG_DATA, tag);
  static_cast<TextureTag*>(tag)->data.material = material;
  return 1;
}

int32_t SetObjectRowOpen(SceneObject* object, int32_t open) {
  if (!object || IsObjectRowOpen(object) == (open ? 1 : 0)) return 0;
  if (open) {
    object->SetFlag(NODE_EXPANDED_MANAGER);
  } else {
    object->ClearFlag(NODE_EXPANDED_MANAGER);
  }
  return 1;
}

int32_t IsObjectRowOpen(const SceneObject* object) {
  return object && (object->GetFlags() & NODE_EXPANDED_MANAGER) ? 1 : 0;
}

}  // namespace vorlan
