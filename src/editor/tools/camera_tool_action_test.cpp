#include "editor/tools/camera_tool_action.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "editor/tools/screen_delta.h"
#include "editor/tools/tool_action.h"
#include "editor/tools/tool_test_support.h"
#include "editor/window/view_draw_thread.h"
#include "geometry/object_transform.h"
#include "objects/camera_object.h"
#include "python_script.h"
#include "platform/math/rotation.h"
#include "scene/documents/editor_view_state.h"
#include "scene/element_factories.h"
#include "scene/tags/tag.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace camera_tool_action_test {

using testing::ExpectNear;
using testing::GlobalOf;
using testing::MouseStep;
using testing::PendingEvents;
using testing::Steps;

// Which pane kinds the passes drew at every step of the drag.
class PaneKindRecorder : public CoordinatesFields {
 public:
  explicit PaneKindRecorder(const EditorViewState* s) : state(s) { previous = SetCoordinatesFields(this); }
  ~PaneKindRecorder() override { SetCoordinatesFields(previous); }
  void Refresh() override {
    parallel.push_back(state->drawParallelPanes);
    central.push_back(state->drawCameraPane);
  }
  void SetAngleFields(const Vector&) override {}
  const EditorViewState* state;
  CoordinatesFields* previous = nullptr;
  std::vector<int32_t> parallel;
  std::vector<int32_t> central;
};

// Four panes, the camera tool, the default camera with a 50 lens looking at the
// cube, which sits off the origin.
class CameraToolTest : public testing::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    state = document.GetViewState();
    state->paneLayout = ViewPaneSet::kFourPanes;
    document.SetToolMode(TOOL_MODE_CAMERA);
    camera = document.GetActiveCamera();
    ASSERT_NE(camera, nullptr);
    SetCameraFocalLength(camera, 50);
    cube->SetPosition(100, 50, 30);
    Bind();
  }
  void Center(int32_t index, int32_t* x, int32_t* y) {
    ViewDrawPane& p = Pane(index);
    *x = (p.left + p.right) / 2;
    *y = (p.top + p.bottom) / 2;
  }
  int32_t DragIn(int32_t index, const std::vector<MouseStep>& steps, int32_t buttons = 1) {
    int32_t x = 0, y = 0;
    Center(index, &x, &y);
    return Drag(steps, buttons, x, y);
  }
  // Where a world point shows in the camera pane, after the views were drawn.
  Vector OnScreen(const Vector& p) {
    Bind();
    Vector c, s;
    Pane(ViewPaneSet::kCameraPane).WorldToCamera(&c, p.x, p.y, p.z);
    Pane(ViewPaneSet::kCameraPane).CameraToScreen(&s, c.x, c.y, c.z, 0);
    return Vector(s.x, s.y, 0);
  }
  Vector Offset() const {
    Vector v;
    return state->GetViewOffset(v);
  }

  EditorViewState* state = nullptr;
  SceneObject* camera = nullptr;
};

// Dragging right by 10 moves the parallel views' offset against the mouse; the
// camera pane is left alone while the parallel panes follow.
TEST_F(CameraToolTest, MoveInAParallelPanePansAgainstTheMouse) {
  SetAction(EDIT_MOVE);
  const Vector before = Offset();
  Vector step;
  ScreenDeltaToWorld(step, Vector(-10, 0, 0), &GetViewDisplaySettings()->grid, &Pane(0));
  ASSERT_GT(Vector::Length(step), 0.1f);
  PaneKindRecorder kinds(state);
  EXPECT_EQ(DragIn(0, Steps(1, -10, 0)), 1);
  ExpectNear(Offset(), Vector(before.x + step.x, before.y + step.y, before.z + step.z), 1e-4f);
  ASSERT_FALSE(kinds.central.empty());
  EXPECT_EQ(kinds.central.front(), 0);
  EXPECT_EQ(kinds.parallel.front(), 1);
  // Restored at the end of the phase.
  EXPECT_EQ(state->drawCameraPane, 1);
  EXPECT_EQ(state->drawParallelPanes, 1);
  EXPECT_EQ(PendingEvents(), std::vector<int32_t>{DOCUMENT_CHANGED});
}

// Only the right-button move and the left-button scale zoom a parallel pane;
// a rotate there changes nothing but still counts as a change.
TEST_F(CameraToolTest, WhatZoomsTheParallelPanes) {
  const struct {
    int32_t action;
    int32_t buttons;
    float zoom;
  } cases[] = {
      {EDIT_MOVE, 2, 1.0f / 0.9f}, {EDIT_SCALE, 1, 1.0f / 0.9f}, {EDIT_SCALE, 2, 1.0f},
      {EDIT_ROTATE, 1, 1.0f},      {EDIT_ROTATE, 2, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action * 10 + c.buttons);
    state->SetZoom(2.0f);
    state->SetViewOffset(5, 6, 7);
    const Vector position = camera->GetPosition();
    SetAction(c.action);
    InitEventList();
    EXPECT_EQ(DragIn(0, Steps(1, -200, 30, c.buttons), c.buttons), 1);
    EXPECT_NEAR(state->GetZoom(), 2.0f * c.zoom, 1e-4f);
    ExpectNear(Offset(), Vector(5, 6, 7), 0.0f);
    ExpectNear(camera->GetPosition(), position, 0.0f);
    EXPECT_EQ(PendingEvents(), std::vector<int32_t>{DOCUMENT_CHANGED});
  }
}

TEST_F(CameraToolTest, ScaleInTheCameraPaneLengthensTheLens) {
  SetAction(EDIT_SCALE);
  for (int32_t buttons : {1, 2}) {
    SetCameraFocalLength(camera, 50);
    EXPECT_EQ(DragIn(3, Steps(4, -50, 0, buttons), buttons), 1);  // 200 pixels to the right
    EXPECT_NEAR(GetCameraFocalLength(camera), 55.0f, 1e-3f) << buttons;
  }
}

// A central camera's right-button move runs along its view direction.
TEST_F(CameraToolTest, RightMoveOfACentralCameraGoesForward) {
  SetAction(EDIT_MOVE);
  const Matrix before = GlobalOf(camera);
  DragIn(3, Steps(2, -30, 0, 2), 2);
  Vector moved, forward;
  VectorSub(moved, GlobalOf(camera).offset, before.offset);
  forward = NormalizeAxes(before).v3;
  const float along = VectorDot(moved, forward);
  EXPECT_GT(along, 1.0f);
  Vector ahead, across;
  VectorSub(across, moved, VectorMulReal(ahead, forward, along));
  EXPECT_LT(Vector::Length(across), 1e-3f * along);
  EXPECT_NEAR(GetCameraFocalLength(camera), 50.0f, 0.0f);
}

// The pivot keeps its place on screen while the camera turns: the active object
// with Object System, the world origin with World System.
TEST_F(CameraToolTest, RotateOrbitsThePivot) {
  for (int32_t world : {0, 1}) {
    SCOPED_TRACE(world);
    SetAction(EDIT_ROTATE, world);
    const Vector pivot = world ? Vector() : cube->GetPosition();
    const Vector other = world ? cube->GetPosition() : Vector();
    const Vector at = OnScreen(pivot);
    const Vector otherAt = OnScreen(other);
    const Vector rotation = camera->GetRotation();
    EXPECT_EQ(DragIn(3, Steps(6, -25, 8)), 1);
    EXPECT_GT(std::fabs(camera->GetRotation().x - rotation.x), 0.1f);
    ExpectNear(OnScreen(pivot), at, 0.5f);
    // Something else on screen did move.
    const Vector otherNow = OnScreen(other);
    EXPECT_GT(std::fabs(otherNow.x - otherAt.x) + std::fabs(otherNow.y - otherAt.y), 5.0f);
    Undo()->Undo();
  }
}

// Rotation is never snapped, even with coarse rotate snapping on.
TEST_F(CameraToolTest, RotationIsNeverSnapped) {
  GridSettings& grid = const_cast<GridSettings&>(GetViewDisplaySettings()->grid);
  const GridSettings saved = grid;
  grid.rotateSnap = 1;
  grid.rotateStep = 0.5f;
  SetAction(EDIT_ROTATE, 0);
  const Vector rotation = camera->GetRotation();
  DragIn(3, Steps(1, 7, 0));
  grid = saved;
  EXPECT_NEAR(WrapAngleNear(rotation.x, camera->GetRotation().x), -7 * kRotatePerPixel, 1e-5f);
}

// Esc gives back the camera and the views bit for bit; a finished drag is one
// view undo step.
TEST_F(CameraToolTest, EscapeRestoresCameraAndViews) {
  struct Snapshot {
    Vector position, rotation, offset;
    float focal, zoom;
  };
  auto take = [&] {
    return Snapshot{camera->GetPosition(), camera->GetRotation(), Offset(), GetCameraFocalLength(camera),
                    state->GetZoom()};
  };
  const Snapshot before = take();
  for (int32_t action : {EDIT_MOVE, EDIT_SCALE, EDIT_ROTATE}) {
    for (int32_t pane : {0, 3}) {
      SCOPED_TRACE(action * 10 + pane);
      SetAction(action);
      DragIn(pane, Steps(3, -30, 12) + std::vector<MouseStep>{{0, 0, 1, 0, 1}});
      const Snapshot now = take();
      EXPECT_EQ(std::memcmp(&now, &before, sizeof now), 0);
      EXPECT_EQ(Undo()->CanUndo(), 0);

      DragIn(pane, Steps(3, -30, 12));
      EXPECT_EQ(Undo()->GetLastEntry()->kind, kUndoView);
      Undo()->Undo();
      const Snapshot undone = take();
      EXPECT_EQ(std::memcmp(&undone, &before, sizeof undone), 0);
      EXPECT_EQ(Undo()->CanUndo(), 0);
    }
  }
}

// A protected camera stays as it is, but the drag still reports a change.
TEST_F(CameraToolTest, AProtectedCameraDoesNotMove) {
  SceneObject* own = AllocObject(OBJECT_CAMERA);
  ASSERT_NE(own, nullptr);
  document.InsertObject(own, nullptr, nullptr, 1);
  document.SetActiveCamera(own);
  ASSERT_EQ(document.GetActiveCamera(), own);
  own->SetPosition(0, 0, -500);
  SetCameraFocalLength(own, 50);
  ASSERT_NE(own->MakeTag(TAG_PROTECTION, 0, nullptr), nullptr);
  Bind();
  for (int32_t action : {EDIT_MOVE, EDIT_SCALE, EDIT_ROTATE}) {
    SetAction(action);
    EXPECT_EQ(DragIn(3, Steps(3, -30, 12)), 1);
    ExpectNear(own->GetPosition(), Vector(0, 0, -500), 0.0f);
    ExpectNear(own->GetRotation(), Vector(), 0.0f);
    EXPECT_EQ(GetCameraFocalLength(own), 50.0f);
  }
}

// A document that never had a camera: the phase cannot start and the press
// leaves no undo step.
TEST_F(CameraToolTest, WithoutAnyCameraNoDragStarts) {
  Document bare;
  bare.GetViewState()->paneLayout = ViewPaneSet::kCameraPane;
  ASSERT_EQ(bare.GetActiveCamera(), nullptr);
  window.steps = Steps(3, -30, 12);
  window.next = 0;
  window.buttons = 1;
  EXPECT_EQ(RunViewTool(&bare, &window, kX, kY, TOOL_MODE_CAMERA), 0);
  EXPECT_EQ(bare.GetUndoBuffer()->CanUndo(), 0);
}

// Far too large deltas keep the camera finite: positions stop at 1e7, the lens
// at its range.
TEST_F(CameraToolTest, HugeDeltasStayFinite) {
  for (int32_t action : {EDIT_MOVE, EDIT_SCALE, EDIT_ROTATE}) {
    for (float huge : {1e30f, -1e30f}) {
      SetAction(action, 1);
      CameraToolAction tool;
      tool.window = &window;
      int32_t x = 0, y = 0;
      Center(3, &x, &y);
      ASSERT_EQ(tool.Prepare(&document, x, y, TOOL_MODE_CAMERA), 1);
      ASSERT_EQ(tool.Start(x, y), 1);
      tool.Apply(Vector(huge, huge, 0), 0);
      const Matrix g = GlobalOf(camera);
      for (float f : {g.offset.x, g.offset.y, g.offset.z, g.v1.x, g.v2.y, g.v3.z}) {
        EXPECT_TRUE(std::isfinite(f));
        EXPECT_LE(std::fabs(f), 1e7f);
      }
      const float focal = GetCameraFocalLength(camera);
      EXPECT_TRUE(focal >= 1.0f && focal <= 10000.0f) << focal;
      tool.Cancel();
    }
  }
}

// The orbit from the formulas alone: heading turns the camera's z axis towards
// -x, pitch towards +y; a horizontal drag adds a tenth of a degree of heading
// per pixel, and the pivot keeps its camera-space coordinates.
const char* kOrbit = R"(
import sys
try:
    import numpy as np
except ImportError:
    sys.exit(3)
px, py, pz, cx, cy, cz, h, p, b, pixels = map(float, sys.stdin.read().split())
def rot_y(a):
    return np.array([[np.cos(a), 0, -np.sin(a)], [0, 1, 0], [np.sin(a), 0, np.cos(a)]])
def rot_x(a):
    return np.array([[1, 0, 0], [0, np.cos(a), np.sin(a)], [0, -np.sin(a), np.cos(a)]])
def rot_z(a):
    return np.array([[np.cos(a), -np.sin(a), 0], [np.sin(a), np.cos(a), 0], [0, 0, 1]])
def hpb(h, p, b):
    return rot_y(h) @ rot_x(p) @ rot_z(b)
pivot = np.array([px, py, pz])
camera = np.array([cx, cy, cz])
in_camera = hpb(h, p, b).T @ (pivot - camera)
h2 = h + pixels * np.radians(0.1)
moved = pivot - hpb(h2, p, b) @ in_camera
print("%.6f %.6f %.6f %.6f %.6f %.6f" % (moved[0], moved[1], moved[2], h2, p, b))
)";

TEST_F(CameraToolTest, TheOrbitAgreesWithAnIndependentModel) {
  SetAction(EDIT_ROTATE, 0);
  const Vector pivot = cube->GetPosition();
  const Vector position = camera->GetPosition();
  const Vector rotation = camera->GetRotation();
  DragIn(3, Steps(6, -50, 0));  // 300 pixels to the right

  std::ostringstream input;
  input.precision(9);
  input << pivot.x << " " << pivot.y << " " << pivot.z << " " << position.x << " " << position.y << " "
        << position.z << " " << rotation.x << " " << rotation.y << " " << rotation.z << " 300";
  const test::PythonResult reference = test::RunPythonScript(kOrbit, input.str());
  ASSERT_TRUE(reference.ran) << reference.problem;
  Vector expected, angles;
  ASSERT_EQ(std::sscanf(reference.output.c_str(), "%f %f %f %f %f %f", &expected.x, &expected.y, &expected.z,
                        &angles.x, &angles.y, &angles.z),
            6);
  // Relative to the camera's distance: floats at a thousand units.
  const float scale = Vector::Length(position);
  ExpectNear(camera->GetPosition(), expected, 1e-4f * scale);
  ExpectNear(camera->GetRotation(), angles, 1e-4f);
}

}  // namespace camera_tool_action_test
}  // namespace
}  // namespace vorlan
