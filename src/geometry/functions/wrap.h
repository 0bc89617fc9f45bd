#pragma once
// Wrap: the group's box bent around a cylinder or a sphere. Its width becomes
// the longitude from the start to the end angle, its height the cylinder's
// height or the latitude, its depth the distance from the wrap radius.
#include <cstdint>

namespace vorlan {

class SceneObject;
struct Matrix;
struct Vector;
struct WrapSettings;

// The wrapped place of the global point g. boxInverse maps the box onto
// -1..1; unitBox is the box matrix with unit axes, unitInverse its inverse.
Vector WrapPoint(const Vector& g, const Matrix& boxInverse, const Matrix& unitBox, const Matrix& unitInverse,
                 const WrapSettings& settings);

// Wraps the points of the object and then of every object below it.
void WrapObject(SceneObject* object, const Matrix& boxInverse, const Matrix& unitBox, const WrapSettings& settings);

}  // namespace vorlan
