// The allocators of the polygon object and its tags.
#include "geometry/polygon/polygon_object.h"
#include "geometry/polygon/polygon_tags.h"
#include "scene/builtin_types.h"

namespace vorlan {

namespace {

// Fixes the base class and the type group, so a table row names just the tag class and its id.
template <class T, int32_t Id>
BuiltinBinding TagBinding() {
  return BindingOf<Tag, T, TYPE_TAG, Id>();
}

// Registering and binding share this table, so one new row serves both. The 16-bit tags need rows
// too, because old files still hold them.
const BuiltinBinding kPolygonTypes[] = {
    BindingOf<SceneObject, PolygonObject, TYPE_OBJECT, OBJECT_POLYGON>(),
    TagBinding<TriangleTag, TAG_TRIANGLE>(),
    TagBinding<QuadrangleTag, TAG_QUADRANGLE>(),
    TagBinding<EdgeTag, TAG_EDGE>(),
    TagBinding<ActiveElementTag, TAG_ACTIVE_ELEMENT>(),
    TagBinding<TriangleTag16, TAG_TRIANGLE16>(),
    TagBinding<QuadrangleTag16, TAG_QUADRANGLE16>(),
    TagBinding<EdgeTag16, TAG_EDGE16>(),
};
// Taken from the array itself, so it follows when rows change.
constexpr int32_t kPolygonTypeCount = int32_t(sizeof kPolygonTypes / sizeof kPolygonTypes[0]);

}  // namespace

int32_t RegisterPolygonTypes() {
  return RegisterBoundTypes(kPolygonTypes, kPolygonTypeCount);
}

int32_t BindPolygonTypes() {
  return BindBuiltinTypes(kPolygonTypes, kPolygonTypeCount);
}

}  // namespace vorlan
