#pragma once
// Placing an object's axis at the centre of what it holds, measured in the
// object's rotated frame. Only positions change; points stay as stored.
#include <cstdint>

namespace vorlan {

class SceneObject;

// The object's position becomes the centre of the box of its own and all its
// descendants' points (each taken as stored). 1, or 0 with nothing changed when
// no object of the subtree has points.
int32_t CenterObjectAxis(SceneObject* object);
// Bottom-up over the tree: an object with points goes to the centre of its own
// points, one without points to the centre of its children's positions.
// Callers ignore the result.
int32_t CenterObjectTree(SceneObject* object);

}  // namespace vorlan
