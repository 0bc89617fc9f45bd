#pragma once
// The parameter block of one picture render, filled from the render settings
// and copied into every render context.
#include <cstdint>

namespace vorlan {

class RenderSettings;

struct RenderParams {
  int32_t paneLeft = 0, paneTop = 0;
  int32_t width = 0, height = 0;
  // Inclusive render region in picture pixels.
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t shadowDepth = 0;
  int32_t shadowMode = 0;
  int32_t reflectionMode = 0;
  int32_t transparencyMode = 0;
  int32_t oversampling = 0;
  int32_t rayDepth = 0;
  // 0 none, 1 edge, 2 edge and colour, 4 always.
  int32_t antialiasing = 0;
  // 0 none, 1 the odd picture lines, 2 the even ones.
  int32_t fields = 0;
  int32_t filter = 0;
  // 0 raytracer, 1 surface black and white, 2 otherwise.
  int32_t surfaceMode = 0;
  float objectBlurStrength = 0.0f;
  float pixelAspect = 1.0f;
  float filterStrength = 0.0f;
  float threshold = 0.0f;
  float subPixelX = 0.0f, subPixelY = 0.0f;
  int32_t textures = 0;
  int32_t lensEffects = 0;
  int32_t glow = 0;
  int32_t autoLight = 0;
  int32_t depthOfField = 0;
  int32_t objectMotionBlur = 0;
  int32_t volumetricLight = 0;
  int32_t editorRender = 0;
  int32_t singleThread = 0;
  int32_t freeUnusedTextures = 0;
  int32_t askUser = 0;
  int32_t cancelOnTextureError = 0;
  int32_t noLight = 0;
  int32_t blackEdges = 0;
  int32_t narrowFilter = 0;
  int32_t surfaceFlag = 0;
};

// The first and last line of the rendered field from a line on: a field is
// counted from the picture's line 0, wherever a region or band starts.
inline int32_t FirstLineOfField(int32_t fields, int32_t line) {
  const bool odd = (line & 1) != 0;
  return (fields == 1 && !odd) || (fields == 2 && odd) ? line + 1 : line;
}
inline int32_t LastLineOfField(int32_t fields, int32_t line) {
  const bool odd = (line & 1) != 0;
  return (fields == 1 && !odd) || (fields == 2 && odd) ? line - 1 : line;
}

// Samples per pixel side of an oversampling index; indices outside 0..5 are clamped.
int32_t OversamplingFactor(int32_t index);
// The antialiasing level and narrow filter of a settings value; outside 0..6 clamped.
void AntialiasingOf(int32_t setting, int32_t* antialiasing, int32_t* narrowFilter);

// Fills params from the settings. paneLeft -1: no region, the whole picture.
void FillRenderParams(RenderParams* params, const RenderSettings& settings, int32_t frameKind,
                      int32_t askUser, int32_t paneLeft, int32_t paneTop, int32_t x1, int32_t y1,
                      int32_t x2, int32_t y2, float subPixelX, float subPixelY);

}  // namespace vorlan
