// StartRender and the render commands of the main window.
#include "editor/window/render_control.h"

#include "editor/view/pick_view_pane.h"
#include "editor/view/pick_view_region.h"
#include "editor/view/view_pane_set.h"
#include "editor/window/batch_render.h"
#include "editor/window/editor_window.h"
#include "editor/window/manager_windows.h"
#include "editor/window/output_window.h"
#include "editor/window/view_draw_thread.h"
#include "platform/gui/message_box.h"
#include "platform/gui/value_dialog.h"
#include "platform/os/prompt.h"
#include "platform/os/res_string.h"
#include "platform/os/thread.h"
#include "render/render_job.h"
#include "render/render_stages.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"

namespace vorlan {
namespace {

constexpr int32_t kStopRenderQuestion = 6301;
// The Output window's picture while a batch waits for its first document.
constexpr int32_t kBatchPictureSize = 32;

const UnitSettings* ApplicationUnits() {
  Application* application = GetApplication();
  return application ? &application->preferences.units : nullptr;
}

OutputWindow* OutputOf(EditorWindow* window) {
  ManagerWindows* managers = window->GetManagerWindows();
  return managers ? managers->GetOutputWindow() : nullptr;
}

// The pane an editor render covers: the current layout's, picked by the user
// in four panes; -1 when cancelled.
int32_t RenderPane(EditorWindow* window, Document* document) {
  EditorViewState* state = document->GetViewState();
  state->UpdateViews();
  if (state->paneLayout != ViewPaneSet::kFourPanes) return state->paneLayout;
  return PickViewPane(window, document);
}

// The render into the editor view of the region (window coordinates) of one
// pane; start: the job's parameter (0 everything, 1 active object or region).
int32_t RenderRegion(EditorWindow* window, Document* document, int32_t pane, int32_t activeObjectOnly,
                     const int32_t region[4], int32_t start) {
  RenderJob* job = GetEditorRenderJob();
  if (!job) return 0;
  const ViewDrawPane& view = ViewPaneSet::Of(document->GetViewState())->GetPane(pane);
  RenderSettings copy = *document->GetRenderSettings();
  copy.activeObjectOnly = activeObjectOnly;
  copy.width = view.right - view.left + 1;
  copy.height = view.bottom - view.top + 1;
  job->SetViewRegion(view.left, view.top, region[0], region[1], region[2], region[3]);
  if (ManagerWindows* managers = window->GetManagerWindows()) {
    managers->GetTimeManager()->EventHook(TimeManager::kStopPlaybackEvent, 0, 0);
  }
  if (!window->StartRender(document, copy, 0, 1, nullptr)) return 0;
  job->Start(true, start);
  return 1;
}

// The view's own stage: the document's views bound to the window's picture,
// and the projection of a pane (-1: the one the layout shows, the camera pane
// in four panes).
int32_t BindEditorPane(Document* source, DialogWindow* window, Bitmap* port, int32_t pane, ViewProjection* out) {
  if (!source || !out) return 0;
  EditorViewState* state = source->GetViewState();
  state->Bind(source, window, port, const_cast<DisplaySettings*>(GetViewDisplaySettings()), nullptr, 0, 0);
  state->UpdateViews();
  if (pane < 0) pane = state->paneLayout == ViewPaneSet::kFourPanes ? ViewPaneSet::kCameraPane : state->paneLayout;
  *out = ViewPaneSet::Of(state)->GetPane(pane);
  return 1;
}

// Render mode "As Editor": the frame as the editor shows it, drawn into the
// render's picture. The job's copy of the document has views of its own.
void DrawEditorFrame(Document* document, DialogWindow* window, Bitmap* port, RenderProgress*) {
  if (!document || !port) return;
  EditorViewState* state = document->GetViewState();
  state->Bind(document, window, port, const_cast<DisplaySettings*>(GetViewDisplaySettings()), nullptr, 0, 0);
  state->UpdateViews();
  ViewPaneSet* panes = ViewPaneSet::Of(state);
  panes->GetPane(0).UpdateBones();
  state->SetPaneKinds(1, 1);
  panes->DrawStaticPass();
}

}  // namespace

Thread* GetRenderThread() {
  BatchRenderThread* batch = GetBatchRenderThread();
  if (batch && batch->IsRunning()) return batch;
  return GetPictureRenderJob();
}

int32_t StopRenderAsking(DialogWindow* window) {
  Thread* running = GetRenderThread();
  if (!running || !running->IsRunning()) return 1;
  if (MessageBoxText(GetResString(kStopRenderQuestion), PROMPT_YESNO | PROMPT_ICONQUESTION, window) != ANSWER_YES) {
    return 0;
  }
  running->End();
  return 1;
}

int32_t EditorWindow::StartRender(Document* document, RenderSettings settings, int32_t toPicture, int32_t ask,
                                  Thread* batch) {
  if (!document) document = GetActiveDocument();
  if (!document) return 0;
  RenderRequest request;
  request.document = document;
  request.askUser = ask;
  request.units = ApplicationUnits();

  if (!toPicture) {
    StopDrawing();
    drawThread.incomplete = 0;
    StopEditorRenderThread(1);
    RenderJob* job = GetEditorRenderJob();
    if (!job) return 0;
    // The render draws into a software picture; -1003 at its end brings the mode back.
    const int32_t openGL = IsOpenGL();
    if (Application* application = GetApplication()) application->preferences.savedOpenGL = openGL;
    if (openGL) {
      SetOpenGL(0, 0);
      RedrawViews(0, 0, 1);
    }
    Bitmap* front = nullptr;
    GetFront(&front, 0);
    request.outputWindow = request.progressWindow = this;
    request.port = front;
    request.settings = settings;
    request.toPicture = 0;
    return job->Prepare(request);
  }

  int32_t width = settings.width;
  int32_t height = settings.height;
  if (settings.resolutionPreset == 0) {
    width = Width();
    height = Height();
  }
  height = ComputeFrameHeight(settings.filmFormat, width, height, settings.filmAspectX, settings.filmAspectY);
  if (settings.fieldRendering && (height & 1)) ++height;
  settings.width = width;
  settings.height = height;
  settings.filmAspectX = float(width);
  settings.filmAspectY = float(height);
  // The running render draws into the Output window's picture: it is asked
  // about before that picture is replaced, and No leaves both alone.
  if (!batch && !StopRenderAsking(this)) return 0;
  OutputWindow* output = OutputOf(this);
  RenderJob* job = GetPictureRenderJob();
  if (!output || !job || !output->NewPicture(width, height)) return 0;
  request.outputWindow = request.progressWindow = output;
  request.port = output->GetPicture();
  request.settings = settings;
  request.toPicture = 1;
  request.breakThread = batch;
  return job->Prepare(request);
}

int32_t RenderViewToEditor(EditorWindow* window, int32_t activeObjectOnly) {
  Document* document = window ? window->GetActiveDocument() : nullptr;
  if (!document) return 0;
  const int32_t pane = RenderPane(window, document);
  if (pane < 0) return 1;
  const ViewDrawPane& view = ViewPaneSet::Of(document->GetViewState())->GetPane(pane);
  const int32_t whole[4] = {view.left, view.top, view.right, view.bottom};
  return RenderRegion(window, document, pane, activeObjectOnly, whole, activeObjectOnly ? 1 : 0);
}

int32_t RenderRegionToEditor(EditorWindow* window) {
  Document* document = window ? window->GetActiveDocument() : nullptr;
  if (!document) return 0;
  window->ToFront();
  document->GetViewState()->UpdateViews();
  int32_t region[4] = {};
  int32_t left = 0, right = 0;
  const int32_t pane =
      PickViewRegion(window, document, &region[0], &region[1], &region[2], &region[3], &left, &right, 0);
  if (pane < 0 || region[0] == region[2] || region[1] == region[3]) return 1;
  return RenderRegion(window, document, pane, 0, region, 1);
}

int32_t RenderToPictureWindow(EditorWindow* window) {
  Document* document = window ? window->GetActiveDocument() : nullptr;
  if (!document) return 0;
  if (!window->StartRender(document, *document->GetRenderSettings(), 1, 1, nullptr)) return 0;
  GetPictureRenderJob()->Start(true, 0);
  return 1;
}

int32_t RenderScriptPicture(EditorWindow* window, const RenderSettings* settings, int32_t background) {
  Document* document = window ? window->GetActiveDocument() : nullptr;
  RenderJob* job = GetPictureRenderJob();
  if (!document || !settings || !job) return 0;
  StopEditorRenderThread(1);
  if (!window->StartRender(document, *settings, 1, 1, nullptr)) return 0;
  if (background) return job->Start(true, 0) ? 1 : 0;
  // One processor renders in the calling thread; more start the job and wait.
  if (GetProcessorCount() < 2) {
    job->Start(false, 0);
    return 1;
  }
  if (!job->Start(true, 0)) return 0;
  job->Wait();
  return 1;
}

int32_t StartBatchRender(EditorWindow* window) {
  Application* application = GetApplication();
  Document* document = window ? window->GetActiveDocument() : nullptr;
  BatchRenderThread* batch = GetBatchRenderThread();
  if (!application || !document || !batch) return 0;
  if (!BatchRenderDialog(document, window, application->batchPaths)) return 1;
  window->Redraw();
  if (!StopRenderAsking(window)) return 1;
  OutputWindow* output = OutputOf(window);
  if (!output || !output->NewPicture(kBatchPictureSize, kBatchPictureSize)) return 0;
  batch->SetJob(window, &application->batchPaths);
  return batch->Start(true, 1);
}

void InstallEditorRenderStages() {
  RenderStages& stages = GetRenderStages();
  stages.bindEditorPane.Set(&BindEditorPane);
  stages.drawEditorFrame.Set(&DrawEditorFrame);
}

}  // namespace vorlan
