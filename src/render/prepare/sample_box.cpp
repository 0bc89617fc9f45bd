/*
 * Bounds projected points by a box within a region, and prepares points for projection. For a
 * sphere, BoxCorners gives the cube corners that ClampedPointBox bounds once they are projected.
 * For a triangle partly behind the camera plane, ClipPolygonEdge runs once per edge, in order, and
 * builds up to four points.
 */
#include "render/prepare/sample_box.h"

#include <algorithm>
#include <cmath>

namespace vorlan {

bool ClampedPointBox(const Vector* screen, int32_t count, const SampleRegion& region, SampleBox* box) {
  if (count <= 0) return false;
  double minX = screen[0].x, maxX = minX, minY = screen[0].y, maxY = minY;
  for (int32_t i = 0; i < count; ++i) {
    const double x = screen[i].x, y = screen[i].y;
    // std::min and std::max would keep the old extreme and hide a later NaN.
    if (std::isnan(x) || std::isnan(y)) return false;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  // Compared before truncation: with right = 639, a minX of 639.5 is already outside.
  if (maxX < region.left || minX > region.right || maxY < region.top || minY > region.bottom) return false;
  box->x1 = SaturatedTrunc(std::max(minX, double(region.left)));
  box->y1 = SaturatedTrunc(std::max(minY, double(region.top)));
  box->x2 = SaturatedTrunc(std::min(maxX, double(region.right)));
  box->y2 = SaturatedTrunc(std::min(maxY, double(region.bottom)));
  return true;
}

void BoxCorners(const Vector& centre, const Vector& a, const Vector& b, const Vector& c, Vector* corners) {
  for (int32_t i = 0; i < 8; ++i) {
    const float sa = (i & 1) ? 1.0f : -1.0f, sb = (i & 2) ? 1.0f : -1.0f, sc = (i & 4) ? 1.0f : -1.0f;
    corners[i] = Vector(centre.x + sa * a.x + sb * b.x + sc * c.x, centre.y + sa * a.y + sb * b.y + sc * c.y,
                        centre.z + sa * a.z + sb * b.z + sc * c.z);
  }
}

void ClipPolygonEdge(Vector* out, const Vector& start, const Vector& end, int32_t startInside, int32_t endInside,
                     int32_t* count) {
  if (startInside) out[(*count)++] = start;
  // Equal depths would make the divisor below zero; from z = 1 to -3, t is 0.25.
  if (!startInside == !endInside || start.z == end.z) return;
  const float t = -start.z / (end.z - start.z);
  out[(*count)++] = Vector(start.x + t * (end.x - start.x), start.y + t * (end.y - start.y), 0.0f);
}

}  // namespace vorlan
