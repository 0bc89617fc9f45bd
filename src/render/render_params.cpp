/*
 * Translates the render settings into the flat parameter block of one picture render. The block is
 * reset first, then the region is worked out and the settings are copied, with list indices
 * converted through clamped table lookups. No state is kept between calls.
 */
#include "render/render_params.h"

#include <algorithm>

#include "scene/settings/render_settings.h"

namespace vorlan {
namespace {

constexpr int32_t kOversampling[6] = {2, 3, 4, 6, 8, 16};
// The settings list: None, three "1.5" variants, three "1.0" variants.
constexpr int32_t kAntialiasing[7] = {0, 1, 2, 4, 1, 2, 4};

}  // namespace

int32_t OversamplingFactor(int32_t index) { return kOversampling[std::clamp(index, 0, 5)]; }

// The narrow filter starts at setting 4: setting 5 gives level 2 with it, setting 2 the same level
// without.
void AntialiasingOf(int32_t setting, int32_t* antialiasing, int32_t* narrowFilter) {
  const int32_t s = std::clamp(setting, 0, 6);
  *antialiasing = kAntialiasing[s];
  *narrowFilter = s >= 4 ? 1 : 0;
}

void FillRenderParams(RenderParams* p, const RenderSettings& s, int32_t frameKind, int32_t askUser,
                      int32_t paneLeft, int32_t paneTop, int32_t x1, int32_t y1, int32_t x2,
                      int32_t y2, float subPixelX, float subPixelY) {
  *p = RenderParams();
  p->width = s.width;
  p->height = s.height;
  if (paneLeft == -1) {
    p->x2 = s.width - 1;
    p->y2 = s.height - 1;
  } else {
    p->paneLeft = paneLeft;
    p->paneTop = paneTop;
    // The region arrives in window coordinates and is stored relative to its pane: 400 in a pane
    // starting at 321 becomes 79.
    p->x1 = x1 - paneLeft;
    p->y1 = y1 - paneTop;
    p->x2 = x2 - paneLeft;
    p->y2 = y2 - paneTop;
  }
  p->shadowDepth = s.shadowDepth;
  p->shadowMode = s.shadow;
  p->reflectionMode = s.reflection;
  p->transparencyMode = s.transparency;
  p->oversampling = OversamplingFactor(s.oversampling);
  p->rayDepth = s.rayDepth;
  AntialiasingOf(s.antialiasing, &p->antialiasing, &p->narrowFilter);
  p->fields = s.fieldRendering;
  p->filter = s.filter;
  // Mode 3 gives 0 and mode 1 gives 1; every other mode, 0 included, gives 2.
  p->surfaceMode = s.renderMode == 3 ? 0 : (s.renderMode == 1 ? 1 : 2);
  p->objectBlurStrength = s.motionBlurStrength;
  // A zero vertical aspect would divide by zero, so it counts as square pixels.
  p->pixelAspect = s.pixelAspectY != 0.0f ? s.pixelAspectX / s.pixelAspectY : 1.0f;
  p->filterStrength = s.filterStrength;
  p->threshold = s.threshold;
  p->subPixelX = subPixelX;
  p->subPixelY = subPixelY;
  p->textures = s.textures;
  p->lensEffects = s.lensEffects;
  p->glow = s.glow;
  p->autoLight = s.autoLight;
  p->depthOfField = s.depthOfField;
  p->objectMotionBlur = s.objectMotionBlur;
  p->volumetricLight = s.volumetricLighting;
  p->editorRender = frameKind == 0 ? 1 : 0;
  p->singleThread = 0;
  p->freeUnusedTextures = 1;
  p->askUser = askUser;
  p->cancelOnTextureError = s.cancelIfTextureError;
  p->noLight = s.noLight;
  p->blackEdges = s.blackEdges;
  p->surfaceFlag = 1;
}

}  // namespace vorlan
