#pragma once
// The Browser's scanner: imports one file or a folder into the catalog and
// re-renders thumbnails, on a thread of its own. It touches no window: entries
// go into the list under the global lock, titles and refreshes are posted.
#include <cstdint>
#include <functional>

#include "managers/browser/catalog_entry.h"
#include "platform/os/thread.h"

namespace vorlan {

class Bitmap;
class BrowserWindow;
class Document;
struct FileTypeHook;

enum : int32_t {
  BROWSER_JOB_FILE = 0,
  BROWSER_JOB_RENDER_ALL = 1,
  BROWSER_JOB_FOLDER = 2,
};

// Draws a document like the editor's views (display mode 2 wireframe, 0
// Gouraud) into a picture; the editor installs it. 1 when drawn.
using ScenePreviewDrawer = int32_t (*)(Document* document, Bitmap* picture, int32_t displayMode, Thread* progress);
ScenePreviewDrawer SetScenePreviewDrawer(ScenePreviewDrawer drawer);

// What a folder walk knows of a file.
struct BrowserFileFacts {
  int64_t size = 0;
};

// A folder walk as the imports make it: the names of each folder in byte
// order, none starting with '.'; with recurse sub-folders are entered (each
// folder once, a linked one never), without it they are visited like files.
// stop is asked before each name and visit called for each file (size 0 when
// unknown); either ends the walk, stop by answering true, visit by answering
// 0. 0 when the walk was ended.
using FolderVisitor = std::function<int32_t(const char* folder, const char* name, int64_t size)>;
int32_t WalkFolder(const char* folder, int32_t recurse, const std::function<bool()>& stop,
                   const FolderVisitor& visit);

// The first 254 bytes of "readme.txt", else "liesmich.txt", in the folder
// (names matched ignoring case) into out (kCatalogPathLength); empty without.
void ReadFolderDescription(const char* folder, char* out);

class BrowserThread : public Thread {
 public:
  explicit BrowserThread(BrowserWindow* window);
  ~BrowserThread() override;

  // Stores the job; the caller starts the thread.
  void SetJob(const char* path, int32_t total, int32_t mode, int32_t loadFlags);
  int32_t Main() override;
  // Also while Escape is held down.
  int32_t TestBreak() override;

  // 0 when stopped.
  int32_t ScanFolder(const char* folder, int32_t* counter);
  // 0 when stopped; a file that is not taken is skipped (1).
  int32_t AddFile(const char* folder, const char* name, const BrowserFileFacts* facts, int32_t loadFlags,
                  int32_t fromScan);
  // 1 when the entry got its thumbnail and facts.
  int32_t MakeThumbnail(CatalogEntry* entry, const char* path, FileTypeHook* hook, const BrowserFileFacts* facts,
                        int32_t loadFlags);
  int32_t RenderEntry(CatalogEntry* entry);
  void RenderAll();

 private:
  int32_t SceneThumbnail(CatalogEntry* entry, const char* path, FileTypeHook* hook, const BrowserFileFacts* facts);
  int32_t DrawScenePreview(Document* document, Bitmap* picture, int32_t mode);

  BrowserWindow* window_;
  int32_t total_ = 0;
  char path_[kCatalogPathLength] = {};
  int32_t loadFlags_ = 0;
  int32_t mode_ = BROWSER_JOB_FILE;
  // The description of the folder last asked for.
  char descriptionFolder_[kCatalogPathLength * 4] = {};
  char description_[kCatalogPathLength] = {};
};

}  // namespace vorlan
