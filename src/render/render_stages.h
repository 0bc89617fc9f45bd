#pragma once
// The later stages of a render, each a hook that the code building it sets at
// start-up, and tests set to recording stages. A render path that needs a
// stage that is missing ends with result 4.
#include <cstdint>

#include "platform/os/hook.h"

namespace vorlan {

class Bitmap;
class DialogWindow;
class Document;
class RenderFrame;
class RenderJob;
class RenderProgress;
class RenderSettings;
class SceneObject;
class Thread;
class ViewProjection;
struct RenderLogRecord;
struct RenderParams;

struct RenderStages {
  // Frame stages: 1 done, 0 out of memory.
  Hook<int32_t (*)(Document* document, SceneObject* first, float visibility)> prepareSceneForFrame;
  Hook<int32_t (*)(RenderFrame* frame)> convertLights;
  Hook<int32_t (*)(RenderFrame* frame, RenderSettings* settings, const ViewProjection* view, int32_t panorama)>
      convertScene;
  // A result code.
  Hook<int32_t (*)(const char* documentDirectory, RenderParams* params, DialogWindow* outputWindow, Bitmap* port,
                   RenderProgress* progress, RenderFrame* frame, Thread* breakThread)>
      renderPicture;

  // Job paths that other parts build: result codes.
  Hook<int32_t (*)(RenderJob* job)> renderFrames;
  Hook<int32_t (*)(RenderJob* job)> renderVR;

  // Picture output of the As Editor path: ConfirmOverwrite 1 to go on,
  // OpenMovieOutput and SaveFrame 1 done, CloseMovieOutput a result code.
  Hook<int32_t (*)(RenderJob* job, int32_t frame)> confirmOverwrite;
  Hook<int32_t (*)(RenderJob* job)> openMovieOutput;
  Hook<int32_t (*)(RenderJob* job, int32_t frame, int32_t alpha, int32_t depth)> saveFrame;
  Hook<int32_t (*)(RenderJob* job)> closeMovieOutput;

  // The render log.
  Hook<void (*)(RenderJob* job)> fillLogRecord;
  Hook<void (*)(RenderLogRecord* record, Document* document)> writeRenderLog;

  // The editor's views: binds the source document's view state to the window
  // and port, recomputes its panes and copies pane 0-3 (-1 the active one)
  // into out; 0 when the view state has no panes.
  Hook<int32_t (*)(Document* source, DialogWindow* window, Bitmap* port, int32_t pane, ViewProjection* out)>
      bindEditorPane;
  // Draws the document into the port with the editor's drawing (bind, update
  // views and bones, static pass).
  Hook<void (*)(Document* document, DialogWindow* window, Bitmap* port, RenderProgress* progress)> drawEditorFrame;

  // The particle emitter type: resets one emitter for rendering; 0 on failure.
  Hook<int32_t (*)(SceneObject* emitter)> resetParticlesForRender;
};

// The one set; a stage is missing until its code sets it.
RenderStages& GetRenderStages();

// Every stage's installed function at once, null where none is: what tests save
// and put back, or install as a whole.
struct RenderStageFunctions {
  template <typename H>
  using Of = typename H::Function;

  Of<decltype(RenderStages::prepareSceneForFrame)> prepareSceneForFrame = nullptr;
  Of<decltype(RenderStages::convertLights)> convertLights = nullptr;
  Of<decltype(RenderStages::convertScene)> convertScene = nullptr;
  Of<decltype(RenderStages::renderPicture)> renderPicture = nullptr;
  Of<decltype(RenderStages::renderFrames)> renderFrames = nullptr;
  Of<decltype(RenderStages::renderVR)> renderVR = nullptr;
  Of<decltype(RenderStages::confirmOverwrite)> confirmOverwrite = nullptr;
  Of<decltype(RenderStages::openMovieOutput)> openMovieOutput = nullptr;
  Of<decltype(RenderStages::saveFrame)> saveFrame = nullptr;
  Of<decltype(RenderStages::closeMovieOutput)> closeMovieOutput = nullptr;
  Of<decltype(RenderStages::fillLogRecord)> fillLogRecord = nullptr;
  Of<decltype(RenderStages::writeRenderLog)> writeRenderLog = nullptr;
  Of<decltype(RenderStages::bindEditorPane)> bindEditorPane = nullptr;
  Of<decltype(RenderStages::drawEditorFrame)> drawEditorFrame = nullptr;
  Of<decltype(RenderStages::resetParticlesForRender)> resetParticlesForRender = nullptr;
};

RenderStageFunctions SaveRenderStages();
// Sets every stage to the given function (null removes it).
void RestoreRenderStages(const RenderStageFunctions& functions);

// Developer text for a stage that is not built yet; RENDER_MULTIPROCESSING_FAILED.
int32_t MissingRenderStage(const char* name);

}  // namespace vorlan
