// The texture layers of an object or light: one per texture tag, the last tag
// first, and a mixed material for a tag that is cross-fading between two.
#include <algorithm>
#include <cmath>

#include "render/convert/pool_records.h"
#include "render/convert/texture_layer.h"
#include "render/materials/mixed_material.h"
#include "render/render_frame.h"
#include "scene/documents/document.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan {

namespace {

// Texture lengths divide the texture coordinates.
constexpr float kMinLength = 0.001f;

TextureTagData* TextureData(Tag* tag) {
  return tag->GetType() == TAG_TEXTURE ? static_cast<TextureTagData*>(tag->GetData()) : nullptr;
}

void FillLayer(TextureLayer* layer, const TextureTagData& d, const Matrix& owner) {
  Matrix projection;
  MatrixMul(layer->matrix, owner, d.GetMatrix(projection));
  layer->offsetX = d.off_x;
  layer->offsetY = d.off_y;
  layer->lengthX = d.len_x == 0.0f ? kMinLength : d.len_x;
  layer->lengthY = d.len_y == 0.0f ? kMinLength : d.len_y;
  layer->flags = uint8_t((d.tile ? LAYER_TILE : 0) | (d.seamless ? LAYER_SEAMLESS : 0));
  layer->mix = d.mix ? 1 : 0;
  layer->projection = d.projection >= PROJECTION_SPHERICAL && d.projection <= PROJECTION_SHRINK_WRAP
                          ? uint8_t(d.projection)
                          : uint8_t(PROJECTION_SPHERICAL);
  layer->material = d.material;
}

// A texture track between keys of two materials: the layer shows both, B by
// the blend rounded to thousandths. 0 without memory.
int32_t CrossFade(TextureLayer* layer, const TextureTagData& d, Document* document) {
  Material* a = d.material;
  Material* b = d.next_material;
  if (!a || !b || a == b || !(d.material_blend > 0.0f)) return 1;
  const float v = std::clamp(std::floor(d.material_blend * 1000.0f + 0.5f) * 0.001f, 0.0f, 1.0f);
  auto* mixed = new (kMixedMaterialTag) MixedMaterial(a, b, v);
  if (!mixed) return 0;
  // In the copy's list right after B, so that it dies with the copy.
  if (!b->IsUnlinked()) {
    mixed->InsertAfter(b);
  } else if (document) {
    document->InsertMaterial(mixed, nullptr, 0);
  } else {
    mixed->Delete(1);
    return 0;
  }
  layer->material = mixed;
  return 1;
}

}  // namespace

int32_t RenderFrame::MakeTextureLayers(SceneObject* source, const Matrix& global, TextureLayer** layers,
                                       int32_t* layerCount) {
  int32_t count = 0;
  for (Tag* tag = source->GetFirstTag(); tag; tag = tag->GetNext()) count += TextureData(tag) ? 1 : 0;
  *layerCount = 0;
  if (count == 0) return 1;
  TextureLayer* array = PoolAllocRecords<TextureLayer>(pool, count);
  if (!array) return 0;
  *layers = array;
  *layerCount = count;

  int32_t k = 0;
  for (Tag* tag = source->GetFirstTag(); tag && k < count; tag = tag->GetNext()) {
    const TextureTagData* data = TextureData(tag);
    if (!data) continue;
    TextureLayer* layer = &array[count - 1 - k++];
    FillLayer(layer, *data, global);
    if (!CrossFade(layer, *data, document)) return 0;
  }
  return 1;
}

}  // namespace vorlan
