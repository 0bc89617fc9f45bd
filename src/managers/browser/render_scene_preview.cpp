/*
 * Renders one frame of a document into the caller's bitmap by running a render job to its end in
 * the calling thread. ScenePreviewSettings fills the settings, which RenderScenePreview puts into
 * a request along with the picture, the progress window and the stopping thread. The job then
 * prepares from that request and starts, and its log record decides the returned 1 or 0.
 */
#include "managers/browser/render_scene_preview.h"

#include <new>

#include "render/render_job.h"
#include "scene/debug_flags.h"
#include "scene/documents/document.h"
#include "scene/settings/render_settings.h"

namespace vorlan {

namespace {

// Set by scripts only: previews then render with the document's own settings.
constexpr int32_t kDebugDocumentSettings = 0x10;
constexpr int32_t kPreviewJobTag = 87776736;

enum : int32_t {
  kFrameRangeManual = 0,
  kFrameRangeCurrent = 1,
  kRenderModeRaytracer = 3,
  kPresetManual = 1,
  kReflectionFloorAndSky = 1,
  kTransparencyNoRefraction = 1,
  kOversampling3x3 = 1,
  kAntialiasingEdge15 = 1,
};

}  // namespace

void ScenePreviewSettings(Document* document, int32_t width, int32_t height, RenderSettings* out) {
  RenderSettings& s = *out;
  if (DebugFlags.load() & kDebugDocumentSettings) {
    // The assignment copies, so the changes below leave the document's own settings as they were.
    s = *document->GetRenderSettings();
    s.picturePath[0] = 0;
    s.frameRange = kFrameRangeManual;
    // The range shrinks to its first frame: 10 to 90 becomes 10 to 10.
    s.to = s.from;
  } else {
    s = RenderSettings();
    s.frameRate = document->GetFps();
    s.from = s.to = document->GetTime();
    s.renderMode = kRenderModeRaytracer;
    s.resolutionPreset = kPresetManual;
    s.frameRange = kFrameRangeCurrent;
    s.shadow = 0;
    s.reflection = kReflectionFloorAndSky;
    s.transparency = kTransparencyNoRefraction;
    s.shadowDepth = 6;
    s.fieldRendering = 0;
    s.filter = 0;
    s.alphaChannel = s.depthChannel = 0;
    s.textures = s.lensEffects = s.autoLight = s.depthOfField = s.blackEdges = s.glow = 1;
    s.noLight = s.activeObjectOnly = s.protocolFile = 0;
    s.objectMotionBlur = s.sceneMotionBlur = s.volumetricLighting = 0;
    s.filmFormat = 0;
    s.filmAspectX = 4.0f;
    s.filmAspectY = 3.0f;
    s.pixelAspectX = s.pixelAspectY = 1.0f;
    s.filterStrength = 1.0f;
    s.threshold = 0.15f;
    s.picturePath[0] = 0;
    s.externalPath[0] = 0;
  }
  // From here on both branches are overridden, so a preview keeps the caller's size and the fixed
  // oversampling and antialiasing even when it starts from the document's settings.
  s.width = width;
  s.height = height;
  s.rayDepth = document->GetRenderSettings()->rayDepth;
  s.oversampling = kOversampling3x3;
  s.antialiasing = kAntialiasingEdge15;
  s.cancelIfTextureError = 0;
}

int32_t RenderScenePreview(Document* document, int32_t width, int32_t height, Bitmap* picture,
                           DialogWindow* window, Thread* stopper) {
  if (!document || !picture) return 0;
  RenderJob* job = new (kPreviewJobTag) RenderJob();
  if (!job) return 0;
  RenderRequest request;
  request.document = document;
  request.port = picture;
  // The preview has no window of its own to title; progress goes to the caller's.
  request.progressWindow = window;
  request.askUser = 0;
  request.breakThread = stopper;
  ScenePreviewSettings(document, width, height, &request.settings);
  int32_t done = 0;
  // If preparing fails the job is not started, done stays 0 and the job is still deleted below.
  if (job->Prepare(request)) {
    // A synchronous start keeps no result: the log record says how it ended.
    job->Start(false, 0);
    // Every other result, a stopped render included, counts as 0.
    done = job->logRecord.result == RENDER_FINISHED ? 1 : 0;
  }
  delete job;
  return done;
}

}  // namespace vorlan
