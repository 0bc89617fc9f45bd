#pragma once
// Small vector operations the volume shaders share.
#include "platform/math/dvector.h"
#include "platform/math/vector.h"

namespace vorlan {

// v minus s in every component.
Vector& VectorSubReal(Vector& out, const Vector& v, float s);
// A double-precision vector rounded to single precision.
Vector& DVectorToVector(Vector& out, const DVector& v);

}  // namespace vorlan
