#pragma once
// The browser's current catalog as loading a catalog file needs it. The browser
// installs itself at start-up; without one, catalog files load into nothing.
#include <cstdint>

namespace vorlan {

class CatalogBrowser {
 public:
  // Empties the current catalog before a file is read into it.
  virtual void ClearCatalog() = 0;
  // Folder (with its separator) and name of the catalog file read.
  virtual void SetCatalogLocation(const char* folder, const char* name) = 0;
  virtual void SortEntries() = 0;
  // The browser window's event hook; level -1002 refreshes its view.
  virtual void SendEvent(int32_t level, int32_t value1, int32_t value2) = 0;

 protected:
  ~CatalogBrowser() = default;
};

inline constexpr int32_t kCatalogRefreshEvent = -1002;

// Returns the old one; null removes it.
CatalogBrowser* SetCatalogBrowser(CatalogBrowser* browser);
CatalogBrowser* GetCatalogBrowser();

}  // namespace vorlan
