#pragma once
// The two uses of the contour tree: new spline objects inserted so that every
// hole becomes a child of the outline around it (text, drawing imports), and the
// outlines of a generator's cross-section filled with triangles, holes left open.
#include <cstdint>

namespace vorlan {

class ContourNode;
class Document;
class SceneObject;
struct ContourSet;

// Inserts count new (unlinked) spline objects: outlines and islands under parent
// after *cursor, which then names the last one inserted at that level; holes as
// first children of their outline's spline. 0 only when the tree cannot be made
// (nothing is inserted then).
int32_t NestSplineContours(Document* document, SceneObject** splines, int32_t count, SceneObject* parent,
                           SceneObject** cursor);
// One level of the tree and, below each node, its children with the level
// flag inverted.
void InsertContourObjects(Document* document, ContourNode* first, SceneObject* parent, SceneObject** cursor,
                          SceneObject* enclosing, int32_t outer);
// Triangles (three indices each) for the first block of the set: each outer
// contour with its holes, the last outer contour's triangles first. Afterwards
// the set's entry 0 holds the points of all entries in set order (taken from
// the second set when one is given, whose entries must have the same counts)
// and their total as count; indices point into it. A set of 0 entries answers 1
// with no triangles; otherwise 1 when triangles were made. On 0 the set is
// unchanged; the caller frees the triangles with MemFree.
int32_t TriangulateContours(ContourSet* set, ContourSet* second, int32_t* triangleCount, int32_t** triangles);

}  // namespace vorlan
