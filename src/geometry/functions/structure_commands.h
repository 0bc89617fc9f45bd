#pragma once
// The Structure submenu's commands over whole object trees: Convert To
// Polygons, Triangulate and Optimise.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;
class SceneObject;

// A new polygon hierarchy of what the active object and everything below it
// show, at the active object's world placement, inserted first in the document
// under its own undo step and made active; the sources stay. Null when there is
// no active object, the dialog is cancelled or a conversion fails (nothing
// changed then).
SceneObject* CmdConvertToPolygons(Document* document, DialogWindow* parent);
// Every quadrangle of the active object's tree becomes two triangles; the
// first failure stops the walk. 1: the dispatch's undo step restores the tree.
int32_t CmdTriangulate(Document* document, DialogWindow* parent);
// Surfaces, Unused Points, Points, Edges in this order on every polygon object
// of the tree, each only after the earlier ones succeeded. 0 only when the
// dialog is cancelled.
int32_t CmdOptimise(Document* document, DialogWindow* parent);

}  // namespace vorlan
