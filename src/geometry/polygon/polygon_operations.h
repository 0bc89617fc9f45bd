#pragma once
// Operations over a polygon object's elements that the Structure Manager's
// Polygons menu, element editing and scripts call directly. Each needs the
// object's selection tag (present while it is the active object).
#include <cstdint>

namespace vorlan {

class DialogWindow;
class PolygonObject;
class SceneObject;
struct Vector;

// Allocation tag of the working arrays.
inline constexpr int32_t kPolygonOperationsMemoryTag = 452452;

// The point selection becomes the points of the selected edges (edges set) or
// of the selected triangles and quadrangles (edges clear; the edge selection is
// cleared too).
void SelectElementPoints(SceneObject* object, int32_t edges);

// The selected points and the elements lying wholly on them, renumbered, in a
// new object of the same name with the source's placement and copyable tags;
// not inserted. Null on failure; the source never changes.
PolygonObject* SplitPolygons(SceneObject* object);

// The selected points take the mean of their z; 1, or 0 without a selection tag.
int32_t LevelPoints(SceneObject* object);

// Each coordinate of every selected point goes to the nearest multiple of its
// axis step; 1, or 0 without a selection tag.
int32_t SnapSelectedPoints(SceneObject* object, const Vector& steps);
// The steps start as the move step of the grid settings and are edited in the
// Grid dialog; 1 when applied, 0 when cancelled or without selection or document.
int32_t AlignPointsToGrid(SceneObject* object, DialogWindow* parent);

// Wholly selected triangles swap b and c, quadrangles b and d; 1, or 0 without a
// selection tag.
int32_t ReverseNormals(SceneObject* object);

// A spline object of the object's name through the selected points in ascending
// index order; not inserted. Null on failure.
SceneObject* ConvertToSpline(SceneObject* object);

// One smoothing subdivision step of the quadrangles (triangles are dropped) into
// a new object "Neu", not inserted; null without points and quadrangles or on
// failure.
PolygonObject* SubdivideQuadrangles(SceneObject* object);

// The names the Structure Manager knows them by.
inline int32_t LevelPolygonPoints(SceneObject* object) { return LevelPoints(object); }
inline int32_t AlignPolygonPointsToGrid(SceneObject* object, DialogWindow* parent) {
  return AlignPointsToGrid(object, parent);
}
inline int32_t ReversePolygonNormals(SceneObject* object) { return ReverseNormals(object); }

}  // namespace vorlan
