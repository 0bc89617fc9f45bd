// The Browser's commands: catalogs, deleting, selecting, sorting, imports,
// search, information and preferences.
#include <cstdio>
#include <new>

#include "managers/browser/browser_dialogs.h"
#include "managers/browser/browser_search.h"
#include "managers/browser/browser_thread.h"
#include "managers/browser/browser_window.h"
#include "managers/browser/catalog_info_dialog.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/file_requester.h"
#include "platform/os/file_type_hook.h"
#include "platform/os/memory.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/open_file_hook.h"
#include "platform/os/path.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "platform/os/thread.h"
#include "platform/os/type_registry.h"
#include "resources/command_ids.h"
#include "scene/files/file_context.h"
#include "scene/files/own_files.h"

namespace vorlan {

namespace {


// Pairs a menu command with the sort key it stores, so a further sort order needs only a row in
// the table below.
struct SortCommand {
  int32_t id;
  int32_t key;
};
constexpr SortCommand kSortCommands[] = {
    {command_ids::kSortByFileName, CATALOG_SORT_NAME},  {command_ids::kSortByFileSize, CATALOG_SORT_FILE_SIZE}, {command_ids::kSortByWidth, CATALOG_SORT_WIDTH},
    {command_ids::kSortByHeight, CATALOG_SORT_HEIGHT}, {command_ids::kSortByColourDepth, CATALOG_SORT_DEPTH},     {command_ids::kSortByMemory, CATALOG_SORT_MEMORY},
};

constexpr int32_t kCountingFiles = 6501;
constexpr int32_t kUnableToWrite = 9;
constexpr int32_t kDirectoryMode = 2004;
constexpr int32_t kLoadFlagSingleFile = 1;
constexpr int32_t kUnchangedBrightness = 256;

}  // namespace

// Ends the scanner before looking at the id, so even a command that is only forwarded stops a
// running import. The sort commands are looked up in their table first; the switch sees the rest.
// The answer is 1 in every case.
int32_t BrowserWindow::Command(int32_t id) {
  StopThread();
  for (const SortCommand& c : kSortCommands) {
    if (c.id == id) {
      SortBy(c.key);
      return 1;
    }
  }
  switch (id) {
    case command_ids::kNewCatalog:
      SetMouseCursor(MOUSE_BUSY);
      catalog_.Clear();
      Refresh();
      SetMouseCursor(MOUSE_ARROW);
      break;
    case command_ids::kOpenCatalog:
      OpenCatalog();
      break;
    case command_ids::kClose:
      Close();
      break;
    case command_ids::kSaveCatalog:
      SaveCatalog(0);
      break;
    case command_ids::kSaveCatalogAs:
      SaveCatalog(1);
      break;
    case command_ids::kDelete:
      DeleteSelected();
      break;
    case command_ids::kSelectAll:
    case command_ids::kBrowserDeselectAll:
      SelectAll(id == command_ids::kSelectAll);
      Invalidate();
      break;
    case command_ids::kRenderAllCatalog:
      StartJob(nullptr, 0, BROWSER_JOB_RENDER_ALL, 0);
      break;
    case command_ids::kImportDirectory:
      ImportDirectory();
      break;
    case command_ids::kImportFile:
      ImportFile();
      break;
    case command_ids::kSearchFor:
      Search();
      break;
    case command_ids::kInfo:
      // Shows the first selected entry in list order; with nothing selected the command does
      // nothing.
      if (CatalogEntry* entry = FirstSelected()) RunCatalogInfoDialog(ActiveDocument(), this, entry);
      break;
    case command_ids::kBrowserPreferences:
      Preferences();
      break;
    default:
      ForwardCommand(id);
      break;
  }
  return 1;
}

void BrowserWindow::OpenCatalog() {
  char path[kSelectPathSize] = {};
  if (!SelectCatalogFile(this, path, 1, nullptr)) return;
  Invalidate();
  SetMouseCursor(MOUSE_BUSY);
  // The catalog loader clears, reads and sorts the catalog, then refreshes.
  OpenFileByType(path, OPEN_BY_USER);
  SetMouseCursor(MOUSE_ARROW);
}

void BrowserWindow::DeleteSelected() {
  {
    GlobalLockGuard lock;
    CatalogEntry* e = catalog_.GetFirst();
    while (e) {
      // Read before Delete, because e may no longer be used to go on afterwards.
      CatalogEntry* next = e->Next();
      if (e->IsSelected()) e->Delete(1);
      e = next;
    }
  }
  // Runs after the lock is released; it closes the gaps in the grid and adjusts the scroll area.
  Refresh();
}

void BrowserWindow::SortBy(int32_t key) {
  SetMouseCursor(MOUSE_BUSY);
  // Stored in the preferences, not just applied once, because every later Refresh sorts by this
  // mode again.
  BrowsePreferences().sortmode = key;
  SortEntries();
  Invalidate();
  SetMouseCursor(MOUSE_ARROW);
}

// Counts the files first, since the scanner needs a total to show its progress as a percentage.
// The chosen path is split and only its folder part is used.
void BrowserWindow::ImportDirectory() {
  char path[kSelectPathSize] = {};
  if (!SelectFileOrDirectory(this, path, kDirectoryMode + 1, nullptr)) return;
  Invalidate();
  char folder[kMaxPath], name[kMaxPath];
  SplitPath(path, folder, name);
  SetMouseCursor(MOUSE_BUSY);
  SetStatusText(GetResString(kCountingFiles), 1);
  const int32_t total = CountFilesUntilEscape(this, folder, BrowsePreferences().rekursion);
  ClearStatus();
  SetMouseCursor(MOUSE_ARROW);
  char title[64];
  BrowserProgressTitle(0, total, title, int32_t(sizeof title));
  // Keeps title_ equal to the shown caption, so a later UpdateTitle sees the difference and brings
  // the catalog title back. Both are set before the job starts, so titles posted by the scanner
  // come after this one.
  StrCopyBounded(title_, title, int32_t(sizeof title_));
  SetTitle(title);
  StartJob(folder, total, BROWSER_JOB_FOLDER, 0);
}

void BrowserWindow::ImportFile() {
  char path[kSelectPathSize] = {};
  if (!SelectAnyFile(this, path, 1, nullptr)) return;
  Invalidate();
  StartJob(path, 1, BROWSER_JOB_FILE, kLoadFlagSingleFile);
}

void BrowserWindow::Search() {
  // A reference to shared search settings, so what the dialog writes there is still present at the
  // next search.
  BrowserSearch& search = GetBrowserSearch();
  if (!RunBrowserSearchDialog(this, &search)) return;
  SelectMatching(&catalog_, search);
  Invalidate();
}

void BrowserWindow::Preferences() {
  // The dialog edits a copy without the lock: the renders and the console go
  // on meanwhile. Only applying it takes the lock.
  BrowserPreferences edited = BrowsePreferences();
  if (!RunBrowsePreferencesDialog(this, &edited)) return;
  bool resized = false;
  {
    GlobalLockGuard lock;
    BrowserPreferences& applied = BrowsePreferences();
    // Compared before the copy below overwrites the old size. Only a new size needs the thumbnails
    // rescaled; other changes are covered by the refresh.
    resized = edited.width != applied.width || edited.height != applied.height;
    applied = edited;
  }
  if (resized) RescaleThumbnails();
  Refresh();
}

// Replaces each thumbnail with one of the size now in the preferences, so those must be applied
// first. The source is the current thumbnail, not the file, so going from 100 to 50 and back to
// 100 does not restore lost detail.
void BrowserWindow::RescaleThumbnails() {
  SetMouseCursor(MOUSE_BUSY);
  const BrowserPreferences& p = BrowsePreferences();
  GlobalLockGuard lock;
  for (CatalogEntry* e = catalog_.GetFirst(); e; e = e->Next()) {
    auto* scaled = new (std::nothrow) Bitmap();
    // When memory runs out the entry keeps its old thumbnail and the walk goes on with the next
    // one.
    if (!scaled || scaled->Init(p.width, p.height, 24) != 1) {
      delete scaled;
      continue;
    }
    if (e->thumbnail && e->thumbnail->pixels) e->thumbnail->ScaleInto(scaled, kUnchangedBrightness, true);
    // The old bitmap is the source of the scaling above, so it is freed only afterwards; the entry
    // then owns the new one.
    delete e->thumbnail;
    e->thumbnail = scaled;
  }
  SetMouseCursor(MOUSE_ARROW);
}

// Returns 0 when the user cancels, when no catalog file type can save, or when writing fails. The
// first two are settled before any entry path is touched, so only a failed write has paths to
// restore.
int32_t BrowserWindow::SaveCatalog(int32_t saveAs) {
  char path[kMaxPath] = {};
  // A catalog without a folder has no place to be written to, so a plain save asks as well.
  const bool ask = saveAs || !catalog_.folder[0];
  if (ask) {
    char chosen[kSelectPathSize] = {};
    if (!SelectCatalogFile(this, chosen, 0, "cat")) return 0;
    StrCopyBounded(path, chosen, kMaxPath);
  } else {
    JoinPath(path, catalog_.folder, catalog_.name);
  }
  Invalidate();
  TypeEntry* type = nullptr;
  if (!TypeRegistry::Find(kCatalogFileHook, &type, 0) || !type || !type->pointer) return 0;
  auto* hook = static_cast<FileTypeHook*>(type->pointer);
  if (!hook->Save) return 0;
  SetMouseCursor(MOUSE_BUSY);
  char folder[kMaxPath], name[kMaxPath];
  SplitPath(path, folder, name);
  // Relative entries are written as seen from the folder the file goes to.
  const CatalogList::FormerPaths former = catalog_.MoveToFolder(folder);
  FileContext context;
  context.mode = 1;
  StrCopyBounded(context.path, path, kFileContextPathLength);
  context.hookUser = hook->user;
  context.progress = this;
  const int32_t result = hook->Save(&context);
  SetMouseCursor(MOUSE_ARROW);
  // The hook answers 0 for success, the reverse of this method's own result.
  if (result != 0) {
    // The catalog keeps its folder, name and entries; the user learns where it failed.
    catalog_.RestorePaths(former);
    char text[kMaxPath + 64];
    std::snprintf(text, sizeof text, "%s|%s", GetResString(kUnableToWrite), path);
    MessageBoxText(text, 0);
    return 0;
  }
  // The catalog takes its new folder and name only after a successful write. A save without asking
  // went to the known place, so nothing changes there.
  if (ask) {
    catalog_.SetCatalogLocation(folder, name);
    UpdateTitle();
  }
  MemCompact();
  return 1;
}

}  // namespace vorlan
