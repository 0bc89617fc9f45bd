#pragma once
// Start-up's binding of element types and file formats: every library hands its
// allocators and hooks to the built-in type table, which then registers them all.
#include <cstdint>

namespace vorlan {

// 1 when every registration succeeded; running it again finds them bound.
int32_t RegisterProgramTypes();

}  // namespace vorlan
