#pragma once
// The face lists of render meshes made ready for the ray tests: quadrangles
// that are degenerate or not planar become triangles, and every face, plane
// and sphere gets its element index in the element table.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

class MemoryPool;
struct RenderObject;

// What becomes of one quadrangle.
enum QuadrangleFate : uint8_t {
  QUAD_DROPPED = 0,
  QUAD_TRIANGLE_023 = 1,  // (P0, P1, P2) is degenerate
  QUAD_TRIANGLE_012 = 2,  // (P0, P2, P3) is degenerate
  QUAD_KEPT = 3,
  QUAD_TWO_TRIANGLES = 4,
};

// Decided in double precision from the normals of (P0, P1, P2) and (P0, P2, P3).
QuadrangleFate ClassifyQuadrangle(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3);

// Classifies the mesh's quadrangles into fates (one byte each) and, when any
// changes, gives the mesh new face arrays from the pool: the triangles made
// from quadrangles first, then its earlier triangles, then the quadrangles
// kept. 1 ok, 0 out of memory (the mesh is then unchanged).
int32_t SplitMeshQuadrangles(MemoryPool* pool, RenderObject* mesh, uint8_t* fates);

// The element indices a mesh's split can give at most: its triangles and two
// for each quadrangle. A mesh whose split waits holds that range.
int64_t MostSplitFaces(const RenderObject& mesh);

// The split of a mesh whose split waited (splitDeferred), within its range;
// its quadrangles' indices follow its triangles' and its tested-face sets are
// cleared over its faces. 1 ok (also when nothing waited), 0 out of memory
// (the mesh is then unchanged).
int32_t SplitDeferredQuadrangles(MemoryPool* pool, RenderObject* mesh);

// 1 + the element entries of each object (render_object.h), one for a
// faceless mesh too.
int64_t ElementTableSize(const RenderObject* objects, int32_t count);
// The entries of objects begin .. end - 1 from table[index] on, in table
// order: a mesh's triangles, then its quadrangles; one entry for any other
// object, none for a faceless mesh. A mesh whose split waits has its whole
// range filled. Answers the index after them. The table starts with a null
// entry and ends with one per faceless mesh (PrepareObjectsOf).
int64_t FillElementEntries(RenderObject** table, int64_t index, RenderObject* objects, int32_t begin, int32_t end);

}  // namespace vorlan
