/*
 * Plain functions forward to RenderFrame's methods, because a member function has no ordinary
 * function address to store in a stage.
 */
#include "render/convert/conversion_stages.h"

#include "render/convert/scene_preparation.h"
#include "render/render_frame.h"
#include "render/render_stages.h"

namespace vorlan {

namespace {

int32_t ConvertFrameLights(RenderFrame* frame) {
  return frame->ConvertLights();
}

int32_t ConvertFrameScene(RenderFrame* frame, RenderSettings* settings, const ViewProjection* view,
                          int32_t panorama) {
  return frame->ConvertScene(settings, view, panorama);
}

}  // namespace

void RegisterConversionStages() {
  // Held by reference, so the Set calls fill the shared stages and not a copy.
  RenderStages& stages = GetRenderStages();
  stages.prepareSceneForFrame.Set(&PrepareSceneForFrame);
  stages.convertScene.Set(&ConvertFrameScene);
  stages.convertLights.Set(&ConvertFrameLights);
}

}  // namespace vorlan
