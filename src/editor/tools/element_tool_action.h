#pragma once
// The Points, Edges, Triangles and Quadrangles tools (modes 5-8): the selected
// points of the active object (a polygon object keeps the points of its selected
// edges and polygons selected as well) move, scale and rotate about the centre of
// their box, always from the copy taken at the press. The object type decides
// through ApplyTransform what its elements do (a spline turns its tangents).
#include "editor/tools/tool_action.h"

namespace vorlan {

class ElementToolAction : public ToolAction {
 public:
  Vector& ComputeDelta(Vector& out, int32_t dx, int32_t dy, int32_t right) override;
  // Undo step of the object; the parent frame becomes the object's own axes.
  int32_t Begin(int32_t x, int32_t y) override;
  // Measures the selection's centre again; the accumulated delta runs on.
  int32_t Start(int32_t x, int32_t y) override;
  int32_t Apply(const Vector& delta, int32_t right) override;

  // World directions into the object's unscaled axes.
  Matrix world_to_object;
  // The undo entry's copy: the object before the drag.
  SceneObject* copy = nullptr;
  // Of the selected points' box, in object coordinates.
  Vector centre;
};

}  // namespace vorlan
