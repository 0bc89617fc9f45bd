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

// Every stage's name, once: the function set below, its saving and its
// restoring follow this list.
#define VORLAN_RENDER_STAGE_NAMES(X)                                                                    \
  X(prepareSceneForFrame) X(convertLights) X(convertScene) X(renderPicture) X(renderFrames) X(renderVR) \
  X(confirmOverwrite) X(openMovieOutput) X(saveFrame) X(closeMovieOutput) X(fillLogRecord)              \
  X(writeRenderLog) X(bindEditorPane) X(drawEditorFrame) X(resetParticlesForRender)

// Every stage's installed function at once, null where none is: what tests save
// and put back, or install as a whole.
struct RenderStageFunctions {
  template <typename H>
  using Of = typename H::Function;

#define VORLAN_RENDER_STAGE_FUNCTION(name) Of<decltype(RenderStages::name)> name = nullptr;
  VORLAN_RENDER_STAGE_NAMES(VORLAN_RENDER_STAGE_FUNCTION)
#undef VORLAN_RENDER_STAGE_FUNCTION
};
// A hook holds its function and its fallback: a stage missing from the list fails this.
static_assert(sizeof(RenderStages) == 2 * sizeof(RenderStageFunctions), "every render stage is in the list of names");

RenderStageFunctions SaveRenderStages();
// Sets every stage to the given function (null removes it).
void RestoreRenderStages(const RenderStageFunctions& functions);

// Developer text for a stage that is not built yet; RENDER_MULTIPROCESSING_FAILED.
int32_t MissingRenderStage(const char* name);

}  // namespace vorlan
