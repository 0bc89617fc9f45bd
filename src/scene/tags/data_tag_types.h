#pragma once
// Registers the built-in data tags (points, tangents, UV and UVW coordinates,
// anchor, protection, activation, point selection, surface index, tag 5640), the
// smoothing and the inverse-kinematics tag under their ids, each with an allocator
// of a new, empty tag.
#include <cstdint>

namespace vorlan {

// 1 when every registration succeeded; 0 at the first refused one (an id already
// held), the types registered before staying registered.
int32_t RegisterDataTagTypes();
// Hands the allocators to the built-in type table.
int32_t BindDataTagTypes();

}  // namespace vorlan
