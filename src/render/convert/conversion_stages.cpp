#include "render/convert/conversion_stages.h"

#include "render/convert/scene_preparation.h"
#include "render/render_frame.h"
#include "render/render_stages.h"

namespace vorlan {

namespace {

// No lights, ambient 0 and no fog, so that frames reach the conversion.
int32_t ConvertNoLights(RenderFrame* frame) {
  frame->lights = nullptr;
  frame->lightCount = 0;
  frame->ambient = Vector();
  frame->fogOn = 0;
  return 1;
}

int32_t ConvertFrameScene(RenderFrame* frame, RenderSettings* settings, const ViewProjection* view,
                          int32_t panorama) {
  return frame->ConvertScene(settings, view, panorama);
}

}  // namespace

void InstallConversionStages(RenderStages* stages) {
  stages->prepareSceneForFrame = &PrepareSceneForFrame;
  stages->convertScene = &ConvertFrameScene;
  if (!stages->convertLights) stages->convertLights = &ConvertNoLights;
}

void RegisterConversionStages() {
  InstallConversionStages(&GetRenderStages());
}

}  // namespace vorlan
