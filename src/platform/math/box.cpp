#include "platform/math/box.h"

namespace vorlan {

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

}  // namespace vorlan
