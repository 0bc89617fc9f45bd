#pragma once
// Hands the object types built so far to the built-in type table and installs
// the hooks they give the scene. Start-up calls it before the table registers.
#include <cstdint>

namespace vorlan {

// 1 when every binding was taken.
int32_t BindObjectTypes();
// Registers this library's object types alone (tests and tools); 1 when all
// were taken.
int32_t RegisterObjectTypes();

}  // namespace vorlan
