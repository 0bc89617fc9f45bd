#pragma once
// The meshes of the primitive create commands, each a new polygon object that is
// not inserted anywhere (null when memory runs out). Every face is written so its
// normal points outwards.
#include <cstdint>

namespace vorlan {

class PolygonObject;
class SceneObject;
struct Edge;

// A box with its centre at the origin; the cube is a box of equal sides.
PolygonObject* MakeBoxMesh(const char* name, float x, float y, float z);
// Six square objects "Face 1" .. "Face 6" placed and turned onto the faces of a
// cube of edge e, as children of an empty object of the name.
SceneObject* MakeCubeFaces(const char* name, float e);
// Base w x w at -t/2, apex at +t/2.
PolygonObject* MakePyramidMesh(const char* name, float w, float t);
// Ring radius R in the x-z plane, pipe radius r; n ring and m pipe segments.
PolygonObject* MakeTorusMesh(const char* name, float R, float r, int32_t n, int32_t m);
// W x D in the x-z plane, A x B segments.
PolygonObject* MakePlaneMesh(const char* name, float W, float D, int32_t A, int32_t B);
// Flat in the x-y plane, facing -z.
PolygonObject* MakeTriangleMesh(const char* name, float w, float t);
PolygonObject* MakeRectangleMesh(const char* name, float w, float t);

// Smoothing without an angle limit added; the object is destroyed (null) when
// the tag cannot be made. Null stays null.
PolygonObject* WithSmoothing(PolygonObject* object);

// The twelve edges of a box whose points run as the box mesh's.
void WriteBoxEdges(Edge* cursor);

}  // namespace vorlan
