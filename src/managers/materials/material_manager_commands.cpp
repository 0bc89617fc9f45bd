// The Material Manager's menu and context menu. Ids it does not run go to the
// main window (Undo, Redo, Paste and the rest).
#include <cstring>

#include "managers/dialogs/name_dialog.h"
#include "managers/material_assignment.h"
#include "managers/materials/material_drops.h"
#include "managers/materials/material_list_edits.h"
#include "managers/materials/material_manager.h"
#include "materials/material_preview_thread.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/key_state_poller.h"
#include "platform/gui/value_dialog.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/event_list.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "platform/os/thread.h"
#include "platform/os/type_registry.h"
#include "resources/command_ids.h"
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


constexpr int32_t kSelectMaterialMessage = 6181;
constexpr int32_t kRenderingMaterials = 6500;
// Allocation tag of the document that the save commands write.
constexpr int32_t kTemporaryMaterialDocument = 12;
// Rename also uses this size for its name buffer, so it must not fall below kMaterialNameLength.
constexpr int32_t kPathLength = 256;

// Enabled exactly while a material is active.
constexpr int32_t kNeedActiveMaterial[] = {command_ids::kCut,           command_ids::kCopy, command_ids::kDelete,  command_ids::kSaveMaterialAs,
                                           command_ids::kRenderMaterial, command_ids::kEdit, command_ids::kApply, command_ids::kRename};
// Enabled while the document has a material.
constexpr int32_t kNeedAnyMaterial[] = {command_ids::kSaveAllMaterialsAs, command_ids::kRenderAllMaterials, command_ids::kRemoveUnusedMaterials, command_ids::kRemoveDuplicateMaterials, command_ids::kSortMaterials};

Clipboard* TheClipboard() {
  Application* application = GetApplication();
  return application ? application->clipboard : nullptr;
}

}  // namespace

// Dispatches in three stages: ids in the table need an active material, the switch runs the
// window's other commands, and what remains goes on through ForwardCommand. Without a document,
// table ids are consumed and do nothing, while other ids except kClose are forwarded. The answer
// is 1 in each case, so it does not tell whether the document changed.
int32_t MaterialManager::Command(int32_t id) {
  Document* document = ActiveDocument();
  using Run = int32_t (MaterialManager::*)(Document*);
  struct OnMaterial {
    int32_t id;
    Run run;
  };
  static constexpr OnMaterial kOnMaterial[] = {
      {command_ids::kEdit, &MaterialManager::Edit},
      {command_ids::kRename, &MaterialManager::Rename},
      {command_ids::kRenderMaterial, &MaterialManager::RenderActive},
      {command_ids::kApply, &MaterialManager::Apply},
  };
  for (const OnMaterial& c : kOnMaterial) {
    if (c.id != id) continue;
    if (document && RequireMaterial(document)) (this->*c.run)(document);
    return 1;
  }
  if (!document && id != command_ids::kClose) {
    ForwardCommand(id);
    return 1;
  }
  // From here on document is null only for kClose, so the other cases pass it on unchecked.
  switch (id) {
    case command_ids::kClose:
      Close();
      break;
    case command_ids::kNewMaterial:
      NewMaterial(document);
      break;
    case command_ids::kOpenShader:
      OpenShader(document);
      break;
    case command_ids::kLoadMaterial:
      LoadMaterials(document);
      break;
    case command_ids::kSaveMaterialAs:
    case command_ids::kMaterialSaveAs:
      if (RequireMaterial(document)) SaveMaterials(document, 0);
      break;
    case command_ids::kSaveAllMaterialsAs:
      SaveMaterials(document, 1);
      break;
    case command_ids::kCut:
    case command_ids::kDelete:
      if (RequireMaterial(document)) CutOrDelete(document, id == command_ids::kCut);
      break;
    case command_ids::kCopy:
      if (RequireMaterial(document)) CopyActiveMaterial(document);
      break;
    case command_ids::kRemoveUnusedMaterials:
      RemoveUnused(document);
      break;
    case command_ids::kRemoveDuplicateMaterials:
      RemoveDuplicates(document);
      break;
    case command_ids::kRenderAllMaterials:
      RenderAll(document);
      break;
    case command_ids::kSortMaterials:
      Sort(document);
      break;
    default:
      ForwardCommand(id);
      break;
  }
  return 1;
}

// Undo, Redo and Paste are enabled here although Command forwards them, so their state comes from
// the document's undo buffer and the application's clipboard. A missing document or clipboard
// leaves the items that depend on it disabled.
int32_t MaterialManager::MenuLoop() {
  Document* document = ActiveDocument();
  UpdateWindowTitle();
  UndoBuffer* undo = document ? document->GetUndoBuffer() : nullptr;
  EnableMenuItem(command_ids::kUndo, undo && undo->CanUndo());
  EnableMenuItem(command_ids::kRedo, undo && undo->CanRedo());
  const bool active = document && document->GetActiveMaterial();
  for (int32_t id : kNeedActiveMaterial) EnableMenuItem(id, active);
  Clipboard* clipboard = TheClipboard();
  EnableMenuItem(command_ids::kPaste, clipboard && clipboard->GetKind() != CLIPBOARD_EMPTY);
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
  // Comes after the requester, so cancelling has no effect, and before the merge alters materials
  // that drawing may be reading.
  if (host_) host_->StopDrawing();
  return MergeMaterialsOfFile(document, path, this);
}

// A document file holding only the materials, which Load... reads back.
int32_t MaterialManager::SaveMaterials(Document* document, int32_t all) {
  // The materials are cloned into a temporary document, which is written through the document file
  // hook and then deleted, so the user's own materials are not moved. The hook is looked up before
  // the allocation, so that a failed lookup leaves nothing to free.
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
    // Inserting each clone behind the last one keeps the list order. With materials A, B, C and
    // all set, the clones go behind null, A and B; with all at 0 and B active, B alone is cloned.
    // A failed clone clears done, which ends the loop and skips the save, yet the temporary
    // document is still deleted.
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
  // Posted only after AssignMaterial succeeded, so a refused assignment announces nothing.
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t MaterialManager::OpenShader(Document* document) {
  char path[kPathLength] = {};
  if (!SelectPictureFile(this, path, 1, nullptr)) return 0;
  // The window is repainted whether or not the insertion succeeds; the layout is redone only on
  // success, when the list has grown.
  Invalidate();
  if (!InsertShaderMaterial(document, path, this)) return 0;
  Relayout();
  return 1;
}

// A repaint is enough afterwards, since editing a material leaves the number of cells and so the
// grid as they were.
int32_t MaterialManager::Edit(Document* document) {
  if (!EditActiveMaterial(document, this)) return 0;
  Invalidate();
  return 1;
}

int32_t MaterialManager::Rename(Document* document) {
  char name[kPathLength] = {};
  // The dialog works on a copy of the name. Cancelling leaves the material untouched and records
  // no undo step, because RenameActiveMaterial runs only after the dialog is accepted. Command has
  // already made sure that an active material exists.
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
  KeyStatePoller poller;
  // The callback holds a reference to the poller, which is sound because the run ends before this
  // function returns. A stop drops only the remaining renders: previews already made stay.
  RenderEveryMaterialPreview(document, [this, &poller](int32_t index, int32_t count) {
    // Escape and a quit are tested between materials. A key typed meanwhile
    // reaches no window: its command would change the list being rendered.
    if (poller.StopRequested(this)) return 0;
    // Shows the share already finished: with 8 materials the fifth (index 4) reports 50 and the
    // last one 87. The count is at least 1 whenever this runs.
    SetProgress(index * 100 / count, 1);
    return 1;
  });
  ClearStatus();
  Invalidate();
  return 1;
}

int32_t MaterialManager::Sort(Document* document) {
  SortMaterials(document);
  // Sorting changes the order but not the count, so the grid still fits and a repaint is enough.
  // The undo step is recorded inside SortMaterials, and a list already in order gets none.
  Invalidate();
  return 1;
}

}  // namespace vorlan
