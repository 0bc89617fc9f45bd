#pragma once
// Crumple: random moves of every point along the active object's axes or away
// from its origin, optionally subdividing between passes with halved amounts.
#include <cstdint>

namespace vorlan {

class SceneObject;
struct CrumpleSettings;
struct Matrix;

// Crumples the object and then every object below it, with directions and the
// radial centre taken from m (the active object's global matrix) while the
// points move in each object's own coordinates. The values come from the
// program-wide random generator in point order. 0 at the first subdivision
// that fails; points already moved stay moved.
int32_t CrumpleObject(SceneObject* object, const Matrix& m, const CrumpleSettings& settings);

}  // namespace vorlan
