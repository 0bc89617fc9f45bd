/*
 * Takes one picture of a document through the registered stages in a fixed order: scene
 * preparation, lights, scene, then the picture itself. A stage may be absent, and the call then
 * ends with the code MissingRenderStage gives. Both conversions receive the frame and fill it, and
 * renderPicture reads it afterwards together with the parameters. The pool behind that data is
 * made once per call and destroyed after the last stage, whatever the result.
 */
#include "render/render_frame.h"

#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "render/render_log_record.h"
#include "render/render_stages.h"
#include "scene/documents/document.h"
#include "scene/settings/render_settings.h"

namespace vorlan {

MemoryPool* CreateFramePool() { return PoolCreate(kLargePoolChunkBytes); }

// Assigns only the base part, so params, breakThread and a threadPark set by the caller keep their
// values.
void RenderFrame::ClearSceneData() {
  static_cast<RenderSceneData&>(*this) = RenderSceneData();
}

int32_t RenderFrame::Render(Document* doc, const ViewProjection* view, RenderSettings renderSettings,
                            DialogWindow* outputWindow, Bitmap* port, int32_t alpha, int32_t depth,
                            MissingTextureList* missing, RenderProgress* progress,
                            Thread* stopThread, int32_t frameKind, int32_t askUser,
                            int32_t paneLeft, int32_t paneTop, int32_t x1, int32_t y1, int32_t x2,
                            int32_t y2, float subPixelX, float subPixelY) {
  const RenderStages& stages = GetRenderStages();
  const auto prepare = stages.prepareSceneForFrame.Get();
  if (!prepare) return MissingRenderStage("PrepareSceneForFrame");
  if (!prepare(doc, doc->GetFirstObject(), 1.0f)) return RENDER_NO_MEMORY;
  breakThread = stopThread;
  FillRenderParams(&params, renderSettings, frameKind, askUser, paneLeft, paneTop, x1, y1, x2, y2,
                   subPixelX, subPixelY);

  ClearSceneData();
  alphaChannel = alpha;
  depthChannel = depth;
  missingTextures = missing;
  time = doc->GetTime();
  framesPerSecond = renderSettings.frameRate;

  pool = CreateFramePool();
  if (!pool) return RENDER_NO_MEMORY;

  int32_t result = RENDER_FINISHED;
  document = doc;
  settings = &renderSettings;
  // Both are looked up before either runs, so a missing one never leaves a scene with only its
  // lights converted.
  const auto convertLights = stages.convertLights.Get();
  const auto convertScene = stages.convertScene.Get();
  if (!convertLights || !convertScene) {
    result = MissingRenderStage("ConvertLights/ConvertScene");
  } else if (!convertLights(this) || !convertScene(this, &renderSettings, view, frameKind)) {
    result = RENDER_NO_MEMORY;
  }
  firstMaterial = doc->GetFirstMaterial();
  // A stop counts even when the conversion failed.
  if (breakThread && breakThread->TestBreak()) result = RENDER_STOPPED;
  if (result == RENDER_FINISHED) {
    if (const auto renderPicture = stages.renderPicture.Get()) {
      result = renderPicture(doc->GetDirectory(), &params, outputWindow, port, progress, this, breakThread);
    } else {
      result = MissingRenderStage("RenderPicture");
    }
  }
  PoolDestroy(&pool);
  // It pointed at this call's own copy of the settings, which ends with the return.
  settings = nullptr;
  return result;
}

}  // namespace vorlan
