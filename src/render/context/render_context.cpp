#include "render/context/render_context.h"

#include "render/context/render_tables.h"
#include "render/convert/render_light.h"
#include "render/convert/render_object.h"

namespace vorlan {

namespace {

// Below this the adaptive antialiasing would sample nearly everywhere.
constexpr float kMinThreshold = 0.003f;

void AssignDefaultMaterial(RenderObject* record, RenderMaterial* material, ProjectingMaterialMemo* memo) {
  if (record) AssignDefaultMaterial(record->layers, record->layerCount, material, memo);
}

}  // namespace

void RenderContext::PrepareTables() {
  ApplyPreviewQuality(&params);
  SortPlanesFirst(&scene);
  PartitionLights(&scene);
  ClampFocusAndSampling(&scene, &params);

  // Records sharing an owner's layers visit them again, which changes nothing.
  ProjectingMaterialMemo memo;
  for (int32_t k = 0; scene.objects && k < scene.objectCount; ++k) {
    AssignDefaultMaterial(&scene.objects[k], &defaultMaterial, &memo);
  }
  for (int32_t k = 0; scene.lights && k < scene.lightCount; ++k) {
    AssignDefaultMaterial(scene.lights[k].layers, scene.lights[k].layerCount, &defaultMaterial, &memo);
  }
  AssignDefaultMaterial(scene.sky, &defaultMaterial, &memo);
  AssignDefaultMaterial(scene.foreground, &defaultMaterial, &memo);
  AssignDefaultMaterial(scene.background, &defaultMaterial, &memo);

  if (!(params.threshold >= kMinThreshold)) params.threshold = kMinThreshold;
  // With fog the sky and background are not rendered.
  if (scene.fogOn) scene.sky = scene.background = nullptr;
  scene.timeSeconds = scene.time.Get();
}

}  // namespace vorlan
