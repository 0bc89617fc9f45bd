#pragma once
// The polygon form of the NURBS generators: a quadrangle grid spanned by rows of
// points, each row perRow points long, the point of row r and column j at
// r * perRow + j. "Across" joins the last column to column 0, "along" the last
// row to row 0. Every count is held in 64 bits against the bound of
// 1,000,000,000 elements before anything is allocated.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

class DeformerList;
class PolygonObject;
class SceneObject;

struct NurbsGridCounts {
  int64_t points = 0;
  int64_t edges = 0;
  int64_t quadrangles = 0;
  int32_t quadranglesPerRow = 0;  // a
  int32_t quadrangleRows = 0;     // b
};

// The grid's counts; false for a row or column count below 1 or when one count
// passes the bound.
bool CountNurbsGrid(int32_t perRow, int32_t rows, int32_t closedAcross, int32_t closedAlong,
                    NurbsGridCounts* out);

// The generators' point array for such a grid (one block, zeroed); null when the
// grid does not fit the bound or memory runs out. FreeGridPoints takes it back.
Vector* AllocGridPoints(int32_t perRow, int32_t rows, int32_t closedAcross, int32_t closedAlong);
void FreeGridPoints(Vector** points);

// The bare grid object named "-" with its points, edges and quadrangles; null on
// failure.
PolygonObject* MakeGridMesh(int32_t perRow, int32_t rows, const Vector* points, int32_t closedAcross,
                            int32_t closedAlong);

// UV modes: bit 1 measures u along every row by arc length; bit 2 measures row 0
// only and hands its u values to every row.
enum : int32_t { NURBS_UV_ARC = 1, NURBS_UV_FIRST_ROW = 2 };

// Adds the UV tag (the two closed flags as its cyclic flags). v runs from 1 on
// row 0 down, or with a path spline by chord length along it from 0. Nothing
// happens without points or when the tag cannot be made.
void MakeGridUVTag(SceneObject* mesh, int32_t perRow, int32_t rows, int32_t closedAcross, int32_t closedAlong,
                   int32_t mode, SceneObject* path);

// The finished polygon form: the points deformed in place when the list holds a
// deformer or bone, the grid, the generator's base data and shown tags copied
// on, a fresh UV tag and a smoothing tag without angle limit. Null on failure;
// the caller keeps and frees the points.
SceneObject* BuildNurbsMesh(Vector* points, int32_t perRow, int32_t rows, int32_t closedAcross,
                            int32_t closedAlong, int32_t uvMode, SceneObject* path, SceneObject* generator,
                            DeformerList* deformers);

}  // namespace vorlan
