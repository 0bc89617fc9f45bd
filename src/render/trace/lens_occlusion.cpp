// The lens-effect lights' visibility counters: every sample of a light's glow
// rectangle that something nearer hides takes its share off the glow area, so
// that the flare fades as objects cover the light.
#include <atomic>

#include "materials/standard_material.h"
#include "platform/os/thread.h"
#include "render/context/render_context.h"
#include "render/convert/render_light.h"
#include "render/convert/texture_layer.h"
#include "scene/material.h"

namespace vorlan {
namespace {

// How much of the light one surface lets through: the mean transparency of its
// first layer's material, nothing when that does not use transparency.
float SurfaceVisibility(const RenderObject* object) {
  if (!object || !object->layers || object->layerCount <= 0) return 0.0f;
  RenderMaterial* material = object->layers[0].material;
  if (!material || !material->HasChannel(CHANNEL_TRANSPARENCY)) return 0.0f;
  Vector t;
  material->GetChannelColor(&t, CHANNEL_TRANSPARENCY);
  return (t.x + t.y + t.z) / 3.0f;
}

}  // namespace

void RenderContext::AccumulateLensOcclusion() {
  if (!scene.lensLights || !depthLine || !elementLine || !elementTable) return;
  const int32_t layers = rayDepth > 1 ? rayDepth : 1;
  for (int32_t i = 0; i < scene.lensLightCount; ++i) {
    LensLight& l = scene.lensLights[i];
    // Other workers change the counter meanwhile.
    std::atomic_ref<float> counter(l.glowArea);
    if (l.elementCount + l.glowCount <= 0 || !l.fadeApproaching || !(counter.load() > 0.0f)) continue;
    if (sampleY < l.glowY1 || sampleY > l.glowY2) continue;
    const int32_t first = l.glowX1 > 0 ? l.glowX1 : 0;
    const int32_t last = l.glowX2 < width - 1 ? l.glowX2 : width - 1;
    // Summed over the line, then added once under the lock.
    float change = 0.0f;
    for (int32_t x = first; x <= last; ++x) {
      float v = 1.0f;
      for (int32_t k = 0; k < layers && v > 0.0f; ++k) {
        const int64_t slot = int64_t(k) * width + x;
        if (!(l.screen.z >= depthLine[slot]) || elementLine[slot] == 0) break;
        v *= SurfaceVisibility(elementTable[elementLine[slot]]);
      }
      change += v - 1.0f;
    }
    if (change == 0.0f) continue;
    GlobalLockGuard lock;
    counter.store(counter.load() + change);
  }
}

}  // namespace vorlan
