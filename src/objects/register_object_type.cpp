/*
 * Registers one allocator by wrapping it in a one-row binding table for RegisterBoundTypes.
 */
#include "objects/register_object_type.h"

#include "scene/builtin_types.h"

namespace vorlan {

int32_t RegisterObjectType(int32_t id, ObjectAllocator allocator) {
  const BuiltinBinding binding = {TYPE_OBJECT, id, reinterpret_cast<void*>(allocator)};
  return RegisterBoundTypes(&binding, 1);
}

}  // namespace vorlan
