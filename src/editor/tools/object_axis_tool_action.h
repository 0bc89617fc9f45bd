#pragma once
// The Object Axis tool (mode 2): moves, scales and rotates the active object's
// own axis system while its points, texture projections and children keep their
// place in the world.
#include "editor/tools/tool_action.h"

namespace vorlan {

class ObjectAxisToolAction : public ToolAction {
 public:
  Vector& ComputeDelta(Vector& out, int32_t dx, int32_t dy, int32_t right) override;
  // Undo step of the object with its children; everything the drag works from
  // is taken here, once, so later button phases keep accumulating against the
  // state at the press.
  int32_t Begin(int32_t x, int32_t y) override;
  int32_t Start(int32_t x, int32_t y) override;
  // The scale factor 1 + d is not clamped.
  int32_t Apply(const Vector& delta, int32_t right) override;

  // The undo entry's copy: the object and its children before the drag.
  SceneObject* copy = nullptr;
  Matrix world_to_object;
  Matrix start_local;
  Matrix start_local_full;
  Vector start_rotation;
  Vector start_scale;
};

}  // namespace vorlan
