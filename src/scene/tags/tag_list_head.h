#pragma once
// Head of an object's tag list; its owner word names the object.
#include "scene/tags/tag.h"

namespace vorlan {

class TagListHead : public Tag {
 public:
  TagListHead() = default;
  // Deletes every tag, then unlinks the head.
  ~TagListHead() override;

  int32_t IsHead() override;
  SceneObject* GetObject() override;

  void SetOwner(SceneObject* owner) { owner_ = owner; }
  // Deletes every tag.
  void Clear();
  // The chain goes right after the head; nothing for null.
  void InsertFirst(Tag* chain);
  Tag* GetFirst() const { return GetNext(); }

 private:
  SceneObject* owner_ = nullptr;
};

}  // namespace vorlan
