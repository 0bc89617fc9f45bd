#pragma once
// Deform: points move by the product of two functions evaluated over the
// bounding box of the whole group, scaled by the amplitude.
#include <cstdint>

namespace vorlan {

class SceneObject;
struct DeformSettings;
struct Matrix;

// The first (which 1) or second (which 0) function at t, in single precision,
// with its frequency and phase.
float EvaluateDeformFunction(const DeformSettings& settings, int32_t which, float t);

// Deforms the object and then every object below it. unitBox: the group's box
// matrix with unit axes; boxInverse: the inverse of the box matrix, which maps
// the box onto -1..1. A point whose move would not be finite stays; moved
// points are held within -1e7..1e7.
void DeformObject(SceneObject* object, const Matrix& unitBox, const Matrix& boxInverse,
                  const DeformSettings& settings);

}  // namespace vorlan
