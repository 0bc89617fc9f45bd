#pragma once
// A ready-made latitude-longitude sphere with UV coordinates and smoothing: the
// polygon form of sphere objects and the filters' spheres.
#include <cstdint>

namespace vorlan {

class PolygonObject;

// A new polygon object named "-", not inserted anywhere: two poles (points 0 and
// 1, bottom and top) and segments / 2 - 1 rings of segments points about the
// centre's y axis. An odd count is raised by one and counts below 4 become 4, so
// the bands always close. Null when the counts pass the element bound or memory
// runs out.
PolygonObject* MakeSphereMesh(int32_t segments, float radius, float cx, float cy, float cz);

}  // namespace vorlan
