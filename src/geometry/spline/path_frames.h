#pragma once
// Coordinate frames along a path spline for sweeping a profile: the offset is
// the path's point, v3 its direction, v2 an up axis carried along with as little
// turning as possible, v1 = v2 x v3.
#include <cstdint>

#include "platform/math/matrix.h"

namespace vorlan {

class SceneObject;

// Owned by the caller; made by BuildPathFrames, freed by FreePathFrames.
struct PathFrames {
  Matrix* frames;      // frame i belongs to the parameter i / (frameCount - 1)
  SceneObject* spline;
  int32_t pointCount;  // of the path when the table was built
  int32_t frameCount;  // 10 per point
  float twist;         // closed paths: the turn of the last frame against the first
};

// The unit direction at t from the tangents just before and after it.
Vector SmoothSplineTangent(SceneObject* spline, float t);
// The frame at t whose up axis is the previous frame's made perpendicular to the
// direction at t.
Matrix CarryPathFrame(SceneObject* spline, float t, const Matrix& previous);
// Null for fewer than 2 points or when memory is short.
PathFrames* BuildPathFrames(SceneObject* path);
// The frame at t (0 .. 1); the identity for a null table.
Matrix GetPathFrame(const PathFrames* table, float t);
Matrix& GetPathFrame(Matrix& out, const PathFrames* table, float t);
void FreePathFrames(PathFrames** table);
// The frame that maps a profile's x = x0 onto the path and x = x1 onto the rail,
// scaled uniformly by their distance over x1 - x0 (at least 0.001).
Matrix GetRailFrame(SceneObject* path, SceneObject* rail, float t, float x0, float x1, const Matrix& pathMatrix,
                    const Matrix& railMatrix);
Matrix& GetRailFrame(Matrix& out, SceneObject* path, SceneObject* rail, float t, float x0, float x1,
                     const Matrix& pathMatrix, const Matrix& railMatrix);

}  // namespace vorlan
