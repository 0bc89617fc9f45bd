#pragma once
// Head of the first level of a document's object tree: the first-level objects are
// its children, so the first one's up link is the head. Its owner word names the
// document.
#include "scene/scene_object.h"

namespace vorlan {

class ObjectListHead : public SceneObject {
 public:
  ObjectListHead() = default;
  // Clear, then the object part.
  ~ObjectListHead() override;

  int32_t IsHead() override;
  // The owner.
  Document* GetDocument() override;

  void SetOwner(Document* owner) { owner_ = owner; }
  Document* GetOwner() { return GetDocument(); }
  // Destroys every first-level object with its subtree.
  void Clear();
  // The object (chain) becomes the first of the first level.
  void InsertFirst(SceneObject* object);
  SceneObject* GetFirst() const { return GetDown(); }

 private:
  Document* owner_ = nullptr;
};

}  // namespace vorlan
