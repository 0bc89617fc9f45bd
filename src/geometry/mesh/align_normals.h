#pragma once
// AlignPolygonNormals on one object without its children, also counting the
// work done: polygon visits, words of the visited set scanned and moves through
// the pending polygons. A polygon object is needed for any work; 1 for others.
#include <cstdint>

namespace vorlan {

class SceneObject;

// 1, or 0 when memory runs out; steps (may be null) grows by the work done.
int32_t AlignMeshNormals(SceneObject* object, int64_t* steps);

}  // namespace vorlan
