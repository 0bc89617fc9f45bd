/*
 * Runs the Browser window: pointer input is turned into content coordinates, matched to an entry
 * through the grid, and acted on, in most cases after the scanner has been ended. Catalog changes
 * come back through the event hook, which refreshes at once on the GUI thread and posts a notice
 * from any other thread. A refresh sorts the entries, renews the title and lays out the grid that
 * drawing and hit testing share. The walks over the entry list here hold the global lock, because
 * the scanner may add entries meanwhile. The scanner has to end before the catalog is cleared or
 * the window goes away.
 */
#include "managers/browser/browser_window.h"

#include <QObject>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "managers/browser/browser_edits.h"
#include "managers/browser/browser_thread.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/key_state_poller.h"
#include "platform/gui/text_fit.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/event_list.h"
#include "platform/os/file_type_hook.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/open_file_hook.h"
#include "platform/os/path.h"
#include "platform/os/text.h"
#include "platform/os/thread.h"
#include "resources/command_ids.h"
#include "scene/documents/document.h"
#include "scene/files/data_stream.h"
#include "scene/files/file_type.h"

namespace vorlan {

namespace {

enum : int32_t {
  kColorBlack = 1,
  kColorWhite = 2,
  kColorGrey192 = 3,
  kColorGrey128 = 8,
  kColorRed = 9,
};


// Bits of Notices::pending, so one atomic can hold both requests at once (1 | 2 = 3).
enum : int32_t { kNoticeRefresh = 1, kNoticeTitle = 2 };

}  // namespace

BrowserPreferences& BrowsePreferences() {
  // Static, so the returned reference stays valid and changes made without an application last for
  // later calls.
  static BrowserPreferences fallback;
  Application* application = GetApplication();
  return application ? application->preferences.browser : fallback;
}

// Calls posted from the scanner to the GUI thread. The context object dies
// with the window, and with it every call not yet run.
struct BrowserWindow::Notices {
  QObject context;
  // Non-zero means a delivery is already queued; it will pick up every bit set before it runs.
  std::atomic<int32_t> pending{0};
  // Guards title alone, which the posting thread writes and the GUI thread reads.
  std::mutex lock;
  char title[kCatalogPathLength + 16] = {};
};

// Movies share the picture type, so a drop target has to look at the entry itself to tell them
// apart.
int32_t BrowserDragType(int32_t kind) {
  switch (kind) {
    case CATALOG_KIND_PICTURE:
    case CATALOG_KIND_MOVIE:
      return BROWSER_DRAG_PICTURE;
    case CATALOG_KIND_SCENE:
      return BROWSER_DRAG_SCENE;
    case CATALOG_KIND_MATERIAL:
      return BROWSER_DRAG_MATERIAL;
    default:
      return 0;
  }
}

void BrowserTitle(const char* catalogName, char* out, int32_t size) {
  if (catalogName && catalogName[0]) {
    std::snprintf(out, size_t(size), "Browser - [%s]", catalogName);
  } else {
    StrCopyBounded(out, "Browser", size);
  }
}

void BrowserProgressTitle(int32_t done, int32_t total, char* out, int32_t size) {
  // An empty job shows 0.0 instead of dividing by zero; 3 of 8 gives 37.5. Working in double also
  // keeps done * 100 from overflowing.
  const double percent = total > 0 ? double(done) * 100.0 / double(total) : 0.0;
  std::snprintf(out, size_t(size), "Browser %.1f %%", percent);
}

// A stopped walk returns the files counted so far, and a null stop lets it run to the end.
int32_t CountFiles(const char* folder, int32_t recurse, bool (*stop)(void* user), void* user) {
  int32_t count = 0;
  WalkFolder(
      folder, recurse, [stop, user] { return stop && stop(user); },
      [&count](const char*, const char*, int64_t) {
        ++count;
        return 1;
      });
  return count;
}

int32_t CountFilesUntilEscape(DialogWindow* window, const char* folder, int32_t recurse) {
  // Nothing else lets input in while the count runs: the poller brings Escape
  // and the quit request; keys typed meanwhile reach their windows after it.
  struct Watch {
    KeyStatePoller poller;
    DialogWindow* window = nullptr;
  } watch;
  watch.window = window;
  return CountFiles(
      folder, recurse,
      [](void* user) {
        auto* w = static_cast<Watch*>(user);
        return w->poller.StopRequested(w->window);
      },
      &watch);
}

BrowserWindow::BrowserWindow(BrowserHost* host, WindowPlacement* record)
    : PlacedManagerWindow(kBrowserTemplate, record ? record : &own_, host),
      host_(host),
      thread_(new BrowserThread(this)),
      notices_(new Notices) {
  catalog_.SetEventHook(
      [](void* user, int32_t level) {
        if (level != kCatalogRefreshEvent) return;
        auto* window = static_cast<BrowserWindow*>(user);
        // The hook runs on whichever thread raised the event. Window calls belong to the GUI
        // thread, so another thread may only leave a notice.
        if (IsGuiThread()) {
          window->Refresh();
        } else {
          window->PostRefresh();
        }
      },
      this);
}

// The scanner holds a pointer to this window, so it ends before anything is torn down. The hook
// also carries this pointer and is removed before the members are destroyed.
BrowserWindow::~BrowserWindow() {
  StopThread();
  Close();
  catalog_.SetEventHook(nullptr, nullptr);
}

void BrowserWindow::Opened() {
  // Emptied so that UpdateTitle finds a difference; a reopened window whose title had not changed
  // would otherwise never get it set.
  title_[0] = 0;
  UpdateTitle();
}

// Never refuses. The scanner ends before Clear, or it could add entries to a catalog that is being
// emptied.
int32_t BrowserWindow::CanClose() {
  StopThread();
  StoreClosed();
  catalog_.Clear();
  return 1;
}

int32_t BrowserWindow::MenuLoop() {
  UpdateTitle();
  return 1;
}

// Does nothing when no scanner is running, so handlers call it without checking first.
void BrowserWindow::StopThread() {
  if (thread_ && thread_->IsRunning()) thread_->End();
}

void BrowserWindow::StartJob(const char* path, int32_t total, int32_t mode, int32_t loadFlags) {
  // The old job ends first, so its settings are not replaced under a running scanner.
  StopThread();
  thread_->SetJob(path, total, mode, loadFlags);
  thread_->Start(true, 0);
}

// --- Entries ---

void BrowserWindow::AddEntry(CatalogEntry* entry) {
  catalog_.Add(entry);
}

void BrowserWindow::SortEntries() {
  catalog_.Sort(BrowsePreferences().sortmode);
}

void BrowserWindow::SelectAll(bool on) {
  GlobalLockGuard lock;
  for (CatalogEntry* e = catalog_.GetFirst(); e; e = e->Next()) e->Select(on);
}

CatalogEntry* BrowserWindow::FirstSelected() {
  GlobalLockGuard lock;
  for (CatalogEntry* e = catalog_.GetFirst(); e; e = e->Next()) {
    if (e->IsSelected()) return e;
  }
  return nullptr;
}

// The index counts entries in list order, the same order Redraw uses to place them, so both must
// change together. BubbleText calls this with the global lock already held, which requires that
// one thread can take it twice.
CatalogEntry* BrowserWindow::EntryAt(int32_t x, int32_t y) {
  GlobalLockGuard lock;
  const int32_t index = grid_.IndexAt(x, y, catalog_.GetCount());
  return index < 0 ? nullptr : catalog_.GetEntry(index);
}

// --- Title, layout and notices ---

void BrowserWindow::UpdateTitle() {
  char title[sizeof title_];
  BrowserTitle(catalog_.name, title, int32_t(sizeof title));
  // MenuLoop calls this repeatedly, so an unchanged title is left alone. Progress titles are
  // stored in title_ too, which is why the catalog title is seen as different and returns after an
  // import.
  if (!IsOpen() || std::strcmp(title, title_) == 0) return;
  StrCopyBounded(title_, title, int32_t(sizeof title_));
  SetTitle(title);
}

void BrowserWindow::GetScrollLayout() {
  Layout();
  lineStepX_ = grid_.stepX;
  lineStepY_ = grid_.stepY;
}

void BrowserWindow::Layout() {
  GlobalLockGuard lock;
  const BrowserPreferences& p = BrowsePreferences();
  // A closed window counts as width 0. The lock covers the preferences and the entry count, so the
  // grid is built from values that belong together.
  grid_ = BrowserGrid::For(IsOpen() ? Width() : 0, p.width, p.height, catalog_.GetCount());
  virtualWidth_ = grid_.contentWidth;
  virtualHeight_ = grid_.contentHeight;
}

void BrowserWindow::Refresh() {
  SortEntries();
  // A running import shows its progress in the title.
  if (!thread_->IsRunning()) UpdateTitle();
  // Without an open window there is nothing to draw, but the grid still has to match the new entry
  // count.
  if (!IsOpen()) {
    Layout();
    return;
  }
  InitValues();
  Invalidate();
}

void BrowserWindow::PostRefresh() {
  Notices* n = notices_.get();
  // Any bit already set means a queued delivery will take this one along: with 2 pending, adding 1
  // gives 3 and no second call.
  if (n->pending.fetch_or(kNoticeRefresh) != 0) return;
  QMetaObject::invokeMethod(&n->context, [this] { DeliverNotices(); }, Qt::QueuedConnection);
}

void BrowserWindow::PostTitle(const char* title) {
  Notices* n = notices_.get();
  {
    // The text is stored before its bit is set, so a delivery that sees the bit finds this title
    // or a newer one.
    std::lock_guard<std::mutex> lock(n->lock);
    StrCopyBounded(n->title, title, int32_t(sizeof n->title));
  }
  if (n->pending.fetch_or(kNoticeTitle) != 0) return;
  QMetaObject::invokeMethod(&n->context, [this] { DeliverNotices(); }, Qt::QueuedConnection);
}

void BrowserWindow::DeliverNotices() {
  Notices* n = notices_.get();
  // Taken and zeroed before the work starts. A notice posted during the work finds 0 and queues
  // its own delivery, so none is lost.
  const int32_t pending = n->pending.exchange(0);
  if (pending & kNoticeTitle) {
    char title[sizeof n->title];
    {
      // Copied out so that the lock is not held while the window sets its title.
      std::lock_guard<std::mutex> lock(n->lock);
      StrCopyBounded(title, n->title, int32_t(sizeof title));
    }
    if (IsOpen()) {
      StrCopyBounded(title_, title, int32_t(sizeof title_));
      SetTitle(title);
    }
  }
  // Comes after the title, so once the scanner has ended the refresh replaces a late progress
  // title with the catalog's.
  if (pending & kNoticeRefresh) Refresh();
}

int32_t BrowserWindow::EventHook(int32_t level, int32_t, int32_t) {
  if (level != kCatalogRefreshEvent) return 0;
  Refresh();
  return 1;
}

// --- Drawing ---

void BrowserWindow::DrawEntry(CatalogEntry* entry, int32_t x, int32_t y) {
  const BrowserPreferences& p = BrowsePreferences();
  const int32_t w = grid_.frameWidth, h = grid_.frameHeight;
  const bool selected = entry->IsSelected();
  // Selection recolours only the outer frame; the inner white and grey edges stay the same.
  SetPenIndex(selected ? kColorRed : kColorGrey192);
  Line(x, y, x + w - 1, y);
  Line(x, y, x, y + h - 1);
  SetPenIndex(selected ? kColorRed : kColorBlack);
  Line(x + 1, y + h - 2, x + w - 2, y + h - 2);
  Line(x + w - 2, y + 1, x + w - 2, y + h - 2);
  SetPenIndex(kColorWhite);
  Line(x + 1, y + 1, x + w - 3, y + 1);
  Line(x + 1, y + 1, x + 1, y + h - 3);
  SetPenIndex(kColorGrey128);
  Line(x + 2, y + h - 3, x + w - 3, y + h - 3);
  Line(x + w - 3, y + 2, x + w - 3, y + h - 3);
  if (entry->thumbnail && entry->thumbnail->pixels) {
    DrawBitmap(entry->thumbnail, x + 7, y + 7, 0, 0, entry->thumbnail->width, entry->thumbnail->height);
  }

  auto measure = [this](const char* text) {
    int32_t tw = 0, th = 0;
    TextExtent(text, &tw, &th);
    return tw;
  };
  char label[kFitTextMax + 1];
  FitText(p.fullPath ? entry->path : entry->name, w - 6, measure, label, "..", 1);
  int32_t textWidth = 0, textHeight = 0;
  TextExtent(label, &textWidth, &textHeight);
  const int32_t bandTop = y + 7 + p.height;
  const int32_t bandHeight = h - 7 - p.height;
  // Centres the label but keeps it at least 4 pixels in. With w = 78, a text 30 wide starts at (78
  // - 30 - 4) / 2 + 2 = 24; one 72 wide would give 3 and is moved to 4.
  const int32_t left = x + std::max(4, (w - textWidth - 4) / 2 + 2);
  const int32_t top = bandTop + (bandHeight - textHeight) / 2;
  SetTextColorIndex(kColorBlack);
  SetBackColorIndex(kColorGrey192);
  // The clip is saved and put back, or the following entries would be cut to this label's band.
  int32_t clipX = 0, clipY = 0, clipW = 0, clipH = 0;
  GetClip(&clipX, &clipY, &clipW, &clipH);
  SetClip(x + 2, bandTop, w - 6, bandHeight);
  DrawTextOpaque(label, left, top, x + w - 4);
  SetClip(clipX, clipY, clipW, clipH);
}

void BrowserWindow::Redraw() {
  BeginOffscreen();
  {
    GlobalLockGuard lock;
    int32_t originX = 0, originY = 0;
    GetOrigin(&originX, &originY);
    // With an origin of -300, a step of 100 and a height of 400, cells from y = 200 to 700 are
    // drawn, so a partly visible top row is included.
    const int32_t top = -originY - grid_.stepY, bottom = -originY + Height();
    int32_t index = 0;
    for (CatalogEntry* e = catalog_.GetFirst(); e; e = e->Next(), ++index) {
      int32_t x = 0, y = 0;
      grid_.CellOrigin(index, &x, &y);
      // Ending the walk here relies on cells never moving up as the index grows.
      if (y > bottom) break;
      if (y >= top) DrawEntry(e, x, y);
    }
  }
  BlitOffscreen();
  EndOffscreen();
}

// --- Input ---

void BrowserWindow::ToContent(int32_t* x, int32_t* y) {
  int32_t originX = 0, originY = 0;
  GetOrigin(&originX, &originY);
  *x -= originX;
  *y -= originY;
}

void BrowserWindow::MouseDown(int32_t x, int32_t y, int32_t button) {
  if (button != 1) return;
  ToContent(&x, &y);
  CatalogEntry* entry = EntryAt(x, y);
  if (entry) StopThread();
  if (!KeyStateDown(VK_SHIFT)) SelectAll(false);
  if (entry) {
    GlobalLockGuard lock;
    // Without Shift everything was just deselected, so the click always selects; with Shift it
    // toggles this entry and keeps the others.
    entry->Select(!entry->IsSelected());
  }
  Invalidate();
}

int32_t BrowserWindow::RightClickQuery(int32_t x, int32_t y, int32_t, int32_t* index) {
  ToContent(&x, &y);
  CatalogEntry* entry = EntryAt(x, y);
  if (!entry) return 0;
  StopThread();
  if (!KeyStateDown(VK_SHIFT)) SelectAll(false);
  // Selects rather than toggles, so the menu always has the clicked entry among its targets.
  entry->Select(true);
  Invalidate();
  if (index) *index = kBrowserContextMenu;
  return 1;
}

int32_t BrowserWindow::BubbleText(int32_t x, int32_t y, char* text) {
  ToContent(&x, &y);
  // The scanner is left running here, so the lock is held until the description has been copied.
  // The caller's buffer must hold kCatalogPathLength characters.
  GlobalLockGuard lock;
  CatalogEntry* entry = EntryAt(x, y);
  if (!entry || !entry->description[0]) return 0;
  StrCopyBounded(text, entry->description, kCatalogPathLength);
  return 1;
}

void BrowserWindow::DoubleClick(int32_t x, int32_t y) {
  ToContent(&x, &y);
  CatalogEntry* entry = EntryAt(x, y);
  // An entry that Shift has just toggled off does not open.
  if (!entry || !entry->IsSelected()) return;
  StopThread();
  OpenEntry(entry);
}

// The data handed out is the catalog's own entry, not a copy, so it is valid only while the
// catalog keeps that entry.
int32_t BrowserWindow::DragStart(int32_t x, int32_t y, int32_t* type, void** data) {
  ToContent(&x, &y);
  CatalogEntry* entry = EntryAt(x, y);
  if (!entry) return 0;
  StopThread();
  *type = BrowserDragType(entry->kind);
  *data = entry;
  return 1;
}

int32_t BrowserWindow::KeyDown(int32_t key) {
  if (key == VK_BACK || key == VK_DELETE) {
    StopThread();
    Command(command_ids::kDelete);
  } else if (key == VK_ESCAPE) {
    StopThread();
  } else {
    // A command of the Browser's own ends the scanner first (Command).
    CommandForKey(key);
  }
  SetMouseCursor(MOUSE_ARROW);
  return 1;
}

// --- Opening entries ---

void BrowserWindow::OpenEntry(CatalogEntry* entry) {
  char path[kMaxPath];
  entry->GetPath(path, 1, catalog_.folder);
  switch (entry->kind) {
    case CATALOG_KIND_PICTURE: {
      Bitmap picture;
      if (picture.Load(path, 0, nullptr) >= 1) ShowPictureInOutput(&picture, path);
      break;
    }
    case CATALOG_KIND_MOVIE:
      if (host_) host_->OpenMovie(path);
      break;
    case CATALOG_KIND_SCENE:
      OpenFileByType(path, OPEN_BY_USER);
      break;
    case CATALOG_KIND_MATERIAL:
      OpenMaterialEntry(path);
      break;
    default:
      break;
  }
}

void BrowserWindow::OpenMaterialEntry(const char* path) {
  Document* active = ActiveDocument();
  FileTypeHook* hook = FindFileType(path, FILE_MASK_SCENE);
  // Without an active document or a scene file type for the path, nothing is inserted and the
  // cursor stays as it was.
  if (!active || !hook || hook->kind != FILE_KIND_SCENE) return;
  SetMouseCursor(MOUSE_BUSY);
  InsertFirstMaterialOfFile(active, path, hook, this);
  SetMouseCursor(MOUSE_ARROW);
}

}  // namespace vorlan
