#pragma once
// Matrix helpers of the interactive tools and the routine that bakes a world
// transform into an object's geometry (the Model tool and the Coordinates
// Manager use it).
#include <cstdint>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace vorlan {

class SceneObject;

// The same offset, each axis divided by its length; an axis of length 0 (or one
// that is not finite) becomes the matching unit axis.
Matrix NormalizeAxes(const Matrix& m);

// Rotation about x first, then y, then z; a zero angle adds no factor.
Matrix AnglesToMatrix(const Vector& angles);

// Each texture tag matrix of the object becomes a times the copy's matching one;
// the pairing by order stops at the shorter list.
void TransformTextureTags(SceneObject* object, const SceneObject* copy, const Matrix& a);

// Makes the object's geometry the copy's geometry moved by the world transform t,
// keeping the object's rotation and scale: the position follows t, every point
// and texture tag matrix of the copy is carried over through the new frame.
// Texture tags and (with recurse) children pair with the copy's by order and stop
// at the shorter list. copyParentGlobal is the global matrix of the copy's parent.
void TransformObjectPoints(SceneObject* object, SceneObject* copy, const Matrix& t, int32_t recurse,
                           int32_t mode, const Matrix& copyParentGlobal);

}  // namespace vorlan
