#include "scene/files/file_loading.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/bitmaps/bitmap.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/key_state_poller.h"
#include "platform/gui/value_dialog.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/file_system.h"
#include "platform/os/hook.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/path.h"
#include "platform/os/text.h"
#include "platform/os/thread.h"
#include "platform/os/type_registry.h"
#include "platform/pictures/tiff_module.h"
#include "scene/documents/application.h"
#include "scene/files/catalog_browser.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/files/file_context.h"
#include "scene/files/file_type.h"
#include "scene/files/file_type_hook.h"
#include "scene/object_type_ids.h"
#include "scene/object_walk.h"
#include "scene/remap_table.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

namespace {

constexpr int32_t kTemporaryDocumentTag = 45777734;
constexpr int32_t kOverwriteQuestion = 6270;

// A copy of the file beside it, which the save turns into its backup; held
// stays empty when none could be made.
void HoldPreviousVersion(const char* path, char* held) {
  char backup[kMaxPath];
  if (!BackupPath(path, backup) || std::snprintf(held, kMaxPath, "%s.tmp", backup) >= kMaxPath ||
      !FileCopy(path, held, 1)) {
    held[0] = 0;
  }
}

Hook<MaterialPreviewRenderer> previewRenderer;
std::atomic<CatalogBrowser*> catalogBrowser{nullptr};

struct ResultMessage {
  FileResult code;
  int32_t stringId;
};
constexpr ResultMessage kResultMessages[] = {
    {FILE_RESULT_MEMORY, 5},           {FILE_RESULT_OPEN, 6},
    {FILE_RESULT_CLOSE, 7},            {FILE_RESULT_FORMAT, 100},
    {FILE_RESULT_STRUCTURE, 6495},     {FILE_RESULT_READ, 8},
    {FILE_RESULT_WRITE, 9},            {FILE_RESULT_CHUNK_SIZE, 6344},
    {FILE_RESULT_WRITE_WHILE_READING, 6400}, {FILE_RESULT_READ_WHILE_WRITING, 6399},
    {FILE_RESULT_COMPRESSION, 6505},   {FILE_RESULT_TOO_MANY_OBJECTS, 6540},
};

// Loaded materials get full previews when the preferences ask for them, else
// the quick tinted ones.
int32_t QuickPreviews() {
  const Application* application = GetApplication();
  return application && application->preferences.renderMaterials ? 0 : 1;
}

void ShowLoading(DialogWindow* window, const char* path) {
  if (!window) return;
  char folder[kMaxPath];
  char name[kMaxPath];
  SplitPath(path, folder, name);
  char text[kMaxPath + 32];
  std::snprintf(text, sizeof text, "Loading %s ...", name);
  window->StepBusy();
  window->SetStatusText(text, 1);
}

// The context of one load or save; false when the path does not fit it.
bool SetUpContext(FileContext* context, const char* path, FileTypeHook* hook, Document* document,
                  DialogWindow* window, int32_t mode) {
  // A path cut to fit would name another file.
  if (std::strlen(path) >= size_t(kFileContextPathLength)) return false;
  StrCopyBounded(context->path, path, kFileContextPathLength);
  context->hookUser = hook->user;
  context->document = document;
  context->progress = window;
  context->mode = mode;
  // Scenes and preferences go by the formats' options of the preferences;
  // catalogs (no document) have none.
  context->settings = document ? PreferencesFilterSettings() : nullptr;
  return true;
}

// Evaluates the document frame by frame from 0 up to its current time (included
// or not), then leaves it at that time. Whole frames keep the times exact, and
// Escape ends a long run early.
void EvaluateFrames(Document* document, DialogWindow* window, int32_t includeCurrent) {
  const Time end = document->GetTime();
  const int32_t fps = document->GetFps();
  int64_t last = end.GetFrame(fps);
  Time t;
  if (!includeCurrent && Time::GreaterEqual(t.Set(double(last), fps), end)) --last;
  bool ended = false;
  KeyStatePoller poller;
  for (int64_t frame = 0; frame <= last && !ended; ++frame) {
    const int32_t restricted = includeCurrent && frame == last ? 0 : 1;
    document->SetTime(t.Set(double(frame), fps), 1, 0, restricted, 0);
    if (window) window->SetProgress(int32_t(frame * 100 / (last + 1)), 0);
    // Nothing else lets input in while the frames run: the poller brings
    // Escape and the quit request; keys typed meanwhile reach their windows after it.
    ended = frame < last && poller.StopRequested(window);
  }
  // The document keeps its current time, also after a run that stopped short of it.
  if (ended || (!includeCurrent && last >= 0)) document->SetTime(end, 1, 0, includeCurrent ? 0 : 1, 0);
}

// The load of a scene file into its document, with the steps that follow it.
FileResult LoadScene(const char* path, FileTypeHook* hook, DialogWindow* window, Document* document,
                     int32_t show) {
  FileContext context;
  context.loadObjects = context.loadMaterials = context.loadEnvironment = 1;
  if (!SetUpContext(&context, path, hook, document, window, show)) return FILE_RESULT_OPEN;
  ShowLoading(window, path);
  FileResult result = hook->Load(&context);
  if (result == FILE_RESULT_OK) {
    // Emitters need their history from time 0. The evaluation at the current
    // time runs every track, effects included, since the views show it.
    if (ContainsEmitter(document->GetFirstObject())) EvaluateFrames(document, window, 1);
    else document->SetTime(document->GetTime(), 1, 0, 0, 0);
    if (context.materialsAdded) RenderMaterialPreviews(document, QuickPreviews());
    char* name = document->GetName();
    if (name[0]) {
      char renamed[kMaxPath];
      StrCopyBounded(renamed, name, kMaxPath);
      // An own file keeps its name in any case ("Scene.VLX"): Save writes it
      // back. A foreign file's name with the own suffix may belong to an
      // unrelated file: saving there asks first.
      ApplySuffix(renamed, "vlx");
      if (std::strcmp(renamed, name) != 0) document->SetSavedUnderName(0);
      StrCopyBounded(name, renamed, kDocumentPathLength);
    }
  }
  if (window) window->ClearStatus();
  return result;
}

FileResult LoadCatalog(const char* path, FileTypeHook* hook, DialogWindow* window, int32_t show) {
  FileContext context;
  if (!SetUpContext(&context, path, hook, nullptr, window, show)) return FILE_RESULT_OPEN;
  CatalogBrowser* browser = GetCatalogBrowser();
  if (browser) browser->ClearCatalog();
  ShowLoading(window, path);
  FileResult result = hook->Load(&context);
  if (result == FILE_RESULT_OK && browser) {
    char folder[kMaxPath];
    char name[kMaxPath];
    SplitPath(path, folder, name);
    browser->SetCatalogLocation(folder, name);
    browser->SortEntries();
    browser->SendEvent(kCatalogRefreshEvent, 0, 0);
  }
  if (window) window->ClearStatus();
  return result;
}

FileResult LoadByKind(const char* path, FileTypeHook* hook, DialogWindow* window, void* target, int32_t show) {
  switch (hook->kind) {
    case FILE_KIND_PICTURE:
    case FILE_KIND_MOVIE:
      if (!target) return FILE_RESULT_FORMAT;
      if (static_cast<Bitmap*>(target)->Load(path, 0, nullptr) >= 1) return FILE_RESULT_OK;
      // A known format with an unknown compression is no unknown format.
      return TiffCompressionUnsupported(path) ? FILE_RESULT_COMPRESSION : FILE_RESULT_FORMAT;
    case FILE_KIND_SCENE:
      if (!hook->Load || !target) return FILE_RESULT_FORMAT;
      return LoadScene(path, hook, window, static_cast<Document*>(target), show);
    case FILE_KIND_PREFERENCES: {
      if (!hook->Load || !target) return FILE_RESULT_FORMAT;
      FileContext context;
      context.loadObjects = context.loadMaterials = context.loadEnvironment = 1;
      if (!SetUpContext(&context, path, hook, static_cast<Document*>(target), window, show)) {
        return FILE_RESULT_OPEN;
      }
      return hook->Load(&context);
    }
    case FILE_KIND_CATALOG:
      if (!hook->Load) return FILE_RESULT_FORMAT;
      return LoadCatalog(path, hook, window, show);
    default:
      return FILE_RESULT_OK;
  }
}

// Moves the first-level objects of the source in front of the target's, in
// their order; the first becomes the active object.
// Each object is recorded before it goes in, so that its undo gives the
// activity back to the target's own active object, found once.
void MoveObjects(Document* source, Document* target) {
  SceneObject* first = source->GetFirstObject();
  SceneObject* previous = nullptr;
  UndoBuffer* undo = target->GetUndoBuffer();
  SceneObject* active = target->GetActiveObject();
  while (SceneObject* object = source->GetFirstObject()) {
    object->Unlink();
    undo->AddNewObjectUndo(object, active);
    target->InsertObject(object, nullptr, previous, 0);
    previous = object;
  }
  if (first) target->SetActiveObject(first);
}

// Each material goes in front of the target's: they end up in reverse order.
void MoveMaterials(Document* source, Document* target) {
  while (Material* material = source->GetFirstMaterial()) {
    Material::Remove(material);
    target->InsertMaterial(material, nullptr, 1);
  }
}

// Recorded before the objects, so that an undo takes the objects out while
// their tags still name these materials, and a redo brings the materials first.
void RecordNewMaterials(Document* source, Document* target) {
  for (Material* material = source->GetFirstMaterial(); material; material = material->GetNext()) {
    target->GetUndoBuffer()->AddUndo(UNDO_MATERIAL_NEW, material);
  }
}

// Objects merged without their materials must not keep links to materials that
// go with the temporary document.
void DropLinksTo(Document* source, Document* target) {
  RemapTable table;
  for (Material* m = source->GetFirstMaterial(); m; m = m->GetNext()) {
    if (!table.Add(m, nullptr)) return;
  }
  if (table.GetCount() > 0) target->RemapLinks(&table);
}

}  // namespace

int32_t LoadThroughHook(const char* path, FileTypeHook* hook, DialogWindow* window, void* target,
                        int32_t show) {
  if (!path || !hook || !FileExists(path)) return 0;
  SetMouseCursor(MOUSE_BUSY);
  const FileResult result = LoadByKind(path, hook, window, target, show);
  SetMouseCursor(MOUSE_ARROW);
  return LoadErrorMessage(window, result, show) ? 0 : 1;
}

int32_t MergeFile(Document* target, DialogWindow* window, const char* path, int32_t mergeObjects,
                  int32_t mergeMaterials) {
  if (!target || !path) return 0;
  FileTypeHook* hook = FindFileType(path, FILE_MASK_SCENE);
  if (!hook || hook->kind != FILE_KIND_SCENE || !hook->Load) return 0;
  Document* temporary = new (kTemporaryDocumentTag) Document();
  if (!temporary) return 0;
  if (!temporary->CreateDefaultCamera()) {
    temporary->Delete(1);
    return 0;
  }
  FileContext context;
  context.loadObjects = mergeObjects;
  context.loadMaterials = mergeMaterials;
  FileResult result = FILE_RESULT_OPEN;
  if (SetUpContext(&context, path, hook, temporary, window, 1)) {
    ShowLoading(window, path);
    result = hook->Load(&context);
  }
  if (result == FILE_RESULT_OK) {
    // What the merge brings is taken back by one undo.
    UndoStepScope step;
    EvaluateFrames(target, window, 0);
    if (context.materialsAdded) RenderMaterialPreviews(temporary, QuickPreviews());
    if (mergeMaterials) RecordNewMaterials(temporary, target);
    if (mergeObjects) MoveObjects(temporary, target);
    if (mergeMaterials) MoveMaterials(temporary, target);
    else DropLinksTo(temporary, target);
  }
  temporary->Delete(1);
  if (window) window->ClearStatus();
  return LoadErrorMessage(window, result, 1) ? 0 : 1;
}

Material* TakeFirstMaterialOfFile(const char* path, FileTypeHook* hook, DialogWindow* window) {
  if (!path || !hook) return nullptr;
  Document* temporary = new (kTemporaryDocumentTag) Document();
  if (!temporary) return nullptr;
  Material* material = nullptr;
  if (temporary->CreateDefaultCamera() && LoadThroughHook(path, hook, window, temporary, 1) &&
      (material = temporary->GetFirstMaterial()) != nullptr)
    Material::Remove(material);
  temporary->Delete(1);
  return material;
}

int32_t SaveThroughHook(const char* path, FileTypeHook* hook, DialogWindow* window, Document* document,
                        int32_t show) {
  if (!path || !hook || !hook->Save || !document) return 0;
  FileContext context;
  context.loadObjects = context.loadMaterials = context.loadEnvironment = 1;
  FileResult result = FILE_RESULT_OPEN;
  SetMouseCursor(MOUSE_BUSY);
  if (SetUpContext(&context, path, hook, document, window, show)) result = hook->Save(&context);
  SetMouseCursor(MOUSE_ARROW);
  if (window) window->ClearStatus();
  return LoadErrorMessage(window, result, show) ? 0 : 1;
}

int32_t BackupPath(const char* path, char* out) {
  const int written = std::snprintf(out, kMaxPath, "%s.bak", path);
  if (written > 0 && written < kMaxPath) return 1;
  out[0] = 0;
  return 0;
}

int32_t SaveDocument(Document* document, DialogWindow* window) {
  if (!document || !document->GetName()[0]) return 0;
  TypeEntry* entry = nullptr;
  if (!TypeRegistry::Find(kDocumentFileHook, &entry, TYPE_FILEHOOK) || !entry) return 0;
  char path[kMaxPath];
  JoinPath(path, document->GetDirectory(), document->GetName());
  // The file context would cut it into another file's name.
  if (!ChosenPathFits(window, path)) return 0;
  if (!document->IsSavedUnderName() && FileExistsExactly(path) && !AskYesNo(window, kOverwriteQuestion)) return 0;
  // The version saved over is copied aside first and becomes the backup only
  // once the new one is in place: a failed save leaves the file and an older
  // backup as they were.
  char held[kMaxPath] = "";
  Application* application = GetApplication();
  if (application && application->preferences.backup && FileExistsExactly(path)) HoldPreviousVersion(path, held);
  if (!SaveThroughHook(path, static_cast<FileTypeHook*>(entry->pointer), window, document, 1)) {
    if (held[0]) FileDelete(held);
    return 0;
  }
  if (held[0]) {
    char backup[kMaxPath];
    BackupPath(path, backup);
    if (!FileMove(held, backup)) FileDelete(held);
  }
  document->SetSavedUnderName(1);
  document->ClearChanged();
  return 1;
}

int32_t ContainsEmitter(SceneObject* first) {
  return WalkObjects(first, [](SceneObject* o) { return o->GetType() == OBJECT_EMITTER; }) ? 1 : 0;
}

int32_t LoadErrorMessage(DialogWindow* window, FileResult code, int32_t show) {
  if (code == FILE_RESULT_ABORTED) return 1;
  for (const ResultMessage& message : kResultMessages) {
    if (message.code != code) continue;
    if (show) ShowMessage(window, message.stringId);
    return 1;
  }
  return 0;
}

MaterialPreviewRenderer SetMaterialPreviewRenderer(MaterialPreviewRenderer renderer) {
  return previewRenderer.Set(renderer);
}

void RenderMaterialPreviews(Document* document, int32_t quick) {
  MaterialPreviewRenderer renderer = previewRenderer.Get();
  if (!document || !renderer) return;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) renderer(quick, document, m);
}

CatalogBrowser* SetCatalogBrowser(CatalogBrowser* browser) {
  return catalogBrowser.exchange(browser);
}

CatalogBrowser* GetCatalogBrowser() {
  return catalogBrowser.load();
}

}  // namespace vorlan
