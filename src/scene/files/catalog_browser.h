#pragma once
// The browser's current catalog as loading a catalog file needs it. The browser
// installs itself at start-up; without one, catalog files load into nothing.
#include <cstdint>

namespace vorlan {

class DataStream;

// One catalog entry as the catalog file stores it.
class CatalogItem {
 public:
  // Nothing for a negative level; 1.
  virtual int32_t Read(DataStream* stream, int32_t level) = 0;
  virtual void Write(DataStream* stream) = 0;

 protected:
  ~CatalogItem() = default;
};

class CatalogBrowser {
 public:
  // Empties the current catalog before a file is read into it.
  virtual void ClearCatalog() = 0;
  // Folder (with its separator) and name of the catalog file read.
  virtual void SetCatalogLocation(const char* folder, const char* name) = 0;
  virtual void SortEntries() = 0;
  // The browser window's event hook; level -1002 refreshes its view.
  virtual void SendEvent(int32_t level, int32_t value1, int32_t value2) = 0;
  // A new, empty entry, not in the catalog; null without memory.
  virtual CatalogItem* NewEntry() = 0;
  // Puts an entry from NewEntry first in the catalog.
  virtual void AddEntry(CatalogItem* entry) = 0;
  // Frees an entry from NewEntry that was not added.
  virtual void DeleteEntry(CatalogItem* entry) = 0;
  // The entry after the given one in list order, the first after null; null
  // past the end.
  virtual CatalogItem* GetEntryAfter(CatalogItem* entry) = 0;

 protected:
  ~CatalogBrowser() = default;
};

inline constexpr int32_t kCatalogRefreshEvent = -1002;

// Returns the old one; null removes it.
CatalogBrowser* SetCatalogBrowser(CatalogBrowser* browser);
CatalogBrowser* GetCatalogBrowser();

}  // namespace vorlan
