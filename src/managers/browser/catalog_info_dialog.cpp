/*
 * Shows one catalog entry in a modal dialog and lets the user change its description.
 * RunCatalogInfoDialog gives the dialog a copy of the description; InitValues fills the controls,
 * and OnCommand reads the typed text back into the copy on OK. The entry itself is written only
 * after the dialog has closed with OK, so leaving it any other way changes nothing.
 */
#include "managers/browser/catalog_info_dialog.h"

#include <cstdio>
#include <cstring>

#include "managers/dialogs/dialog_data.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "resources/dialog_ids.h"

namespace vorlan {

namespace {

constexpr int32_t kTemplate = 422;
using namespace dialog_ids::CatalogInfoDialog;
// "Frame", "Movie", "Scene", "Material" by kind.
constexpr int32_t kKindNames[] = {6416, 6417, 6418, 6470};
constexpr const char kNone[] = "--";

bool HasPictureFacts(int32_t kind) {
  return kind == CATALOG_KIND_PICTURE || kind == CATALOG_KIND_MOVIE;
}

}  // namespace

void FormatCatalogFacts(const CatalogEntry& entry, char* memory, char* fileSize, int32_t size) {
  if (HasPictureFacts(entry.kind)) {
    // Widened before multiplying, since the product can exceed 32 bits. 8192 bits are one kB: 640
    // x 480 x 24 is 7,372,800 bits, shown as 900 kB.
    const int64_t bits = int64_t(entry.width) * entry.height * entry.depth;
    std::snprintf(memory, size_t(size), "%lld kB", static_cast<long long>(bits / 8192));
  } else {
    StrCopyBounded(memory, kNone, size);
  }
  // Rounds down, so a file under 1024 bytes shows as 0 kB.
  std::snprintf(fileSize, size_t(size), "%ld kB", long(entry.fileSize / 1024));
}

CatalogInfoDialog::CatalogInfoDialog() : ValueDialog(kTemplate) {}

CatalogInfoDialog::~CatalogInfoDialog() {
  Close();
}

int32_t CatalogInfoDialog::Bind(const CatalogEntry* entry, char* description,
                                const Document* document) {
  // Only the pointers are kept; entry and description must outlive the dialog.
  entry_ = entry;
  description_ = description;
  return BindDialogData(this, description, kCatalogPathLength, document);
}

int32_t CatalogInfoDialog::InitValues() {
  const CatalogEntry& e = *entry_;
  SetString(kPath, e.path);
  SetString(kDescription, description_);
  // Leaves the remaining fields unfilled for an unknown kind, and keeps kinds outside 0 to 3 from
  // indexing past kKindNames below.
  if (e.kind < CATALOG_KIND_PICTURE || e.kind > CATALOG_KIND_MATERIAL) return 1;
  if (HasPictureFacts(e.kind)) {
    SetLongText(kWidth, e.width);
    SetLongText(kHeight, e.height);
    SetLongText(kDepth, e.depth);
  } else {
    for (int32_t item : {kWidth, kHeight, kDepth}) SetString(item, kNone);
  }
  char memory[kFieldTextSize], fileSize[kFieldTextSize];
  FormatCatalogFacts(e, memory, fileSize, kFieldTextSize);
  SetString(kMemory, memory);
  SetString(kFileSize, fileSize);
  SetString(kFileType, GetResString(kKindNames[e.kind]));
  return 1;
}

int32_t CatalogInfoDialog::OnCommand(int32_t id) {
  if (id == kIdOk) GetString(kDescription, description_, kCatalogPathLength);
  return 1;
}

int32_t RunCatalogInfoDialog(Document* document, DialogWindow* parent, CatalogEntry* entry) {
  if (!entry) return 0;
  char description[kCatalogPathLength];
  StrCopyBounded(description, entry->description, kCatalogPathLength);
  CatalogInfoDialog dialog;
  if (!dialog.Bind(entry, description, document)) return 0;
  dialog.OpenModal(parent);
  if (!dialog.IsOk()) return 0;
  std::memcpy(entry->description, description, kCatalogPathLength);
  return 1;
}

}  // namespace vorlan
