#pragma once
// Materials, textures and texture layers of one picture, made ready before
// anything is traced, and the render options trimmed to what they use.
#include <cstdint>
#include <functional>

namespace vorlan {

class DialogWindow;
class RenderMaterial;
class RenderProgress;
struct RenderObject;
struct RenderParams;
struct RenderSceneData;
struct TextureLayer;

// Render flag word bits the preparation reads.
enum : int32_t {
  RENDER_REFLECTS = 0x2,
  RENDER_TRANSPARENT = 0x4,
  RENDER_GENLOCK = 0x8,
  RENDER_DISPLACEMENT = 0x4000,
  RENDER_TEXTURED = 0x1000000,
  RENDER_FOOTPRINTS = 0x2000000,
  RENDER_GLOWS = 0x10000000,
  RENDER_FOG = 0x40000000,
};

// 1 when a material of the object's layers has any of the flag bits.
int32_t LayersHaveFlags(const RenderObject& object, int32_t bits);

// Used mark 0 for every material of the list.
void ClearMaterialMarks(RenderMaterial* first);
// The layers' materials get the used mark, a mixed material's parts as well.
void MarkTextureMaterials(TextureLayer* layers, int32_t count);
// Offsets, matrix, its inverse and the reciprocal lengths, once per array: an
// array whose first layer is prepared already is left alone.
void PrepareTextureLayers(TextureLayer* layers, int32_t count, int32_t sky);

// Marks the used materials, loads their textures (with textures on), purges the
// unused cache entries, caches every material's flag word and prepares every
// layer array. 0 ok, 1 a material ran out of memory, 2 missing textures stop
// the render, 6 stopped.
int32_t PrepareMaterialsOf(RenderSceneData& scene, const RenderParams& params, const char* documentPath,
                           DialogWindow* window, RenderProgress* progress, const std::function<int32_t()>& testBreak);

// Trims the options in params to what the used materials, the objects and the
// lights need, and sets the objects' see-through bytes and the lights' shadow
// types. Answers 1 when secondary rays are traced (the trace flag).
int32_t ReconcileOptionsOf(RenderSceneData& scene, RenderParams* params, int32_t panoramic);

}  // namespace vorlan
