/*
 * Makes the records that rendering reads from a mesh's faces: plane records, then smooth normals
 * computed from them, and a second set of smooth normals in UVW space where the mesh has UVW
 * points. A mesh whose records were put off is completed here on demand: its waiting split is
 * done, one block is reserved for all its records, they are filled, its table entries are written
 * and its flag is cleared last. That flag is what other threads test, so nothing may be written
 * for them after it.
 */
#include "render/prepare/mesh_records.h"

#include <algorithm>
#include <atomic>

#include "platform/os/memory.h"
#include "render/prepare/face_normals.h"
#include "render/prepare/mesh_faces.h"
#include "render/prepare/prepare_blocks.h"
#include "render/prepare/record_block.h"
#include "render/prepare/smooth_normals.h"

namespace vorlan {

namespace {

// count records of reals each; true for an empty one. Left uncleared: every
// real is written next, and on large scenes clearing cost as much as filling.
bool AllocRecords(RecordBlock& records, int32_t count, int32_t reals, float** result) {
  *result = nullptr;
  // An empty set succeeds with a null result, so callers must go by the return value and not by
  // the pointer.
  if (count <= 0) return true;
  int32_t bytes = 0;
  if (!MemArraySize(count, reals * int32_t(sizeof(float)), &bytes)) return false;
  *result = static_cast<float*>(records.Take(bytes, false));
  return *result != nullptr;
}

// Smooth normals are made for smoothed meshes with faces only.
bool HasSmoothNormals(const RenderObject& mesh) {
  // Asked both when sizing the block and when filling it, so the two agree on whether normals are
  // stored.
  return mesh.smooth && mesh.triangleCount + int64_t(mesh.quadrangleCount) > 0;
}

// The UVW-space smooth normals, over compact face normals in temporary blocks.
int16_t* UvwSmoothNormals(RecordBlock& records, const RenderObject& mesh, PrepareScratch* scratch) {
  int32_t triangleBytes = 0, quadrangleBytes = 0;
  if (!MemArraySize(mesh.triangleCount, int32_t(sizeof(Vector)), &triangleBytes) ||
      !MemArraySize(mesh.quadrangleCount, int32_t(sizeof(Vector)), &quadrangleBytes))
    return nullptr;
  float* triangleNormals =
      triangleBytes ? static_cast<float*>(MemAllocBlock(triangleBytes, kPrepareBlockTag)) : nullptr;
  float* quadrangleNormals =
      quadrangleBytes ? static_cast<float*>(MemAllocBlock(quadrangleBytes, kPrepareBlockTag)) : nullptr;
  int16_t* result = nullptr;
  // A null block is a failure only if it has faces to hold; a mesh of triangles alone has no
  // quadrangle block.
  if ((triangleNormals || !triangleBytes) && (quadrangleNormals || !quadrangleBytes)) {
    ComputeFaceNormals(mesh.uvwData, mesh.triangles, mesh.triangleCount, mesh.quadrangles, mesh.quadrangleCount,
                       triangleNormals, quadrangleNormals, 1);
    // The normals read here are packed one Vector per face, hence the 1; MakeSmoothNormals passes
    // 0 with the wider plane records. The result lies in records and outlives the temporary blocks
    // freed below.
    result = ComputeSmoothNormals(records, mesh.pointCount, mesh.triangles, mesh.triangleCount, mesh.quadrangles,
                                  mesh.quadrangleCount, triangleNormals, quadrangleNormals, 1, mesh.smoothingAngle,
                                  scratch);
  }
  MemFreeBlock(&quadrangleNormals);
  MemFreeBlock(&triangleNormals);
  return result;
}

}  // namespace

int32_t MakePlaneRecords(RecordBlock& records, RenderObject* mesh) {
  if (!AllocRecords(records, mesh->triangleCount, kTrianglePlaneReals, &mesh->trianglePlanes) ||
      !AllocRecords(records, mesh->quadrangleCount, kQuadranglePlaneReals, &mesh->quadranglePlanes))
    return 0;
  ComputePlaneRecords(mesh->points, mesh->triangles, mesh->triangleCount, mesh->quadrangles, mesh->quadrangleCount,
                      mesh->trianglePlanes, mesh->quadranglePlanes);
  return 1;
}

// Must follow MakePlaneRecords, whose records supply the face normals. A mesh that needs no smooth
// normals succeeds with its pointers untouched.
int32_t MakeSmoothNormals(RecordBlock& records, RenderObject* mesh, PrepareScratch* scratch) {
  if (!HasSmoothNormals(*mesh)) return 1;
  mesh->smoothNormals = ComputeSmoothNormals(records, mesh->pointCount, mesh->triangles, mesh->triangleCount,
                                             mesh->quadrangles, mesh->quadrangleCount, mesh->trianglePlanes,
                                             mesh->quadranglePlanes, 0, mesh->smoothingAngle, scratch);
  if (!mesh->smoothNormals) return 0;
  if (!mesh->uvwData) return 1;
  mesh->uvwSmoothNormals = UvwSmoothNormals(records, *mesh, scratch);
  return mesh->uvwSmoothNormals != nullptr;
}

// The acquire load pairs with the release store in MakeDeferredMeshRecords: a thread that reads 0
// also sees the faces, records and table entries written before it. The cast only serves
// atomic_ref; nothing is written.
bool MeshRecordsDeferred(const RenderObject& mesh) {
  return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(mesh.recordsDeferred)).load(std::memory_order_acquire) != 0;
}

// On failure the flag stays set, so the mesh still counts as waiting and a later call can try
// again. No lock is taken here, so two threads must not make the same mesh's records at once.
int32_t MakeDeferredMeshRecords(MemoryPool* pool, RenderObject** table, RenderObject* mesh) {
  if (!MeshRecordsDeferred(*mesh)) return 1;
  // The split comes first because it changes the face counts that MeshRecordBytes and the records
  // are sized by.
  if (!SplitDeferredQuadrangles(pool, mesh)) return 0;
  RecordBlock records(pool);
  if (!records.Reserve(MeshRecordBytes(*mesh)) || !MakePlaneRecords(records, mesh) ||
      !MakeSmoothNormals(records, mesh))
    return 0;
  if (table) {
    const int64_t faces = int64_t(mesh->triangleCount) + mesh->quadrangleCount;
    // Quadrangle indices follow the triangles', so one run covers both. With first index 13 and
    // six reserved, a split that leaves two triangles and one quadrangle fills 13 to 15 and does
    // not touch 16 to 18.
    std::fill(table + mesh->firstTriangleIndex, table + mesh->firstTriangleIndex + faces, mesh);
  }
  std::atomic_ref<uint8_t>(mesh->recordsDeferred).store(0, std::memory_order_release);
  return 1;
}

// Objects whose flag is clear pass at once. The first failure ends the loop, and the meshes
// completed before it stay complete.
int32_t MakeRecordsOfMeshesWithoutNode(RenderObject* objects, int32_t count, MemoryPool* pool, RenderObject** table) {
  for (int32_t i = 0; i < count; ++i) {
    if (!objects[i].gridNode && !MakeDeferredMeshRecords(pool, table, &objects[i])) return 0;
  }
  return 1;
}

// Has to mirror what MakePlaneRecords and MakeSmoothNormals take from the block; a record added
// there must be counted here too. The temporary UVW face normals are not, as they have blocks of
// their own.
int64_t MeshRecordBytes(const RenderObject& mesh) {
  constexpr int64_t kReal = sizeof(float);
  int64_t bytes = RecordBlock::RecordBytes(int64_t(mesh.triangleCount) * kTrianglePlaneReals * kReal) +
                  RecordBlock::RecordBytes(int64_t(mesh.quadrangleCount) * kQuadranglePlaneReals * kReal);
  if (HasSmoothNormals(mesh)) {
    // An angle of 0 stores one normal per point, any other one per face corner. Two triangles and
    // a quadrangle then have 2 * 3 + 4 = 10 normals, 60 bytes before RecordBytes, and the same
    // again with UVW points.
    const int64_t normals = mesh.smoothingAngle == 0.0f
                                ? mesh.pointCount
                                : int64_t(mesh.triangleCount) * 3 + int64_t(mesh.quadrangleCount) * 4;
    bytes += RecordBlock::RecordBytes(normals * 3 * int64_t(sizeof(int16_t))) * (mesh.uvwData ? 2 : 1);
  }
  return bytes;
}

}  // namespace vorlan
