#include "editor/tools/magnet_tool_action.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "editor/tools/tool_test_support.h"
#include "geometry/magnet/magnet_falloff.h"
#include "scene/documents/application.h"
#include "scene/index_selection.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace magnet_tool_action_test {

using testing::ExpectNear;
using testing::GlobalOf;
using testing::MouseStep;
using testing::Steps;

// Points on the x axis, spacing apart, the first at the origin.
std::vector<Vector> Line(int32_t count, float spacing) {
  std::vector<Vector> points;
  for (int32_t i = 0; i < count; ++i) points.emplace_back(float(i) * spacing, 0.0f, 0.0f);
  return points;
}

class MagnetToolTest : public testing::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    application = CreateApplication();
    ASSERT_NE(application, nullptr);
    SetMagnet(100, MAGNET_CONSTANT);
    document.SetToolMode(TOOL_MODE_MAGNET);
    // A scale action chosen: the magnet moves all the same.
    SetAction(EDIT_SCALE, 1);
    document.GetAxisLocks(EDIT_MOVE)->world = 1;
  }
  void TearDown() override {
    ToolTest::TearDown();
    FreeApplication();
  }
  void SetMagnet(float radius, int32_t function) {
    application->preferences.viewThreshold = radius;
    application->preferences.viewCount = function;
  }
  SceneObject* MakeActive(const std::vector<Vector>& points) {
    SceneObject* mesh = testing::MakeMesh(points, {}).release();
    EXPECT_NE(mesh, nullptr);
    document.InsertObject(mesh, nullptr, nullptr, 1);
    document.SetActiveObject(mesh);
    return mesh;
  }
  // A press on the window position of the object's point, then the steps.
  int32_t DragFrom(SceneObject* object, int32_t point, const std::vector<MouseStep>& steps) {
    Vector world, screen;
    MatrixMulVector(world, GlobalOf(object), object->GetPoints()[point]);
    Pane(0).WorldToScreen(&screen, world.x, world.y, world.z);
    return Drag(steps, 1, int32_t(std::lround(screen.x)), int32_t(std::lround(screen.y)));
  }
  static std::vector<int32_t> Selected(SceneObject* object) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < object->GetPointCount(); ++i) {
      if (object->GetElementSelections()->points.IsSelected(i)) out.push_back(i);
    }
    return out;
  }
  static std::vector<int32_t> Range(int32_t from, int32_t to) {
    std::vector<int32_t> out;
    for (int32_t i = from; i <= to; ++i) out.push_back(i);
    return out;
  }

  Application* application = nullptr;
};

// Every function, grabbed at the line's start and pulled 10 units along x; a
// scaled object compares distances in the world and moves by world units.
TEST_F(MagnetToolTest, EachFunctionWeighsByTheWorldDistanceAtThePress) {
  for (float scale : {1.0f, 2.0f}) {
    SceneObject* line = MakeActive(Line(21, 10 / scale));
    line->SetScale(scale, scale, scale);
    for (int32_t function = MAGNET_CONSTANT; function <= MAGNET_WAVE2; ++function) {
      SCOPED_TRACE(function + 10 * int32_t(scale));
      SetMagnet(100, function);
      EXPECT_EQ(DragFrom(line, 0, Steps(1, -10, 0)), 1);
      const Vector* p = line->GetPoints();
      for (int32_t i = 0; i <= 20; ++i) {
        const float start = float(i) * 10 / scale;
        const float moved = i <= 10 ? float(MagnetFalloff(i / 10.0, function)) * 10 / scale : 0.0f;
        EXPECT_NEAR(p[i].x, start + moved, 1e-4f) << i;
        EXPECT_EQ(p[i].y, 0.0f);
      }
      EXPECT_EQ(Selected(line), Range(0, 10));
      EXPECT_EQ(Undo()->GetLastEntry()->kind, UNDO_TAG_DATA);
      Undo()->Undo();
    }
  }
}

// A click: the selection becomes the points within the radius, the press counts
// as a change, nothing moves and no event is posted. Esc keeps the selection too.
TEST_F(MagnetToolTest, TheSelectionChangesWithoutMovementAndStaysAfterEscape) {
  SceneObject* line = MakeActive(Line(21, 10));
  line->GetElementSelections()->points.Select(20);
  const std::vector<Vector> before(line->GetPoints(), line->GetPoints() + 21);
  EXPECT_EQ(DragFrom(line, 5, {}), 1);
  EXPECT_EQ(Selected(line), Range(0, 15));
  EXPECT_EQ(std::memcmp(line->GetPoints(), before.data(), sizeof(Vector) * 21), 0);
  EXPECT_EQ(GetEventList().Count(), 0);
  EXPECT_EQ(Undo()->CanUndo(), 0);

  EXPECT_EQ(DragFrom(line, 20, Steps(2, -10, 3) + std::vector<MouseStep>{{0, 0, 1, 0, 1}}), 1);
  EXPECT_EQ(std::memcmp(line->GetPoints(), before.data(), sizeof(Vector) * 21), 0);
  EXPECT_EQ(Selected(line), Range(10, 20));
}

// A radius of 0 moves only the points on the grabbed one, fully; a negative one
// selects and moves nothing.
TEST_F(MagnetToolTest, ZeroAndNegativeRadius) {
  std::vector<Vector> points = Line(5, 10);
  points.push_back(points[2]);
  SceneObject* line = MakeActive(points);
  SetMagnet(0, MAGNET_BELL);
  EXPECT_EQ(DragFrom(line, 2, Steps(1, -10, 0)), 1);
  const Vector* p = line->GetPoints();
  for (int32_t i = 0; i < 6; ++i)
    EXPECT_EQ(p[i].x, i == 2 || i == 5 ? 30.0f : points[size_t(i)].x) << i;
  EXPECT_EQ(Selected(line), (std::vector<int32_t>{2, 5}));
  Undo()->Undo();

  SetMagnet(-10, MAGNET_CONSTANT);
  EXPECT_EQ(DragFrom(line, 2, Steps(3, -10, 0)), 1);
  EXPECT_EQ(std::memcmp(line->GetPoints(), points.data(), sizeof(Vector) * 6), 0);
  EXPECT_TRUE(Selected(line).empty());
}

// Object System: the axis locks act in the object's axes. The line is turned a
// quarter about z; with only its own X free a diagonal drag moves it along the
// object's x alone.
TEST_F(MagnetToolTest, ObjectSystemLocksActInTheObjectsAxes) {
  SceneObject* line = MakeActive(Line(3, 10));
  line->SetRotation(0, 0, 1.5707964f);
  SetAction(EDIT_MOVE, 0);
  document.GetAxisLocks(EDIT_MOVE)->y = 0;
  document.GetAxisLocks(EDIT_MOVE)->z = 0;
  EXPECT_EQ(DragFrom(line, 0, Steps(1, -10, -10)), 1);
  const Vector* p = line->GetPoints();
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(std::fabs(p[i].x - float(i) * 10), 10.0f, 1e-3f) << i;
    EXPECT_NEAR(p[i].y, 0.0f, 1e-3f) << i;
  }
  document.GetAxisLocks(EDIT_MOVE)->y = 1;
  document.GetAxisLocks(EDIT_MOVE)->z = 1;
}

// Nothing to grab: no drag and no undo step. Points that are no numbers are
// neither grabbed nor pulled.
TEST_F(MagnetToolTest, BadInputStartsNoDrag) {
  SceneObject* empty = MakeActive({});
  EXPECT_EQ(Drag(Steps(2, -10, 0)), 0);
  SceneObject* line = MakeActive(Line(3, 10));
  line->KillTag(TAG_POINT_SELECTION, 0);
  EXPECT_EQ(DragFrom(line, 0, Steps(2, -10, 0)), 0);
  EXPECT_EQ(Undo()->CanUndo(), 0);
  (void)empty;

  // Behind the camera of a central pane.
  document.GetViewState()->paneLayout = ViewPaneSet::kCameraPane;
  Bind();
  Matrix camera;
  Pane(ViewPaneSet::kCameraPane).GetCameraMatrix(&camera);
  std::vector<Vector> behind;
  for (int32_t i = 1; i <= 3; ++i) {
    Vector back;
    VectorMulReal(back, camera.v3, -100.0f * float(i));
    behind.push_back(VectorAdd(back, back, camera.offset));
  }
  MakeActive(behind);
  EXPECT_EQ(Drag(Steps(2, -10, 0)), 0);
  EXPECT_EQ(Undo()->CanUndo(), 0);
  // The same points in front are grabbed.
  for (Vector& p : behind) {
    Vector twice;
    VectorSub(p, VectorAdd(twice, camera.offset, camera.offset), p);
  }
  MakeActive(behind);
  EXPECT_EQ(Drag(Steps(2, -10, 0)), 1);
  Undo()->Undo();
  document.GetViewState()->paneLayout = 0;
  Bind();

  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<Vector> points = Line(4, 10);
  points[1] = Vector(nan, nan, nan);
  SceneObject* spoilt = MakeActive(points);
  EXPECT_EQ(DragFrom(spoilt, 0, Steps(1, -10, 0)), 1);
  EXPECT_EQ(Selected(spoilt), (std::vector<int32_t>{0, 2, 3}));
  EXPECT_TRUE(std::isnan(spoilt->GetPoints()[1].x));
  EXPECT_EQ(spoilt->GetPoints()[0].x, 10.0f);
}

}  // namespace magnet_tool_action_test
}  // namespace
}  // namespace vorlan
