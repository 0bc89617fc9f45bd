#pragma once
// The drag of one of the active object's own handles (mode 1000, set by the
// object's MouseDown for the press): the handle moves whatever the edit action,
// unsnapped, through the object's ApplyTransform in mode 1000, so the type
// decides what its handle does; the base type moves its selected points.
#include "editor/tools/tool_action.h"

namespace vorlan {

class HandleToolAction : public ToolAction {
 public:
  // Always a move; with Object System in the object's axes.
  Vector& ComputeDelta(Vector& out, int32_t dx, int32_t dy, int32_t right) override;
  // Undo step of the object; the drag counts as a change from the press on.
  int32_t Begin(int32_t x, int32_t y) override;
  // The object's frame again; the delta runs on across phases.
  int32_t Start(int32_t x, int32_t y) override;
  int32_t Apply(const Vector& delta, int32_t right) override;

  // Inverse of the object's global matrix at the start of the phase.
  Matrix object_inverse;
  // The undo entry's copy: the object before the drag.
  SceneObject* copy = nullptr;
};

}  // namespace vorlan
