// The picture render path: frame after frame from the start to the end time,
// each frame rendered once, twice with fields, or as up to 25 sub-frames that
// are blended for scene motion blur, then saved.
#include "platform/math/matrix.h"
#include "render/output/picture_output.h"
#include "render/output/sub_frames.h"
#include "render/render_frame.h"
#include "render/render_job.h"

namespace vorlan {

namespace {

constexpr int32_t kStringPreparing = 6056;

// A blurred frame costs about as much as a few plain ones.
void LimitQualityForSubFrames(RenderSettings* s, int32_t subFrames) {
  if (subFrames >= 5 && s->oversampling > 1) s->oversampling = 1;
  if (subFrames >= 9 && s->oversampling > 0) s->oversampling = 0;
  if (subFrames >= 16) s->antialiasing = 0;
  if (s->antialiasing > 2) s->antialiasing = 2;
}

}  // namespace

int32_t RenderJob::RenderFramePasses(const Time& t, Document* subDocument,
                                     AccumulationPicture* sums, int32_t alphaChannel,
                                     int32_t depthChannel, int32_t* result) {
  const int32_t subFrames = SubFrameCount(settings.sceneMotionBlur);
  const int32_t passes = settings.fieldRendering ? 2 : 1;
  const int32_t rate = settings.frameRate * passes;
  const int32_t field = settings.fieldRendering;
  int32_t complete = 1;
  for (int32_t pass = 0; pass < passes && complete && *result == RENDER_FINISHED; ++pass) {
    for (int32_t s = 0; s < subFrames; ++s) {
      if (StopRequested()) {
        complete = 0;
        break;
      }
      const Time at = SubFrameTime(t, s, subFrames, settings.glowStrength, rate, pass);
      progress.SetStatus(kStringPreparing, nullptr);
      if (!CopyDocumentForSubFrame(&document, subDocument)) {
        *result = RENDER_NO_MEMORY;
        break;
      }
      subDocument->SetTime(at, 0, 1, 0, 0);
      float offsetX = 0.0f;
      float offsetY = 0.0f;
      if (subFrames > 1) GetSubPixelOffset(subFrames, s, &offsetX, &offsetY);
      RenderFrame frame;
      frame.threadPark = &threadPark_;
      *result = frame.Render(subDocument, nullptr, settings, outputWindow, port, alphaChannel,
                             depthChannel, &logRecord.missingTextures, &progress, breakThread, 1,
                             askUser, -1, -1, -1, -1, -1, -1, offsetX, offsetY);
      if (*result != RENDER_FINISHED) break;
      if (subFrames > 1) {
        AccumulateSubFrame(port, sums, alphaChannel, depthChannel, settings.fieldRendering,
                           settings.width, settings.height);
      }
    }
    // The second pass renders the other field.
    if (field) settings.fieldRendering = 3 - settings.fieldRendering;
  }
  settings.fieldRendering = field;
  return complete;
}

int32_t RenderJob::RenderFrames() {
  const int32_t fps = settings.frameRate;
  const int32_t firstFrame = start.GetFrame(fps);
  const int32_t subFrames = SubFrameCount(settings.sceneMotionBlur);
  int32_t alphaChannel = 0;
  int32_t depthChannel = 0;
  Document subDocument;
  AccumulationPicture sums;
  int32_t result = BeginPictureOutput(animation ? firstFrame : -1, &alphaChannel, &depthChannel);
  if (result == RENDER_FINISHED && subFrames > 1) {
    if (!sums.Init(settings.width, settings.height, alphaChannel > 0, depthChannel > 0)) {
      result = RENDER_NO_MEMORY;
    }
    LimitQualityForSubFrames(&settings, subFrames);
  }
  if (result == RENDER_FINISHED && !subDocument.CreateDefaultCamera()) result = RENDER_NO_MEMORY;

  if (result == RENDER_FINISHED) {
    Time frameStep;
    frameStep.Set(1, fps);
    const Matrix identity;
    // A render from frame 0 takes the motion of frame 1 as its reference.
    if (settings.objectMotionBlur && Time::Less(start, frameStep)) {
      document.SetTime(Time(), 0, 1, 1, 0);
      document.SetTime(frameStep, 0, 1, 1, 0);
      StoreMotionMatrices(document.GetFirstObject(), identity);
    }
    // Emitters and everything else that depends on history run up to the start.
    for (int32_t n = 0; n < firstFrame && !StopRequested(); ++n) {
      Time t;
      t.Set(n, fps);
      document.SetTime(t, 0, 1, 1, 0);
      if (settings.objectMotionBlur && n + 1 == firstFrame) {
        StoreMotionMatrices(document.GetFirstObject(), identity);
      }
    }
    Time span;
    Time::Sub(span, end, start);
    const int32_t count = span.GetFrame(fps) + 1;
    logRecord.frameCount = count;
    for (int32_t i = 0; i < count && !StopRequested(); ++i) {
      Time t;
      t.Set(firstFrame + i, fps);
      progress.SetFrame(t);
      document.SetTime(t, 0, 1, 0, 0);
      if (subFrames > 1) sums.Clear();
      const int32_t complete =
          RenderFramePasses(t, &subDocument, &sums, alphaChannel, depthChannel, &result);
      // A frame whose passes did not all finish would overwrite its file with a
      // darkened picture or a stale field: it is neither resolved nor saved.
      if (result != RENDER_FINISHED || !complete) break;
      if (subFrames > 1) {
        ResolveAccumulation(outputWindow, port, &sums, alphaChannel, depthChannel, subFrames,
                            settings.fieldRendering, settings.width, settings.height);
      }
      if (!SaveFrame(outputWindow, port, &progress, &settings, animation ? firstFrame + i : -1,
                     alphaChannel, depthChannel, askUser)) {
        result = RENDER_SAVE_FAILED;
        break;
      }
      if (settings.objectMotionBlur) StoreMotionMatrices(document.GetFirstObject(), identity);
    }
  }
  return EndPictureOutput(result, &subDocument, alphaChannel, depthChannel);
}

}  // namespace vorlan
