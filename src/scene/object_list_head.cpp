/*
 * Acts as parent of a document's first-level objects, so inserting and clearing use the ordinary
 * tree operations.
 */
#include "scene/object_list_head.h"

namespace vorlan {

ObjectListHead::~ObjectListHead() {
  Clear();
}

int32_t ObjectListHead::IsHead() {
  return 1;
}

Document* ObjectListHead::GetDocument() {
  return owner_;
}

void ObjectListHead::Clear() {
  DestroyChildren();
}

void ObjectListHead::InsertFirst(SceneObject* object) {
  if (object) object->InsertUnder(this);
}

}  // namespace vorlan
