/*
 * Copies a tool's delta and rounds its components to the one step that the mode and action select.
 */
#include "geometry/snap_tool_delta.h"

#include "platform/math/snap_to_step.h"

namespace vorlan {

Vector& SnapToolDelta(Vector& out, const Vector& delta, int32_t mode, int32_t action, GridSettings grid) {
  // delta is not read after this copy, so out may be the same vector.
  out = delta;
  if (mode == SNAP_MODE_INVERSE_KINEMATICS) return out;
  auto all = [&out](float step) {
    SnapToStep(out.x, step);
    SnapToStep(out.y, step);
    SnapToStep(out.z, step);
  };
  switch (action) {
    case SNAP_ACTION_MOVE:
      // With texture snapping off the Texture tool's move stays unsnapped, even if moveSnap is on.
      if (mode == SNAP_MODE_TEXTURE) {
        if (grid.textureSnap) {
          SnapToStep(out.x, grid.textureStep);
          SnapToStep(out.y, grid.textureStep);
        }
      } else if (grid.moveSnap) {
        all(grid.moveStep);
      }
      break;
    case SNAP_ACTION_SCALE:
      if (grid.scaleSnap) all(grid.scaleStep);
      break;
    case SNAP_ACTION_ROTATE:
      if (mode != SNAP_MODE_CAMERA && grid.rotateSnap) all(grid.rotateStep);
      break;
  }
  return out;
}

}  // namespace vorlan
