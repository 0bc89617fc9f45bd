#pragma once
// Where a ray meets the scene: filled by every accepted primitive test, so after
// a nearest-hit query it holds the nearest hit.
#include <cstdint>

#include "platform/math/dvector.h"

namespace vorlan {

struct RenderObject;

struct HitRecord {
  RenderObject* object = nullptr;
  // The face's element index, or a floor's or sphere's own.
  int32_t element = 0;
  DVector point;
  // The floor's normal, the sphere's outward radial direction or the face
  // normal; never turned towards the ray.
  DVector normal;
};

}  // namespace vorlan
