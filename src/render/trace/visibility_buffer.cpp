/*
 * Fills the depth and element buffers of one sample line by clearing them and handing them to the
 * context's projection together with the scene's objects. RasterizeSampleLine picks the path:
 * three single-layer passes when both neighbour buffers exist, otherwise one pass with the layers
 * needed. The buffers belong to the shared context, so each pass overwrites the one before.
 */
#include "render/trace/visibility_buffer.h"

#include <algorithm>
#include <cstring>

#include "platform/math/vector.h"
#include "render/camera/camera_projection.h"
#include "render/context/render_context.h"
#include "render/convert/render_object.h"

namespace vorlan {

bool VisibilityElementSeeThrough(RenderObject** table, int32_t element) {
  // Element 0 marks an empty sample; it, a null table and a null entry all count as not
  // see-through.
  return table && element > 0 && table[element] && table[element]->seeThrough;
}

int32_t ClipSegmentAtCameraPlane(Vector* a, Vector* b) {
  if (a->z >= 0.0f && b->z >= 0.0f) return 1;
  if (a->z < 0.0f && b->z < 0.0f) return 0;
  const float den = b->z - a->z;
  const float s = den != 0.0f ? -a->z / den : 0.0f;
  // With z of -1 and 3, s is 1/4, a quarter of the way from a to b. Storing z as exactly 0 keeps
  // rounding from leaving it negative.
  const Vector moved(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y), 0.0f);
  if (a->z < 0.0f) {
    *a = moved;
  } else {
    *b = moved;
  }
  return 1;
}

void ClearVisibilityLine(RenderContext* context) {
  // Covers all layers, even when fewer get drawn: width 48 and ray depth 4 clear 192 entries.
  const int64_t count = int64_t(context->width) * std::max(context->rayDepth, 1);
  if (context->depthLine) std::fill(context->depthLine, context->depthLine + count, kEmptyDepth);
  if (context->elementLine) std::fill(context->elementLine, context->elementLine + count, 0);
}

void RasterizeVisibility(RenderContext* context, int32_t line, int32_t layers) {
  ClearVisibilityLine(context);
  context->projection->RasterizeLine(context, context->owner, context->scene.objects, context->scene.objectCount,
                                     context->elementTable, context->width, line, context->depthLine,
                                     context->elementLine, layers, context->geometryFirstLine,
                                     context->geometryLastLine);
}

void RasterizeLineWithNeighbours(RenderContext* context, int32_t a) {
  const size_t bytes = size_t(context->width) * sizeof(int32_t);
  // Going upward, the buffer still holds a + 1 from the previous call, so that pass is saved. This
  // needs no other rasterisation in between.
  if (context->lastRasterizedLine != a + 1) RasterizeVisibility(context, a + 1, 1);
  std::memcpy(context->elementLineBelow, context->elementLine, bytes);
  RasterizeVisibility(context, a - 1, 1);
  std::memcpy(context->elementLineAbove, context->elementLine, bytes);
  // Drawn last so that the buffers end up holding line a itself.
  RasterizeVisibility(context, a, 1);
  context->lastRasterizedLine = a;
}

int32_t VisibilityLayers(const RenderContext* context) {
  const bool deeper = context->params.transparencyMode != 0 || context->scene.lensLightCount > 0;
  return deeper ? std::max(context->rayDepth, 1) : 1;
}

void RasterizeSampleLine(RenderContext* context, int32_t line) {
  if (context->elementLineAbove && context->elementLineBelow) {
    RasterizeLineWithNeighbours(context, line);
  } else {
    RasterizeVisibility(context, line, VisibilityLayers(context));
  }
}

}  // namespace vorlan
