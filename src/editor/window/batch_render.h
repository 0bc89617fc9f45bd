#pragma once
// The batch render: up to five document files loaded and rendered one after
// the other by one thread that lives as long as the program. Loading and the
// render's preparation touch windows, so they run on the GUI thread while the
// batch thread waits; the renders themselves run inside the batch thread.
#include <cstdint>

#include "platform/os/thread.h"
#include "scene/documents/application.h"
#include "scene/files/data_stream.h"

namespace vorlan {

class DialogWindow;
class Document;
class EditorWindow;

using BatchPathList = char[kBatchPathCount][kMaxStoredString + 1];

class BatchRenderThread : public Thread {
 public:
  // Memory tag of the document the batch loads into.
  static constexpr int32_t kDocumentTag = 3297;

  BatchRenderThread();
  ~BatchRenderThread() override;

  // The window whose picture render job renders, and the list read at the start.
  void SetJob(EditorWindow* window, BatchPathList* paths);
  // 1 when every path was tried or the stop came before a load, 0 when it came
  // during one or the document could not be made.
  int32_t Main() override;

 private:
  // Why an entry rendered nothing.
  enum Skip : int32_t { kRendered = 0, kNotAScene, kNotLoaded, kNoPicturePath };

  // A scene file into the document; otherwise why not.
  Skip Load(Document* document, const char* path);
  // The document through StartRender and the picture job, which runs here;
  // kNoPicturePath when its settings save no picture.
  Skip Render(Document* document);
  // One message naming every entry skipped and why.
  void ReportSkipped(const char (*paths)[kMaxStoredString + 1], const Skip* skipped);

  EditorWindow* window_ = nullptr;
  BatchPathList* paths_ = nullptr;
};

// The program's one batch thread, made at start and destroyed (stopped) at
// exit; Create answers 0 without memory.
int32_t CreateBatchRenderThread();
void DestroyBatchRenderThread();
BatchRenderThread* GetBatchRenderThread();

// The five paths in dialog 348 on a copy, taken on OK: 1. With the option
// dialogs off (Shift) 1 at once on the stored list.
int32_t BatchRenderDialog(Document* document, DialogWindow* window, BatchPathList paths);

}  // namespace vorlan
