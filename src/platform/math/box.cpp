#include "platform/math/box.h"

namespace vorlan {
namespace {

bool InsideBox(const float* min, const float* max, const float* p) {
  return p[0] >= min[0] && p[0] <= max[0] && p[1] >= min[1] && p[1] <= max[1] && p[2] >= min[2] &&
         p[2] <= max[2];
}

// Moves 'outside' onto the plane when the segment crosses it within the face.
// The axis is a template argument so that the grids' many clips pick their
// coordinates without a branch.
template <int32_t kAxis>
void ClipEnd(const float* min, const float* max, float plane, float* outside, const float* inside) {
  const double a = outside[kAxis], b = inside[kAxis];
  const double t = (double(plane) - a) / (b - a);
  const auto along = [&](int32_t k) {
    const double o = outside[k];
    return k == kAxis ? plane : float(o + t * (double(inside[k]) - o));
  };
  const float h0 = along(0), h1 = along(1), h2 = along(2);
  const auto within = [&](int32_t k, float h) {
    return k == kAxis || (h >= min[k] && h <= max[k]);
  };
  if (!(within(0, h0) && within(1, h1) && within(2, h2))) return;
  outside[0] = h0;
  outside[1] = h1;
  outside[2] = h2;
}

// One face: false when both ends lie beyond it.
template <int32_t kAxis, bool kLow>
bool ClipAtFace(const float* min, const float* max, float* p1, float* p2) {
  const float plane = kLow ? min[kAxis] : max[kAxis];
  const bool out1 = kLow ? p1[kAxis] < plane : p1[kAxis] > plane;
  const bool out2 = kLow ? p2[kAxis] < plane : p2[kAxis] > plane;
  if (out1 && out2) return false;
  if (out1) ClipEnd<kAxis>(min, max, plane, p1, p2);
  if (out2) ClipEnd<kAxis>(min, max, plane, p2, p1);
  return true;
}

}  // namespace

void BoxInit(Vector& min, Vector& max) {
  min.Fill(9e18f);
  max.Fill(-9e18f);
}

void BoxExtend(Vector& min, Vector& max, float x, float y, float z) {
  if (x < min.x) min.x = x;
  if (y < min.y) min.y = y;
  if (z < min.z) min.z = z;
  if (x > max.x) max.x = x;
  if (y > max.y) max.y = y;
  if (z > max.z) max.z = z;
}

void BoxToCenterSize(const Vector& min, const Vector& max, Vector& centre, Vector& halfSize) {
  Vector h((max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f, (max.z - min.z) * 0.5f);
  centre = Vector(min.x + h.x, min.y + h.y, min.z + h.z);
  halfSize = h;
}

void BoxFromCenterSize(const Vector& centre, const Vector& halfSize, Vector& min, Vector& max) {
  Vector c = centre, h = halfSize;
  min = Vector(c.x - h.x, c.y - h.y, c.z - h.z);
  max = Vector(c.x + h.x, c.y + h.y, c.z + h.z);
}

int32_t ClipSegmentToBox(const Vector& min, const Vector& max, Vector* p1, Vector* p2) {
  const float lo[3] = {min.x, min.y, min.z}, hi[3] = {max.x, max.y, max.z};
  float a[3] = {p1->x, p1->y, p1->z}, b[3] = {p2->x, p2->y, p2->z};
  const bool crossing =
      ClipAtFace<2, true>(lo, hi, a, b) && ClipAtFace<2, false>(lo, hi, a, b) &&
      ClipAtFace<0, true>(lo, hi, a, b) && ClipAtFace<0, false>(lo, hi, a, b) &&
      ClipAtFace<1, true>(lo, hi, a, b) && ClipAtFace<1, false>(lo, hi, a, b);
  *p1 = Vector(a[0], a[1], a[2]);
  *p2 = Vector(b[0], b[1], b[2]);
  return crossing && InsideBox(lo, hi, a) && InsideBox(lo, hi, b) ? 1 : 0;
}

}  // namespace vorlan
