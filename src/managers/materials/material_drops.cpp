/*
 * Adds materials to a document from a picture, a shader file, a scene file or a material file. The
 * picture and shader paths build a material, fill in its file name, insert it, record the undo
 * step, make it active and ask for a preview. Both get that name from one shared step, which may
 * offer to copy the file next to the document and decides between a bare name and a path. A
 * material is inserted only after the checks that can fail, so up to then a failure just deletes
 * it. The functions return 1 on success and 0 when nothing was added.
 */
#include "managers/materials/material_drops.h"

#include <cstring>

#include "managers/browser/catalog_entry.h"
#include "managers/lists/hierarchy_list.h"
#include "materials/material_channel.h"
#include "managers/relief_map_dialog.h"
#include "materials/material_preview_thread.h"
#include "materials/shader_material.h"
#include "materials/standard_material.h"
#include "materials/texture_file_search.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/system_file_requester.h"
#include "platform/gui/value_dialog.h"
#include "platform/os/event_list.h"
#include "platform/os/file_system.h"
#include "platform/os/file_type_hook.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/path.h"
#include "platform/os/startup.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type.h"
#include "scene/material.h"
#include "scene/missing_texture_list.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

constexpr int32_t kNotInSearchPath = 6419;
constexpr int32_t kCopyFailed = 6504;

// The copy's path in copy (kMaxPath) when one was made.
int32_t OfferCopy(DialogWindow* window, Document* document, const char* path, char* copy) {
  char documentPath[kMaxPath], found[kMaxPath], folder[kMaxPath], name[kMaxPath];
  JoinPath(documentPath, document->GetDirectory(), document->GetName());
  SplitPath(path, folder, name);
  if (FindTextureFile(documentPath, name, found, kMaxPath)) return 1;
  if (!AskYesNo(window, kNotInSearchPath)) return 0;
  // Into the document's folder, its "tex" when present. A scene never saved
  // has no folder yet: the user names one, the program's own stays untouched.
  char target[kMaxPath] = "", tex[kMaxPath];
  const bool saved = document->GetDirectory()[0] != 0;
  if (saved) {
    StrCopyBounded(target, document->GetDirectory(), kMaxPath);
  } else if (!SelectFileOrDirectory(window, target, kDirectoryFilter + 1, nullptr)) {
    return 0;
  }
  JoinPath(tex, target, "tex");
  // A "tex" folder is used only if it already exists; it is not created here. With /scenes/a/tex
  // present, /pics/wood.bmp goes to /scenes/a/tex/wood.bmp, otherwise to /scenes/a/wood.bmp.
  if (DirectoryExists(tex)) StrCopyBounded(target, tex, kMaxPath);
  JoinPath(copy, target, name);
  SetMouseCursor(MOUSE_BUSY);
  const int32_t copied = FileCopy(path, copy, 1);
  SetMouseCursor(MOUSE_ARROW);
  if (!copied) {
    ShowMessage(window, kCopyFailed, copy);
    // Cleared so that the caller falls back to the original path instead of naming a file that was
    // not written.
    copy[0] = 0;
    return 0;
  }
  // A document without a folder gives 0 even after a good copy: there is no document folder to
  // find the bare name in, so the caller names the file by the copy's path.
  return saved ? 1 : 0;
}

}  // namespace

// name must not be the same buffer as path, because it is overwritten with the bare file name
// before path is read again.
void NameTextureFile(DialogWindow* window, Document* document, const char* path, char* name,
                     int32_t nameSize) {
  // copy has to start empty: a refused question or a cancelled folder choice returns without
  // writing to it.
  char copy[kMaxPath] = "", folder[kMaxPath], fileName[kMaxPath], documentPath[kMaxPath];
  SplitPath(path, folder, fileName);
  StrCopyBounded(name, fileName, nameSize);
  if (OfferCopy(window, document, path, copy)) return;
  JoinPath(documentPath, document->GetDirectory(), document->GetName());
  TextureNameForPath(documentPath, copy[0] ? copy : path, name, nameSize);
}

int32_t DropPictureMaterial(Document* document, CatalogEntry* entry, Material* target, DialogWindow* window) {
  char path[kMaxPath];
  if (!CatalogEntryPath(entry, CATALOG_KIND_PICTURE, path)) return 0;
  Material* made = AllocMaterial(MATERIAL_STANDARD);
  // The cast gives null for a failed allocation and for another material type alike, so made is
  // kept to delete the latter.
  auto* material = dynamic_cast<StandardMaterial*>(made);
  if (!material || !material->InitNew()) {
    if (made) made->Delete(1);
    return 0;
  }
  material->used[CHANNEL_COLOR] = 1;
  MaterialChannel* color = material->channels[CHANNEL_COLOR];
  color->col_s = 0.0f;
  color->tex_s = 1.0f;
  // Refusing the copy does not cancel the drop; the material is still made, named from the
  // original path.
  NameTextureFile(window, document, path, color->tex, int32_t(sizeof color->tex));
  document->InsertMaterial(material, target, 1);
  document->GetUndoBuffer()->AddUndo(UNDO_MATERIAL_NEW, material);
  document->SetActiveMaterial(material);
  RenderMaterialPreview(0, document, material);
  return 1;
}

int32_t InsertShaderMaterial(Document* document, const char* path, DialogWindow* window) {
  Material* made = AllocMaterial(MATERIAL_SHADER);
  auto* shader = dynamic_cast<ShaderMaterial*>(made);
  if (!shader || !shader->InitNew()) {
    if (made) made->Delete(1);
    return 0;
  }
  // The full path stands here while InitTextures runs; the final name replaces it only after that
  // succeeds, so a failing shader file never raises the copy question.
  StrCopyBounded(shader->shaderFile, path, ShaderMaterial::kFileNameLength);
  char documentPath[kMaxPath];
  JoinPath(documentPath, document->GetDirectory(), document->GetName());
  MissingTextureList missing;
  const int32_t code = shader->InitTextures(documentPath, nullptr, &missing);
  if (code != 0) {
    shader->Delete(1);
    ShowShaderFileError(code, window);
    return 0;
  }
  NameTextureFile(window, document, path, shader->shaderFile, ShaderMaterial::kFileNameLength);
  document->InsertMaterial(shader, nullptr, 1);
  document->GetUndoBuffer()->AddUndo(UNDO_MATERIAL_NEW, shader);
  document->SetActiveMaterial(shader);
  // Lets go of what InitTextures set up under the full path, since shaderFile may hold a different
  // name by now.
  shader->FreeTextures();
  RenderMaterialPreview(0, document, shader);
  document->SetChanged();
  return 1;
}

int32_t MergeMaterialsOfFile(Document* document, const char* path, DialogWindow* window) {
  // A failed merge returns before the event and the changed mark.
  if (!MergeFile(document, window, path, 0, 1)) return 0;
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  document->SetChanged();
  return 1;
}

int32_t DropSceneFileMaterials(Document* document, CatalogEntry* entry, DialogWindow* window) {
  char path[kMaxPath];
  if (!CatalogEntryPath(entry, CATALOG_KIND_SCENE, path)) return 0;
  SetMouseCursor(MOUSE_BUSY);
  const int32_t merged = MergeMaterialsOfFile(document, path, window);
  SetMouseCursor(MOUSE_ARROW);
  return merged;
}

int32_t DropMaterialFileMaterial(Document* document, CatalogEntry* entry, Material* target, DialogWindow* window) {
  char path[kMaxPath];
  if (!CatalogEntryPath(entry, CATALOG_KIND_MATERIAL, path)) return 0;
  // Only a scene file's materials are taken; nothing else is loaded or run.
  FileTypeHook* hook = FindFileType(path, FILE_MASK_SCENE);
  if (!hook || hook->kind != FILE_KIND_SCENE) return 0;
  SetMouseCursor(MOUSE_BUSY);
  Material* material = TakeFirstMaterialOfFile(path, hook, window);
  if (material) {
    document->InsertMaterial(material, target, 1);
    document->GetUndoBuffer()->AddUndo(UNDO_MATERIAL_NEW, material);
  }
  SetMouseCursor(MOUSE_ARROW);
  return material != nullptr;
}

}  // namespace vorlan
