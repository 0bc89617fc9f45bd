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
  // The entry goes first. Entries go in only through here.
  void Add(CatalogEntry* entry);
  // By the browse preferences' sort key; equal entries keep their order. The
  // entries added since the last sort by the same key are sorted alone and
  // put in their places among the others.
  void Sort(int32_t sortKey);
  // Comparisons and entries stepped over by Sort: the work the growth tests
  // count.
  int64_t SortWork() const { return sortWork_; }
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
  CatalogItem* GetEntryAfter(CatalogItem* entry) override;
  // The entry at index in list order; null past the end.
  CatalogEntry* GetEntry(int32_t index);
  // Entries stepped over by GetEntry and GetEntryAfter: the work the growth
  // tests count.
  int64_t WalkSteps() const { return walkSteps_; }

  using EventHook = void (*)(void* user, int32_t level);
  void SetEventHook(EventHook hook, void* user) {
    eventHook_ = hook;
    eventUser_ = user;
  }

  char folder[kCatalogPathLength] = {};
  char name[kCatalogPathLength] = {};

 private:
  class Head : public CatalogEntryHead {
   public:
    explicit Head(CatalogList* list) : list_(list) {}
    void EntryLeaving(CatalogEntry*) override { list_->EntryLeft(); }

   private:
    CatalogList* list_;
  };
  void EntryLeft();
  void FullSort(int32_t sortKey);
  void PlaceAdded(int32_t sortKey);
  // The order entries a and b take under the key, counting the comparison.
  bool Before(const CatalogEntry* a, const CatalogEntry* b, int32_t sortKey);

  Head head_{this};
  int32_t count_ = 0;
  // The entries behind the ones added since, in order, when they are sorted
  // by sortedKey_ (-1 when not known to be sorted).
  std::vector<CatalogEntry*> sorted_;
  int32_t sortedKey_ = -1;
  int32_t added_ = 0;
  // Sort moves entries itself.
  bool relinking_ = false;
  int64_t sortWork_ = 0;
  int64_t walkSteps_ = 0;
  EventHook eventHook_ = nullptr;
  void* eventUser_ = nullptr;
};

// The folder of the catalog the Browser shows; null without a Browser.
const char* CurrentCatalogFolder();

}  // namespace vorlan
