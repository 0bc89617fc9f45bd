#pragma once
// Turning a spline's control points into a curve. The owner keeps the caches
// (coefficient tag, and the tangent tag of Hermite splines) current by calling
// InitSplineInterpolation or SetSplineData after every change of its points or
// record; the evaluation only reads them. A cache whose element count does not
// fit the points counts as missing: the curve then evaluates as linear, and a
// Hermite spline without fitting tangents gives (0, 0, 0).
#include <cstdint>

#include "geometry/spline/spline_data.h"
#include "platform/math/vector.h"

namespace vorlan {

class SceneObject;

// The object's record when it is a spline object, else null.
SplineData* GetSplineData(SceneObject* object);
// Copies the record in and rebuilds the caches (the result of
// InitSplineInterpolation). From Hermite to Hermite with a tangent tag that
// fits the points nothing is rebuilt, so edited tangents stay; 1.
int32_t SetSplineData(SceneObject* spline, SplineData data);
// The record's type, but linear for 2 points or fewer unless Hermite; 0 without
// a record.
int32_t GetSplineType(SceneObject* object);
// The closed flag of a spline of more than 2 points.
int32_t IsSplineClosed(SceneObject* object);
// Bytes of the coefficient cache the effective type needs (0 when it needs none
// or the size does not fit a long).
int32_t GetSplineCacheSize(SceneObject* object);
// Rebuilds the caches for the effective type: 1. When a tag or scratch buffer
// cannot be made the spline becomes linear without caches and the answer is 0.
int32_t InitSplineInterpolation(SceneObject* spline);
// Replaces the coefficient tag by one of bytes / 12 elements; its reals or null.
float* MakeSplineCoefficientTag(SceneObject* spline, int32_t bytes);
// Deletes both caches and makes the record linear.
void ResetSplineInterpolation(SceneObject* spline);

// The point of the curve at t (0 .. 1; outside values are limited to it, NaN
// counts as 0). (0, 0, 0) for a null object or no points.
Vector GetSplinePos(SceneObject* spline, float t);
Vector& GetSplinePos(Vector& out, SceneObject* spline, float t);
// The unit tangent at t, or (0, 0, 0).
Vector GetSplineTangent(SceneObject* spline, float t);
Vector& GetSplineTangent(Vector& out, SceneObject* spline, float t);

float SplinePointDistance(const Vector& a, const Vector& b);

}  // namespace vorlan
