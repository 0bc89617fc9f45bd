// The render options of one picture trimmed to what its materials, objects and
// lights use; the answer says whether secondary rays are traced at all.
#include "render/convert/render_light.h"
#include "render/convert/render_object.h"
#include "render/convert/texture_layer.h"
#include "render/prepare/material_preparation.h"
#include "render/render_params.h"
#include "render/render_scene_data.h"
#include "scene/material.h"

namespace vorlan {

namespace {

constexpr int32_t kMaxRayDepth = 50;
// Larger pictures have no room for the glow image or the motion-blur buffer.
constexpr int32_t kMaxGlowSide = 4096;
constexpr int32_t kMaxObjectBlurSide = 2048;

// Shadow types against the shadow mode; true when a light keeps hard shadows.
bool SettleLightShadows(RenderLight* lights, int32_t count, const RenderParams& params) {
  bool hard = false;
  for (int32_t i = 0; i < count; ++i) {
    RenderLight& l = lights[i];
    // A parallel light has no shadow map to make.
    if (l.shadowType == 1 && l.parallel) l.shadowType = 2;
    const bool black = l.colour.x == 0.0f && l.colour.y == 0.0f && l.colour.z == 0.0f;
    if (l.shadowType == 2 && black) l.shadowType = 0;
    if (l.shadowType > params.shadowMode) l.shadowType = 0;
    if (!params.volumetricLight) l.volumetric = 0;
    hard = hard || l.shadowType > 1;
  }
  return hard;
}

void SetSeeThroughBytes(RenderObject& o) {
  o.seeThrough = o.shadowTransparent = o.visibility < 1.0f ? 1 : 0;
  for (int32_t k = 0; k < o.layerCount; ++k) {
    const RenderMaterial* m = o.layers[k].material;
    if (!m) continue;
    if (m->renderFlags & (RENDER_TRANSPARENT | RENDER_FOG)) o.seeThrough = 1;
    if (m->renderFlags & (RENDER_TRANSPARENT | RENDER_GENLOCK)) o.shadowTransparent = 1;
  }
}

}  // namespace

int32_t ReconcileOptionsOf(RenderSceneData& scene, RenderParams* params, int32_t panoramic) {
  RenderParams& p = *params;
  if (p.rayDepth <= 1) p.reflectionMode = p.transparencyMode = 0;
  if (p.rayDepth > kMaxRayDepth) p.rayDepth = kMaxRayDepth;
  if (!SettleLightShadows(scene.lights, scene.lightCount, p) && p.shadowMode != 0) p.shadowMode = 1;

  int32_t used = 0;
  for (RenderMaterial* m = scene.firstMaterial; m; m = static_cast<RenderMaterial*>(m->GetNext())) {
    if (m->usedInRender == 1) used |= m->renderFlags;
  }
  bool seeThrough = (used & (RENDER_TRANSPARENT | RENDER_GENLOCK | RENDER_FOG)) != 0;
  bool blurred = scene.sky && scene.sky->motionBlur > 0.0f;
  for (int32_t i = 0; i < scene.objectCount; ++i) {
    seeThrough = seeThrough || scene.objects[i].visibility < 1.0f;
    blurred = blurred || scene.objects[i].motionBlur > 0.0f;
  }
  if (!(used & RENDER_GLOWS)) p.glow = 0;
  if (!(used & RENDER_REFLECTS)) p.reflectionMode = 0;
  if (!seeThrough) p.transparencyMode = 0;
  if (!p.reflectionMode && !p.transparencyMode) p.rayDepth = 1;
  if (!blurred || p.objectBlurStrength <= 0.0f) p.objectMotionBlur = 0;

  for (int32_t i = 0; i < scene.objectCount; ++i) SetSeeThroughBytes(scene.objects[i]);

  // The pixel-footprint switch.
  if (!(used & RENDER_FOOTPRINTS)) p.surfaceFlag = 0;
  if (!p.surfaceFlag) {
    for (RenderMaterial* m = scene.firstMaterial; m; m = static_cast<RenderMaterial*>(m->GetNext())) m->renderFlags &= ~RENDER_FOOTPRINTS;
  }
  if (p.width > kMaxGlowSide || p.height > kMaxGlowSide) p.glow = 0;
  if (p.width > kMaxObjectBlurSide || p.height > kMaxObjectBlurSide) p.objectMotionBlur = 0;

  if (panoramic) {
    if (p.transparencyMode == 1) p.transparencyMode = 2;
    return 1;
  }
  return p.shadowMode > 1 || p.reflectionMode > 1 || p.transparencyMode > 1 ? 1 : 0;
}

}  // namespace vorlan
