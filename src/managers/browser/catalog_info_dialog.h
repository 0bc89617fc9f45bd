#pragma once
// The "Information" dialog (template 422) on one catalog entry: its path, file
// facts and the description, which is the only thing it changes.
#include <cstdint>

#include "managers/browser/catalog_entry.h"
#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;

// The Memory and File Size texts: "900 kB" and the like; null out for "--".
void FormatCatalogFacts(const CatalogEntry& entry, char* memory, char* fileSize, int32_t size);

class CatalogInfoDialog : public ValueDialog {
 public:
  CatalogInfoDialog();
  ~CatalogInfoDialog() override;
  // The dialog edits description (kCatalogPathLength bytes), the rest is shown.
  int32_t Bind(const CatalogEntry* entry, char* description, const Document* document);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  const CatalogEntry* entry_ = nullptr;
  char* description_ = nullptr;
};

// With OK the typed description is stored in the entry: 1, else 0.
int32_t RunCatalogInfoDialog(Document* document, DialogWindow* parent, CatalogEntry* entry);

}  // namespace vorlan
