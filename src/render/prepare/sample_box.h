#pragma once
// Boxes in sample coordinates (x to the right, y downward) bounding what a
// sphere, a face or a light volume can cover, and the clipping of camera-space
// polygons at the camera plane (z = 0) that comes before their projection.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

inline constexpr int32_t kSampleBoxEmpty = 2147483647;

// Inclusive columns x1..x2 and lines y1..y2; empty: x1 = y1 = 2147483647,
// x2 = y2 = -2147483647.
struct SampleBox {
  int32_t x1 = kSampleBoxEmpty;
  int32_t y1 = kSampleBoxEmpty;
  int32_t x2 = -kSampleBoxEmpty;
  int32_t y2 = -kSampleBoxEmpty;
};

// The projection's render region, inclusive.
struct SampleRegion {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// Truncation toward zero that saturates at +-2147483647; a value that is not a
// number gives 2147483647, so that a box made from it lies outside every region.
inline int32_t SaturatedTrunc(double v) {
  if (std::isnan(v) || v >= 2147483648.0) return kSampleBoxEmpty;
  if (v <= -2147483648.0) return -kSampleBoxEmpty;
  return static_cast<int32_t>(v);
}

// Columns are the truncated x extremes, lines ceil(smallest y) and the
// truncated largest y. Inline, as the three below: the mesh screen records
// bound every face with them.
inline SampleBox BoundSamples(const Vector* screen, int32_t count) {
  SampleBox box;
  if (count <= 0) return box;
  // The extremes in float: widening is exact and keeps the order, so only
  // they need it.
  float minX = screen[0].x, maxX = minX, minY = screen[0].y, maxY = minY;
  bool nan = false;
  for (int32_t i = 0; i < count; ++i) {
    const float x = screen[i].x, y = screen[i].y;
    nan = nan || std::isnan(x) || std::isnan(y);
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  if (nan) return box;
  box.x1 = SaturatedTrunc(minX);
  box.x2 = SaturatedTrunc(maxX);
  box.y1 = SaturatedTrunc(std::ceil(double(minY)));
  box.y2 = SaturatedTrunc(maxY);
  return box;
}
// The union of two boxes.
inline SampleBox UniteBoxes(const SampleBox& a, const SampleBox& b) {
  return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}
// True when the box lies completely outside the region.
inline bool BoxOutside(const SampleBox& box, const SampleRegion& region) {
  return box.x2 < region.left || box.x1 > region.right || box.y2 < region.top || box.y1 > region.bottom;
}
// The box clamped to the region.
inline SampleBox ClampBox(const SampleBox& box, const SampleRegion& region) {
  return {std::max(box.x1, region.left), std::max(box.y1, region.top), std::min(box.x2, region.right),
          std::min(box.y2, region.bottom)};
}

// The bounding box of real sample points clamped to the region and truncated;
// false (nothing stored) when it lies completely outside or is not a number.
bool ClampedPointBox(const Vector* screen, int32_t count, const SampleRegion& region, SampleBox* box);

// centre +- a +- b +- c.
void BoxCorners(const Vector& centre, const Vector& a, const Vector& b, const Vector& c, Vector* corners);

// One step of clipping a polygon to z >= 0 (inside): appends the start point
// when inside, and where the edge crosses z = 0 when exactly one end is inside.
void ClipPolygonEdge(Vector* out, const Vector& start, const Vector& end, int32_t startInside, int32_t endInside,
                     int32_t* count);

// The sample box of a camera-space triangle. Without clip every point is
// projected; with it a triangle wholly behind the camera plane is empty, and
// one partly behind is bounded through its clipped polygon.
template <class ToScreen>
SampleBox TriangleSampleBox(const Vector& p0, const Vector& p1, const Vector& p2, int32_t clip,
                            const ToScreen& toScreen) {
  const Vector camera[3] = {p0, p1, p2};
  Vector screen[4];
  int32_t count = 0;
  const int32_t behind = (p0.z < 0.0f) + (p1.z < 0.0f) + (p2.z < 0.0f);
  if (behind == 0 || !clip) {
    for (const Vector& p : camera) screen[count++] = toScreen(p);
    return BoundSamples(screen, count);
  }
  if (behind == 3) return SampleBox{};
  Vector clipped[4];
  for (int32_t i = 0; i < 3; ++i) {
    const Vector& start = camera[i];
    const Vector& end = camera[(i + 1) % 3];
    ClipPolygonEdge(clipped, start, end, start.z >= 0.0f, end.z >= 0.0f, &count);
  }
  for (int32_t i = 0; i < count; ++i) screen[i] = toScreen(clipped[i]);
  return BoundSamples(screen, count);
}

// A sphere's screen record (first line, last line, first column, last column)
// from its camera-space centre: the box of the projected corners of its
// bounding cube, corners behind the camera plane raised onto it (with clip),
// clamped to the region. Left at -1 in word 0 when the cube lies wholly behind
// the plane or outside the region; true when stored.
template <class ToScreen>
bool FillSphereScreenRecord(const Vector& centre, float radius, int32_t clip, const SampleRegion& region,
                            const ToScreen& toScreen, int32_t* screen) {
  screen[0] = -1;
  Vector corners[8];
  BoxCorners(centre, Vector(radius, 0.0f, 0.0f), Vector(0.0f, radius, 0.0f), Vector(0.0f, 0.0f, radius), corners);
  float farthest = corners[0].z;
  for (const Vector& c : corners) farthest = c.z > farthest ? c.z : farthest;
  if (clip && farthest < 0.0f) return false;
  for (Vector& c : corners) {
    if (clip && c.z < 0.0f) c.z = 0.0f;
    c = toScreen(c);
  }
  SampleBox box;
  if (!ClampedPointBox(corners, 8, region, &box)) return false;
  screen[0] = box.y1;
  screen[1] = box.y2;
  screen[2] = box.x1;
  screen[3] = box.x2;
  return true;
}

}  // namespace vorlan
