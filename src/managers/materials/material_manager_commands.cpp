// The Material Manager's menu and context menu. Ids it does not run go to the
// main window (Undo, Redo, Paste and the rest).
#include <QCoreApplication>
#include <cstring>

#include "managers/dialogs/name_dialog.h"
#include "managers/material_assignment.h"
#include "managers/materials/material_drops.h"
#include "managers/materials/material_list_edits.h"
#include "managers/materials/material_manager.h"
#include "materials/material_preview_thread.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/key_state.h"
#include "platform/gui/value_dialog.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/event_list.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "platform/os/type_registry.h"
#include "scene/documents/clipboard.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/element_factories.h"
#include "scene/files/file_loading.h"
#include "scene/material.h"
#include "scene/scene_object.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

enum : int32_t {
  kNewMaterial = 40001,
  kOpenShader = 40002,
  kLoad = 40003,
  kClose = 40004,
  kSaveMaterial = 40005,
  kUndo = 40019,
  kCut = 40020,
  kCopy = 40021,
  kPaste = 40022,
  kDelete = 40023,
  kSaveAs = 40189,
  kSaveAll = 40190,
  kRemoveUnused = 40191,
  kApply = 40192,
  kEdit = 40333,
  kRemoveDuplicates = 40374,
  kRename = 40422,
  kRenderMaterial = 40483,
  kRenderAll = 40484,
  kRedo = 40555,
  kSort = 40604,
};

constexpr int32_t kSelectMaterialMessage = 6181;
constexpr int32_t kRenderingMaterials = 6500;
// Allocation tag of the document that the save commands write.
constexpr int32_t kTemporaryMaterialDocument = 12;
constexpr int32_t kPathLength = 256;

// Enabled exactly while a material is active.
constexpr int32_t kNeedActiveMaterial[] = {kCut,           kCopy, kDelete,  kSaveMaterial,
                                           kRenderMaterial, kEdit, kApply, kRename};
// Enabled while the document has a material.
constexpr int32_t kNeedAnyMaterial[] = {kSaveAll, kRenderAll, kRemoveUnused, kRemoveDuplicates, kSort};

Clipboard* TheClipboard() {
  Application* application = GetApplication();
  return application ? application->clipboard : nullptr;
}

}  // namespace

int32_t MaterialManager::Command(int32_t id) {
  Document* document = ActiveDocument();
  using Run = int32_t (MaterialManager::*)(Document*);
  struct OnMaterial {
    int32_t id;
    Run run;
  };
  static constexpr OnMaterial kOnMaterial[] = {
      {kEdit, &MaterialManager::Edit},
      {kRename, &MaterialManager::Rename},
      {kRenderMaterial, &MaterialManager::RenderActive},
      {kApply, &MaterialManager::Apply},
  };
  for (const OnMaterial& c : kOnMaterial) {
    if (c.id != id) continue;
    if (document && RequireMaterial(document)) (this->*c.run)(document);
    return 1;
  }
  if (!document && id != kClose) {
    ForwardCommand(id);
    return 1;
  }
  switch (id) {
    case kClose:
      Close();
      break;
    case kNewMaterial:
      NewMaterial(document);
      break;
    case kOpenShader:
      OpenShader(document);
      break;
    case kLoad:
      LoadMaterials(document);
      break;
    case kSaveMaterial:
    case kSaveAs:
      if (RequireMaterial(document)) SaveMaterials(document, 0);
      break;
    case kSaveAll:
      SaveMaterials(document, 1);
      break;
    case kCut:
    case kDelete:
      if (RequireMaterial(document)) CutOrDelete(document, id == kCut);
      break;
    case kCopy:
      if (RequireMaterial(document)) CopyActiveMaterial(document);
      break;
    case kRemoveUnused:
      RemoveUnused(document);
      break;
    case kRemoveDuplicates:
      RemoveDuplicates(document);
      break;
    case kRenderAll:
      RenderAll(document);
      break;
    case kSort:
      Sort(document);
      break;
    default:
      ForwardCommand(id);
      break;
  }
  return 1;
}

int32_t MaterialManager::MenuLoop() {
  Document* document = ActiveDocument();
  UpdateWindowTitle();
  UndoBuffer* undo = document ? document->GetUndoBuffer() : nullptr;
  EnableMenuItem(kUndo, undo && undo->CanUndo());
  EnableMenuItem(kRedo, undo && undo->CanRedo());
  const bool active = document && document->GetActiveMaterial();
  for (int32_t id : kNeedActiveMaterial) EnableMenuItem(id, active);
  Clipboard* clipboard = TheClipboard();
  EnableMenuItem(kPaste, clipboard && clipboard->GetKind() != CLIPBOARD_EMPTY);
  const bool any = document && document->GetFirstMaterial();
  for (int32_t id : kNeedAnyMaterial) EnableMenuItem(id, any);
  return 1;
}

Material* MaterialManager::RequireMaterial(Document* document) {
  Material* material = document ? document->GetActiveMaterial() : nullptr;
  if (!material) ShowMessage(this, kSelectMaterialMessage);
  return material;
}

int32_t MaterialManager::NewMaterial(Document* document) {
  if (!NewStandardMaterial(document)) return 0;
  Relayout();
  return 1;
}

int32_t MaterialManager::LoadMaterials(Document* document) {
  char path[kPathLength] = {};
  if (!SelectSceneFile(this, path, 1, nullptr)) return 0;
  if (host_) host_->StopDrawing();
  return MergeMaterialsOfFile(document, path, this);
}

// A document file holding only the materials, which Load... reads back.
int32_t MaterialManager::SaveMaterials(Document* document, int32_t all) {
  char path[kPathLength] = {};
  if (!SelectSceneFile(this, path, 0, "vlx")) return 0;
  TypeEntry* entry = nullptr;
  if (!TypeRegistry::Find(kDocumentFileHook, &entry, TYPE_FILEHOOK) || !entry) return 0;
  Document* saved = new (kTemporaryMaterialDocument) Document();
  if (!saved) return 0;
  int32_t done = 1;
  Material* last = nullptr;
  for (Material* m = document->GetFirstMaterial(); m && done; m = m->GetNext()) {
    if (!all && m != document->GetActiveMaterial()) continue;
    Material* clone = m->Clone(0, 0);
    done = clone != nullptr;
    if (clone) saved->InsertMaterial(clone, last, 0);
    last = clone;
  }
  if (done) done = SaveThroughHook(path, static_cast<FileTypeHook*>(entry->pointer), this, saved, 1);
  saved->Delete(1);
  return done;
}

int32_t MaterialManager::CutOrDelete(Document* document, int32_t cut) {
  const int32_t done = DeleteActiveMaterial(document, cut);
  Relayout();
  return done;
}

int32_t MaterialManager::RemoveUnused(Document* document) {
  SetMouseCursor(MOUSE_BUSY);
  DeleteUnusedMaterials(document);
  Relayout();
  SetMouseCursor(MOUSE_ARROW);
  return 1;
}

int32_t MaterialManager::RemoveDuplicates(Document* document) {
  SetMouseCursor(MOUSE_BUSY);
  const int32_t removed = MergeDuplicateMaterials(document);
  Relayout();
  SetMouseCursor(MOUSE_ARROW);
  return removed > 0;
}

int32_t MaterialManager::Apply(Document* document) {
  if (!host_ || !host_->RequireActiveObject()) return 0;
  SceneObject* object = document->GetActiveObject();
  if (!object) return 0;
  // The same assignment as a drop on the object: with Shift it skips the dialog.
  if (!AssignMaterial(document, this, object, document->GetActiveMaterial(), KeyStateDown(VK_SHIFT) ? 1 : 0))
    return 0;
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t MaterialManager::OpenShader(Document* document) {
  char path[kPathLength] = {};
  if (!SelectPictureFile(this, path, 1, nullptr)) return 0;
  Invalidate();
  if (!InsertShaderMaterial(document, path, this)) return 0;
  Relayout();
  return 1;
}

int32_t MaterialManager::Edit(Document* document) {
  if (!EditActiveMaterial(document, this)) return 0;
  Invalidate();
  return 1;
}

int32_t MaterialManager::Rename(Document* document) {
  char name[kPathLength] = {};
  StrCopyBounded(name, document->GetActiveMaterial()->GetName(), kMaterialNameLength);
  if (!RunNameDialog(document, this, name) || !RenameActiveMaterial(document, name)) return 0;
  Invalidate();
  return 1;
}

int32_t MaterialManager::RenderActive(Document* document) {
  SetMouseCursor(MOUSE_BUSY);
  RenderActiveMaterialPreview(document);
  Invalidate();
  SetMouseCursor(MOUSE_ARROW);
  return 1;
}

int32_t MaterialManager::RenderAll(Document* document) {
  if (MaterialCount(document) == 0) return 0;
  SetStatusText(GetResString(kRenderingMaterials), 1);
  RenderMaterialPreviews(document, [this](int32_t index, int32_t count) {
    // Escape is tested between materials; events run so that it can arrive.
    QCoreApplication::processEvents();
    if (KeyStateDown(VK_ESCAPE)) return 0;
    SetProgress(index * 100 / count, 1);
    return 1;
  });
  ClearStatus();
  Invalidate();
  return 1;
}

int32_t MaterialManager::Sort(Document* document) {
  SortMaterials(document);
  Invalidate();
  return 1;
}

}  // namespace vorlan
