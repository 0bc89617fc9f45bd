/*
 * Readies the materials and texture layers of one picture. PrepareMaterialsOf clears the used
 * marks along the material list, sets them again through the layer arrays, and only then loads
 * textures. Afterwards it caches the flag words and computes the layer matrices. LayersHaveFlags
 * reads those cached words, so its answer is current only after that step.
 */
#include "render/prepare/material_preparation.h"

#include "platform/math/matrix.h"
#include "platform/os/memory.h"
#include "render/convert/render_light.h"
#include "render/convert/render_object.h"
#include "render/convert/texture_layer.h"
#include "render/materials/mixed_material.h"
#include "render/prepare/layer_placement.h"
#include "render/prepare/texture_loading.h"
#include "render/render_params.h"
#include "render/render_scene_data.h"
#include "scene/frame_time.h"
#include "scene/material.h"

namespace vorlan {

namespace {


// Every texture layer array of the picture: the objects', the foreground,
// background and sky records', the lights'; sky is set only for the sky record.
template <class Visit>
void ForEachLayerArray(RenderSceneData& scene, const Visit& visit) {
  for (int32_t i = 0; i < scene.objectCount; ++i) visit(scene.objects[i].layers, scene.objects[i].layerCount, 0);
  for (RenderObject* o : {scene.foreground, scene.background}) {
    if (o) visit(o->layers, o->layerCount, 0);
  }
  if (scene.sky) visit(scene.sky->layers, scene.sky->layerCount, 1);
  for (int32_t i = 0; i < scene.lightCount; ++i) visit(scene.lights[i].layers, scene.lights[i].layerCount, 0);
}

}  // namespace

int32_t LayersHaveFlags(const RenderObject& object, int32_t bits) {
  for (int32_t i = 0; i < object.layerCount; ++i) {
    const RenderMaterial* m = object.layers[i].material;
    if (m && (m->renderFlags & bits)) return 1;
  }
  return 0;
}

void ClearMaterialMarks(RenderMaterial* first) {
  for (RenderMaterial* m = first; m; m = static_cast<RenderMaterial*>(m->GetNext())) m->usedInRender = 0;
}

void MarkTextureMaterials(TextureLayer* layers, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    RenderMaterial* m = layers[i].material;
    if (!m) continue;
    m->usedInRender = 1;
    // The parts need not sit on a layer themselves, so the mixed material has to pass the mark on.
    if (m->GetType() == MATERIAL_MIXED) static_cast<MixedMaterial*>(m)->MarkPartsUsed();
  }
}

void PrepareTextureLayers(TextureLayer* layers, int32_t count, int32_t sky) {
  // Records can share one array, and placing it a second time would shift its offsets again; the
  // first layer's mark stands for the whole array.
  if (count <= 0 || layers[0].prepared) return;
  for (int32_t i = 0; i < count; ++i) {
    TextureLayer& l = layers[i];
    l.prepared = 1;
    PrepareLayerPlacement(l.projection, sky, &l.offsetX, &l.offsetY, &l.matrix);
    // Inverted after the placement, which may change the matrix.
    MatrixInvert(l.inverse, l.matrix);
    l.inverseLengthX = 1.0f / l.lengthX;
    l.inverseLengthY = 1.0f / l.lengthY;
  }
}

int32_t PrepareMaterialsOf(RenderSceneData& scene, const RenderParams& params, const char* documentPath,
                           DialogWindow* window, RenderProgress* progress, const std::function<int32_t()>& testBreak) {
  FrameTime time;
  time.time = scene.time;
  time.fps = scene.framesPerSecond;
  ClearMaterialMarks(scene.firstMaterial);
  ForEachLayerArray(scene, [](TextureLayer* layers, int32_t count, int32_t) { MarkTextureMaterials(layers, count); });
  if (params.textures) {
    const int32_t result = LoadUsedTextures(scene.firstMaterial, documentPath, &time, scene.missingTextures, params,
                                            window, progress, testBreak);
    // Leaves before the flag words and layers are touched, so the layers stay unprepared for a
    // later call.
    if (result) return result;
  }
  // A stop here skips only the purge; the flag words and layers are still done, and the last line
  // polls again for the answer.
  if (!testBreak() && params.freeUnusedTextures) PurgeUnusedResources();
  for (RenderMaterial* m = scene.firstMaterial; m; m = static_cast<RenderMaterial*>(m->GetNext())) m->renderFlags = m->GetRenderFlags();
  ForEachLayerArray(scene, PrepareTextureLayers);
  return testBreak() ? 6 : 0;
}

}  // namespace vorlan
