/*
 * Carries out the material list commands on a document, one function per command. The usual path
 * is to fetch the active material, record undo, change the material or the list, render a preview
 * where the look may differ, and then mark the document changed or post DOCUMENT_CHANGED. Removing
 * unused and duplicate materials is passed on to the grid's list functions, which record their own
 * undo. Several functions work on the active material, so the right one has to be activated before
 * they are called.
 */
#include "managers/materials/material_list_edits.h"

#include "managers/materials/material_grid.h"

#include "materials/material_preview_thread.h"
#include "platform/os/event_list.h"
#include "scene/documents/application.h"
#include "scene/documents/clipboard.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/material.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

int32_t NewStandardMaterial(Document* document) {
  Material* material = AllocMaterial(MATERIAL_STANDARD);
  if (!material) return 0;
  // A material that cannot be initialised is not in the list yet, so it is deleted here and the
  // document stays as it was.
  if (!material->InitNew()) {
    material->Delete(1);
    return 0;
  }
  document->InsertMaterial(material, nullptr, 1);
  document->GetUndoBuffer()->AddUndo(UNDO_MATERIAL_NEW, material);
  document->SetActiveMaterial(material);
  RenderMaterialPreview(0, document, material);
  document->SetChanged();
  return 1;
}

int32_t DeleteActiveMaterial(Document* document, int32_t cut) {
  Material* material = document->GetActiveMaterial();
  if (!material) return 0;
  Application* application = GetApplication();
  if (cut && application && application->clipboard) application->clipboard->CopyMaterial(material);
  // Deleting drops every link to the material: one undo gives back both.
  UndoStepScope step;
  UndoBuffer* undo = document->GetUndoBuffer();
  // The links are recorded before the deletion. Undo runs newest first, so the material is back
  // before its links are restored to it.
  undo->AddMaterialLinksUndo({material});
  undo->AddUndo(UNDO_MATERIAL_KILL, material);
  material->Delete(1);
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t EditActiveMaterial(Document* document, DialogWindow* window) {
  Material* material = document->GetActiveMaterial();
  if (!material) return 0;
  UndoBuffer* undo = document->GetUndoBuffer();
  // The state is recorded before the dialog can change it. When Edit answers 0 the step is
  // discarded, but only if it was recorded; otherwise DiscardLast would take away an earlier,
  // unrelated step.
  const int32_t recorded = undo->AddUndo(UNDO_MATERIAL_DATA, material);
  if (!material->Edit(document, window)) {
    if (recorded) undo->DiscardLast();
    return 0;
  }
  RenderMaterialPreview(0, document, material);
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t RenameActiveMaterial(Document* document, const char* name) {
  Material* material = document->GetActiveMaterial();
  if (!material) return 0;
  document->GetUndoBuffer()->AddUndo(UNDO_MATERIAL_DATA, material);
  material->SetName(name);
  return 1;
}

int32_t CopyActiveMaterial(Document* document) {
  Material* material = document ? document->GetActiveMaterial() : nullptr;
  if (!material) return 0;
  Application* application = GetApplication();
  if (application && application->clipboard) application->clipboard->CopyMaterial(material);
  document->SetChanged();
  return 1;
}

int32_t ActivateMaterial(Document* document, Material* material) {
  if (!document || !material) return 0;
  document->SetActiveMaterial(material);
  return 1;
}

int32_t DeleteUnusedMaterials(Document* document) {
  if (!document) return 0;
  const int32_t removed = RemoveUnusedMaterials(document);
  document->SetChanged();
  return removed;
}

int32_t MergeDuplicateMaterials(Document* document) {
  if (!document) return 0;
  const int32_t removed = RemoveDuplicateMaterials(document);
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return removed;
}

int32_t RenderActiveMaterialPreview(Document* document) {
  Material* material = document ? document->GetActiveMaterial() : nullptr;
  if (!material) return 0;
  RenderMaterialPreview(0, document, material);
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

int32_t RenderEveryMaterialPreview(Document* document, const std::function<int32_t(int32_t index, int32_t count)>& step) {
  const int32_t count = MaterialCount(document);
  if (count == 0) return 0;
  int32_t i = 0;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext(), ++i) {
    // Stopping early still posts the event and answers 1, since some previews may already have
    // been rendered anew.
    if (step && !step(i, count)) break;
    RenderMaterialPreview(0, document, m);
  }
  PostEvent(DOCUMENT_CHANGED, 0, 0);
  return 1;
}

}  // namespace vorlan
