/*
 * Checks the arithmetic that turns a pointer step into a scene change, without running a drag
 * loop. Table cases prepare an action against a document, then ask it for the delta of one fixed
 * mouse step. A further test checks the parent frame that preparing stores. The last two call free
 * functions that turn a window delta into a world step and a scale delta into factors.
 */
#include "editor/tools/tool_action.h"

#include <gtest/gtest.h>

#include "editor/tools/screen_delta.h"
#include "editor/tools/tool_test_support.h"
#include "scene/settings/display_settings.h"

namespace vorlan {
namespace {
namespace tool_action_test {

using testing::ExpectNear;

// An action that only prepares, for looking at the shared step mapping.
struct Probe : ToolAction {
  // Prepare ends with Begin and fails when it answers 0, so answering 1 lets it succeed without
  // recording an undo step.
  int32_t Begin(int32_t, int32_t) override { return 1; }
};

class StandardDeltaTest : public testing::ToolTest {};

// With object axes, the window move (10, -5) becomes 10 times the x axis (0, 1, 0) plus -5 times
// the y axis (-1, 0, 0), which is (5, 10, 0). The offset (5, 5, 5) must not enter, as a delta is a
// direction.
TEST_F(StandardDeltaTest, MapsEveryActionButtonAndSystem) {
  constexpr float k = kRotatePerPixel;
  // The object's axes: its x lies along world y, its y along world -x.
  const Matrix axes(Vector(5, 5, 5), Vector(0, 1, 0), Vector(-1, 0, 0), Vector(0, 0, 1));
  struct Case {
    const char* name;
    int32_t action, right, hpb, world;
    AxisLocks locks;
    Vector expected;
  } cases[] = {
      // The pointer went 10 pixels right and 5 down: dx = -10, dy = -5.
      {"move, world", EDIT_MOVE, 0, 0, 1, {1, 1, 1, 1}, {10, -5, 0}},
      {"move, object axes", EDIT_MOVE, 0, 0, 0, {1, 1, 1, 0}, {5, 10, 0}},
      {"move, right button is depth", EDIT_MOVE, 1, 0, 1, {1, 1, 1, 1}, {0, 0, -10}},
      {"move, y locked after the axes", EDIT_MOVE, 0, 0, 0, {1, 0, 1, 0}, {5, 0, 0}},
      {"scale", EDIT_SCALE, 0, 0, 0, {1, 1, 1, 0}, {0.005f, 0.005f, 0.005f}},
      {"scale, right button alike", EDIT_SCALE, 1, 1, 1, {1, 1, 1, 1}, {0.005f, 0.005f, 0.005f}},
      {"scale, z locked", EDIT_SCALE, 0, 0, 0, {1, 1, 0, 0}, {0.005f, 0.005f, 0}},
      {"rotate, right button banks", EDIT_ROTATE, 1, 0, 0, {1, 1, 1, 0}, {0, 0, 10 * k}},
      {"rotate, right button with HPB", EDIT_ROTATE, 1, 1, 1, {1, 1, 1, 1}, {0, 0, 10 * k}},
      {"rotate, HPB: heading from x, pitch from y", EDIT_ROTATE, 0, 1, 0, {1, 1, 1, 0}, {10 * k, 5 * k, 0}},
      {"rotate, axes: about x from y, about y from x", EDIT_ROTATE, 0, 0, 1, {1, 1, 1, 1}, {5 * k, 10 * k, 0}},
      {"rotate, only z free", EDIT_ROTATE, 0, 0, 0, {0, 0, 1, 0}, {0, 0, 0}},
      {"selection", EDIT_SELECTION, 0, 0, 0, {1, 1, 1, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Action and locks must be in place before Prepare, which derives object_system from them; in
    // each case the fourth lock flag equals world.
    document.SetEditAction(c.action);
    *document.GetAxisLocks(c.action) = c.locks;
    Probe probe;
    ASSERT_EQ(probe.Prepare(&document, kX, kY, TOOL_MODE_OBJECT), 1);
    EXPECT_EQ(probe.object_system, c.world ? 0 : 1);
    // Set after Prepare, so the case's value counts whatever Prepare stored.
    probe.hpb = c.hpb;
    Vector out;
    probe.ComputeStandardDelta(out, c.action, -10, -5, c.right, &axes);
    ExpectNear(out, c.expected, 1e-5f);
  }
}

TEST_F(StandardDeltaTest, PrepareTakesTheParentsFrame) {
  SceneObject* parent = testing::MakeCube(1).release();
  document.InsertObject(parent, nullptr, nullptr, 1);
  cube->Unlink();
  document.InsertObject(cube, parent, nullptr, 0);
  // A shifted and turned parent, so that an identity frame could not pass.
  parent->SetPosition(1, 2, 3);
  parent->SetRotation(0.5f, 0, 0);
  document.SetActiveObject(cube);
  Probe probe;
  ASSERT_EQ(probe.Prepare(&document, kX, kY, TOOL_MODE_OBJECT), 1);
  EXPECT_EQ(probe.object, cube);
  ExpectNear(probe.parent_matrix, testing::GlobalOf(parent), 0.0f);
  Matrix product;
  // The product may differ by rounding, while the parent matrix itself must match exactly.
  ExpectNear(MatrixMul(product, probe.parent_matrix, probe.parent_inverse), Matrix(), 1e-6f);
}

TEST(ScreenDeltaTest, CentralPanesStepAtTheReferenceDepthOrAlongTheView) {
  // 400 pixels wide at focal 50: 400 pixels per camera unit at depth 1.
  struct Case {
    const char* name;
    // At -2000 the origin lies 2000 ahead: 10 pixels span 10 * 2000 / 400 = 50, halved to 25.
    float cameraZ;
    Vector delta;
    Vector expected;
  } cases[] = {
      // The origin at depth 0: five grid spacings (500) are used; 10 pixels span 12.5 there, halved.
      {"across, near origin", 0.0f, {10, 0, 0}, {6.25f, 0, 0}},
      {"down, near origin", 0.0f, {0, 8, 0}, {0, -5.0f, 0}},
      {"depth, away", 0.0f, {0, 0, 10}, {0, 0, 6.25f}},
      {"depth, towards", 0.0f, {0, 0, -10}, {0, 0, -6.25f}},
      {"across, origin at 2000", -2000.0f, {10, 0, 0}, {25.0f, 0, 0}},
      // A depth step below 0.001 is none; the window part counts instead.
      {"tiny depth", 0.0f, {10, 0, 0.0005f}, {6.25f, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewDrawPane pane;
    testing::SetCentralView(pane);
    Matrix camera;
    camera.offset = Vector(0, 0, c.cameraZ);
    pane.SetCameraMatrix(camera);
    const GridSettings grid;
    Vector out;
    ScreenDeltaToWorld(out, c.delta, &grid, &pane);
    ExpectNear(out, c.expected, 1e-3f);
  }
}

// A positive d gives 1 / (1 - d), so 0.5 doubles; a negative d gives 1 + d, so -0.25 leaves 0.75.
TEST(ScreenDeltaTest, ScaleFactorsGrowToTheRightAndShrinkToTheLeftWithinLimits) {
  Vector out;
  ScaleDeltaToFactors(out, Vector(0.5f, -0.25f, 0.0f));
  ExpectNear(out, Vector(2.0f, 0.75f, 1.0f), 1e-6f);
  // Unlimited, these would give 2000, -0.5 and 0.0005; the limits of 200 and 0.001 keep a factor
  // from reaching zero or turning negative.
  ScaleDeltaToFactors(out, Vector(0.9995f, -1.5f, -0.9995f));
  ExpectNear(out, Vector(200.0f, 0.001f, 0.001f), 1e-6f);
}

}  // namespace tool_action_test
}  // namespace
}  // namespace vorlan
