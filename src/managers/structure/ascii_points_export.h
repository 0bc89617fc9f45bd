#pragma once
// Points of an object as the text Import ASCII reads: the count on the first
// line, then "x y z" in world coordinates per point.
#include <cstdint>

namespace vorlan {

class SceneObject;

// All points, or only the selected ones; the file is replaced only when all
// of it was written. 1 on success.
int32_t WriteAsciiPoints(const char* path, SceneObject* object, int32_t selectedOnly);

}  // namespace vorlan
