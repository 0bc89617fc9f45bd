#include "platform/math/box.h"

#include <initializer_list>

namespace vorlan {
namespace {

float& Component(Vector& v, int32_t axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
float Component(const Vector& v, int32_t axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

bool Beyond(const Vector& p, int32_t axis, float plane, bool low) {
  return low ? Component(p, axis) < plane : Component(p, axis) > plane;
}

bool InsideBox(const Vector& min, const Vector& max, const Vector& p) {
  return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
         p.z <= max.z;
}

// Moves 'outside' onto the plane when the segment crosses it within the face.
void ClipEnd(const Vector& min, const Vector& max, int32_t axis, float plane, Vector& outside,
             const Vector& inside) {
  const double a = Component(outside, axis), b = Component(inside, axis);
  const double t = (double(plane) - a) / (b - a);
  Vector hit;
  for (int32_t k = 0; k < 3; ++k) {
    const double o = Component(outside, k);
    Component(hit, k) = k == axis ? plane : float(o + t * (double(Component(inside, k)) - o));
  }
  for (int32_t k = 0; k < 3; ++k) {
    if (k == axis) continue;
    const float c = Component(hit, k);
    if (!(c >= Component(min, k) && c <= Component(max, k))) return;
  }
  outside = hit;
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
  static constexpr int32_t kAxes[3] = {2, 0, 1};
  for (const int32_t axis : kAxes) {
    for (const bool low : {true, false}) {
      const float plane = Component(low ? min : max, axis);
      const bool out1 = Beyond(*p1, axis, plane, low);
      const bool out2 = Beyond(*p2, axis, plane, low);
      if (out1 && out2) return 0;
      if (out1) ClipEnd(min, max, axis, plane, *p1, *p2);
      if (out2) ClipEnd(min, max, axis, plane, *p2, *p1);
    }
  }
  return InsideBox(min, max, *p1) && InsideBox(min, max, *p2) ? 1 : 0;
}

}  // namespace vorlan
