/*
 * Counts the objects of one document and shows the totals in a modal dialog. The document is bound
 * first, because the tree is walked from its first object only when the dialog fills its fields.
 */
#include "managers/dialogs/scene_info_dialog.h"

#include "managers/dialogs/dialog_data.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

constexpr int32_t kTemplate = 383;

}  // namespace

SceneInfoDialog::SceneInfoDialog() : ValueDialog(kTemplate) {}

SceneInfoDialog::~SceneInfoDialog() {
  Close();
}

int32_t SceneInfoDialog::Bind(Document* document) {
  document_ = document;
  // Nothing is edited here, so a placeholder integer serves as the bound record.
  return BindDialogData(this, &unused_, int32_t(sizeof unused_), document);
}

InfoCounts SceneInfoDialog::Count(Document* document) {
  InfoCounts counts;
  if (document) counts.AddTree(document->GetFirstObject());
  return counts;
}

int32_t SceneInfoDialog::InitValues() {
  ShowInfoCounts(this, Count(document_));
  return 1;
}

int32_t SceneInfoDialog::OnCommand(int32_t) {
  return 1;
}

int32_t RunSceneInfoDialog(Document* document, DialogWindow* parent) {
  if (!document) return 0;
  SceneInfoDialog dialog;
  if (!dialog.Bind(document)) return 0;
  dialog.OpenModal(parent);
  return 1;
}

}  // namespace vorlan
