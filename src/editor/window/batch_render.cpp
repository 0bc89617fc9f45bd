/*
 * Loads the listed scenes one by one into a single document and renders each. Main copies the
 * list, has Load run on the GUI thread, calls Render from its own thread and empties the document
 * before the next entry. The reasons for skipped entries are gathered along the way and shown in
 * one message, unless a stop broke the loop. SetJob must supply the window and the list before the
 * thread starts. The dialog edits the same kind of list on a copy, independently of the thread.
 */
#include "editor/window/batch_render.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "editor/window/editor_window.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/message_box.h"
#include "platform/gui/value_dialog.h"
#include "platform/os/gui_call.h"
#include "platform/os/file_type_hook.h"
#include "platform/os/path.h"
#include "platform/os/prompt.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "render/render_job.h"
#include "scene/documents/document.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type.h"

namespace vorlan {
namespace {

constexpr int32_t kBatchTemplate = 348;
// The message after a batch that skipped entries: a heading, then a line for
// each entry by its reason (BatchRenderThread::Skip).
constexpr int32_t kSkippedHeadingString = 6971;
// Indexed by Skip, so the order must match that enum. Entry 0 stands for kRendered and is not
// looked up, because ReportSkipped passes over those entries.
constexpr int32_t kSkipReasonStrings[] = {0, 6972, 6973, 6974};
// The path fields and, in the same order, the buttons that browse for them.
constexpr int32_t kPathFields[kBatchPathCount] = {10, 28, 29, 30, 13};
constexpr int32_t kPathButtons[kBatchPathCount] = {11, 12, 14, 16, 18};

BatchRenderThread* batchThread = nullptr;

class BatchPathsDialog : public ValueDialog {
 public:
  explicit BatchPathsDialog(BatchPathList* paths) : ValueDialog(kBatchTemplate), paths_(paths) {}
  // Closed here because, once the base destructor runs, virtual calls no longer reach this class.
  ~BatchPathsDialog() override { Close(); }

  int32_t InitValues() override {
    for (int32_t i = 0; i < kBatchPathCount; ++i) SetString(kPathFields[i], (*paths_)[i]);
    return 1;
  }
  int32_t OnCommand(int32_t id) override {
    // Leaving the page stores the fields just as OK does. Until then the list is untouched, and
    // browsing changes only the field.
    if (id == kIdOk || id == kIdLeavePage) {
      for (int32_t i = 0; i < kBatchPathCount; ++i) GetString(kPathFields[i], (*paths_)[i], kMaxStoredString);
      return 1;
    }
    for (int32_t i = 0; i < kBatchPathCount; ++i) {
      if (id != kPathButtons[i]) continue;
      char path[kSelectPathSize] = {};
      GetString(kPathFields[i], path, kSelectPathSize);
      if (SelectAnyFile(this, path, 1, nullptr)) SetString(kPathFields[i], path);
    }
    return 1;
  }

 private:
  BatchPathList* paths_;
};

}  // namespace

BatchRenderThread::BatchRenderThread() = default;

// Main uses the members: the thread ends before they go.
BatchRenderThread::~BatchRenderThread() { End(); }

// Keeps the pointers only: the list must stay alive until Main has copied it.
void BatchRenderThread::SetJob(EditorWindow* window, BatchPathList* paths) {
  window_ = window;
  paths_ = paths;
}

// Resets the render settings before loading, so an entry cannot inherit the previous one's picture
// path. The directory and name are set only once the load has succeeded.
BatchRenderThread::Skip BatchRenderThread::Load(Document* document, const char* path) {
  FileTypeHook* hook = FindFileType(path, FILE_MASK_SCENE);
  // Catalogs are recognised under any mask; only scenes render.
  if (!hook || hook->kind != FILE_KIND_SCENE) return kNotAScene;
  *document->GetRenderSettings() = RenderSettings();
  if (!LoadThroughHook(path, hook, nullptr, document, 0)) return kNotLoaded;
  char directory[kMaxPath];
  char name[kMaxPath];
  SplitPath(path, directory, name);
  StrCopyBounded(document->GetDirectory(), directory, kDocumentPathLength);
  StrCopyBounded(document->GetName(), name, kDocumentPathLength);
  return kRendered;
}

BatchRenderThread::Skip BatchRenderThread::Render(Document* document) {
  // A copy, so switching the log on for the batch leaves the document's own settings alone.
  RenderSettings settings = *document->GetRenderSettings();
  // Only documents that save their pictures are rendered, each logged.
  if (!settings.picturePath[0]) return kNoPicturePath;
  settings.protocolFile = 1;
  EditorWindow* window = window_;
  int32_t prepared = 0;
  // The thread itself is passed along so that stopping the batch also stops the render. A stop
  // during this wait answers kRendered, which records no skip reason.
  if (!window || !WaitOnGuiThreadUnlessStopped(this, [&] { prepared = window->StartRender(document, settings, 1, 0, this); })) {
    return kRendered;
  }
  RenderJob* job = GetPictureRenderJob();
  // With false the job runs in this thread, so the picture is finished before Render returns and
  // Main empties the document.
  if (prepared && job) job->Start(false, 1);
  return kRendered;
}

void BatchRenderThread::ReportSkipped(const char (*paths)[kMaxStoredString + 1],
                                      const Skip* skipped) {
  std::string text = GetResString(kSkippedHeadingString);
  bool any = false;
  for (int32_t i = 0; i < kBatchPathCount; ++i) {
    if (skipped[i] == kRendered) continue;
    char line[2 * kMaxStoredString];
    std::snprintf(line, sizeof line, GetResString(kSkipReasonStrings[skipped[i]]), paths[i]);
    // The bar separates lines in the message box.
    text += "|";
    text += line;
    any = true;
  }
  if (!any) return;
  // A batch runs unattended: why a picture is missing is told once, at its end.
  DialogWindow* window = window_;
  WaitOnGuiThreadUnlessStopped(
      this, [&] { MessageBoxText(text.c_str(), PROMPT_OK | PROMPT_ICONINFORMATION, window); });
}

int32_t BatchRenderThread::Main() {
  auto* document = new (kDocumentTag) Document();
  if (!document) return 0;
  if (!document->CreateDefaultCamera() || !paths_) {
    document->Delete(1);
    return 0;
  }
  BatchPathList paths;
  // Works on its own copy, so edits to the stored list during a batch do not affect it.
  std::memcpy(paths, *paths_, sizeof paths);
  int32_t result = 1;
  // Zero is kRendered, so empty entries are not reported as skipped.
  Skip skipped[kBatchPathCount] = {};
  bool stopped = false;
  for (int32_t i = 0; i < kBatchPathCount; ++i) {
    // A stop noticed here lies between entries, so result stays 1; only a stop around a load sets
    // it to 0.
    if ((stopped = TestBreak() != 0)) break;
    char* path = paths[i];
    path[kMaxStoredString] = 0;
    if (!path[0]) continue;
    Skip skip = kRendered;
    const bool ran = WaitOnGuiThreadUnlessStopped(this, [&] { skip = Load(document, path); });
    // ran is false when the stop came before the load's turn; the second test catches one that
    // came during the load.
    if (!ran || TestBreak()) {
      result = 0;
      stopped = true;
      break;
    }
    skipped[i] = skip == kRendered ? Render(document) : skip;
    document->FreeContents();
  }
  document->Delete(1);
  if (!stopped) ReportSkipped(paths, skipped);
  return result;
}

int32_t CreateBatchRenderThread() {
  if (!batchThread) batchThread = new (std::nothrow) BatchRenderThread();
  return batchThread ? 1 : 0;
}

void DestroyBatchRenderThread() {
  // The destructor ends a running thread first. Clearing the pointer lets a later Create make a
  // new one.
  delete batchThread;
  batchThread = nullptr;
}

BatchRenderThread* GetBatchRenderThread() { return batchThread; }

int32_t BatchRenderDialog(Document* document, DialogWindow* window, BatchPathList paths) {
  if (!OptionDialogsOn()) return 1;
  BatchPathList copy;
  std::memcpy(copy, paths, sizeof copy);
  BatchPathsDialog dialog(&copy);
  const int32_t fps = document ? document->GetFps() : 0;
  Application* application = GetApplication();
  if (!dialog.SetUnits(document ? &fps : nullptr, application ? &application->preferences.units : nullptr)) {
    return 0;
  }
  dialog.OpenModal(window);
  // On cancel the caller's list has not been touched, because the dialog worked on the copy.
  if (!dialog.IsOk()) return 0;
  std::memcpy(paths, copy, sizeof copy);
  return 1;
}

}  // namespace vorlan
