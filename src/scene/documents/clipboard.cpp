/*
 * Copying builds a detached duplicate of an object tree or a material, and pasting duplicates that
 * duplicate into a document, so one copy can be pasted many times. For objects, a remap table
 * pairs each used material with its counterpart, and the tree is cloned with that table so its
 * material links follow. A copy is finished before Set swaps it in, so one that fails midway
 * leaves the old content in place. The kind decides how the untyped content pointer is cast and
 * freed, so the two change together.
 */
#include "scene/documents/clipboard.h"

#include <new>

#include "platform/os/memory.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/object_walk.h"
#include "scene/remap_table.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

constexpr int32_t kObjectHolderMemoryTag = 897634;
constexpr int32_t kMaterialHeadMemoryTag = 897635;

}  // namespace

ClipboardObjectHolder* ClipboardObjectHolder::Create() {
  void* block = MemAlloc(int32_t(sizeof(ClipboardObjectHolder)), kObjectHolderMemoryTag);
  return block ? new (block) ClipboardObjectHolder() : nullptr;
}

void ClipboardObjectHolder::Destroy(ClipboardObjectHolder* holder) {
  if (!holder) return;
  holder->materials.FreeAll();
  holder->objects.Clear();
  // The holder was built by placement new in a MemAlloc block, so its destructor is run by hand
  // before the memory goes back.
  holder->~ClipboardObjectHolder();
  MemFree(holder);
}

void MarkUsedMaterialsOfTree(SceneObject* object, Material* firstMaterial) {
  // Clearing comes before the null check, so a null object leaves the whole list unmarked.
  for (Material* m = firstMaterial; m; m = m->GetNext()) m->ClearUsedMark();
  if (!object) return;
  object->MarkUsedMaterials();
  // The walk starts at the children because the object itself was marked just above. Returning
  // false keeps it going to the end.
  WalkObjects(object->GetDown(), [](SceneObject* o) {
    o->MarkUsedMaterials();
    return false;
  });
}

void Clipboard::Set(int32_t kind, void* content) {
  // The old content is freed first, so the new pointer must not be the one already held.
  Free();
  content_ = content;
  kind_ = content ? kind : CLIPBOARD_EMPTY;
}

void Clipboard::Free() {
  if (kind_ == CLIPBOARD_OBJECT) {
    ClipboardObjectHolder::Destroy(static_cast<ClipboardObjectHolder*>(content_));
  } else if (kind_ == CLIPBOARD_MATERIAL && content_) {
    static_cast<MaterialListHead*>(content_)->Delete(1);
  }
  content_ = nullptr;
  kind_ = CLIPBOARD_EMPTY;
}

void Clipboard::CopyObject(SceneObject* object) {
  Document* document = object ? object->GetDocument() : nullptr;
  if (!document) return;
  ClipboardObjectHolder* holder = ClipboardObjectHolder::Create();
  if (!holder) return;

  MarkUsedMaterialsOfTree(object, document->GetFirstMaterial());
  RemapTable table;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) {
    if (!m->IsUsed()) continue;
    Material* clone = m->Clone(0, 0);
    if (!clone || !table.Add(m, clone)) {
      // This clone is not in the holder's list yet and is deleted by itself; the earlier ones go
      // with the holder.
      if (clone) clone->Delete(1);
      ClipboardObjectHolder::Destroy(holder);
      return;
    }
    // The held list runs in reverse document order.
    holder->materials.InsertMaterial(clone, nullptr);
  }

  // The copy loses its parents but keeps its place in the world.
  Matrix global;
  // Read from the original while its parents still stand above it; the clone has none to derive it
  // from.
  object->GetGlobalMatrix(global);
  SceneObject* clone = object->Clone(1, &table, 0);
  if (!clone) {
    ClipboardObjectHolder::Destroy(holder);
    return;
  }
  holder->objects.InsertFirst(clone);
  clone->SetMg(global);
  // No active, camera or selection marks survive.
  clone->SetFlags(0);
  WalkObjects(clone->GetDown(), [](SceneObject* o) {
    o->SetFlags(0);
    return false;
  });
  Set(CLIPBOARD_OBJECT, holder);
}

SceneObject* Clipboard::PasteObject(Document* document) {
  if (!document || GetKind() != CLIPBOARD_OBJECT) return nullptr;
  ClipboardObjectHolder* holder = static_cast<ClipboardObjectHolder*>(content_);
  SceneObject* held = holder->objects.GetFirst();
  if (!held) return nullptr;

  // The materials added are recorded as one undo step; the caller's step,
  // open around this, joins its entry for the object to them.
  UndoStepScope step;
  RemapTable table;
  for (Material* m = holder->materials.GetFirst(); m; m = m->GetNext()) {
    // The first equal in content is mostly the one of the same name too;
    // only when it is not are the others looked through.
    Material* target = document->FindEqualMaterial(m);
    // With "Oak" and "Wood" equal in content and "Oak" first, a held "Wood" finds "Oak", is
    // refused for its name, and the walk then settles on "Wood". If the walk finds nothing, the
    // target stays null and a clone is added below.
    if (target && StrCompare(m->GetName(), target->GetName()) != 0) {
      target = nullptr;
      for (Material* own = document->GetFirstMaterial(); own && !target; own = own->GetNext()) {
        if (m->Compare(own) && StrCompare(m->GetName(), own->GetName()) == 0) target = own;
      }
    }
    if (!target) {
      target = m->Clone(0, 0);
      if (!target) return nullptr;
      // Unique naming is off, so the copy keeps its name even beside a namesake of other content,
      // and the next paste can match it by name and content.
      document->InsertMaterial(target, nullptr, 0);
      document->GetUndoBuffer()->AddUndo(UNDO_MATERIAL_NEW, target);
    }
    if (!table.Add(m, target)) return nullptr;
  }

  SceneObject* clone = held->Clone(1, &table, 0);
  if (clone) document->InsertObject(clone, nullptr, nullptr, 1);
  return clone;
}

void Clipboard::CopyMaterial(Material* material) {
  if (!material) return;
  MaterialListHead* head = new (kMaterialHeadMemoryTag) MaterialListHead();
  if (!head) return;
  Material* clone = material->Clone(0, 0);
  if (!clone) {
    head->Delete(1);
    return;
  }
  head->InsertMaterial(clone, nullptr);
  Set(CLIPBOARD_MATERIAL, head);
}

Material* Clipboard::PasteMaterial(Document* document) {
  if (!document || GetKind() != CLIPBOARD_MATERIAL) return nullptr;
  Material* held = static_cast<MaterialListHead*>(content_)->GetFirst();
  Material* clone = held ? held->Clone(0, 0) : nullptr;
  if (!clone) return nullptr;
  // Unlike the materials of a pasted object, this one is added even when an equal one exists, and
  // it gets a unique name.
  document->InsertMaterial(clone, nullptr, 1);
  document->SetActiveMaterial(clone);
  return clone;
}

}  // namespace vorlan
