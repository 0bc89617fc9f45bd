#pragma once
// What a mesh export writes for an object: polygon objects stand for
// themselves, the generator types (sphere, cube, cone, cylinder, torus and the
// like) for a polygon copy of themselves.
#include <cstdint>

namespace vorlan {

class SceneObject;

// The object itself (*temporary 0), a new polygon copy (*temporary 1: the
// caller deletes it), or null for a type without a mesh or without memory.
SceneObject* MakeExportMesh(SceneObject* object, int32_t* temporary);

}  // namespace vorlan
