#include "filters/kit/export_meshes.h"

#include "scene/object_type_ids.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

// Types that make a polygon copy of themselves for writing.
constexpr int32_t kMeshSourceTypes[] = {5106, 5108, 5117, 5118, 5119, 5122};

}  // namespace

SceneObject* MakeExportMesh(SceneObject* object, int32_t* temporary) {
  *temporary = 0;
  const int32_t type = object->GetType();
  if (type == OBJECT_POLYGON) return object;
  for (int32_t source : kMeshSourceTypes) {
    if (type != source) continue;
    SceneObject* copy = object->MakePolygonObject(object, 0, nullptr);
    *temporary = copy ? 1 : 0;
    return copy;
  }
  return nullptr;
}

}  // namespace vorlan
