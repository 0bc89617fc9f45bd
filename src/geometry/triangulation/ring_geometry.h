#pragma once
// Plane helpers of the ring shrinking. Only x and y take part; z is ignored.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

// (0, 0, 1) when the outline's signed area in x-y is positive (counter-clockwise),
// else (0, 0, -1).
Vector RingOrientation(const Vector* points, int32_t count);

// The point of the segment start .. start + direction nearest to the point; the
// start for a direction shorter than 0.001.
Vector NearestPointOnSegment(const Vector& start, const Vector& direction, const Vector& point);

// 1 and the parameters of the intersection of the lines a + ta da and b + tb db;
// 0 when they are parallel within 0.001.
int32_t IntersectLines2D(const Vector& a, const Vector& da, const Vector& b, const Vector& db,
                         float* ta, float* tb);

// 1 when the point lies in triangle (q0, q1, q3) or (q3, q1, q2), with a little
// slack on the far side so that points on the diagonal count.
int32_t PointInQuad(const Vector& q0, const Vector& q1, const Vector& q2, const Vector& q3,
                    const Vector& point);

// arccos limited to 0 .. pi (pi as 3.1415927); NaN stays NaN.
float ClampedAcos(float c);

}  // namespace vorlan
