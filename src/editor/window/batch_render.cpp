#include "editor/window/batch_render.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>

#include "editor/window/editor_window.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/value_dialog.h"
#include "platform/os/file_type_hook.h"
#include "platform/os/path.h"
#include "platform/os/text.h"
#include "render/render_job.h"
#include "scene/document.h"
#include "scene/file_loading.h"
#include "scene/file_type.h"

namespace vorlan {
namespace {

constexpr int32_t kBatchTemplate = 348;
// The path fields and, in the same order, the buttons that browse for them.
constexpr int32_t kPathFields[kBatchPathCount] = {10, 28, 29, 30, 13};
constexpr int32_t kPathButtons[kBatchPathCount] = {11, 12, 14, 16, 18};
// How often a waiting worker looks at its stop request.
constexpr auto kStopPoll = std::chrono::milliseconds(20);

BatchRenderThread* batchThread = nullptr;

class BatchPathsDialog : public ValueDialog {
 public:
  explicit BatchPathsDialog(BatchPathList* paths) : ValueDialog(kBatchTemplate), paths_(paths) {}
  ~BatchPathsDialog() override { Close(); }

  int32_t InitValues() override {
    for (int32_t i = 0; i < kBatchPathCount; ++i) SetString(kPathFields[i], (*paths_)[i]);
    return 1;
  }
  int32_t OnCommand(int32_t id) override {
    if (id == 1 || id == 71) {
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

// A call handed to the GUI thread, on the stack of the worker waiting for it.
// Calls hand over through our own lock (as WaitOnGuiThread's do), so that
// what the worker wrote before is seen by the GUI thread and what the call
// wrote is seen after, and a call not yet begun can be taken back.
struct GuardedCall {
  void (*fn)(void*);
  void* data;
  bool started = false;
  bool done = false;
};

std::mutex guardedMutex;
std::condition_variable guardedDone;
std::deque<GuardedCall*> guardedCalls;

void RunGuardedCalls() {
  std::unique_lock<std::mutex> lock(guardedMutex);
  while (!guardedCalls.empty()) {
    GuardedCall* call = guardedCalls.front();
    guardedCalls.pop_front();
    call->started = true;
    lock.unlock();
    call->fn(call->data);
    lock.lock();
    call->done = true;
  }
  guardedDone.notify_all();
}

}  // namespace

bool CallOnGuiUnlessStopped(Thread* worker, void (*fn)(void* data), void* data) {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application || application->thread() == QThread::currentThread()) {
    fn(data);
    return true;
  }
  GuardedCall call{fn, data};
  std::unique_lock<std::mutex> lock(guardedMutex);
  guardedCalls.push_back(&call);
  QMetaObject::invokeMethod(application, &RunGuardedCalls, Qt::QueuedConnection);
  // A call that began is waited for: it works on the worker's data.
  while (!call.done) {
    if (!call.started && worker && worker->TestBreak()) {
      guardedCalls.erase(std::find(guardedCalls.begin(), guardedCalls.end(), &call));
      return false;
    }
    guardedDone.wait_for(lock, kStopPoll);
  }
  return true;
}

BatchRenderThread::BatchRenderThread() = default;

// Main uses the members: the thread ends before they go.
BatchRenderThread::~BatchRenderThread() { End(); }

void BatchRenderThread::SetJob(EditorWindow* window, BatchPathList* paths) {
  window_ = window;
  paths_ = paths;
}

int32_t BatchRenderThread::Load(Document* document, const char* path) {
  FileTypeHook* hook = FindFileType(path, FILE_MASK_SCENE);
  // Catalogs are recognised under any mask; only scenes render.
  if (!hook || hook->kind != FILE_KIND_SCENE) return 0;
  *document->GetRenderSettings() = RenderSettings();
  if (!LoadThroughHook(path, hook, nullptr, document, 0)) return 0;
  char directory[kMaxPath];
  char name[kMaxPath];
  SplitPath(path, directory, name);
  StrCopyBounded(document->GetDirectory(), directory, kDocumentPathLength);
  StrCopyBounded(document->GetName(), name, kDocumentPathLength);
  return 1;
}

void BatchRenderThread::Render(Document* document) {
  RenderSettings settings = *document->GetRenderSettings();
  // Only documents that save their pictures are rendered, each logged.
  if (!settings.picturePath[0]) return;
  settings.protocolFile = 1;
  EditorWindow* window = window_;
  int32_t prepared = 0;
  if (!window || !RunOnGuiUnlessStopped(this, [&] { prepared = window->StartRender(document, settings, 1, 0, this); })) {
    return;
  }
  RenderJob* job = GetPictureRenderJob();
  if (prepared && job) job->Start(false, 1);
}

int32_t BatchRenderThread::Main() {
  auto* document = new (kDocumentTag) Document();
  if (!document) return 0;
  if (!document->CreateDefaultCamera() || !paths_) {
    document->Delete(1);
    return 0;
  }
  BatchPathList paths;
  std::memcpy(paths, *paths_, sizeof paths);
  int32_t result = 1;
  for (int32_t i = 0; i < kBatchPathCount; ++i) {
    if (TestBreak()) break;
    char* path = paths[i];
    path[kMaxStoredString] = 0;
    if (!path[0]) continue;
    int32_t loaded = 0;
    const bool ran = RunOnGuiUnlessStopped(this, [&] { loaded = Load(document, path); });
    if (!ran || TestBreak()) {
      result = 0;
      break;
    }
    if (loaded) Render(document);
    document->FreeContents();
  }
  document->Delete(1);
  return result;
}

int32_t CreateBatchRenderThread() {
  if (!batchThread) batchThread = new (std::nothrow) BatchRenderThread();
  return batchThread ? 1 : 0;
}

void DestroyBatchRenderThread() {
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
  if (!dialog.IsOk()) return 0;
  std::memcpy(paths, copy, sizeof copy);
  return 1;
}

}  // namespace vorlan
