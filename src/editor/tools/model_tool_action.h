#pragma once
// The Model tool (mode 12): moves and rotates the active object as the Object
// tool does, but scales its geometry (points, texture tags and, unless Ctrl is
// held, the children's) from the copy taken at the press. With Ctrl, moves and
// rotations leave the children where they are in the world.
#include "editor/tools/tool_action.h"

namespace vorlan {

class ModelToolAction : public ToolAction {
 public:
  Vector& ComputeDelta(Vector& out, int32_t dx, int32_t dy, int32_t right) override;
  // Undo step of the object with its children.
  int32_t Begin(int32_t x, int32_t y) override;
  // Scaling keeps the accumulated delta across phases; moves and rotations
  // start again from the state the previous phase left.
  int32_t Start(int32_t x, int32_t y) override;
  // Scale factors not above 0 become 0.0001.
  int32_t Apply(const Vector& delta, int32_t right) override;

  // The undo entry's copy: the object and its children before the drag.
  SceneObject* copy = nullptr;
  Matrix world_to_object;
  Matrix start_local;
  Matrix start_local_full;
  Matrix parent_global;
  Vector start_rotation;
  Vector start_scale;
  Matrix global_axes;
  Matrix back;

 private:
  void ApplyScale(const Vector& d, int32_t ctrl);
  void ApplyMoveRotate(const Vector& d, int32_t ctrl);
};

}  // namespace vorlan
