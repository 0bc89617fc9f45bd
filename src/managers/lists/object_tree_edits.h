#pragma once
// The Object Manager's edits of the object tree and of the objects' tags,
// apart from the window. The window hit-tests rows and property cells, asks
// what needs asking and reads the modifier keys; the edits take what it found
// as plain values (and a window only as the parent of a dialog that comes
// between the undo step and the change). Each records its undo step as the
// manager always did, posts its event and answers 1 when the document changed.
#include <cstdint>
#include <vector>

#include "platform/os/type_registry.h"

namespace vorlan {

class DialogWindow;
class Document;
class Material;
class SceneObject;
class Tag;

// 1 when the object is the root or lies below it.
int32_t IsInSubtree(SceneObject* root, SceneObject* object);

// Nothing to work on: the window says so (Expand Object Group without children).
inline constexpr int32_t kTreeEditNoTarget = -1;

// --- Selection ---

// The object becomes active as one undo step (kind 23) with event 603; 0 when
// it already was.
int32_t ActivateObject(Document* document, SceneObject* object);
// The tag becomes the only active tag and its object the active object.
void ActivateTag(Document* document, SceneObject* object, Tag* tag);
// A click on a row's name: no active tag, the object active; 1 when it became so.
int32_t SelectObjectRow(Document* document, SceneObject* object);

// --- The tree ---

// Where a dropped object goes: after `after`, or first under parent (first at
// the top level without a parent).
struct TreePlace {
  SceneObject* parent = nullptr;
  SceneObject* after = nullptr;
};

// Moves the object there, or with copy a clone of it with its subtree, keeping
// its place in the world; it becomes active and its new parent unfolded. A move
// right after itself does nothing.
int32_t MoveObjectInTree(Document* document, SceneObject* object, const TreePlace& place, int32_t copy);

// Moves the objects (each with its subtree; one below another taken is left in
// that subtree) under a new object group at their mean world position.
int32_t GroupObjects(Document* document, const std::vector<SceneObject*>& objects);
// Objects and parents GroupObjects looked at, for the tests.
int64_t GetGroupWork();
// The active object's children go to its level, right where it was, and it is
// deleted. kTreeEditNoTarget without children.
int32_t ExpandObjectGroup(Document* document);
// Opens every ancestor of the active object, so that its row shows; those it
// opens are one undo step.
int32_t OpenActiveObjectRow(Document* document);
// A row's fold state is its object's flag 0x800, saved and copied with the
// object but never an undo step; 1 when it changed.
int32_t SetObjectRowOpen(SceneObject* object, int32_t open);
int32_t IsObjectRowOpen(const SceneObject* object);

// The tag being dragged. The stamps find both again at the drop, so a drag
// whose tag or object was deleted meanwhile drops nothing.
struct TagDragRecord {
  SceneObject* object = nullptr;
  Tag* tag = nullptr;
  Stamp objectStamp;
  Stamp tagStamp;
};

// Moves the dragged tag (or with copy a clone of it) to the object behind
// `after` (first without). A move of a tag behind itself does nothing.
int32_t MoveTagToObject(Document* document, const TagDragRecord& dragged, SceneObject* object, Tag* after,
                        int32_t copy);
// A texture tag links another material.
int32_t RelinkTextureTag(Document* document, Tag* tag, Material* material);

}  // namespace vorlan
