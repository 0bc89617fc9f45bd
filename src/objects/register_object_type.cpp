#include "objects/register_object_type.h"

#include "platform/os/type_registry.h"

namespace vorlan {

int32_t RegisterObjectType(int32_t id, ObjectAllocator allocator) {
  void* pointer = reinterpret_cast<void*>(allocator);
  TypeEntry* entry = nullptr;
  if (TypeRegistry::Find(id, &entry, TYPE_OBJECT) && entry && entry->pointer == pointer) return 1;
  return TypeRegistry::Register(id, TYPE_OBJECT, 0, pointer);
}

}  // namespace vorlan
