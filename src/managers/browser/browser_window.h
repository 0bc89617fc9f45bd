#pragma once
// The Browser: the open catalog as a grid of thumbnails with their names. It
// imports files and folders through its scanner thread, sorts, selects,
// searches, opens and hands entries to the other managers by drag and drop.
#include <cstdint>
#include <memory>

#include "managers/browser/browser_grid.h"
#include "managers/browser/catalog_list.h"
#include "managers/manager_host.h"
#include "managers/placed_manager_window.h"
#include "scene/documents/application.h"

namespace vorlan {

class BrowserThread;
class DataStream;
class Document;

// What the Browser needs of the main window, which the editor installs.
class BrowserHost : public ManagerHost {
 public:
  // Opens a movie with the program the desktop associates with it.
  virtual void OpenMovie(const char* path) = 0;
};

inline constexpr int32_t kBrowserTemplate = 355;
inline constexpr int32_t kBrowserContextMenu = 7;

enum : int32_t {
  BROWSER_DRAG_PICTURE = 400,
  BROWSER_DRAG_SCENE = 401,
  BROWSER_DRAG_MATERIAL = 402,
};

// The application's browse preferences (defaults without an application).
BrowserPreferences& BrowsePreferences();
// The drag type of an entry's kind; 0 for an entry of no known kind.
int32_t BrowserDragType(int32_t kind);
// The title for a catalog name: "Browser" or "Browser - [name]".
void BrowserTitle(const char* catalogName, char* out, int32_t size);
// "Browser 12.5 %": done of total with one decimal.
void BrowserProgressTitle(int32_t done, int32_t total, char* out, int32_t size);
// The files a folder import will visit: every name not starting with '.',
// sub-folders entered when recurse is set (each folder once), else counted.
// Stops early when stop answers true.
int32_t CountFiles(const char* folder, int32_t recurse, bool (*stop)(void* user), void* user);
// The count of Import Directory, on the interface thread: Escape in the
// window or a quit stops it; keys typed meanwhile reach the key state but no
// window.
int32_t CountFilesUntilEscape(DialogWindow* window, const char* folder, int32_t recurse);

class BrowserWindow : public PlacedManagerWindow {
 public:
  // The placement lives in record (the application's layouts) when given.
  explicit BrowserWindow(BrowserHost* host, WindowPlacement* record = nullptr);
  ~BrowserWindow() override;

  int32_t CanClose() override;
  int32_t Command(int32_t id) override;
  int32_t MenuLoop() override;
  void MouseDown(int32_t x, int32_t y, int32_t button) override;
  void DoubleClick(int32_t x, int32_t y) override;
  int32_t KeyDown(int32_t key) override;
  void Redraw() override;
  int32_t EventHook(int32_t level, int32_t p1, int32_t p2) override;
  int32_t BubbleText(int32_t x, int32_t y, char* text) override;
  int32_t RightClickQuery(int32_t x, int32_t y, int32_t unused, int32_t* index) override;
  int32_t DragStart(int32_t x, int32_t y, int32_t* type, void** data) override;
  void GetScrollLayout() override;
  virtual void StopThread();

  CatalogList* GetCatalog() { return &catalog_; }
  BrowserThread* GetThread() { return thread_.get(); }
  const BrowserGrid& Grid() const { return grid_; }
  // Puts the entry first, under the global lock; any thread.
  virtual void AddEntry(CatalogEntry* entry);
  void SortEntries();
  // The entry at content point (x, y), or null.
  CatalogEntry* EntryAt(int32_t x, int32_t y);
  void UpdateTitle();
  void Layout();
  // Thread-safe notices: each runs later on the GUI thread, and notices
  // posted before it ran are answered once.
  virtual void PostRefresh();
  virtual void PostTitle(const char* title);
  // Starts the scanner on a job (mode 0 one file, 1 render all, 2 a folder).
  void StartJob(const char* path, int32_t total, int32_t mode, int32_t loadFlags);
  // Writes the catalog through the catalog file type; asks for the path when
  // there is no folder yet or saveAs is set. 1 when written.
  int32_t SaveCatalog(int32_t saveAs);


 protected:
  // A new window starts with the plain title.
  void Opened() override;

 private:
  struct Notices;

  void Refresh();
  void DeliverNotices();
  void ToContent(int32_t* x, int32_t* y);
  void DrawEntry(CatalogEntry* entry, int32_t x, int32_t y);
  void SelectAll(bool on);
  void OpenEntry(CatalogEntry* entry);
  void OpenMaterialEntry(const char* path);
  CatalogEntry* FirstSelected();

  // The commands (browser_window_commands.cpp).
  void OpenCatalog();
  void DeleteSelected();
  void SortBy(int32_t key);
  void ImportDirectory();
  void ImportFile();
  void Search();
  void Preferences();
  void RescaleThumbnails();

  BrowserHost* host_;
  WindowPlacement own_;
  CatalogList catalog_;
  BrowserGrid grid_;
  std::unique_ptr<BrowserThread> thread_;
  std::unique_ptr<Notices> notices_;
  char title_[kCatalogPathLength + 16] = {};
};

}  // namespace vorlan
