#pragma once
// The Inverse Kinematics tool (mode 11): the active object is dragged as the end
// of its chain; the solver turns its ancestors so that the end follows a world
// displacement. The chain ends below an ancestor whose parent carries an anchor
// tag, or at the first level.
#include "editor/tools/tool_action.h"

namespace vorlan {

class IKToolAction : public ToolAction {
 public:
  using Solver = void (*)(SceneObject* object, float dx, float dy, float dz);

  // A world displacement whatever the system and the edit action; the axis
  // locks act on its world components.
  Vector& ComputeDelta(Vector& out, int32_t dx, int32_t dy, int32_t right) override;
  // Undo step of the base data of the chain's top and everything below it.
  int32_t Begin(int32_t x, int32_t y) override;
  // The displacement runs on across phases.
  int32_t Start(int32_t x, int32_t y) override;
  // The solver gets the increment since its last call.
  int32_t Apply(const Vector& delta, int32_t right) override;

  // What the solver has been handed in this drag.
  Vector applied;
  // The scene's solver; tests watch the increments through their own.
  Solver solve;

  IKToolAction();
};

// The object itself when it is at the first level or its parent carries an
// anchor tag, else the first ancestor for which that holds.
SceneObject* FindChainTop(SceneObject* object);

}  // namespace vorlan
