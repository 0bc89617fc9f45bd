/*
 * Carries out property and object edits on a document: it takes the active object, the active tag
 * or a given object, changes it and posts an event so that the change is noticed. Where an undo
 * entry is made, its position matters. Edits made in place are recorded before the dialog opens
 * and the entry is discarded on Cancel, while a new tag goes through its dialog first and is
 * recorded only once confirmed. Edits that reach below the object share one depth-first walk and
 * one entry for the whole subtree, so a single undo covers them.
 */
#include "managers/lists/object_property_edits.h"

#include <cstdio>

#include "managers/lists/object_tree_edits.h"
#include "objects/bones/bone_object.h"
#include "platform/math/matrix.h"
#include "platform/os/event_list.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/files/file_loading.h"
#include "scene/scene_object.h"
#include "scene/tags/object_property_tags.h"
#include "scene/tags/tag.h"
#include "scene/tags/tag_list_head.h"
#include "scene/tags/texture_tag.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

int32_t IsSingleInstance(Tag* tag) {
  TagInfo info;
  tag->GetInfo(&info);
  return !info.multipleAllowed;
}

// Another tag of the tag's type on its object, when the type allows one only.
Tag* SingleTwin(SceneObject* object, Tag* tag) {
  // A type that allows several tags has no twin to replace, so the search is skipped.
  if (!IsSingleInstance(tag)) return nullptr;
  for (Tag* t = object->GetFirstTag(); t; t = t->GetNext()) {
    // The tag itself is passed over because it may already be linked on the object, as it is when
    // NewProperty asks.
    if (t != tag && t->GetType() == tag->GetType()) return t;
  }
  return nullptr;
}

// Visits an object's descendants depth first, each parent before its children, but not the object
// itself. The walk reads GetDown and GetNext after the visit, so a visitor may change an object's
// tags but must not delete or unlink the object.
template <class Visit>
void ForDescendants(SceneObject* object, Visit visit) {
  for (SceneObject* o = object->GetDown(); o; o = o->GetNext()) {
    visit(o);
    ForDescendants(o, visit);
  }
}

// Every descendant of parent gets a texture tag whose projection lies where
// the parent's lies in the world.
int32_t CopyTextureDown(SceneObject* parent, const TextureTagData& data) {
  Matrix projection;
  data.GetMatrix(projection);
  for (SceneObject* child = parent->GetDown(); child; child = child->GetNext()) {
    TextureTagData* copy = child->AddTextureTag();
    if (!copy) return 0;
    data.CopyTo(copy, nullptr);
    Matrix local, inverse, re;
    child->GetLocalMatrix(local);
    MatrixInvert(inverse, local);
    // Takes the projection from the parent's space into the child's. With offsets only, a
    // projection at x 15 and a child at x 10 give the copy x 5; a grandchild at x 2 within that
    // child then gets x 3.
    MatrixMul(re, inverse, projection);
    copy->SetMatrix(re);
    // The recursion passes the child's own copy, not the original data, because each level's
    // matrix is relative to the object directly above.
    if (!CopyTextureDown(child, *copy)) return 0;
  }
  return 1;
}

void ResetBone(SceneObject* object) {
  // Anything that is not a bone ends up as null here, so callers can pass every object of a
  // subtree without sorting them first.
  auto* bone = object->GetType() == OBJECT_BONE ? dynamic_cast<BoneObject*>(object) : nullptr;
  if (!bone) return;
  const BoneInfo& info = bone->info;
  bone->SetPosition(info.pos_fix.x, info.pos_fix.y, info.pos_fix.z);
  bone->SetScale(info.scal_fix.x, info.scal_fix.y, info.scal_fix.z);
  bone->SetRotation(info.rot_fix.x, info.rot_fix.y, info.rot_fix.z);
  bone->info.bonelen = info.len_fix;
  while (Tag* tag = bone->GetTag(TAG_ACTIVATION)) tag->Delete(1);
}

}  // namespace

void ResetBones(SceneObject* object, int32_t includeBelow) {
  if (!object) return;
  ResetBone(object);
  // The walk goes on below objects that are not bones, so bones under a null or polygon object are
  // reset too.
  if (includeBelow) ForDescendants(object, [](SceneObject* o) { ResetBone(o); });
}

int32_t DeleteActiveTag(Document* document) {
  Tag* tag = document->GetActiveTag();
  if (!tag) return kTreeEditNoTarget;
  // Recorded while the tag still exists; if that fails, the tag stays and nothing is posted.
  if (!document->GetUndoBuffer()->AddUndo(UNDO_TAG_KILL, tag)) return 0;
  tag->Delete(1);
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  document->ClearActive(0, 1, 0, nullptr);
  return 1;
}

int32_t NewProperty(Document* document, int32_t type, DialogWindow* window) {
  SceneObject* object = document->GetActiveObject();
  Tag* tag = AllocTag(type, 0);
  if (!tag) return 0;
  // Linked first without replacing: the object's tag of the type stays until
  // the dialog is confirmed.
  tag->InsertAfter(object->GetTagList());
  // Cancel deletes the tag before any undo entry is made, so there is no step to discard.
  if (!tag->Edit(window)) {
    tag->Delete(1);
    return 0;
  }
  UndoBuffer* undo = document->GetUndoBuffer();
  if (Tag* old = SingleTwin(object, tag)) {
    // Recorded in the place it had before the new tag came in front of it:
    // undo takes the new tag away first.
    ListNode::Remove(tag);
    undo->AddUndo(UNDO_TAG_KILL, old);
    old->Delete(1);
    tag->InsertAfter(object->GetTagList());
  }
  undo->AddUndo(UNDO_TAG_NEW, tag);
  // The active state is cleared first so that the new tag alone carries the active flag
  // afterwards.
  document->ClearActive(0, 1, 0, nullptr);
  tag->SetFlags(tag->GetFlags() | NODE_ACTIVE_TAG);
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  return 1;
}

int32_t SetSmoothingProperty(Document* document, int32_t included, DialogWindow* window) {
  SceneObject* object = document->GetActiveObject();
  Tag* tag = AllocTag(TAG_SMOOTHING, 0);
  if (!tag) return 0;
  // Edited before anything is recorded, linked without replacing the object's
  // own: Cancel leaves the object and both undo lists as they were.
  tag->InsertAfter(object->GetTagList());
  const int32_t confirmed = tag->Edit(window);
  // Unlinked whatever the answer was, so that the entry recorded next holds the object without the
  // new tag. Until InsertTag the tag belongs to this function, which deletes it on either failure.
  ListNode::Remove(tag);
  UndoBuffer* undo = document->GetUndoBuffer();
  // The order of the test matters: a cancelled dialog never reaches AddUndo.
  if (!confirmed || !undo->AddUndo(included ? UNDO_OBJECT_FULL_R : UNDO_OBJECT_FULL, object)) {
    tag->Delete(1);
    return 0;
  }
  object->InsertTag(tag, nullptr);
  if (!included) {
    PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
    return 1;
  }
  ForDescendants(object, [tag](SceneObject* o) {
    if (Tag* clone = tag->Clone(nullptr, 0)) {
      // A clone carries the source's flags, and only the source may stay the active tag.
      clone->SetFlags(clone->GetFlags() & ~NODE_ACTIVE_TAG);
      o->InsertTag(clone, nullptr);
    }
  });
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t SetActivationProperty(Document* document, int32_t included) {
  SceneObject* object = document->GetActiveObject();
  if (!document->GetUndoBuffer()->AddUndo(included ? UNDO_OBJECT_FULL_R : UNDO_OBJECT_FULL, object))
    return 0;
  object->MakeTag(TAG_ACTIVATION, 0, nullptr);
  if (included)
    ForDescendants(object, [](SceneObject* o) { o->MakeTag(TAG_ACTIVATION, 0, nullptr); });
  PostEvent(included ? DOCUMENT_CHANGED : ACTIVE_OBJECT_CHANGED, 0, 0);
  return 1;
}

int32_t EditActiveProperty(Document* document, DialogWindow* window) {
  Tag* tag = document->GetActiveTag();
  if (!tag) return 0;
  UndoBuffer* undo = document->GetUndoBuffer();
  // The dialog changes the tag in place, so its old data has to be recorded before it opens.
  if (!undo->AddUndo(UNDO_TAG_DATA, tag)) return 0;
  if (!tag->Edit(window)) {
    undo->DiscardLast();
    return 0;
  }
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t EditActiveObject(Document* document, DialogWindow* window) {
  SceneObject* object = document->GetActiveObject();
  UndoBuffer* undo = document->GetUndoBuffer();
  if (!undo->AddUndo(UNDO_OBJECT_FULL, object)) return 0;
  if (!object->Edit(window)) {
    undo->DiscardLast();
    return 0;
  }
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t CopyPropertyToChildren(Document* document) {
  SceneObject* object = document->GetActiveObject();
  Tag* tag = document->GetActiveTag();
  if (!tag || !object->GetDown()) return 0;
  UndoBuffer* undo = document->GetUndoBuffer();
  // One recursive entry on the parent covers the tags added at every depth below it.
  if (!undo->AddUndo(UNDO_OBJECT_FULL_R, object)) return 0;
  int32_t done = 1;
  if (tag->GetType() == TAG_TEXTURE) {
    // Cloning would carry the projection over unchanged and shift it in the world by each child's
    // own matrix, so texture tags take a separate path.
    done = CopyTextureDown(object, static_cast<TextureTag*>(tag)->data);
  } else {
    ForDescendants(object, [&](SceneObject* o) {
      Tag* clone = tag->Clone(nullptr, 0);
      if (!clone) {
        // Returning from the visitor ends only this visit; the walk goes on, and done stays 0
        // whatever later clones do.
        done = 0;
        return;
      }
      clone->SetFlags(clone->GetFlags() & ~NODE_ACTIVE_TAG);
      o->InsertTag(clone, nullptr);
    });
  }
  if (!done) undo->DiscardLast();
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return done;
}

int32_t DeleteChildProperty(Document* document) {
  SceneObject* object = document->GetActiveObject();
  Tag* active = document->GetActiveTag();
  if (!active) return 0;
  // The type is read now because the active tag is itself among those deleted below.
  const int32_t type = active->GetType();
  if (!document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_FULL_R, object)) return 0;
  auto strip = [type](SceneObject* o) {
    while (Tag* tag = o->GetTag(type)) tag->Delete(1);
  };
  ForDescendants(object, strip);
  strip(object);
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t ResetActiveBones(Document* document, int32_t included) {
  SceneObject* object = document->GetActiveObject();
  if (!document->GetUndoBuffer()->AddUndo(included ? UNDO_OBJECT_FULL_R : UNDO_OBJECT_FULL, object))
    return 0;
  ResetBones(object, included);
  PostEvent(ACTIVE_OBJECT_CHANGED, 0, 0);
  return 1;
}

int32_t RenameActiveObject(Document* document, const char* name) {
  SceneObject* object = document->GetActiveObject();
  // The object is tested before the undo call, so nothing is recorded without an active object.
  if (!object || !document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_DATA, object)) return 0;
  object->SetName(name);
  return 1;
}

int32_t RenameListedObject(Document* document, SceneObject* object, const char* name) {
  document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_FULL, object);
  object->SetName(name);
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t EditListedObject(Document* document, SceneObject* object, DialogWindow* window) {
  UndoBuffer* undo = document->GetUndoBuffer();
  undo->AddUndo(UNDO_OBJECT_FULL, object);
  if (!object->Edit(window)) {
    undo->DiscardLast();
    return 0;
  }
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t MergeObjectFile(Document* document, const char* path, DialogWindow* window) {
  // A failed merge returns before the event and before the document is marked as changed.
  if (!MergeFile(document, window, path, 1, 1)) return 0;
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  document->SetChanged();
  return 1;
}

}  // namespace vorlan
