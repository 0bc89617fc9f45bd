#pragma once
// Making and reshaping polygon objects: every primitive, generator, importer,
// the clipboard and scripts make their meshes through these.
#include <cstdint>

namespace vorlan {

class PolygonObject;
class SceneObject;

// A new polygon object, not inserted anywhere, named with at most 31 characters,
// carrying one zero-filled tag of each geometry type sized to the counts; the
// tag order is quadrangles, triangles, edges, points. Null (nothing left
// allocated) for a negative count, a count above 1,000,000,000 or when memory
// runs out. The caller fills the arrays and runs Update.
PolygonObject* CreatePolygonObject(const char* name, int32_t points, int32_t edges, int32_t triangles,
                                   int32_t quadrangles);

// New counts for points, edges, triangles and quadrangles (-1 keeps a count);
// leading elements stay, new ones are zero, and the other tags follow the new
// point count. 0 at the first count above 999,999,999 or that cannot be met
// (earlier ones stay); else 1.
int32_t ResizePolygonObject(SceneObject* object, int32_t points, int32_t edges, int32_t triangles,
                            int32_t quadrangles);

// The edge tag becomes the unique sides of all triangles and quadrangles as
// sorted (smaller, larger) pairs. Without faces the edge tag stays; 1. 0 when
// memory runs out (the object stays as it was).
int32_t BuildEdges(SceneObject* object);

}  // namespace vorlan
