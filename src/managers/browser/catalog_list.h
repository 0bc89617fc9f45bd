#pragma once
// The browser's catalog: its entries in display order, the folder and name of
// its file. It is what catalog files load into and are written from.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "managers/browser/catalog_entry.h"
#include "scene/files/catalog_browser.h"
#include "scene/list_node.h"

namespace vorlan {

enum : int32_t {
  CATALOG_SORT_NAME = 0,
  CATALOG_SORT_FILE_SIZE = 1,
  CATALOG_SORT_WIDTH = 2,
  CATALOG_SORT_HEIGHT = 3,
  CATALOG_SORT_DEPTH = 4,
  CATALOG_SORT_MEMORY = 5,
};

class CatalogList : public CatalogBrowser {
 public:
  CatalogList();
  ~CatalogList();
  CatalogList(const CatalogList&) = delete;
  CatalogList& operator=(const CatalogList&) = delete;

  // No folder, the name "Untitled", no entries.
  void Clear();
  // The entry goes first.
  void Add(CatalogEntry* entry);
  // By the browse preferences' sort key; equal entries keep their order.
  void Sort(int32_t sortKey);
  CatalogEntry* GetFirst() const;
  int32_t GetCount() const;

  // A relative entry's stored path before a move, to undo a move whose file
  // could not be written.
  using FormerPaths = std::vector<std::pair<CatalogEntry*, std::string>>;
  // Relative entries re-expressed against newFolder: relative where the file
  // lies below it, else absolute, so they name the same files from there.
  FormerPaths MoveToFolder(const char* newFolder);
  void RestorePaths(const FormerPaths& former);

  void ClearCatalog() override { Clear(); }
  void SetCatalogLocation(const char* folder, const char* name) override;
  void SortEntries() override;
  // The refresh event goes to the hook the Browser window sets.
  void SendEvent(int32_t level, int32_t value1, int32_t value2) override;
  CatalogItem* NewEntry() override;
  void AddEntry(CatalogItem* entry) override;
  void DeleteEntry(CatalogItem* entry) override;
  CatalogItem* GetEntry(int32_t index) override;

  using EventHook = void (*)(void* user, int32_t level);
  void SetEventHook(EventHook hook, void* user) {
    eventHook_ = hook;
    eventUser_ = user;
  }

  char folder[kCatalogPathLength] = {};
  char name[kCatalogPathLength] = {};

 private:
  class Head : public ListNode {
   public:
    int32_t IsHead() override { return 1; }
  };
  Head head_;
  EventHook eventHook_ = nullptr;
  void* eventUser_ = nullptr;
};

// The folder of the catalog the Browser shows; null without a Browser.
const char* CurrentCatalogFolder();

}  // namespace vorlan
