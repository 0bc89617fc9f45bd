#pragma once
// Building and repairing polygon meshes. Every function but ConnectObjects
// works on one object, answers 1 for success and 0 for failure, and answers 1
// without doing anything for an object that is no polygon object. New tags
// replace the old ones only once all of them are complete, so a failure leaves
// the object as it was.
#include <cstdint>

namespace vorlan {

class Document;
class PolygonObject;
class SceneObject;
struct Vector;

// A UV-mapped sphere of latitude bands, named "-", smoothed, not inserted
// anywhere. Segments below 4 count as 4, an odd count is raised by one; null
// when the counts pass the element bound or memory runs out.
PolygonObject* MakeSphereMesh(int32_t segments, float radius, const Vector& centre);

// Every quadrangle (a, b, c, d) becomes the triangles (a, b, c) and (a, c, d),
// appended after the old ones, with the edge (a, c) appended to the edges
// unless an edge or an earlier quadrangle's diagonal runs there already.
int32_t TriangulatePolygons(SceneObject* object);
// Removes the points that no triangle or quadrangle uses, and the edges on them.
int32_t DeleteUnusedPoints(SceneObject* object);
// Merges points with exactly equal coordinates; elements that become
// degenerate or double stay for CleanPolygons and BuildEdges.
int32_t OptimisePoints(SceneObject* object);
// Removes degenerate triangles and quadrangles (a degenerate quadrangle leaves
// its sound triangles) and all but one of the polygons on the same points.
int32_t CleanPolygons(SceneObject* object);
// The same, but a polygon is degenerate only by a repeated corner (or one the
// object lacks): faces without area stay, so the verdict does not hang on
// the rounding of the points.
int32_t CleanRepeatedPolygons(SceneObject* object);
// The Connect command: the active object and every polygon object below it as
// one new polygon object in the active object's frame, inserted after it.
int32_t ConnectObjects(Document* document);
// Turns polygons so that neighbours agree in orientation, each connected
// patch like its first polygon; with recurse also for every object below.
int32_t AlignPolygonNormals(SceneObject* object, int32_t recurse);
// Gives every polygon points (and edges) of its own.
int32_t SeparatePolygons(SceneObject* object);

}  // namespace vorlan
