/*
 * Turns a point on a mesh face into weights for the corners of the triangle that holds it, and
 * blends per-corner data with them: packed smooth normals, UVW points and UVW normals. The lookup
 * starts from an element number, finds the face's plane record, splits a quadrangle along the
 * diagonal from corner 0 to corner 2, and fills a FaceWeights that the blending reads. Where no
 * weights can be had, the normal functions keep the hit's geometric normal, while the UVW mapping
 * leaves its outputs untouched.
 */
#include "render/shade/surface_geometry.h"

#include <cmath>

#include "render/convert/render_object.h"
#include "render/intersect/hit_record.h"
#include "render/prepare/face_normals.h"

namespace vorlan {
namespace {

Vector ToVector(const DVector& d) { return Vector(float(d.x), float(d.y), float(d.z)); }

// Plane record and corners of a face element; null when it is none of the object's.
const float* FaceOf(const RenderObject* object, int32_t element, int32_t corners[4], int32_t* quad, int32_t* slot) {
  if (!object || object->kind != RENDER_MESH) return nullptr;
  const int32_t t = element - object->firstTriangleIndex;
  if (t >= 0 && t < object->triangleCount) {
    if (!object->trianglePlanes) return nullptr;
    const Triangle& f = object->triangles[t];
    corners[0] = f.a, corners[1] = f.b, corners[2] = f.c, corners[3] = f.c;
    *quad = 0;
    *slot = 3 * t;
    return object->trianglePlanes + kTrianglePlaneReals * t;
  }
  // Per-corner arrays hold three slots for each triangle first, then four for each quadrangle:
  // with 2 triangles, quadrangle 1 starts at slot 3 * 2 + 4 * 1 = 10.
  const int32_t q = element - object->firstQuadrangleIndex;
  if (q >= 0 && q < object->quadrangleCount) {
    if (!object->quadranglePlanes) return nullptr;
    const Quadrangle& f = object->quadrangles[q];
    corners[0] = f.a, corners[1] = f.b, corners[2] = f.c, corners[3] = f.d;
    *quad = 1;
    *slot = 3 * object->triangleCount + 4 * q;
    return object->quadranglePlanes + kQuadranglePlaneReals * q;
  }
  return nullptr;
}

int32_t Weigh(const RenderObject* object, int32_t element, const Vector& x, const Vector* reference, int32_t forced,
              FaceWeights* w) {
  int32_t corners[4], quad = 0, slot = 0;
  const float* record = FaceOf(object, element, corners, &quad, &slot);
  if (!record) return 0;
  const Vector n = reference ? *reference : RecordNormal(record);
  const Vector* p = object->points;
  Vector d, e2;
  VectorSub(d, x, p[corners[0]]);
  VectorSub(e2, p[corners[2]], p[corners[0]]);
  w->wc = DoubledArea(n, d, e2);
  const float a1 = record[4];
  int32_t second = 0;
  // The sign of wc tells on which side of the diagonal x lies. In the square 0..2 with its normal
  // along z, x = (0.5, 1.5) gives 0.5 * 2 - 1.5 * 2 = -2 against a first area of 4, so the signs
  // differ and the second triangle is taken. A point on the diagonal has wc 0 and stays in the
  // first.
  if (quad) second = forced >= 0 ? forced : ((a1 >= 0.0f && w->wc < 0.0f) || (a1 < 0.0f && w->wc > 0.0f)) ? 1 : 0;
  w->second = second;
  w->area = second ? record[5] : a1;
  const int32_t middle = second ? 3 : 1;
  Vector e1;
  VectorSub(e1, p[corners[middle]], p[corners[0]]);
  w->wb = DoubledArea(n, e1, d);
  // Taking wa as the remainder makes the three weights add up to the area, also for a point
  // outside the triangle, where some weights have the opposite sign.
  w->wa = w->area - w->wb - w->wc;
  w->corners[0] = corners[0], w->corners[1] = corners[middle], w->corners[2] = corners[2];
  w->cornerSlots[0] = slot, w->cornerSlots[1] = slot + middle, w->cornerSlots[2] = slot + 2;
  return 1;
}

Vector Unpack(const int16_t* packed, int32_t index) {
  const int16_t* n = packed + 3 * index;
  return Vector(float(n[0]), float(n[1]), float(n[2]));
}

// The weighted packed normals, unit length; 0 when the sum has no length.
int32_t BlendPacked(const RenderObject* object, const int16_t* packed, const FaceWeights& w, Vector* out) {
  const bool perPoint = object->smoothingAngle == 0.0f;
  Vector sum, part;
  // The order is wa, wc, wb because wc belongs to corners[1] and wb to corners[2].
  const float weight[3] = {w.wa, w.wc, w.wb};
  for (int32_t k = 0; k < 3; ++k) {
    sum.Add(VectorMulReal(part, Unpack(packed, perPoint ? w.corners[k] : w.cornerSlots[k]), weight[k]));
  }
  float length = Vector::Length(sum);
  // The weights are not divided by the area, since scaling to unit length cancels its size; only
  // its sign matters, and a negative area would otherwise turn the normal round.
  if (w.area < 0.0f) length = -length;
  if (length == 0.0f || !std::isfinite(length)) return 0;
  *out = VectorMulReal(part, sum, 1.0f / length);
  return 1;
}

}  // namespace

int32_t WeighFacePoint(const RenderObject* object, int32_t element, const Vector& x, const Vector* reference,
                       FaceWeights* weights) {
  return Weigh(object, element, x, reference, -1, weights);
}

int32_t WeighSubTriangle(const RenderObject* object, int32_t element, const Vector& x, const Vector& reference,
                         int32_t second, FaceWeights* weights) {
  return Weigh(object, element, x, &reference, second, weights);
}

Vector& InterpolateNormal(Vector& normal, const HitRecord* hit, int32_t* second) {
  normal = ToVector(hit->normal);
  if (second) *second = 0;
  const RenderObject* object = hit->object;
  if (!object || !object->smoothNormals) return normal;
  const Vector geometric = normal;
  FaceWeights w;
  if (!WeighFacePoint(object, hit->element, ToVector(hit->point), &geometric, &w)) return normal;
  if (second) *second = w.second;
  BlendPacked(object, object->smoothNormals, w, &normal);
  return normal;
}

void InterpolateNormals3(const HitRecord* hit, int32_t second, const Vector points[3], Vector normals[3]) {
  const Vector geometric = ToVector(hit->normal);
  // With the sub-triangle fixed, a point beyond the diagonal or the face's edge is extrapolated
  // from the same three corners, so the three normals vary smoothly with the points.
  for (int32_t k = 0; k < 3; ++k) {
    normals[k] = geometric;
    const RenderObject* object = hit->object;
    FaceWeights w;
    if (object && object->smoothNormals && WeighSubTriangle(object, hit->element, points[k], geometric, second, &w)) {
      BlendPacked(object, object->smoothNormals, w, &normals[k]);
    }
  }
}

void MapToUVW(int32_t element, const Vector& point, const RenderObject* object, Vector* texturePoint,
              Vector* textureNormal) {
  FaceWeights w;
  // The outputs are not written on this return, so callers must give them usable values
  // beforehand.
  if (!object || !object->uvwData || !WeighFacePoint(object, element, point, nullptr, &w)) return;
  const Vector& u0 = object->uvwData[w.corners[0]];
  const Vector& u1 = object->uvwData[w.corners[1]];
  const Vector& u2 = object->uvwData[w.corners[2]];
  const float inverse = w.area != 0.0f ? 1.0f / w.area : 0.0f;
  *texturePoint = Vector((w.wa * u0.x + w.wc * u1.x + w.wb * u2.x) * inverse,
                         (w.wa * u0.y + w.wc * u1.y + w.wb * u2.y) * inverse,
                         (w.wa * u0.z + w.wc * u1.z + w.wb * u2.z) * inverse);
  Vector a, b, cross;
  VectorSub(a, u1, u0);
  VectorSub(b, u2, u0);
  Vector::Normalized(*textureNormal, VectorCross(cross, a, b));
  if (object->smooth && object->uvwSmoothNormals) {
    Vector smoothed;
    if (BlendPacked(object, object->uvwSmoothNormals, w, &smoothed)) *textureNormal = smoothed;
  }
}

}  // namespace vorlan
