#include "render/context/render_context.h"

#include "render/context/render_tables.h"
#include "render/convert/render_light.h"
#include "render/convert/render_object.h"

namespace vorlan {

namespace {

// Below this the adaptive antialiasing would sample nearly everywhere.
constexpr float kMinThreshold = 0.003f;

void AssignDefaultMaterial(RenderObject* record, RenderMaterial* material) {
  if (record) AssignDefaultMaterial(record->layers, record->layerCount, material);
}

}  // namespace

void RenderContext::PrepareTables() {
  ApplyPreviewQuality(&params);
  SortPlanesFirst(&scene);
  PartitionLights(&scene);
  ClampFocusAndSampling(&scene, &params);

  // Records sharing an owner's layers visit them again, which changes nothing.
  for (int32_t k = 0; scene.objects && k < scene.objectCount; ++k) {
    AssignDefaultMaterial(&scene.objects[k], &defaultMaterial);
  }
  for (int32_t k = 0; scene.lights && k < scene.lightCount; ++k) {
    AssignDefaultMaterial(scene.lights[k].layers, scene.lights[k].layerCount, &defaultMaterial);
  }
  AssignDefaultMaterial(scene.sky, &defaultMaterial);
  AssignDefaultMaterial(scene.foreground, &defaultMaterial);
  AssignDefaultMaterial(scene.background, &defaultMaterial);

  if (!(params.threshold >= kMinThreshold)) params.threshold = kMinThreshold;
  // With fog the sky and background are not rendered.
  if (scene.fogOn) scene.sky = scene.background = nullptr;
  scene.timeSeconds = scene.time.Get();
}

}  // namespace vorlan
