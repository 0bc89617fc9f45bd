// The panorama's sample line: no plane holds its rays, so every column asks
// the nearest-hit query, and only the first layer is filled.
#include "materials/shading/shading_record.h"
#include "render/camera/panorama_projection.h"
#include "render/context/render_context.h"
#include "render/intersect/hit_record.h"
#include "render/intersect/ray_queries.h"

namespace vorlan {

void PanoramaProjection::RasterizeLine(RenderContext* context, Thread* breakThread, RenderObject* objects,
                                       int32_t objectCount, RenderObject** elements, int32_t stride, int32_t line,
                                       float* depths, int32_t* elementIndices, int32_t layers, int32_t firstLine,
                                       int32_t lastLine) {
  CameraProjection::RasterizeLine(context, breakThread, objects, objectCount, elements, stride, line, depths,
                                  elementIndices, layers, firstLine, lastLine);
  if (!context) return;
  for (int32_t x = 0; x < width; ++x) {
    Ray ray;
    ScreenToRay(x, line, &ray, nullptr);
    ray.colorWeights = Vector(1.0f, 1.0f, 1.0f);
    ray.mediumIndex = 1.0f;
    HitRecord hit;
    if (!FindNearestHit(context, &ray, &hit, 0, 0, 0)) continue;
    depths[x] = float(context->query.nearestDistance);
    elementIndices[x] = hit.element;
  }
}

}  // namespace vorlan
