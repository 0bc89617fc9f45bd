/*
 * Shows eight palette entries as check boxes with titles and gives the edited entries back to the
 * host. RunPalettesDialog has the host fill a local array, binds the dialog to it and calls
 * ShowPalettes after OK, so a cancelled dialog leaves the host untouched.
 */
#include "managers/dialogs/palettes_dialog.h"

#include "managers/dialogs/dialog_data.h"
#include "resources/dialog_ids.h"

namespace vorlan {

namespace {

constexpr int32_t kTemplate = 266;
using namespace dialog_ids::PalettesDialog;
// The title fields' ids are not consecutive, unlike the check boxes counted up from kFirstShown.
// Index i must mean the same palette in both and in the entries.
constexpr int32_t kTitles[kPaletteEntryCount] = {1194, 1195, 1130, 1196, 1197, 1198, 1199, 1200};

}  // namespace

PalettesDialog::PalettesDialog() : ValueDialog(kTemplate) {}

PalettesDialog::~PalettesDialog() {
  Close();
}

int32_t PalettesDialog::Bind(PaletteEntry* entries, const Document* document) {
  entries_ = entries;
  return BindDialogData(this, entries, int32_t(sizeof(PaletteEntry) * kPaletteEntryCount),
                        document);
}

int32_t PalettesDialog::InitValues() {
  for (int32_t i = 0; i < kPaletteEntryCount; ++i) {
    SetCheck(kFirstShown + i, entries_[i].placement.valid ? 1 : 0);
    SetString(kTitles[i], entries_[i].title);
  }
  return 1;
}

int32_t PalettesDialog::OnCommand(int32_t id) {
  // Boxes and titles are read on OK alone; until then the entries keep what the host supplied.
  if (id != kIdOk) return 1;
  for (int32_t i = 0; i < kPaletteEntryCount; ++i) {
    GetCheck(kFirstShown + i, &entries_[i].placement.valid);
    GetString(kTitles[i], entries_[i].title, kPaletteTitleLength);
  }
  return 1;
}

int32_t RunPalettesDialog(Document* document, DialogWindow* parent, PaletteHost* host) {
  if (!host) return 0;
  PaletteEntry entries[kPaletteEntryCount];
  host->GetPaletteEntries(entries);
  PalettesDialog dialog;
  if (!dialog.Bind(entries, document)) return 0;
  dialog.OpenModal(parent);
  if (!dialog.IsOk()) return 0;
  host->ShowPalettes(entries);
  return 1;
}

}  // namespace vorlan
