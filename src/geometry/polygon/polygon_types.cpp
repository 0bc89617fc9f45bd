// The allocators of the polygon object and its tags.
#include "geometry/polygon/polygon_object.h"
#include "geometry/polygon/polygon_tags.h"
#include "platform/os/type_registry.h"

namespace vorlan {

namespace {

template <class Base, class T, int32_t MemoryTag>
Base* Allocate() {
  return new (MemoryTag) T();
}

struct PolygonType {
  int32_t id;
  int32_t kind;
  void* allocator;
};

const PolygonType kPolygonTypes[] = {
    {OBJECT_POLYGON, TYPE_OBJECT, reinterpret_cast<void*>(&Allocate<SceneObject, PolygonObject, 923001>)},
    {TAG_TRIANGLE, TYPE_TAG, reinterpret_cast<void*>(&Allocate<Tag, TriangleTag, 924002>)},
    {TAG_QUADRANGLE, TYPE_TAG, reinterpret_cast<void*>(&Allocate<Tag, QuadrangleTag, 924003>)},
    {TAG_EDGE, TYPE_TAG, reinterpret_cast<void*>(&Allocate<Tag, EdgeTag, 924004>)},
    {TAG_ACTIVE_ELEMENT, TYPE_TAG, reinterpret_cast<void*>(&Allocate<Tag, ActiveElementTag, 924020>)},
    {TAG_TRIANGLE16, TYPE_TAG, reinterpret_cast<void*>(&Allocate<Tag, TriangleTag16, 924029>)},
    {TAG_QUADRANGLE16, TYPE_TAG, reinterpret_cast<void*>(&Allocate<Tag, QuadrangleTag16, 924030>)},
    {TAG_EDGE16, TYPE_TAG, reinterpret_cast<void*>(&Allocate<Tag, EdgeTag16, 924031>)},
};

// The built-in type table may hold the id already with a null allocator.
int32_t Bind(const PolygonType& type) {
  TypeEntry* entry = nullptr;
  if (TypeRegistry::Find(type.id, &entry, type.kind) && entry) {
    entry->pointer = type.allocator;
    return 1;
  }
  return TypeRegistry::Register(type.id, type.kind, 0, type.allocator);
}

}  // namespace

int32_t RegisterPolygonTypes() {
  int32_t ok = 1;
  for (const PolygonType& type : kPolygonTypes) ok &= Bind(type);
  return ok;
}

}  // namespace vorlan
