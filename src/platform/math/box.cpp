#include "platform/math/box.h"

namespace vorlan {
namespace {

bool InsideBox(const Vector& min, const Vector& max, const Vector& p) {
  return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
         p.z <= max.z;
}

template <int32_t Axis>
float At(const Vector& v) {
  if constexpr (Axis == 0) return v.x;
  if constexpr (Axis == 1) return v.y;
  return v.z;
}

// Moves 'outside' onto the plane when the segment crosses it within the face.
// The axis is a template argument: the segment clip runs once per grid node a
// ray meets, and the branches on a run-time axis cost it twice the time.
template <int32_t Axis>
void ClipEnd(const Vector& min, const Vector& max, float plane, Vector& outside, const Vector& inside) {
  const double a = At<Axis>(outside), b = At<Axis>(inside);
  const double t = (double(plane) - a) / (b - a);
  auto along = [&](float o, float i) { return float(double(o) + t * (double(i) - double(o))); };
  const Vector hit(Axis == 0 ? plane : along(outside.x, inside.x), Axis == 1 ? plane : along(outside.y, inside.y),
                   Axis == 2 ? plane : along(outside.z, inside.z));
  if (Axis != 0 && !(hit.x >= min.x && hit.x <= max.x)) return;
  if (Axis != 1 && !(hit.y >= min.y && hit.y <= max.y)) return;
  if (Axis != 2 && !(hit.z >= min.z && hit.z <= max.z)) return;
  outside = hit;
}

// One face plane of the box: 0 when both ends lie beyond it.
template <int32_t Axis, bool Low>
bool ClipAtPlane(const Vector& min, const Vector& max, Vector* p1, Vector* p2) {
  const float plane = At<Axis>(Low ? min : max);
  const bool out1 = Low ? At<Axis>(*p1) < plane : At<Axis>(*p1) > plane;
  const bool out2 = Low ? At<Axis>(*p2) < plane : At<Axis>(*p2) > plane;
  if (out1 && out2) return false;
  if (out1) ClipEnd<Axis>(min, max, plane, *p1, *p2);
  if (out2) ClipEnd<Axis>(min, max, plane, *p2, *p1);
  return true;
}

}  // namespace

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
  // z, then x, then y; the low face before the high one.
  if (!ClipAtPlane<2, true>(min, max, p1, p2) || !ClipAtPlane<2, false>(min, max, p1, p2) ||
      !ClipAtPlane<0, true>(min, max, p1, p2) || !ClipAtPlane<0, false>(min, max, p1, p2) ||
      !ClipAtPlane<1, true>(min, max, p1, p2) || !ClipAtPlane<1, false>(min, max, p1, p2)) {
    return 0;
  }
  return InsideBox(min, max, *p1) && InsideBox(min, max, *p2) ? 1 : 0;
}

}  // namespace vorlan
