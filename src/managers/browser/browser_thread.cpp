/*
 * Turns files on disk into catalog entries, away from the GUI thread. Main chooses the job: a
 * folder job walks the names and passes each file to AddFile, which finds the format hook, has
 * MakeThumbnail load and scale the content, adds the folder's description and hands the entry to
 * the window. Re-rendering uses the same MakeThumbnail with null facts, so stored sizes are kept.
 * TestBreak is asked between steps, and a stop travels back as 0 through AddFile and the walk.
 * Whatever the job, Main ends with a sort and a refresh.
 */
#include "managers/browser/browser_thread.h"

#include <dirent.h>
#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "managers/browser/browser_window.h"
#include "managers/browser/render_scene_preview.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/key_state.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/file_type_hook.h"
#include "platform/os/hook.h"
#include "platform/os/memory.h"
#include "platform/os/path.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "render/render_job.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type.h"
#include "scene/material.h"

namespace vorlan {

namespace {

constexpr int32_t kTemporaryDocumentTag = 11;
constexpr int32_t kCalculatingThumbnails = 6502;
// Only the start of a description file is read, whatever its size.
constexpr int32_t kDescriptionBytes = 254;
constexpr int32_t kAllKinds = FILE_MASK_PICTURE | FILE_MASK_MOVIE | FILE_MASK_SCENE;
constexpr int32_t kUnchangedBrightness = 256;

// The two numberings differ: preview 0 is display mode 2 (wireframe) and preview 1 is display mode
// 0 (Gouraud). DrawScenePreview translates between them.
enum : int32_t { kPreviewWireframe = 0, kPreviewGouraud = 1, kPreviewRaytracer = 2 };
enum : int32_t { kDisplayGouraud = 0, kDisplayWireframe = 2 };

Hook<ScenePreviewDrawer> g_drawer;

// The names of a folder in byte order, so a walk visits them the same way each time.
std::vector<std::string> FolderNames(const char* folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder);
  // A folder that cannot be opened yields no names, so a walk passes over it as if it were empty.
  if (!dir) return names;
  while (dirent* d = readdir(dir)) names.emplace_back(d->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// The picture the material file shows: its preview, made when missing.
Bitmap* MaterialPreview(Document* document, Material* material) {
  if (!material->GetPreview()) RenderMaterialPreviews(document, 0);
  // Can still be null when no preview could be made; the caller checks.
  return material->GetPreview();
}

void FreeTemporary(Document* document) {
  delete document;
  MemCompact();
  // A scan loads and drops one document after another; this returns the freed heap to the system
  // between them.
  malloc_trim(0);
}

// Folders entered in one walk (device, inode): a link back is not followed.
using VisitedFolders = std::vector<std::pair<dev_t, ino_t>>;

int32_t WalkFrom(const char* folder, int32_t recurse, const std::function<bool()>& stop,
                 const FolderVisitor& visit, VisitedFolders* visited) {
  struct stat self {};
  // Only 0 ends the whole walk, so a folder that cannot be examined, or was already entered,
  // counts as done.
  if (stat(folder, &self) != 0) return 1;
  const std::pair<dev_t, ino_t> id{self.st_dev, self.st_ino};
  if (std::find(visited->begin(), visited->end(), id) != visited->end()) return 1;
  visited->push_back(id);
  for (const std::string& name : FolderNames(folder)) {
    if (stop && stop()) return 0;
    if (name[0] == '.') continue;
    char path[kMaxPath];
    JoinPath(path, folder, name.c_str());
    // lstat describes the name itself and stat what it points to; both are needed to tell a linked
    // folder from a real one. For a dangling link stat fails and st stays zero, so it is visited
    // as a file of size 0.
    struct stat link = {};
    struct stat st = {};
    if (lstat(path, &link) != 0) continue;
    const bool isFolder = stat(path, &st) == 0 && S_ISDIR(st.st_mode);
    if (isFolder && recurse) {
      // A linked folder may lead back up the tree: it is not entered.
      if (!S_ISLNK(link.st_mode) && !WalkFrom(path, recurse, stop, visit, visited)) return 0;
      continue;
    }
    if (!visit(folder, name.c_str(), int64_t(st.st_size))) return 0;
  }
  return 1;
}

}  // namespace

int32_t WalkFolder(const char* folder, int32_t recurse, const std::function<bool()>& stop,
                   const FolderVisitor& visit) {
  VisitedFolders visited;
  return WalkFrom(folder, recurse, stop, visit, &visited);
}

ScenePreviewDrawer SetScenePreviewDrawer(ScenePreviewDrawer drawer) {
  return g_drawer.Set(drawer);
}

void ReadFolderDescription(const char* folder, char* out) {
  out[0] = 0;
  // The wanted names form the outer loop, so "readme.txt" wins wherever the two sort in the
  // folder.
  for (const char* wanted : {"readme.txt", "liesmich.txt"}) {
    for (const std::string& name : FolderNames(folder)) {
      if (StrCompareNoCase(name.c_str(), wanted) != 0) continue;
      char path[kMaxPath];
      JoinPath(path, folder, name.c_str());
      FILE* file = std::fopen(path, "rb");
      // A file that cannot be opened does not end the search; the next matching name is tried.
      if (!file) continue;
      const size_t read = std::fread(out, 1, kDescriptionBytes, file);
      std::fclose(file);
      // At most 254 bytes were read, so the terminator lands at index 254 at the latest and out
      // needs 255 bytes.
      out[read] = 0;
      return;
    }
  }
}

BrowserThread::BrowserThread(BrowserWindow* window) : window_(window) {
  // Raytraced thumbnails run a render job in this thread.
  SetStackBytes(kRenderStackBytes);
}

BrowserThread::~BrowserThread() {
  // The thread must end here, not in the base destructor: Main uses this class's fields and its
  // TestBreak, which are gone by then.
  End();
}

// Main reads these fields without a lock, so set them only while the thread is not running.
void BrowserThread::SetJob(const char* path, int32_t total, int32_t mode, int32_t loadFlags) {
  StrCopyBounded(path_, path ? path : "", kCatalogPathLength);
  total_ = total;
  mode_ = mode;
  loadFlags_ = loadFlags;
}

int32_t BrowserThread::TestBreak() {
  if (Thread::TestBreak()) return 1;
  return KeyStateDown(VK_ESCAPE) ? 1 : 0;
}

int32_t BrowserThread::Main() {
  // Forgets the folder of the last job, so a description file changed since then is read again.
  descriptionFolder_[0] = 0;
  if (mode_ == BROWSER_JOB_FILE) {
    char folder[kMaxPath], name[kMaxPath];
    SplitPath(path_, folder, name);
    struct stat st {};
    BrowserFileFacts facts;
    if (stat(path_, &st) == 0) facts.size = st.st_size;
    // With fromScan 0 the mask stays open, so a picture or movie is taken even when its preference
    // is off. A scene still needs the scenes preference, which SceneThumbnail checks.
    AddFile(folder, name, &facts, loadFlags_, 0);
  } else if (mode_ == BROWSER_JOB_RENDER_ALL) {
    RenderAll();
  } else if (mode_ == BROWSER_JOB_FOLDER) {
    char title[64];
    BrowserProgressTitle(0, total_, title, sizeof title);
    window_->PostTitle(title);
    int32_t counter = 0;
    ScanFolder(path_, &counter);
    // Posted after a stopped walk too, so no percentage is left standing.
    window_->PostTitle("Browser");
  }
  window_->SortEntries();
  window_->PostRefresh();
  return 1;
}

int32_t BrowserThread::ScanFolder(const char* folder, int32_t* counter) {
  return WalkFolder(
      folder, BrowsePreferences().rekursion, [this] { return TestBreak() != 0; },
      [this, counter](const char* in, const char* name, int64_t size) {
        // Counts before the file is tried, so skipped files also move the percentage: with 4 names
        // the titles step by 25 % even if one of them gives no entry.
        ++*counter;
        BrowserFileFacts facts;
        facts.size = size;
        if (!AddFile(in, name, &facts, loadFlags_, 1)) return 0;
        char title[64];
        BrowserProgressTitle(*counter, total_, title, sizeof title);
        window_->PostTitle(title);
        return 1;
      });
}

// Builds the entry privately and lists it only when complete, so the window never sees a
// half-filled one.
int32_t BrowserThread::AddFile(const char* folder, const char* name, const BrowserFileFacts* facts,
                               int32_t loadFlags, int32_t fromScan) {
  if (!name[0] || name[0] == '.') return 1;
  // The whole name finds the file; only the stored name is cut.
  char path[kMaxPath];
  JoinPath(path, folder, name);
  const BrowserPreferences preferences = BrowsePreferences();
  int32_t mask = kAllKinds;
  if (fromScan) {
    mask = (preferences.pictures ? FILE_MASK_PICTURE : 0) | (preferences.movies ? FILE_MASK_MOVIE : 0) |
           (preferences.scenes ? FILE_MASK_SCENE : 0);
  }
  FileTypeHook* hook = FindFileType(path, mask);
  if (!hook) return 1;
  if (TestBreak()) return 0;
  auto* entry = new (kCatalogEntryMemoryTag) CatalogEntry();
  if (!entry) return 1;
  entry->SetPath(path, preferences.relativePath, window_->GetCatalog()->folder);
  entry->thumbnail = new (std::nothrow) Bitmap();
  // The order matters: the bitmap must exist before MakeThumbnail scales into it, and the last
  // TestBreak drops an entry whose loading was interrupted.
  if (!entry->thumbnail || entry->thumbnail->Init(preferences.width, preferences.height, 24) != 1 ||
      !MakeThumbnail(entry, path, hook, facts, loadFlags) || TestBreak()) {
    delete entry;
    // A bad file answers 1 and the walk goes on; only a stop answers 0.
    return TestBreak() ? 0 : 1;
  }
  // Files of one folder arrive one after another, so its description is read once and reused until
  // the folder changes.
  if (std::strcmp(descriptionFolder_, folder) != 0) {
    StrCopyBounded(descriptionFolder_, folder, int32_t(sizeof descriptionFolder_));
    ReadFolderDescription(folder, description_);
  }
  StrCopyBounded(entry->description, description_, kCatalogPathLength);
  window_->AddEntry(entry);
  window_->PostRefresh();
  return 1;
}

int32_t BrowserThread::MakeThumbnail(CatalogEntry* entry, const char* path, FileTypeHook* hook,
                                     const BrowserFileFacts* facts, int32_t) {
  if (hook->kind == FILE_KIND_SCENE) return SceneThumbnail(entry, path, hook, facts);
  if (hook->kind != FILE_KIND_PICTURE && hook->kind != FILE_KIND_MOVIE) return 0;
  Bitmap picture;
  // A hook may report success without delivering pixels; such a file is refused as well.
  if (!LoadThroughHook(path, hook, nullptr, &picture, 0) || !picture.pixels) return 0;
  picture.ScaleInto(entry->thumbnail, kUnchangedBrightness, true);
  if (facts) {
    // The stored size is 32 bits wide: a file of 3 GiB is entered as 2147483647.
    entry->fileSize = int32_t(std::min<int64_t>(facts->size, INT32_MAX));
    entry->width = picture.width;
    entry->height = picture.height;
    entry->depth = picture.depth;
    entry->kind = hook->kind == FILE_KIND_PICTURE ? CATALOG_KIND_PICTURE : CATALOG_KIND_MOVIE;
  }
  return 1;
}

// Loads the scene into a document of its own, draws it and frees it again on each path out after
// its creation.
int32_t BrowserThread::SceneThumbnail(CatalogEntry* entry, const char* path, FileTypeHook* hook,
                                      const BrowserFileFacts* facts) {
  const BrowserPreferences preferences = BrowsePreferences();
  if (!preferences.scenes) return 0;
  auto* document = new (kTemporaryDocumentTag) Document();
  if (!document) return 0;
  if (!document->CreateDefaultCamera() || TestBreak() || !LoadThroughHook(path, hook, nullptr, document, 0)) {
    FreeTemporary(document);
    return 0;
  }
  char folder[kMaxPath], name[kMaxPath];
  SplitPath(path, folder, name);
  StrCopyBounded(document->GetDirectory(), folder, kCatalogPathLength);
  StrCopyBounded(document->GetName(), name, kCatalogPathLength);
  if (facts) {
    entry->fileSize = int32_t(std::min<int64_t>(facts->size, INT32_MAX));
    entry->width = entry->height = entry->depth = 0;
  }
  int32_t done = 0;
  Material* material = document->GetFirstMaterial();
  // No object and exactly one material makes it a material file; with two materials, or none, it
  // is treated as a scene.
  if (!document->GetFirstObject() && material && !material->GetNext()) {
    if (Bitmap* preview = MaterialPreview(document, material)) {
      preview->ScaleInto(entry->thumbnail, kUnchangedBrightness, true);
    }
    entry->kind = CATALOG_KIND_MATERIAL;
    done = 1;
  } else {
    const int32_t mode = preferences.rendermode;
    // Drawn larger and scaled down to smooth the lines: an 80 by 60 thumbnail is drawn at 160 by
    // 120 in wireframe and 240 by 180 in Gouraud. The raytracer draws at final size.
    const int32_t factor = mode == kPreviewWireframe ? 2 : mode == kPreviewGouraud ? 3 : 1;
    Bitmap picture;
    if (picture.Init(factor * preferences.width, factor * preferences.height, 24) == 1 &&
        DrawScenePreview(document, &picture, mode)) {
      picture.ScaleInto(entry->thumbnail, kUnchangedBrightness, true);
      entry->kind = CATALOG_KIND_SCENE;
      done = 1;
    }
  }
  // Only now, because a material's preview belongs to the document and has to be scaled first.
  FreeTemporary(document);
  return done;
}

int32_t BrowserThread::DrawScenePreview(Document* document, Bitmap* picture, int32_t mode) {
  if (mode == kPreviewRaytracer) {
    return RenderScenePreview(document, picture->width, picture->height, picture, window_, this);
  }
  picture->Clear(192, 192, 192);
  // Gouraud drawing needs depth values; without memory for them the scene gets no thumbnail and
  // the file is skipped.
  if (mode == kPreviewGouraud && !picture->AddZBuffer()) return 0;
  // Without the editor's drawing the preview stays a plain picture.
  g_drawer.CallOr(0, document, picture,
                  mode == kPreviewGouraud ? kDisplayGouraud : kDisplayWireframe, this);
  return 1;
}

// On failure the entry keeps its old thumbnail and kind, since only scratch has been changed.
int32_t BrowserThread::RenderEntry(CatalogEntry* entry) {
  char path[kMaxPath];
  entry->GetPath(path, 1, window_->GetCatalog()->folder);
  FileTypeHook* hook = FindFileType(path, kAllKinds);
  if (!hook) return 0;
  // Built aside and swapped in under the lock: the window may be drawing the old one.
  const BrowserPreferences preferences = BrowsePreferences();
  CatalogEntry scratch;
  scratch.kind = entry->kind;
  scratch.thumbnail = new (std::nothrow) Bitmap();
  if (!scratch.thumbnail || scratch.thumbnail->Init(preferences.width, preferences.height, 24) != 1 ||
      !MakeThumbnail(&scratch, path, hook, nullptr, loadFlags_)) {
    return 0;
  }
  // Declared after scratch and so released before it: scratch, now holding the old thumbnail, is
  // destroyed outside the lock.
  GlobalLockGuard lock;
  std::swap(entry->thumbnail, scratch.thumbnail);
  entry->kind = scratch.kind;
  return 1;
}

void BrowserThread::RenderAll() {
  window_->SetStatusText(GetResString(kCalculatingThumbnails), 1);
  window_->SetProgress(0, 1);
  const int32_t count = window_->GetCatalog()->GetCount();
  int32_t done = 0;
  CatalogEntry* e = window_->GetCatalog()->GetFirst();
  while (e && !TestBreak()) {
    // The result is not looked at: an entry whose file is gone keeps its thumbnail and still
    // counts as done.
    RenderEntry(e);
    ++done;
    // Three entries report 33, 66 and 100. An empty list never enters the loop, so count is not 0
    // here.
    window_->SetProgress(done * 100 / count, 1);
    window_->PostRefresh();
    // A refresh may be sorting the list on the GUI thread.
    GlobalLockGuard lock;
    e = e->Next();
  }
  window_->ClearStatus();
}

}  // namespace vorlan
