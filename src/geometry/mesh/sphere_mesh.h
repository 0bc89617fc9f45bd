#pragma once
// A latitude-longitude sphere as a polygon object: two poles, rings of quadrangles
// and a fan of triangles at each pole, with UV coordinates and smoothing.
#include <cstdint>

namespace vorlan {

class PolygonObject;

// A new polygon object named "-", not inserted anywhere. An odd count is raised by
// one and counts below 4 become 4. Null when memory runs out or a tag would hold
// more than 1,000,000,000 elements.
PolygonObject* MakeSphereMesh(int32_t segments, float radius, float x, float y, float z);

}  // namespace vorlan
