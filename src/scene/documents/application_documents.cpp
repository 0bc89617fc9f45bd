// The application's open documents, the main window's title and Window menu, and
// opening a file by its kind.
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/gui/dialog_window.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/value_dialog.h"
#include "platform/gui/window_frames.h"
#include "platform/os/event_list.h"
#include "platform/os/file_system.h"
#include "platform/os/hook.h"
#include "platform/os/memory.h"
#include "platform/os/open_file_hook.h"
#include "platform/os/path.h"
#include "platform/os/programs.h"
#include "platform/os/prompt.h"
#include "platform/os/res_string.h"
#include "platform/os/startup.h"
#include "platform/os/text.h"
#include "platform/os/thread.h"
#include "scene/documents/application.h"
#include "scene/script_hook.h"
#include "scene/script_plugin.h"
#include "scene/documents/document.h"
#include "scene/documents/document_list.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type.h"
#include "scene/files/file_type_hook.h"
#include "scene/list_node.h"
#include "script/script_engine.h"

namespace vorlan {
namespace {

constexpr int32_t kLogoPicture = 238;
constexpr int32_t kNewDocumentTag = 239862;
constexpr int32_t kOpenedDocumentTag = 2398762;
constexpr int32_t kUnknownFormatString = 100;
constexpr int32_t kPathTooLongString = 6284;
constexpr int32_t kUntitledString = 6028;
constexpr int32_t kAlreadyOpenString = 6287;
constexpr int32_t kScriptRefusedString = 6296;
constexpr int32_t kTitleLength = 256;
// With 20000 as the first id this gives 100 menu places; documents after the hundredth get no
// item.
constexpr int32_t kWindowMenuLastId = 20099;

// Both live for the whole run: the counter never goes back.
int32_t untitledCounter = 1;
char cachedTitle[kTitleLength] = {};

DocumentList* Documents() {
  Application* application = GetApplication();
  return application ? application->documents : nullptr;
}

DialogWindow* MainWindow() {
  Application* application = GetApplication();
  return application ? application->mainWindow : nullptr;
}

void StopDrawing() {
  Application* application = GetApplication();
  if (application) application->stopDrawing.Call();
}

// Writes into the document's own name buffer and moves the counter on, so no number is used twice:
// at 3 the name ends in 3 and the next document gets 4.
void NameUntitled(Document* document) {
  std::snprintf(document->GetName(), kDocumentPathLength, "%s %d", GetResString(kUntitledString),
                untitledCounter);
  ++untitledCounter;
}

// A default camera does not count as content, so a document fresh from NewDocumentWithCamera is
// still empty. The changed mark alone is enough to keep one.
int32_t IsEmpty(Document* document) {
  return !document->GetFirstObject() && !document->GetFirstMaterial() && !document->IsChanged();
}

// Null when the document or its camera cannot be made; a document left without a camera is deleted
// here. The result is in no list yet, so the caller must add or delete it.
Document* NewDocumentWithCamera(int32_t tag) {
  Document* document = new (tag) Document();
  if (!document) return nullptr;
  if (!document->CreateDefaultCamera()) {
    document->Delete(1);
    return nullptr;
  }
  return document;
}

// Fills the new document before it joins the list, so a cancelled question or a failed load leaves
// the open documents as they were.
int32_t OpenScene(const char* path, FileTypeHook* hook, DialogWindow* window) {
  Document* document = NewDocumentWithCamera(kOpenedDocumentTag);
  if (!document) return 0;
  int32_t untitled = 0;
  if (CheckDocumentAlreadyOpen(document, window, path, &untitled)) {
    // After a No the name stays empty, which makes AddDocument give the document an untitled one.
    if (!untitled) SplitPath(path, document->GetDirectory(), document->GetName());
    if (LoadThroughHook(path, hook, window, document, 1)) {
      GetFileSelectDirs().SetAll(path);
      AddDocument(document);
      return 1;
    }
  }
  // Reached after a cancel or a failed load. The document never joined the list, so nothing else
  // would free it.
  document->Delete(1);
  return 1;
}

int32_t OpenPreferences(const char* path, FileTypeHook* hook, DialogWindow* window) {
  // After a failed load no window is told to apply a layout.
  if (!LoadThroughHook(path, hook, window, ActiveDocument(), 1)) return 0;
  DistributePreferences();
  return 1;
}

int32_t OpenCatalog(const char* path, FileTypeHook* hook, DialogWindow* window) {
  return LoadThroughHook(path, hook, window, nullptr, 1);
}

}  // namespace

Application::Application() = default;

Application::~Application() {
  // The three lists belong to the application. The main window and the layout windows are only
  // pointed at and are left alone.
  if (documents) documents->Delete(1);
  // Hooks name the plug-ins' engines, so they go first.
  if (hooks) hooks->Delete(1);
  if (plugins) plugins->Delete(1);
}

int32_t Application::LoadLogoPicture() {
  return logo.LoadResource(kLogoPicture) > 0 ? 1 : 0;
}

int32_t OptionDialogsOn() {
  Application* application = GetApplication();
  // The || binds before the ?:, so this reads as (no application or switch on) ? 1 : 0.
  return !application || application->optionDialogs ? 1 : 0;
}

void DrawIconCell(DialogWindow* window, int32_t x, int32_t y, int32_t cellX, int32_t cellY) {
  Application* application = GetApplication();
  if (!window || !application) return;
  // cellX and cellY are handed on as they are, not multiplied by kIconCellSize.
  application->logo.BlitPart(window, x, y, cellX, cellY, kIconCellSize, kIconCellSize);
}

namespace {
Hook<ShowPictureHook> showPictureHook;
}  // namespace

ShowPictureHook SetShowPictureHook(ShowPictureHook hook) { return showPictureHook.Set(hook); }

int32_t ShowPictureInOutput(Bitmap* picture, const char* path) {
  return picture ? showPictureHook.CallOr(0, picture, path) : 0;
}

void DistributePreferences() {
  Application* application = GetApplication();
  if (!application) return;
  // Places stored on another desktop come back onto this one's screens.
  constexpr int32_t kMaxScreens = 16;
  ScreenRect areas[kMaxScreens];
  // The inner call fills areas before FitToAreas starts, and its result tells how many entries
  // count. Fitting comes before the loop so that the windows apply places already corrected.
  application->layouts.FitToAreas(areas, GetScreenAreas(areas, kMaxScreens));
  for (LayoutWindow* window : application->layoutWindows) {
    if (window) window->ApplyLayout();
  }
}

void StoreAllLayouts() {
  Application* application = GetApplication();
  if (!application) return;
  for (LayoutWindow* window : application->layoutWindows) {
    if (window) window->StoreLayout();
  }
}

Document* Application::GetFirstDocument() const {
  return documents ? documents->GetFirst() : nullptr;
}

int32_t Application::GetDocumentCount() const {
  int32_t count = 0;
  for (Document* d = GetFirstDocument(); d; d = d->GetNext()) ++count;
  return count;
}

Document* Application::GetDocument(int32_t n) const {
  Document* d = GetFirstDocument();
  while (d && n-- > 0) d = d->GetNext();
  // The test that ends the walk still lowers n. For n = 1 with two documents, n goes 1, 0, -1 and
  // d is the second one. For n = 2 the list runs out first and d is null.
  return n < 0 ? d : nullptr;
}

OpenFileHook InstallDocumentOperations() {
  Application* application = GetApplication();
  if (!application) return nullptr;
  // An existing list is kept, so a repeated call does not lose the open documents.
  if (!application->documents) application->documents = new (kNewDocumentTag) DocumentList();
  return SetOpenFileHook(&Application::OpenFileByType);
}

Document* ActiveDocument() {
  DocumentList* list = Documents();
  for (Document* d = list ? list->GetFirst() : nullptr; d; d = d->GetNext()) {
    if (d->GetFlags() & NODE_ACTIVE_DOCUMENT) return d;
  }
  return nullptr;
}

void AddDocument(Document* document) {
  DocumentList* list = Documents();
  if (!document || !list) return;
  StopDrawing();
  EnterGlobalLock();
  // An untouched empty document gives way to the new one.
  Document* active = ActiveDocument();
  // The document being added is spared even when it already carries the active mark.
  if (active && active != document && IsEmpty(active)) active->Delete(1);
  // Only an empty name is filled, so an opened file keeps its own. It must happen before
  // ActivateDocument, which copies the names into the menu and the title.
  if (!document->GetName()[0]) NameUntitled(document);
  list->Append(document);
  ActivateDocument(document);
  MemCompact();
  LeaveGlobalLock();
}

void ActivateDocument(Document* document) {
  DocumentList* list = Documents();
  for (Document* d = list ? list->GetFirst() : nullptr; d; d = d->GetNext()) {
    // Every mark is cleared before one is set, so at most one document in the list is active.
    d->SetFlags(d->GetFlags() & ~NODE_ACTIVE_DOCUMENT);
  }
  if (document) document->SetFlags(document->GetFlags() | NODE_ACTIVE_DOCUMENT);
  // The menu ticks the marked document, so it is rebuilt after the flags have changed.
  RebuildWindowMenu();
  if (document) {
    StopDrawing();
    PostEvent(ALL_CHANGED, 2, 0);
  }
  UpdateWindowTitle();
}

int32_t CloseDocument(Document* document) {
  DocumentList* list = Documents();
  if (!document || !list) return 0;
  StopDrawing();
  EnterGlobalLock();
  // The check below relies on Delete taking the document out of the list: GetFirst then answers
  // null exactly when the last one was closed.
  document->Delete(1);
  if (!list->GetFirst() && !CreateNewDocument()) {
    LeaveGlobalLock();
    return 0;
  }
  // The first document left becomes the active one, even when the closed one was not active.
  ActivateDocument(list->GetFirst());
  // The lock is left on both ways out, and purging starts only after that.
  LeaveGlobalLock();
  PurgeUnusedResources();
  MemCompact();
  return 1;
}

int32_t CreateNewDocument() {
  char path[kMaxPath];
  JoinPath(path, GetProgramDir(), "New.vlx");
  // Used for comparison only, since AddDocument may delete this document while New.vlx opens. The
  // new one is allocated before that, so the two cannot share an address.
  Document* before = ActiveDocument();
  // Only a document that New.vlx really added is renamed, never the user's own.
  if (FileExists(path) && Application::OpenFileByType(path, OPEN_FROM_PROGRAM_FOLDER) &&
      ActiveDocument() && ActiveDocument() != before) {
    Document* active = ActiveDocument();
    // Opening gave the document the name and folder of New.vlx. Both are replaced, so it no longer
    // points at that file.
    NameUntitled(active);
    active->GetDirectory()[0] = 0;
    // AddDocument built the menu while the old name was still in place. The rebuild refreshes the
    // title too.
    RebuildWindowMenu();
    return 1;
  }
  if (Document* document = NewDocumentWithCamera(kNewDocumentTag)) AddDocument(document);
  return 1;
}

void BuildWindowTitle(char* out, Document* document) {
  // The name is cut at 238 bytes so that the closing bracket and the mark always fit: 13 before
  // it, 238, 1 and 2 make 254, and the ending zero makes 255 of the 256.
  std::snprintf(out, kTitleLength, "Vorlan QM - [%.238s]%s", document->GetName(),
                document->IsChanged() ? " *" : "");
}

void UpdateWindowTitle() {
  // Without an active document the title is a single space.
  char title[kTitleLength] = " ";
  if (Document* active = ActiveDocument()) BuildWindowTitle(title, active);
  // Many operations end here, so a title equal to the last one is not set again.
  if (std::strcmp(title, cachedTitle) == 0) return;
  if (DialogWindow* window = MainWindow()) window->SetTitle(title);
  StrCopyBounded(cachedTitle, title, kTitleLength);
}

void RebuildWindowMenu() {
  DialogWindow* window = MainWindow();
  if (!window) return;
  for (int32_t id = kWindowMenuFirstId; id <= kWindowMenuLastId; ++id) {
    // All 100 places are emptied first; otherwise items of closed documents would stay when the
    // list gets shorter.
    window->SetMenuItem(nullptr, kWindowMenuPopup, -1, id);
  }
  int32_t id = kWindowMenuFirstId;
  // An item's id is 20000 plus the document's position, the counting GetDocument uses: the third
  // document gets 20002.
  for (Document* d = GetApplication()->GetFirstDocument(); d && id <= kWindowMenuLastId; d = d->GetNext(), ++id) {
    window->SetMenuItem(d->GetName(), kWindowMenuPopup, -1, id);
    window->CheckMenuItem(id, (d->GetFlags() & NODE_ACTIVE_DOCUMENT) != 0);
  }
  UpdateWindowTitle();
}

int32_t CheckDocumentAlreadyOpen(Document* document, DialogWindow* window, const char* path,
                                 int32_t* openUntitled) {
  *openUntitled = 0;
  char directory[kMaxPath];
  char name[kMaxPath];
  SplitPath(path, directory, name);
  Application* application = GetApplication();
  for (Document* d = application ? application->GetFirstDocument() : nullptr; d; d = d->GetNext()) {
    // Both folder and name must match byte for byte, so a different spelling of the same path
    // counts as another file. The document being opened is not compared with itself.
    if (d == document || std::strcmp(d->GetDirectory(), directory) != 0 ||
        std::strcmp(d->GetName(), name) != 0) {
      continue;
    }
    // Without a window nobody can be asked, which counts as a cancel.
    const int32_t answer = window ? window->MessageBoxText(GetResString(kAlreadyOpenString),
                                                           PROMPT_YESNOCANCEL | PROMPT_ICONQUESTION)
                                  : ANSWER_CANCEL;
    if (answer == ANSWER_CANCEL) return 0;
    // No opens the file again under an untitled name; Yes leaves the flag at 0, so the second copy
    // carries the same name as the first.
    if (answer == ANSWER_NO) *openUntitled = 1;
    // One question is enough, even when several open documents match.
    break;
  }
  if (window) window->Invalidate();
  return 1;
}

int32_t OpenSceneFile(const char* path) {
  DialogWindow* window = MainWindow();
  if (!path || !path[0] || !window || !FileExists(path)) return 0;
  FileTypeHook* hook = FindFileType(path, FILE_MASK_SCENE);
  if (!hook || hook->kind != FILE_KIND_SCENE) {
    ShowMessage(window, kUnknownFormatString);
    return 0;
  }
  return OpenScene(path, hook, window);
}

int32_t Application::OpenFileByType(const char* path, int32_t origin) {
  DialogWindow* window = MainWindow();
  if (!path || !path[0] || !window) return 0;
  // A path longer than the program's path buffers would open a wrong file once
  // cut: it is refused, naming its start.
  if (std::strlen(path) >= size_t(kDocumentPathLength)) {
    // A path of exactly kDocumentPathLength characters is refused as well, because its ending zero
    // would not fit.
    ShowMessage(window, kPathTooLongString, path);
    return 0;
  }
  if (!FileExists(path)) return 0;
  FileTypeHook* hook = FindFileType(path, 0xff);
  if (!hook) {
    ShowMessage(window, kUnknownFormatString);
    return 0;
  }
  switch (hook->kind) {
    case FILE_KIND_PICTURE: {
      // The picture ends with this case, so the output hook must take what it needs before it
      // returns.
      Bitmap picture;
      return LoadThroughHook(path, hook, window, &picture, 1) && ShowPictureInOutput(&picture, path);
    }
    case FILE_KIND_MOVIE:
      OpenWithShell(path);
      // The movie is handed to the shell and no document is made; the answer does not depend on
      // what the shell did.
      return 1;
    case FILE_KIND_SCENE:
      return OpenScene(path, hook, window);
    case FILE_KIND_PREFERENCES:
      return OpenPreferences(path, hook, window);
    case FILE_KIND_SCRIPT:
      // A path that did not come from the user's own Open is data only.
      if (origin != OPEN_BY_USER) {
        ShowMessage(window, kScriptRefusedString, path);
        return 0;
      }
      return LoadPlugin(path, kPluginEngineKind);
    case FILE_KIND_CATALOG:
      return OpenCatalog(path, hook, window);
    default:
      return 1;
  }
}

}  // namespace vorlan
