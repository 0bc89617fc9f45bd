#pragma once
// The Camera tool (mode 0): in the camera pane it moves, turns and zooms the
// document's camera in use, turning it about the active object (Object System)
// or the world origin so that the pivot keeps its place on screen; in the
// parallel panes it pans and zooms those views.
#include "editor/tools/tool_action.h"

namespace vorlan {

class CameraToolAction : public ToolAction {
 public:
  // The view follows the mouse: the camera moves against it.
  Vector& ComputeDelta(Vector& out, int32_t dx, int32_t dy, int32_t right) override;
  // Undo step of the view (camera and view state).
  int32_t Begin(int32_t x, int32_t y) override;
  // Works on the camera in use from here on; 0 without any camera.
  int32_t Start(int32_t x, int32_t y) override;
  int32_t Apply(const Vector& delta, int32_t right) override;

  Matrix camera_matrix;
  // The active object's global matrix at the press; identity (the world origin)
  // without one.
  Matrix pivot_matrix;
  Vector start_position;
  Vector start_zoom;
  Vector start_rotation;
  Vector pivot_in_camera;

 private:
  bool InCameraPane() const;
  bool IsCentralCamera() const;
  void ApplyParallel(const Vector& d, int32_t right);
  void Turn(const Vector& d);
};

}  // namespace vorlan
