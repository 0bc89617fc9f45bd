/*
 * Gathers a polygon object's array pointers and counts into one value, and provides the checked
 * memory behind MeshScratch.
 */
#include "geometry/mesh/mesh_view.h"

#include <cstdint>
#include <limits>

#include "geometry/polygon/polygon_object.h"
#include "platform/os/memory.h"
#include "scene/scene_object.h"

namespace vorlan {

int32_t IsPolygonMesh(SceneObject* object) {
  return object && object->GetType() == OBJECT_POLYGON ? 1 : 0;
}

MeshView ViewMesh(SceneObject* object) {
  MeshView mesh;
  mesh.points = object->GetPoints();
  mesh.edges = object->GetEdges();
  mesh.triangles = object->GetTriangles();
  mesh.quadrangles = object->GetQuadrangles();
  // A count is read only when its array exists, so a loop up to the count never follows a null
  // pointer.
  mesh.pointCount = mesh.points ? object->GetPointCount() : 0;
  mesh.edgeCount = mesh.edges ? object->GetEdgeCount() : 0;
  mesh.triangleCount = mesh.triangles ? object->GetTriangleCount() : 0;
  mesh.quadrangleCount = mesh.quadrangles ? object->GetQuadrangleCount() : 0;
  return mesh;
}

void* AllocMeshScratch(int64_t count, int32_t elementSize, int32_t tag) {
  // Zero and negative counts still ask for one element; a count above 2147483647 is refused before
  // the cast could cut it.
  if (count < 1) count = 1;
  if (count > std::numeric_limits<int32_t>::max()) return nullptr;
  return MemAllocArray(int32_t(count), elementSize, tag);
}

void FreeMeshScratch(void* block) {
  MemFree(block);
}

}  // namespace vorlan
