#include "render/prepare/mesh_faces.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "platform/os/memory.h"
#include "render/convert/render_object.h"
#include "render/prepare/mesh_records.h"
#include "render/prepare/prepare_blocks.h"
#include "scene/polygon_elements.h"

namespace vorlan {

namespace {

// A quadrangle stays when the normals of its two triangles meet within this
// cosine distance of 1.
constexpr double kPlanarTolerance = 5e-7;
constexpr double kClearlyFlatSquare = (1.0 - 4.9e-7) * (1.0 - 4.9e-7);
constexpr double kClearlyBentSquare = 0.999998;

struct DoubleVector {
  double x, y, z;
};

DoubleVector Difference(const Vector& a, const Vector& b) {
  return {double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z};
}

DoubleVector CrossOf(const DoubleVector& a, const DoubleVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool IsZero(const DoubleVector& v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0; }

int32_t TrianglesMade(QuadrangleFate fate) {
  if (fate == QUAD_TWO_TRIANGLES) return 2;
  return fate == QUAD_TRIANGLE_012 || fate == QUAD_TRIANGLE_023 ? 1 : 0;
}

// Inline into the split loop, which classifies every quadrangle of every mesh
// on every picture.
[[gnu::always_inline]] inline QuadrangleFate Classify(const Vector& p0, const Vector& p1, const Vector& p2,
                                                      const Vector& p3) {
  const DoubleVector e1 = Difference(p1, p0), e2 = Difference(p2, p0), e3 = Difference(p3, p0);
  const DoubleVector a = CrossOf(e1, e2), b = CrossOf(e2, e3);
  const double aa = a.x * a.x + a.y * a.y + a.z * a.z, bb = b.x * b.x + b.y * b.y + b.z * b.z;
  const double dot = a.x * b.x + a.y * b.y + a.z * b.z;
  // Clearly flat or clearly bent, without the roots and the division: a
  // squared cosine above (1 - 4.9e-7)^2 or below 0.999998 (a cosine below
  // 0.999999), or a cosine of 0 or less. The margins are far above the
  // rounding of the products; only normal, finite ones are read (neither
  // normal is zero then). The rest, near the tolerance or degenerate, is
  // decided as it always was.
  const double squares = aa * bb;
  if (squares >= DBL_MIN && squares <= DBL_MAX) {
    if (dot > 0.0 && dot * dot > kClearlyFlatSquare * squares) return QUAD_KEPT;
    if (dot <= 0.0 || dot * dot < kClearlyBentSquare * squares) return QUAD_TWO_TRIANGLES;
  }
  const bool aZero = IsZero(a), bZero = IsZero(b);
  if (aZero && bZero) return QUAD_DROPPED;
  if (aZero) return QUAD_TRIANGLE_023;
  if (bZero) return QUAD_TRIANGLE_012;
  const double cosine = dot / (std::sqrt(aa) * std::sqrt(bb));
  return std::fabs(cosine - 1.0) <= kPlanarTolerance ? QUAD_KEPT : QUAD_TWO_TRIANGLES;
}

}  // namespace

QuadrangleFate ClassifyQuadrangle(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3) {
  return Classify(p0, p1, p2, p3);
}

int32_t SplitMeshQuadrangles(MemoryPool* pool, RenderObject* mesh, uint8_t* fates) {
  const int32_t quadrangleCount = mesh->quadrangleCount;
  int64_t newTriangles = 0, kept = 0;
  for (int32_t i = 0; i < quadrangleCount; ++i) {
    const Quadrangle& q = mesh->quadrangles[i];
    const Vector* p = mesh->points;
    const QuadrangleFate fate = Classify(p[q.a], p[q.b], p[q.c], p[q.d]);
    fates[i] = fate;
    newTriangles += TrianglesMade(fate);
    kept += fate == QUAD_KEPT;
  }
  if (kept == quadrangleCount) return 1;

  const int64_t triangleCount = newTriangles + mesh->triangleCount;
  if (triangleCount > INT32_MAX / int32_t(sizeof(Triangle))) return 0;
  Triangle* triangles = nullptr;
  Quadrangle* quadrangles = nullptr;
  if (triangleCount > 0) {
    triangles = static_cast<Triangle*>(PoolAlloc(pool, int32_t(triangleCount * sizeof(Triangle)), true));
    if (!triangles) return 0;
  }
  if (kept > 0) {
    quadrangles = static_cast<Quadrangle*>(PoolAlloc(pool, int32_t(kept * sizeof(Quadrangle)), true));
    if (!quadrangles) {
      PoolFree(pool, &triangles, int32_t(triangleCount * sizeof(Triangle)));
      return 0;
    }
  }
  int32_t t = 0, k = 0;
  for (int32_t i = 0; i < quadrangleCount; ++i) {
    const Quadrangle& q = mesh->quadrangles[i];
    switch (fates[i]) {
      case QUAD_TRIANGLE_023:
        triangles[t++] = {q.a, q.c, q.d};
        break;
      case QUAD_TRIANGLE_012:
        triangles[t++] = {q.a, q.b, q.c};
        break;
      case QUAD_TWO_TRIANGLES:
        triangles[t++] = {q.a, q.b, q.c};
        triangles[t++] = {q.a, q.c, q.d};
        break;
      case QUAD_KEPT:
        quadrangles[k++] = q;
        break;
      default:
        break;
    }
  }
  if (mesh->triangleCount > 0) std::memcpy(triangles + t, mesh->triangles, sizeof(Triangle) * mesh->triangleCount);
  mesh->triangles = triangles;
  mesh->triangleCount = int32_t(triangleCount);
  mesh->quadrangles = quadrangles;
  mesh->quadrangleCount = int32_t(kept);
  return 1;
}

int64_t MostSplitFaces(const RenderObject& mesh) {
  return int64_t(std::max(mesh.triangleCount, 0)) + 2 * int64_t(std::max(mesh.quadrangleCount, 0));
}

int32_t SplitDeferredQuadrangles(MemoryPool* pool, RenderObject* mesh) {
  if (!mesh->splitDeferred) return 1;
  auto* fates = static_cast<uint8_t*>(MemAllocBlock(std::max(mesh->quadrangleCount, 1), kPrepareBlockTag));
  if (!fates) return 0;
  const int32_t ok = SplitMeshQuadrangles(pool, mesh, fates);
  MemFreeBlock(&fates);
  if (!ok) return 0;
  mesh->firstQuadrangleIndex = mesh->firstTriangleIndex + mesh->triangleCount;
  // Its tested-face sets were sized over the reserved range; queries now
  // clear them over its faces only.
  mesh->testedFacesBytes =
      std::min(mesh->testedFacesBytes, TestedFaceSetBytes(int64_t(mesh->triangleCount) + mesh->quadrangleCount));
  mesh->splitDeferred = 0;
  return 1;
}

int64_t ElementTableSize(const RenderObject* objects, int32_t count) {
  int64_t size = 1;
  for (int32_t i = 0; i < count; ++i) size += std::max<int64_t>(ElementEntries(objects[i]), 1);
  return size;
}

int64_t FillElementEntries(RenderObject** table, int64_t index, RenderObject* objects, int32_t begin, int32_t end) {
  for (int32_t i = begin; i < end; ++i) {
    RenderObject* o = &objects[i];
    for (int64_t e = ElementEntries(*o); e > 0; --e) table[index++] = o;
  }
  return index;
}

}  // namespace vorlan
