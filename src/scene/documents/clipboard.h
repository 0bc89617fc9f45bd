#pragma once
// What Cut, Copy and Paste move between documents: an object tree with copies of
// the materials it uses, or one material. The content belongs to no document, so
// objects in it answer null to GetDocument. GUI thread only.
#include <cstdint>

#include "scene/material.h"
#include "scene/object_list_head.h"

namespace vorlan {

class Document;

enum : int32_t {
  CLIPBOARD_EMPTY = 0,
  CLIPBOARD_OBJECT = 1,
  CLIPBOARD_MATERIAL = 2,
};

// A copied object tree (the only first-level object) and the copies of the
// materials it uses; one block.
struct ClipboardObjectHolder {
  ObjectListHead objects;
  MaterialListHead materials;

  // Null when memory runs out.
  static ClipboardObjectHolder* Create();
  // The materials, then the objects, then the block.
  static void Destroy(ClipboardObjectHolder* holder);
};

class Clipboard {
 public:
  Clipboard() = default;
  ~Clipboard() = default;
  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;

  // The kind when content is held, else 0.
  int32_t GetKind() const { return content_ ? kind_ : CLIPBOARD_EMPTY; }
  void* GetContent() const { return content_; }
  // Frees the old content and keeps the new one; null content empties it.
  void Set(int32_t kind, void* content);
  // The application calls it at exit.
  void Free();

  // Keeps a copy of the object's tree and of the materials it uses; nothing when
  // the object is in no document or memory runs out.
  void CopyObject(SceneObject* object);
  // A copy of the held tree as the first object of the document, named uniquely;
  // materials equal in content and name are reused, the others inserted and
  // recorded for undo. The caller records the object in the same undo step.
  // Null on failure.
  SceneObject* PasteObject(Document* document);
  void CopyMaterial(Material* material);
  // A copy of the held material, first in the document and active; null on failure.
  Material* PasteMaterial(Document* document);

 private:
  int32_t kind_ = CLIPBOARD_EMPTY;
  void* content_ = nullptr;
};

// Clears the used mark on every material from the given one on, then marks the
// materials the object and its subtree use.
void MarkUsedMaterialsOfTree(SceneObject* object, Material* firstMaterial);

}  // namespace vorlan
