#pragma once
// The tidying of a context's scene block and parameters before anything is
// built from them: quick render modes, plane and light order, focus and
// sampling limits, and a material for every texture layer.
#include <cstdint>

namespace vorlan {

class RenderMaterial;
struct RenderParams;
struct RenderSceneData;
struct TextureLayer;

// The surface render modes render without the ray tracer's extras.
void ApplyPreviewQuality(RenderParams* params);
// Planes to the front of the object table by exchanges (the element numbering
// counts them first); each record's layer owner follows its record.
void SortPlanesFirst(RenderSceneData* scene);
// Three contiguous groups: illuminating without visible light, illuminating with
// visible light, visible light only; sets both ranges.
void PartitionLights(RenderSceneData* scene);
// Focus distances in order, and the oversampling within what antialiasing, the
// fields and the picture size allow.
void ClampFocusAndSampling(RenderSceneData* scene, RenderParams* params);
// Whether a material's layers keep their texture projection, asked of a
// material once for each run of layers that share it: its flags walk its
// channels, 2 to 3 ms over the 10,000 layers of a large grid of one material.
class ProjectingMaterialMemo {
 public:
  bool Projects(RenderMaterial* material);

 private:
  RenderMaterial* last_ = nullptr;
  bool projects_ = false;
};
// A layer without material gets the default one; a layer whose material uses no
// texture projection is marked as such. A second visit changes nothing.
void AssignDefaultMaterial(TextureLayer* layers, int32_t count, RenderMaterial* defaultMaterial,
                           ProjectingMaterialMemo* memo = nullptr);

}  // namespace vorlan
