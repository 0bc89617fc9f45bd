/*
 * Drags the end of a chain with an inverse kinematics solver. ComputeDelta yields the world
 * displacement of the whole drag, and Apply passes on only what was added since its previous call,
 * tracked in applied. The undo step starts at the chain's top because the solver turns ancestors
 * too.
 */
#include "editor/tools/ik_tool_action.h"

#include "editor/draw/view_draw_pane.h"
#include "editor/tools/screen_delta.h"
#include "editor/window/view_draw_thread.h"
#include "scene/settings/display_settings.h"
#include "scene/inverse_kinematics.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

// A null object gives null. Only the parent's tags are asked, so an anchor on the object itself
// does not stop the climb.
SceneObject* FindChainTop(SceneObject* object) {
  SceneObject* top = object;
  while (top && top->GetUp() && !top->GetUp()->GetTag(TAG_ANCHOR)) top = top->GetUp();
  return top;
}

IKToolAction::IKToolAction() : solve(SolveInverseKinematics) {}

Vector& IKToolAction::ComputeDelta(Vector& out, int32_t dx, int32_t dy, int32_t right) {
  const float fx = float(dx), fy = float(dy);
  const Vector window = right ? Vector(0.0f, 0.0f, fx) : Vector(-fx, -fy, 0.0f);
  ScreenDeltaToWorld(out, window, &GetViewDisplaySettings()->grid, pane);
  ApplyAxisLocks(out);
  return out;
}

int32_t IKToolAction::Begin(int32_t, int32_t) {
  return RecordUndo(UNDO_OBJECT_DATA_R, FindChainTop(object));
}

int32_t IKToolAction::Start(int32_t, int32_t) {
  return 1;
}

int32_t IKToolAction::Apply(const Vector& d, int32_t) {
  Vector step;
  // Totals of 3 and then 7 along x reach the solver as 3 and 4.
  VectorSub(step, d, applied);
  solve(object, step.x, step.y, step.z);
  applied = d;
  return 1;
}

}  // namespace vorlan
