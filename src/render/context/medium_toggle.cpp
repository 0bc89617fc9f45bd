/*
 * Tracks which media a ray is inside: a crossing removes the matching material and owner pair if
 * present, otherwise pushes a new entry, moving the stack to a larger pool block when needed.
 */
#include <cstring>

#include "platform/os/memory.h"
#include "render/context/render_context.h"
#include "render/convert/texture_layer.h"

namespace vorlan {

void RenderContext::ToggleMedium(TextureLayer* layer, RenderObject* owner, float visibility) {
  RenderMaterial* material = layer->material;
  for (int32_t k = 0; k < media.depth; ++k) {
    if (media.entries[k].material != material || media.entries[k].owner != owner) continue;
    // Closing the gap keeps the remaining media in order of entry, even when the one left is not
    // the innermost.
    std::memmove(&media.entries[k], &media.entries[k + 1], size_t(media.depth - k - 1) * sizeof(MediumEntry));
    --media.depth;
    return;
  }
  // Grows while one slot is still free: a capacity of 40 doubles to 80 on the push that finds
  // depth 39. If allocation fails, the old stack stays intact.
  if (media.depth + 1 >= media.capacity) {
    const int32_t capacity = media.capacity > 0 ? 2 * media.capacity : MediumStack::kStartCapacity;
    auto* grown = static_cast<MediumEntry*>(PoolAlloc(scene.pool, capacity * int32_t(sizeof(MediumEntry)), true));
    if (!grown) {
      failed = 1;
      return;
    }
    if (media.depth > 0) std::memcpy(grown, media.entries, size_t(media.depth) * sizeof(MediumEntry));
    PoolFree(scene.pool, &media.entries, media.capacity * int32_t(sizeof(MediumEntry)));
    media.entries = grown;
    media.capacity = capacity;
  }
  MediumEntry& entry = media.entries[media.depth++];
  entry = MediumEntry{};
  entry.material = material;
  entry.layer = layer;
  entry.owner = owner;
  entry.visibility = visibility;
}

}  // namespace vorlan
