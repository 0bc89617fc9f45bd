#pragma once
// The length table of a spline (its length tag): the curve sampled K times,
// entry k the share of the total length covered at sample k, entry K + 1 the
// total. It converts between a share of the length and the curve parameter. The
// readers need a table that fits the current points; without one the length is
// 0 and a share maps to itself.
#include <cstdint>

namespace vorlan {

class SceneObject;

// Builds (replaces) the table; 0 when the tag cannot be made.
int32_t InitSplineLength(SceneObject* spline);
// The total length; 1 for a null object.
float GetSplineLength(SceneObject* spline);
// The share of the length between two control points (indices limited to the
// segment count); 0 for a null object or a single point.
float GetSplineSegmentLength(SceneObject* spline, int32_t from, int32_t to);
// The parameter at which the curve has covered the share f (limited to 0 .. 1).
float SplineNaturalToUniform(SceneObject* spline, float f);

}  // namespace vorlan
