#pragma once
// The later stages of a render, reached through one table so that each is
// plugged in by the code that builds it, and tests put recording stages in.
// A render path that needs a stage that is missing ends with result 4.
#include <cstdint>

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
  int32_t (*prepareSceneForFrame)(Document* document, SceneObject* first, float visibility) = nullptr;
  int32_t (*convertLights)(RenderFrame* frame) = nullptr;
  int32_t (*convertScene)(RenderFrame* frame, RenderSettings* settings, const ViewProjection* view,
                          int32_t panorama) = nullptr;
  // A result code.
  int32_t (*renderPicture)(const char* documentDirectory, RenderParams* params,
                           DialogWindow* outputWindow, Bitmap* port, RenderProgress* progress,
                           RenderFrame* frame, Thread* breakThread) = nullptr;

  // Job paths that other parts build: result codes.
  int32_t (*renderFrames)(RenderJob* job) = nullptr;
  int32_t (*renderVR)(RenderJob* job) = nullptr;

  // Picture output of the As Editor path: ConfirmOverwrite 1 to go on,
  // OpenMovieOutput and SaveFrame 1 done, CloseMovieOutput a result code.
  int32_t (*confirmOverwrite)(RenderJob* job, int32_t frame) = nullptr;
  int32_t (*openMovieOutput)(RenderJob* job) = nullptr;
  int32_t (*saveFrame)(RenderJob* job, int32_t frame, int32_t alpha, int32_t depth) = nullptr;
  int32_t (*closeMovieOutput)(RenderJob* job) = nullptr;

  // The render log.
  void (*fillLogRecord)(RenderJob* job) = nullptr;
  void (*writeRenderLog)(RenderLogRecord* record, Document* document) = nullptr;

  // The editor's views: binds the source document's view state to the window
  // and port, recomputes its panes and copies pane 0-3 (-1 the active one)
  // into out; 0 when the view state has no panes.
  int32_t (*bindEditorPane)(Document* source, DialogWindow* window, Bitmap* port, int32_t pane,
                            ViewProjection* out) = nullptr;
  // Draws the document into the port with the editor's drawing (bind, update
  // views and bones, static pass).
  void (*drawEditorFrame)(Document* document, DialogWindow* window, Bitmap* port,
                          RenderProgress* progress) = nullptr;

  // The particle emitter type: resets one emitter for rendering; 0 on failure.
  int32_t (*resetParticlesForRender)(SceneObject* emitter) = nullptr;
};

// The process-wide table; fill it at start-up.
RenderStages& GetRenderStages();
// Replaces the table and returns the previous one (tests restore it).
RenderStages SetRenderStages(const RenderStages& stages);

// Developer text for a stage that is not built yet; RENDER_MULTIPROCESSING_FAILED.
int32_t MissingRenderStage(const char* name);

}  // namespace vorlan
