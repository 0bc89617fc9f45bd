/*
 * Ties six settings pages to one document and shows them as a single modal sheet. Run binds each
 * page to the same RenderSettings block before adding it, so edits on different pages meet in the
 * document itself. A failed step returns 0, the same value a cancelled sheet gives.
 */
#include "managers/dialogs/render_settings_sheet.h"

#include "managers/dialogs/dialog_data.h"
#include "scene/documents/document.h"
#include "scene/settings/render_settings.h"

namespace vorlan {

namespace {

constexpr int32_t kSheetCaption = 6087;
// Tab titles in page order: General, Output, Save, Effects, Options, QuickTime VR.
constexpr int32_t kPageTitles[] = {6131, 6421, 6423, 6422, 6424, 6420};

}  // namespace

RenderSettingsPage::~RenderSettingsPage() {
  Close();
}

int32_t RenderSettingsPage::Bind(Document* document, RenderSettings* settings) {
  document_ = document;
  settings_ = settings;
  // The size handed over covers the whole RenderSettings block, not just the fields this page
  // edits.
  return BindDialogData(this, settings, int32_t(sizeof(RenderSettings)), document);
}

void RenderSettingsPage::ReadCombo(int32_t item, int32_t* field) {
  const int32_t index = DialogWindow::GetSelection(item);
  if (index >= 0) *field = index;
}

RenderSettingsSheet::RenderSettingsSheet(Document* document, int32_t editorWidth,
                                         int32_t editorHeight)
    : output(editorWidth, editorHeight), document_(document) {}

int32_t RenderSettingsSheet::Run(DialogWindow* parent) {
  if (!document_) return 0;
  // Must keep the order of kPageTitles, since one index picks both the page and its title.
  RenderSettingsPage* pages[] = {&general, &output, &save, &effects, &options, &vr};
  for (int32_t i = 0; i < 6; ++i) {
    if (!pages[i]->Bind(document_, document_->GetRenderSettings())) return 0;
    if (!sheet.AddPage(kPageTitles[i], pages[i])) return 0;
  }
  return sheet.Run(kSheetCaption, parent);
}

int32_t RunRenderSettingsSheet(Document* document, DialogWindow* parent, int32_t editorWidth,
                               int32_t editorHeight) {
  // The pages are members of this local sheet, so they last until Run has returned.
  RenderSettingsSheet sheet(document, editorWidth, editorHeight);
  return sheet.Run(parent);
}

}  // namespace vorlan
