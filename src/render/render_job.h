#pragma once
// A render job turns one document into pictures on a thread of its own. It
// owns a private copy of the document, so the user may go on editing while
// the copy renders. Prepare runs on the calling thread, then Start runs Main.
#include <cstddef>
#include <cstdint>

#include "objects/view_projection.h"
#include "platform/os/thread.h"
#include "render/render_log_record.h"
#include "render/render_progress.h"
#include "scene/documents/document.h"
#include "scene/settings/render_settings.h"
#include "scene/time.h"

namespace vorlan {

class AccumulationPicture;
class Bitmap;
class DialogWindow;
class SceneObject;
struct UnitSettings;

// Memory tags of the application's two jobs.
inline constexpr int32_t kEditorRenderJobTag = 87776734;
inline constexpr int32_t kPictureRenderJobTag = 87776735;
// Posted after every editor render.
inline constexpr int32_t kEditorRenderDoneEvent = -1003;
// A job's thread renders small regions itself, so it needs the workers' stack.
inline constexpr int32_t kRenderStackBytes = 4 * 1024 * 1024;

struct RenderRequest {
  Document* document = nullptr;
  // Picture renders: the output window; editor renders: the editor window.
  DialogWindow* outputWindow = nullptr;
  Bitmap* port = nullptr;
  DialogWindow* progressWindow = nullptr;
  RenderSettings settings;
  int32_t toPicture = 1;
  int32_t askUser = 1;
  // Null: the job itself.
  Thread* breakThread = nullptr;
  // The preferences' time display; null shows no time text.
  const UnitSettings* units = nullptr;
};

class RenderJob : public Thread {
 public:
  RenderJob();
  ~RenderJob() override;

  // Jobs live in tagged memory; null without memory.
  static void* operator new(size_t size, int32_t tag) noexcept;
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, int32_t tag) noexcept;

  void SetViewRegion(int32_t paneLeft, int32_t paneTop, int32_t x1, int32_t y1, int32_t x2,
                     int32_t y2);
  // 1 when the job is ready to start, 0 when the user cancelled or something failed.
  int32_t Prepare(RenderRequest request);
  // 1 when the chosen path finished (result 0).
  int32_t Main() override;

  int32_t RenderAsEditor();
  int32_t RenderIntoView();
  // Frame by frame with fields and both motion blurs, into the port and files.
  int32_t RenderFrames();
  // The QuickTime VR modes: a grid of views of one moment, or one panorama.
  int32_t RenderVR();
  // The render log's values from the settings, before the path runs.
  void FillLogRecord();
  // Resets the emitters of the sibling list and their children; 0 on failure.
  int32_t ResetEmitters(SceneObject* first);

  Document document;
  ViewProjection viewProjection;
  RenderProgress progress;
  RenderSettings settings;
  RenderLogRecord logRecord;
  // pane left, pane top, x1, y1, x2, y2 in editor window coordinates; -1 none.
  int32_t region[6] = {-1, -1, -1, -1, -1, -1};
  int32_t toPicture = 1;
  int32_t askUser = 1;
  int32_t animation = 0;
  DialogWindow* outputWindow = nullptr;
  Bitmap* port = nullptr;
  Thread* breakThread = nullptr;
  Time start;
  Time end;

 private:
  // Ends the progress and shows the arrow: every failing return of Prepare.
  int32_t FailPrepare();
  int32_t AskForOutputPath(const RenderRequest& request);
  void TitleOutputWindow();
  int32_t ChoosePath();
  void FreeDocument();

  // The picture paths' common start and end (render/output/picture_paths.cpp).
  // Begin: the overwrite question, the channels and the movie; a result code.
  int32_t BeginPictureOutput(int32_t frame, int32_t* alphaChannel, int32_t* depthChannel);
  // Closes the movie, ends the progress, gives the channels back, empties the
  // documents; a stop turns the result into 6.
  int32_t EndPictureOutput(int32_t result, Document* second, int32_t alphaChannel,
                           int32_t depthChannel);
  // A stop of the job or of the request's break thread.
  int32_t StopRequested();
  // One frame's passes and sub-frames at t; 0 when a stop left them unfinished.
  int32_t RenderFramePasses(const Time& t, Document* subDocument, AccumulationPicture* sums,
                            int32_t alphaChannel, int32_t depthChannel, int32_t* result);
  int32_t RenderVRViews(int32_t mode, Document* view, int32_t alphaChannel, int32_t depthChannel);

  // The render workers' system threads, kept from one picture to the next.
  ThreadPark threadPark_;
};

// The application's two long-lived jobs, made without being started and
// destroyed at the end. Create answers 0 without memory.
int32_t CreateApplicationRenderJobs();
void DestroyApplicationRenderJobs();
RenderJob* GetEditorRenderJob();
RenderJob* GetPictureRenderJob();

// 1 when an object of the tree (depth first) has a display tag with a shaded mode.
int32_t HasShadedDisplayTag(SceneObject* object);

}  // namespace vorlan
