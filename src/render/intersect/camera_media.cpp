// The media the camera stands in: every volume or fog layer crossed on the way
// out from the camera is entered, and left again when crossed twice.
#include "materials/shading/shading_record.h"
#include "render/camera/camera_projection.h"
#include "render/context/render_context.h"
#include "render/convert/texture_layer.h"
#include "render/intersect/hit_record.h"
#include "render/intersect/ray_queries.h"
#include "scene/material.h"

namespace vorlan {
namespace {

// Volume shaders working as volumes, and used fog channels.
constexpr int32_t kMediumFlags = (1 << 29) | (1 << 30);
// Each step moves past a hit; this only guards against geometry that is not a number.
constexpr int32_t kMaxCrossings = 1000000;

}  // namespace

// The ray looks back from sample (0, 0), over all objects without the grids.
void RenderContext::FindCameraMedia() {
  if (scene.objectCount <= 0 || !scene.objects || !projection) return;
  Ray ray;
  // The panorama's rays start where its last line set them: at the camera only
  // once a line is set.
  projection->SetLine(0);
  projection->ScreenToRay(0, 0, &ray, nullptr);
  ray.direction.Set(-ray.direction.x, -ray.direction.y, -ray.direction.z);
  HitRecord hit;
  for (int32_t k = 0; k < kMaxCrossings && FindNearestHitAll(this, &ray, &hit, 0); ++k) {
    RenderObject* object = hit.object;
    for (int32_t l = 0; l < object->layerCount; ++l) {
      TextureLayer* layer = &object->layers[l];
      if (layer->material && (layer->material->renderFlags & kMediumFlags)) {
        ToggleMedium(layer, object->layerOwner, object->visibility);
      }
    }
    ray.origin = hit.point;
  }
}

}  // namespace vorlan
