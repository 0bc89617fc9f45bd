// The shadow-map step of the first context's build: depth maps from every
// light that casts soft shadows, before any worker starts.
#include <cmath>

#include "platform/os/text.h"
#include "render/context/render_context.h"
#include "render/convert/render_light.h"
#include "render/render_progress.h"
#include "render/shadow/shadow_map.h"

namespace vorlan {
namespace {

constexpr int32_t kShadowMapTag = 11000;
constexpr int32_t kShadowMapStatus = 6300;
constexpr int32_t kPassFilterRadius = 3;
// The focal value of a 90-degree cone: one cube face.
constexpr float kCubeFaceFocal = 25.0f;
constexpr int32_t kMapSizes[] = {128, 256, 512, 768};

bool TakesPart(const RenderLight& light) {
  if (light.shadowType != 1) return false;
  const Vector& c = light.colour;
  // A light that only shows visible light still shadows its own volume.
  return c.x != 0.0f || c.y != 0.0f || c.z != 0.0f || (light.volumetric && light.visibleMode);
}

}  // namespace

// Scripts and the light track can store any byte; larger ones mean the largest map.
int32_t ShadowMapSize(uint8_t sizeByte) { return kMapSizes[sizeByte < 4 ? sizeByte : 3]; }

bool RenderContext::DrawsShadowMaps() const {
  if (params.shadowMode == 0) return false;
  for (int32_t k = 0; scene.lights && k < scene.lightCount; ++k) {
    if (TakesPart(scene.lights[k])) return true;
  }
  return false;
}

int32_t RenderContext::BuildShadowMaps() {
  int32_t number = 1;
  for (int32_t k = 0; scene.lights && k < scene.lightCount; ++k) {
    if (TestBreak()) break;
    RenderLight& light = scene.lights[k];
    if (!TakesPart(light)) continue;
    if (progress) {
      char text[256];
      FormatResString(text, kShadowMapStatus, long(number));
      progress->SetStatus(0, text);
    }
    ++number;
    const int32_t size = ShadowMapSize(light.mapSize);
    const int32_t faces = light.spot ? 1 : ShadowMap::kMapsPerLight;
    for (int32_t face = 0; face < faces; ++face) {
      if (TestBreak()) break;
      ShadowMap* map = light.shadowMaps[face] = new (kShadowMapTag) ShadowMap;
      if (!map) return 0;
      const int32_t initialised =
          light.spot ? map->Init(light.matrix, 25.0f / std::tan(light.angle * 0.5f), size, kPassFilterRadius,
                                 light.bias, 0)
                     : map->Init(CubeFaceMatrix(face, light.matrix), kCubeFaceFocal, size, kPassFilterRadius,
                                 light.bias, 1);
      if (!initialised) return 0;
      for (int32_t i = 0; i < scene.objectCount; ++i) {
        if (TestBreak()) break;
        if (scene.objects[i].castsShadows) map->DrawObject(&scene.objects[i]);
      }
      map->Finish(output, pictureWindow);
    }
  }
  return TestBreak() ? 0 : 1;
}

}  // namespace vorlan
