#pragma once
// Hands the scene library's own types to the built-in type table: the data and
// document tags and the hooks of the own file formats (1000, 1001, 1015).
#include <cstdint>

namespace vorlan {

// 1 when every binding was taken.
int32_t BindSceneTypes();

}  // namespace vorlan
