#include "render/prepare/sample_box.h"

#include <algorithm>
#include <cmath>

namespace vorlan {

int32_t SaturatedTrunc(double v) {
  if (std::isnan(v) || v >= 2147483648.0) return kSampleBoxEmpty;
  if (v <= -2147483648.0) return -kSampleBoxEmpty;
  return static_cast<int32_t>(v);
}

SampleBox BoundSamples(const Vector* screen, int32_t count) {
  SampleBox box;
  if (count <= 0) return box;
  double minX = screen[0].x, maxX = minX, minY = screen[0].y, maxY = minY;
  bool nan = false;
  for (int32_t i = 0; i < count; ++i) {
    const double x = screen[i].x, y = screen[i].y;
    nan = nan || std::isnan(x) || std::isnan(y);
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  if (nan) return box;
  box.x1 = SaturatedTrunc(minX);
  box.x2 = SaturatedTrunc(maxX);
  box.y1 = SaturatedTrunc(std::ceil(minY));
  box.y2 = SaturatedTrunc(maxY);
  return box;
}

SampleBox UniteBoxes(const SampleBox& a, const SampleBox& b) {
  return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

bool BoxOutside(const SampleBox& box, const SampleRegion& region) {
  return box.x2 < region.left || box.x1 > region.right || box.y2 < region.top || box.y1 > region.bottom;
}

SampleBox ClampBox(const SampleBox& box, const SampleRegion& region) {
  return {std::max(box.x1, region.left), std::max(box.y1, region.top), std::min(box.x2, region.right),
          std::min(box.y2, region.bottom)};
}

bool ClampedPointBox(const Vector* screen, int32_t count, const SampleRegion& region, SampleBox* box) {
  if (count <= 0) return false;
  double minX = screen[0].x, maxX = minX, minY = screen[0].y, maxY = minY;
  for (int32_t i = 0; i < count; ++i) {
    const double x = screen[i].x, y = screen[i].y;
    if (std::isnan(x) || std::isnan(y)) return false;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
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
  if (!startInside == !endInside || start.z == end.z) return;
  const float t = -start.z / (end.z - start.z);
  out[(*count)++] = Vector(start.x + t * (end.x - start.x), start.y + t * (end.y - start.y), 0.0f);
}

}  // namespace vorlan
