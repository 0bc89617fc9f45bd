#pragma once
// Snapping of an interactive tool's accumulated delta to the grid's steps; point
// insertion by Ctrl-click snaps its new point the same way.
#include <cstdint>

#include "platform/math/vector.h"
#include "scene/settings/display_settings.h"

namespace vorlan {

// Tool modes and edit actions that snapping tells apart.
enum : int32_t {
  SNAP_MODE_CAMERA = 0,
  SNAP_MODE_TEXTURE = 3,
  SNAP_MODE_INVERSE_KINEMATICS = 11,
  SNAP_ACTION_MOVE = 0,
  SNAP_ACTION_SCALE = 1,
  SNAP_ACTION_ROTATE = 2,
};

// Inverse kinematics never snaps. Moves snap x, y, z to the move step (the
// Texture tool's only x and y, to the texture step), scales to the scale step,
// rotations to the rotate step except in the Camera tool; each only while its
// snapping is on. Other actions pass unchanged.
Vector& SnapToolDelta(Vector& out, const Vector& delta, int32_t mode, int32_t action, GridSettings grid);

}  // namespace vorlan
