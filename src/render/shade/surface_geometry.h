#pragma once
// The surface at a hit: smoothed normals from the packed vertex normals, the
// texture point and normal from an object's UVW coordinates, and the weights of
// a point within a face that both use.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

struct HitRecord;
struct RenderObject;

// Weights of a point X in a face: wa of corner 0, wb of corner 2, wc of corner
// 1 of the (sub-)triangle, area its doubled area. corners[1] is the
// quadrangle's corner 3 when second is 1. corners[3] is read for quadrangles only.
struct FaceWeights {
  float wa = 0.0f, wb = 0.0f, wc = 0.0f, area = 0.0f;
  int32_t second = 0;
  int32_t corners[3] = {};  // point indices of the sub-triangle
  int32_t cornerSlots[3] = {};  // index into per-corner arrays
};

// Finds the face of the element and the weights of x in it, with the reference
// normal's dominant axis (the face's own normal when reference is null). 0 when
// the element is not a face of the object or the object has no plane records.
int32_t WeighFacePoint(const RenderObject* object, int32_t element, const Vector& x, const Vector* reference,
                       FaceWeights* weights);
// As above with the sub-triangle given (second).
int32_t WeighSubTriangle(const RenderObject* object, int32_t element, const Vector& x, const Vector& reference,
                         int32_t second, FaceWeights* weights);

// The smoothed normal at the hit; second tells which triangle of a quadrangle holds it.
Vector& InterpolateNormal(Vector& normal, const HitRecord* hit, int32_t* second);
// Smoothed normals at three further points of the hit's face, on the given sub-triangle.
void InterpolateNormals3(const HitRecord* hit, int32_t second, const Vector points[3], Vector normals[3]);
// The object's UVW point and normal at the point; nothing without plane records.
void MapToUVW(int32_t element, const Vector& point, const RenderObject* object, Vector* texturePoint,
              Vector* textureNormal);

}  // namespace vorlan
