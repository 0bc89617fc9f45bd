// Giving an object a material: a material of the document, a new material with
// a dropped picture as its colour texture, or the first material of a dropped
// material file. Each makes a texture tag that links the material.
#include <cstring>

#include "managers/browser/catalog_entry.h"
#include "managers/material_assignment.h"
#include "materials/material_channel.h"
#include "materials/material_preview_thread.h"
#include "materials/standard_material.h"
#include "platform/os/file_type_hook.h"
#include "platform/os/mouse_cursor.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

constexpr int32_t kPathLength = 256;

// A new texture tag, moved behind the object's last tag; null when it cannot
// be made.
TextureTag* AppendTextureTag(SceneObject* object) {
  if (!object->AddTextureTag()) return nullptr;
  Tag* tag = object->GetTag(TAG_TEXTURE, 0);
  if (!tag) return nullptr;
  Tag* last = LastOfChain(object->GetFirstTag());
  if (last != tag) {
    ListNode::Remove(tag);
    tag->InsertAfter(last);
  }
  return static_cast<TextureTag*>(tag);
}

// The new first texture tag, where picture and material-file drops put it.
TextureTag* FirstTextureTag(SceneObject* object) {
  if (!object->AddTextureTag()) return nullptr;
  return static_cast<TextureTag*>(object->GetTag(TAG_TEXTURE, 0));
}

void InsertLast(Document* document, Material* material) {
  Material* first = document->GetFirstMaterial();
  document->InsertMaterial(material, first ? LastOfChain(first) : nullptr, 1);
}

// Takes a material of the document out again and frees it.
void FreeMaterial(Material* material) {
  if (!material) return;
  Material::Remove(material);
  material->Delete(1);
}

// The undo steps of a successful assignment: the material first, so that undo
// takes the tag away before its material and no tag is left linking nothing.
void RecordNewMaterial(Document* document, Tag* tag, Material* material) {
  UndoBuffer* undo = document->GetUndoBuffer();
  undo->AddUndo(UNDO_MATERIAL_NEW, material);
  undo->AddUndo(UNDO_TAG_NEW, tag);
}

}  // namespace

int32_t AssignMaterial(Document* document, DialogWindow* window, SceneObject* object, Material* material,
                       int32_t skipDialog) {
  if (!document || !object || !material) return 0;
  TextureTag* tag = AppendTextureTag(object);
  if (!tag) return 0;
  UndoBuffer* undo = document->GetUndoBuffer();
  undo->AddUndo(UNDO_TAG_NEW, tag);
  tag->data.material = material;
  if (!skipDialog && !tag->Edit(window)) {
    undo->DiscardLast();
    tag->Delete(1);
    return 0;
  }
  return 1;
}

int32_t AssignPictureMaterial(Document* document, DialogWindow* window, SceneObject* object, CatalogEntry* entry,
                              int32_t skipDialog) {
  char path[kPathLength];
  if (!document || !object || !CatalogEntryPath(entry, CATALOG_KIND_PICTURE, path)) return 0;
  Material* made = AllocMaterial(MATERIAL_STANDARD);
  auto* material = dynamic_cast<StandardMaterial*>(made);
  if (!material) {
    if (made) made->Delete(1);
    return 0;
  }
  if (!material->InitNew()) {
    material->Delete(1);
    return 0;
  }
  material->used[CHANNEL_COLOR] = 1;
  MaterialChannel* color = material->channels[CHANNEL_COLOR];
  color->col_s = 0.0f;
  const size_t length = strnlen(path, sizeof color->tex - 1);
  std::memcpy(color->tex, path, length);
  color->tex[length] = 0;
  color->tex_s = 1.0f;
  TextureTag* tag = FirstTextureTag(object);
  if (!tag) {
    material->Delete(1);
    return 0;
  }
  tag->data.material = material;
  InsertLast(document, material);
  RenderMaterialPreview(0, document, material);
  if (!skipDialog && !tag->Edit(window)) {
    tag->Delete(1);
    FreeMaterial(material);
    return 0;
  }
  RecordNewMaterial(document, tag, material);
  return 1;
}

int32_t AssignMaterialFile(Document* document, DialogWindow* window, SceneObject* object, CatalogEntry* entry,
                           int32_t skipDialog) {
  char path[kPathLength];
  if (!document || !object || !CatalogEntryPath(entry, CATALOG_KIND_MATERIAL, path)) return 0;
  SetMouseCursor(MOUSE_BUSY);
  // Only a scene file's materials are taken; nothing else is loaded or run.
  FileTypeHook* hook = FindFileType(path, FILE_MASK_SCENE);
  TextureTag* tag = nullptr;
  Material* material = nullptr;
  int32_t done = 0;
  if (hook && hook->kind == FILE_KIND_SCENE && (tag = FirstTextureTag(object)) != nullptr &&
      (material = TakeFirstMaterialOfFile(path, hook, window)) != nullptr) {
    InsertLast(document, material);
    tag->data.material = material;
    done = skipDialog || tag->Edit(window);
  }
  if (done) {
    RecordNewMaterial(document, tag, material);
  } else {
    if (tag) tag->Delete(1);
    FreeMaterial(material);
  }
  SetMouseCursor(MOUSE_ARROW);
  return done;
}

}  // namespace vorlan
