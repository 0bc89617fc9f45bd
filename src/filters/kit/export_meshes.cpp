/*
 * Picks the mesh that stands for an object in an export: the object itself, a new polygon copy or
 * none. The temporary flag tells the caller which of the first two it holds.
 */
#include "filters/kit/export_meshes.h"

#include "scene/object_type_ids.h"
#include "scene/scene_object.h"

namespace vorlan {

bool IsMeshSourceType(int32_t type) {
  switch (type) {
    case OBJECT_SPHERE:
    case OBJECT_LOFT_NURBS:
    case OBJECT_EXTRUDE_NURBS:
    case OBJECT_LATHE_NURBS:
    case OBJECT_SWEEP_NURBS:
    case OBJECT_BEZIER_NURBS:
      return true;
    default:
      return false;
  }
}

SceneObject* MakeExportMesh(SceneObject* object, int32_t* temporary) {
  *temporary = 0;
  const int32_t type = object->GetType();
  if (type == OBJECT_POLYGON) return object;
  if (!IsMeshSourceType(type)) return nullptr;
  // A failed conversion leaves the flag at 0, so it is set only with a copy to delete.
  SceneObject* copy = object->MakePolygonObject(object, 0, nullptr);
  *temporary = copy ? 1 : 0;
  return copy;
}

}  // namespace vorlan
