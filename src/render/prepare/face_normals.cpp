/*
 * Turns the corner points of triangles and quadrangles into normals. Face normals and plane
 * records go into float arrays supplied by the caller, either in one pass or as a normal pass
 * followed by a completing call per face that reads the normal back from its record. Point normals
 * go into a newly allocated block instead, summed over the faces that share each point. Face
 * indices are used unchecked, so each must lie inside the point array.
 */
#include "render/prepare/face_normals.h"

#include <cmath>

#include "platform/os/memory.h"
#include "render/prepare/prepare_blocks.h"

namespace vorlan {

namespace {

// A quadrangle whose first triangle is smaller than this takes its normal from
// the second, when that one is larger.
constexpr float kSmallQuadrangleCross = 0.001f;

// The result is not normalised: its length is twice the triangle's area, so it is zero when
// corners coincide or lie on one line. Swapping p1 and p2 flips its sign.
Vector Cross(const Vector& p0, const Vector& p1, const Vector& p2) {
  Vector a, b, c;
  VectorSub(a, p1, p0);
  VectorSub(b, p2, p0);
  return VectorCross(c, a, b);
}

Vector UnitOrZero(Vector v) {
  NormalizeOrZero(&v, Vector::Length(v));
  return v;
}

// A quadrangle's unit normal from its corners' offsets to the first (u, v, w
// to the second, third and fourth): its first triangle's, or the second's
// when the first is tiny and the second larger.
Vector QuadrangleNormal(const Vector& u, const Vector& v, const Vector& w) {
  Vector c;
  VectorCross(c, u, v);
  float length = Vector::Length(c);
  // The bound applies to the length of the cross product, that is, to twice the area. With corners
  // (0, 0, 0), (0, 0, 0), (0, 1, 0), (0, 0, 1) the first cross is zero and the second is (1, 0, 0)
  // with length 1, so the second is taken.
  if (length < kSmallQuadrangleCross) {
    Vector second;
    VectorCross(second, v, w);
    const float secondLength = Vector::Length(second);
    if (secondLength > length) {
      c = second;
      length = secondLength;
    }
  }
  // The length has to belong to the cross held in c, which is why both are replaced together
  // above. If both triangles are degenerate it is still 0 and the normal becomes (0, 0, 0).
  NormalizeOrZero(&c, length);
  return c;
}

void QuadrangleOffsets(const Vector* points, const Quadrangle& q, Vector* u, Vector* v, Vector* w) {
  const Vector& p0 = points[q.a];
  VectorSub(*u, points[q.b], p0);
  VectorSub(*v, points[q.c], p0);
  VectorSub(*w, points[q.d], p0);
}

void StoreNormal(float* record, const Vector& n) {
  record[0] = n.x;
  record[1] = n.y;
  record[2] = n.z;
}

}  // namespace

Vector* AveragePointNormals(const Vector* points, int32_t pointCount, const Triangle* triangles,
                            int32_t triangleCount, const Quadrangle* quadrangles, int32_t quadrangleCount) {
  int32_t bytes = 0;
  if (!MemArraySize(pointCount, int32_t(sizeof(Vector)), &bytes)) return nullptr;
  // The loops below add into the block without clearing it first, so they depend on MemAllocBlock
  // returning zeroed memory.
  auto* normals = static_cast<Vector*>(MemAllocBlock(bytes, kPrepareBlockTag));
  if (!normals) return nullptr;
  for (int32_t i = 0; i < triangleCount; ++i) {
    const Triangle& t = triangles[i];
    const Vector n = UnitOrZero(Cross(points[t.a], points[t.b], points[t.c]));
    normals[t.a].Add(n);
    normals[t.b].Add(n);
    normals[t.c].Add(n);
  }
  for (int32_t i = 0; i < quadrangleCount; ++i) {
    const Quadrangle& q = quadrangles[i];
    // Adding the raw crosses weights the two halves by area, without the small-triangle fallback,
    // so for a bent quadrangle this can differ from the normal in its face record.
    Vector sum = Cross(points[q.a], points[q.b], points[q.c]);
    sum.Add(Cross(points[q.a], points[q.c], points[q.d]));
    const Vector n = UnitOrZero(sum);
    normals[q.a].Add(n);
    normals[q.b].Add(n);
    normals[q.c].Add(n);
    normals[q.d].Add(n);
  }
  for (int32_t i = 0; i < pointCount; ++i) normals[i] = UnitOrZero(normals[i]);
  return normals;
}

void ComputeFaceNormals(const Vector* points, const Triangle* triangles, int32_t triangleCount,
                        const Quadrangle* quadrangles, int32_t quadrangleCount, float* triangleRecords,
                        float* quadrangleRecords, int32_t compact) {
  // The full strides of 5 and 6 reals leave slots behind the normal that are not written here;
  // CompleteTrianglePlane and CompleteQuadranglePlane fill them.
  const int32_t triangleStride = compact ? kCompactRecordReals : kTrianglePlaneReals;
  const int32_t quadrangleStride = compact ? kCompactRecordReals : kQuadranglePlaneReals;
  for (int32_t i = 0; i < triangleCount; ++i) {
    const Triangle& t = triangles[i];
    StoreNormal(triangleRecords + i * triangleStride, UnitOrZero(Cross(points[t.a], points[t.b], points[t.c])));
  }
  for (int32_t i = 0; i < quadrangleCount; ++i) {
    Vector u, v, w;
    QuadrangleOffsets(points, quadrangles[i], &u, &v, &w);
    StoreNormal(quadrangleRecords + i * quadrangleStride, QuadrangleNormal(u, v, w));
  }
}

void ComputePlaneRecords(const Vector* points, const Triangle* triangles, int32_t triangleCount,
                         const Quadrangle* quadrangles, int32_t quadrangleCount, float* triangleRecords,
                         float* quadrangleRecords) {
  for (int32_t i = 0; i < triangleCount; ++i) {
    const Triangle& t = triangles[i];
    const Vector& p0 = points[t.a];
    Vector u, v, c;
    VectorSub(u, points[t.b], p0);
    VectorSub(v, points[t.c], p0);
    // Must stay the same sequence of operations as in Cross, or the normal would no longer match
    // ComputeFaceNormals to the bit.
    const Vector n = UnitOrZero(VectorCross(c, u, v));
    float* record = triangleRecords + i * kTrianglePlaneReals;
    StoreNormal(record, n);
    record[3] = VectorDot(n, p0);
    record[4] = DoubledArea(n, u, v);
  }
  for (int32_t i = 0; i < quadrangleCount; ++i) {
    const Vector& p0 = points[quadrangles[i].a];
    Vector u, v, w;
    QuadrangleOffsets(points, quadrangles[i], &u, &v, &w);
    const Vector c = QuadrangleNormal(u, v, w);
    float* record = quadrangleRecords + i * kQuadranglePlaneReals;
    StoreNormal(record, c);
    record[3] = VectorDot(c, p0);
    // One axis serves both areas, as they share the normal. For the unit square u = (1, 0, 0), v =
    // (1, 1, 0), w = (0, 1, 0) it is z, giving 0 * 1 - 1 * 1 = -1 and 1 * 1 - 0 * 1 = 1: the
    // diagonal v lies between u and w, hence the opposite signs.
    const AreaAxis axis = DominantAxis(c);
    record[4] = DoubledAreaAlong(axis, u, v);
    record[5] = DoubledAreaAlong(axis, w, v);
  }
}

void CompleteTrianglePlane(const Vector& p0, const Vector& p1, const Vector& p2, float* record) {
  const Vector n = RecordNormal(record);
  Vector u, v;
  record[3] = VectorDot(n, p0);
  record[4] = DoubledArea(n, VectorSub(u, p1, p0), VectorSub(v, p2, p0));
}

void CompleteQuadranglePlane(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3,
                             float* record) {
  const Vector n = RecordNormal(record);
  Vector u, v, w;
  // Both areas read v, so it is formed before either call, while u and w are filled inside the
  // argument lists.
  VectorSub(v, p2, p0);
  record[3] = VectorDot(n, p0);
  record[4] = DoubledArea(n, VectorSub(u, p1, p0), v);
  record[5] = DoubledArea(n, VectorSub(w, p3, p0), v);
}

}  // namespace vorlan
