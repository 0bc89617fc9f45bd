#pragma once
// Axis-aligned bounding boxes as a pair of min and max vectors.
#include "platform/math/vector.h"

namespace vorlan {

// An empty box: min +9e18 and max -9e18, so that the first point sets both.
void BoxInit(Vector& min, Vector& max);
void BoxExtend(Vector& min, Vector& max, float x, float y, float z);
// halfSize = (max - min) / 2, centre = min + halfSize.
void BoxToCenterSize(const Vector& min, const Vector& max, Vector& centre, Vector& halfSize);
void BoxFromCenterSize(const Vector& centre, const Vector& halfSize, Vector& min, Vector& max);

}  // namespace vorlan
