#pragma once
// A spline cut into a polyline by its intermediate-point mode (none, natural,
// uniform, adaptive). Every generator that builds polygons from splines takes its
// outlines from here.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

class SceneObject;

// Owned by the caller, who frees the three arrays (FreeIntermediatePoints).
struct IntermediatePointList {
  SceneObject* spline;
  Vector* points;
  float* parameters;  // curve parameter of each point, or null
  float* fractions;   // share of the list's chord length up to each point, or null
  int32_t count;
};

// The number of points the spline's mode gives; 0 without a spline record.
int32_t CountIntermediatePoints(SceneObject* spline);
// Points of the adaptive mode: one more each time the tangent has turned by more
// than the angle since the last point.
int32_t CountAdaptivePoints(SceneObject* spline, float angle);
// Fills the list with count points (-1: the spline's own count; an explicit count
// cuts the curve evenly unless the mode is natural or uniform). 0 when an array
// cannot be made (nothing stays allocated) or the uniform mode's length table
// cannot be made (the arrays stay in the list).
int32_t GetIntermediatePoints(SceneObject* spline, IntermediatePointList* list, int32_t count,
                              int32_t withParameters, int32_t withFractions);
// Frees the arrays and clears the list's pointers and count.
void FreeIntermediatePoints(IntermediatePointList* list);

}  // namespace vorlan
