#pragma once
// Binding an object type's allocator to its id, shared by the types that register
// themselves until the built-in type table takes over.
#include <cstdint>

#include "scene/scene_object.h"

namespace vorlan {

// 1 when the id is now bound to the allocator (also when it already was), 0 when
// another entry holds the id.
int32_t RegisterObjectType(int32_t id, ObjectAllocator allocator);

}  // namespace vorlan
