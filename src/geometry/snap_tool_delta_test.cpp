/*
 * Runs a table of modes, actions and snapping switches through SnapToolDelta and compares each
 * component of the result with the expected one.
 */
#include "geometry/snap_tool_delta.h"

#include <gtest/gtest.h>

namespace vorlan {
namespace {
namespace snap_tool_delta_test {

struct SnapCase {
  const char* name;
  // Plain numbers here: 0, 3 and 11 are the modes with rules of their own, while 1 and 12 stand
  // for the rest.
  int32_t mode;
  int32_t action;
  bool moveSnap, scaleSnap, rotateSnap, textureSnap;
  Vector in;
  Vector expected;
};

TEST(SnapToolDeltaTest, SnapsOnlyWhatTheActionAndModeAllow) {
  // Chosen to lie between steps of 0.005: x goes down to 0.01, y down to 0.005, and z would go up
  // to 0.005 if it were snapped by mistake.
  const Vector odd(0.0123f, 0.0074f, 0.0026f);
  const SnapCase cases[] = {
      // The defaults: only the Texture tool's move snaps, x and y, to 0.005.
      {"defaults, texture move", 3, 0, false, false, false, true, odd, {0.01f, 0.005f, 0.0026f}},
      {"defaults, object move", 1, 0, false, false, false, true, odd, odd},
      {"defaults, scale", 1, 1, false, false, false, true, odd, odd},
      {"defaults, rotate", 1, 2, false, false, false, true, odd, odd},
      // Move snapping 10: 3 units apply nothing, 7 units apply 10.
      {"move step 10", 1, 0, true, false, false, false, {3.0f, 7.0f, -7.0f}, {0.0f, 10.0f, -10.0f}},
      {"texture tool ignores move snapping", 3, 0, true, false, false, false, odd, odd},
      {"scale step 0.1", 12, 1, false, true, false, false, {0.04f, 0.06f, -0.16f}, {0.0f, 0.1f, -0.2f}},
      {"rotate in object mode", 1, 2, false, false, true, false, {0.05f, 0.0f, -0.2f}, {0.0872665f, 0.0f, -0.174533f}},
      {"rotate never in camera mode", 0, 2, true, true, true, true, {0.05f, 0.0f, -0.2f}, {0.05f, 0.0f, -0.2f}},
      {"inverse kinematics never", 11, 0, true, true, true, true, {3.0f, 7.0f, 1.0f}, {3.0f, 7.0f, 1.0f}},
      {"inverse kinematics rotate never", 11, 2, true, true, true, true, {0.05f, 0.0f, 0.0f}, {0.05f, 0.0f, 0.0f}},
      {"selection is not snapped", 1, 3, true, true, true, true, odd, odd},
  };
  for (const SnapCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the switches are set, so the steps are those of a new GridSettings. The expected values
    // depend on them: 0.0872665 is a rotate step of 5 degrees in radians, and -0.2 goes to two
    // such steps.
    GridSettings grid;
    grid.moveSnap = c.moveSnap;
    grid.scaleSnap = c.scaleSnap;
    grid.rotateSnap = c.rotateSnap;
    grid.textureSnap = c.textureSnap;
    Vector out;
    SnapToolDelta(out, c.in, c.mode, c.action, grid);
    EXPECT_NEAR(out.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(out.y, c.expected.y, 1e-5f);
    EXPECT_NEAR(out.z, c.expected.z, 1e-5f);
  }
}

}  // namespace snap_tool_delta_test
}  // namespace
}  // namespace vorlan
