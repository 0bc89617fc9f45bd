/*
 * Builds the corners of an object's box from its centre and half sizes, and tests a window
 * position against the upright rectangle around their projections. A turned box is therefore also
 * hit in the empty areas beside its outline.
 */
#include "geometry/object_box.h"

#include <algorithm>

#include "scene/scene_object.h"
#include "scene/view_draw.h"

namespace vorlan {

void GetObjectBoxCorners(SceneObject* object, Vector out[8]) {
  Vector c, h;
  object->GetBoxCenter(c);
  object->GetBoxSize(h);
  const float xs[4] = {h.x, h.x, -h.x, -h.x};
  const float ys[4] = {h.y, -h.y, -h.y, h.y};
  for (int32_t i = 0; i < 8; ++i) {
    out[i] = Vector(c.x + xs[i % 4], c.y + ys[i % 4], i < 4 ? c.z - h.z : c.z + h.z);
  }
}

int32_t HitsProjectedBox(SceneObject* object, int32_t x, int32_t y, const Matrix& m, ViewDraw* view) {
  Vector corners[8];
  GetObjectBoxCorners(object, corners);
  float left = 0, top = 0, right = 0, bottom = 0;
  for (int32_t i = 0; i < 8; ++i) {
    Vector world, s;
    MatrixMulVector(world, m, corners[i]);
    view->WorldToScreen(&s, world.x, world.y, world.z);
    // The first corner sets all four limits; starting from the zeros would stretch the rectangle
    // to the window's origin.
    left = i ? std::min(left, s.x) : s.x;
    right = i ? std::max(right, s.x) : s.x;
    top = i ? std::min(top, s.y) : s.y;
    bottom = i ? std::max(bottom, s.y) : s.y;
  }
  return x >= left && x <= right && y >= top && y <= bottom ? 1 : 0;
}

}  // namespace vorlan
