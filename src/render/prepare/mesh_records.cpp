#include "render/prepare/mesh_records.h"

#include "platform/os/memory.h"
#include "render/prepare/face_normals.h"
#include "render/prepare/prepare_blocks.h"
#include "render/prepare/smooth_normals.h"

namespace vorlan {

namespace {

// A pool block of count records of reals each; true for an empty one. Left
// uncleared: every real is written next, and on large scenes clearing cost
// as much as filling.
bool AllocRecords(MemoryPool* pool, int32_t count, int32_t reals, float** records) {
  *records = nullptr;
  if (count <= 0) return true;
  int32_t bytes = 0;
  if (!MemArraySize(count, reals * int32_t(sizeof(float)), &bytes)) return false;
  *records = static_cast<float*>(PoolAlloc(pool, bytes, false));
  return *records != nullptr;
}

// The UVW-space smooth normals, over compact face normals in temporary blocks.
int16_t* UvwSmoothNormals(MemoryPool* pool, const RenderObject& mesh) {
  int32_t triangleBytes = 0, quadrangleBytes = 0;
  if (!MemArraySize(mesh.triangleCount, int32_t(sizeof(Vector)), &triangleBytes) ||
      !MemArraySize(mesh.quadrangleCount, int32_t(sizeof(Vector)), &quadrangleBytes))
    return nullptr;
  float* triangleNormals =
      triangleBytes ? static_cast<float*>(MemAllocBlock(triangleBytes, kPrepareBlockTag)) : nullptr;
  float* quadrangleNormals =
      quadrangleBytes ? static_cast<float*>(MemAllocBlock(quadrangleBytes, kPrepareBlockTag)) : nullptr;
  int16_t* result = nullptr;
  if ((triangleNormals || !triangleBytes) && (quadrangleNormals || !quadrangleBytes)) {
    ComputeFaceNormals(mesh.uvwData, mesh.triangles, mesh.triangleCount, mesh.quadrangles, mesh.quadrangleCount,
                       triangleNormals, quadrangleNormals, 1);
    result = ComputeSmoothNormals(pool, mesh.pointCount, mesh.triangles, mesh.triangleCount, mesh.quadrangles,
                                  mesh.quadrangleCount, triangleNormals, quadrangleNormals, 1, mesh.smoothingAngle);
  }
  MemFreeBlock(&quadrangleNormals);
  MemFreeBlock(&triangleNormals);
  return result;
}

}  // namespace

int32_t MakePlaneRecords(MemoryPool* pool, RenderObject* mesh) {
  if (!AllocRecords(pool, mesh->triangleCount, kTrianglePlaneReals, &mesh->trianglePlanes) ||
      !AllocRecords(pool, mesh->quadrangleCount, kQuadranglePlaneReals, &mesh->quadranglePlanes))
    return 0;
  const Vector* p = mesh->points;
  ComputeFaceNormals(p, mesh->triangles, mesh->triangleCount, mesh->quadrangles, mesh->quadrangleCount,
                     mesh->trianglePlanes, mesh->quadranglePlanes, 0);
  for (int32_t i = 0; i < mesh->triangleCount; ++i) {
    const Triangle& t = mesh->triangles[i];
    CompleteTrianglePlane(p[t.a], p[t.b], p[t.c], mesh->trianglePlanes + i * kTrianglePlaneReals);
  }
  for (int32_t i = 0; i < mesh->quadrangleCount; ++i) {
    const Quadrangle& q = mesh->quadrangles[i];
    CompleteQuadranglePlane(p[q.a], p[q.b], p[q.c], p[q.d], mesh->quadranglePlanes + i * kQuadranglePlaneReals);
  }
  return 1;
}

int32_t MakeSmoothNormals(MemoryPool* pool, RenderObject* mesh) {
  if (!mesh->smooth || mesh->triangleCount + int64_t(mesh->quadrangleCount) == 0) return 1;
  mesh->smoothNormals = ComputeSmoothNormals(pool, mesh->pointCount, mesh->triangles, mesh->triangleCount,
                                             mesh->quadrangles, mesh->quadrangleCount, mesh->trianglePlanes,
                                             mesh->quadranglePlanes, 0, mesh->smoothingAngle);
  if (!mesh->smoothNormals) return 0;
  if (!mesh->uvwData) return 1;
  mesh->uvwSmoothNormals = UvwSmoothNormals(pool, *mesh);
  return mesh->uvwSmoothNormals != nullptr;
}

}  // namespace vorlan
