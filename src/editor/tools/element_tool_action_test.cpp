#include "editor/tools/element_tool_action.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "editor/tools/tool_test_support.h"
#include "geometry/spline/spline_object.h"
#include "geometry/spline/spline_test_support.h"
#include "platform/math/rotation.h"
#include "scene/documents/application.h"
#include "scene/settings/display_settings.h"
#include "scene/index_selection.h"
#include "scene/tags/tangent_tag.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace element_tool_action_test {

using testing::ExpectNear;
using testing::GlobalOf;
using testing::MouseStep;
using testing::Steps;

// The cube's top face: y = +100.
const int32_t kTop[] = {2, 3, 6, 7};

bool IsTop(int32_t i) {
  return i == 2 || i == 3 || i == 6 || i == 7;
}

class ElementToolTest : public testing::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    document.SetToolMode(TOOL_MODE_POINTS);
    selections = cube->GetElementSelections();
    ASSERT_NE(selections, nullptr);
    for (int32_t i : kTop) selections->points.Select(i);
    before.assign(cube->GetPoints(), cube->GetPoints() + 8);
  }
  // The top face's points as the cube's placement shows them in the world.
  Vector World(const Vector& local) {
    Vector w;
    return MatrixMulVector(w, GlobalOf(cube), local);
  }
  void ExpectOthersUnchanged() {
    for (int32_t i = 0; i < 8; ++i) {
      if (IsTop(i)) continue;
      EXPECT_EQ(std::memcmp(&cube->GetPoints()[i], &before[size_t(i)], sizeof(Vector)), 0) << i;
    }
  }

  ElementSelections* selections = nullptr;
  std::vector<Vector> before;
};

// Scale snapping acts on the accumulated delta: the face grows by whole tenths
// of its size at the press, about its own centre (0, 100, 0).
TEST_F(ElementToolTest, SnappedScaleGrowsInTenthsAboutTheSelectionCentre) {
  GridSettings& grid = const_cast<GridSettings&>(GetViewDisplaySettings()->grid);
  const GridSettings saved = grid;
  grid.scaleSnap = 1;
  SetAction(EDIT_SCALE);
  struct Case {
    int32_t steps, dx;
    float factor;
  } cases[] = {
      {6, -10, 1.0f},   // 0.03: below half a step, nothing applied
      {15, -10, 1.1f},  // 0.075
      {22, -20, 1.2f},  // 0.22
      {26, 10, 0.9f},   // -0.13
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps * c.dx);
    EXPECT_EQ(Drag(Steps(c.steps, c.dx, 0)), 1);
    for (int32_t i : kTop) {
      const Vector& p = before[size_t(i)];
      ExpectNear(cube->GetPoints()[i], Vector(p.x * c.factor, 100, p.z * c.factor), 1e-3f);
    }
    ExpectOthersUnchanged();
    Undo()->Undo();
    cube = document.GetActiveObject();
  }
  grid = saved;
}

// Without HPB in World System the face turns about the world's Y axis through
// its centre, whatever the cube's own rotation.
TEST_F(ElementToolTest, WorldRotationTurnsAboutTheWorldAxisThroughTheCentre) {
  cube->SetRotation(0.5f, 0.3f, 0.2f);
  cube->SetPosition(20, -30, 40);
  SetAction(EDIT_ROTATE, 1);
  std::vector<Vector> world;
  for (int32_t i = 0; i < 8; ++i) world.push_back(World(before[size_t(i)]));
  const Vector centre = World(Vector(0, 100, 0));
  EXPECT_EQ(Drag(Steps(1, -100, 0)), 1);  // 10 degrees about Y
  Matrix turn;
  MatrixRotY(turn, 100 * kRotatePerPixel);
  for (int32_t i : kTop) {
    Vector offset, turned;
    VectorSub(offset, world[size_t(i)], centre);
    MatrixMulVector(turned, turn, offset);
    ExpectNear(World(cube->GetPoints()[i]),
               Vector(centre.x + turned.x, centre.y + turned.y, centre.z + turned.z), 1e-2f);
  }
  ExpectOthersUnchanged();
}

// With HPB the dragged angles act in the cube's own axes.
TEST_F(ElementToolTest, HpbRotationTurnsByTheDraggedAnglesInTheObjectsAxes) {
  Application* application = CreateApplication();
  ASSERT_NE(application, nullptr);
  application->preferences.hpb = 1;
  cube->SetRotation(0.5f, 0.3f, 0.2f);
  SetAction(EDIT_ROTATE, 1);
  EXPECT_EQ(Drag(Steps(1, -100, 50)), 1);
  Matrix turn;
  HpbToMatrix(turn, 100 * kRotatePerPixel, -50 * kRotatePerPixel, 0);
  for (int32_t i : kTop) {
    Vector offset = before[size_t(i)], turned;
    offset.y -= 100;
    MatrixMulVector(turned, turn, offset);
    ExpectNear(cube->GetPoints()[i], Vector(turned.x, turned.y + 100, turned.z), 1e-3f);
  }
  ExpectOthersUnchanged();
  FreeApplication();
}

// The second phase transforms the copy with the whole accumulated delta: two
// 100-pixel phases scale by 1.1, not 1.05 twice.
TEST_F(ElementToolTest, ASecondPhaseContinuesFromTheCopy) {
  SetAction(EDIT_SCALE);
  EXPECT_EQ(Drag(Steps(1, -100, 0, 1) + std::vector<MouseStep>{{0, 0, 3}, {0, 0, 2}} +
                 Steps(1, -100, 0, 2)),
            1);
  EXPECT_EQ(window.phases, 2);
  for (int32_t i : kTop) {
    ExpectNear(cube->GetPoints()[i],
               Vector(before[size_t(i)].x * 1.1f, 100, before[size_t(i)].z * 1.1f), 1e-4f);
  }
  // One undo step for the whole drag.
  Undo()->Undo();
  EXPECT_EQ(Undo()->CanUndo(), 0);
  EXPECT_EQ(std::memcmp(document.GetActiveObject()->GetPoints(), before.data(), sizeof(Vector) * 8),
            0);
}

TEST_F(ElementToolTest, NothingSelectedMovesNothingButCountsAsMoved) {
  selections->points.DeselectAll();
  for (int32_t action : {EDIT_MOVE, EDIT_SCALE, EDIT_ROTATE}) {
    SetAction(action);
    EXPECT_EQ(Drag(Steps(3, -20, 10)), 1) << action;
    EXPECT_EQ(std::memcmp(cube->GetPoints(), before.data(), sizeof(Vector) * 8), 0) << action;
    EXPECT_EQ(testing::PendingEvents(), std::vector<int32_t>{ACTIVE_OBJECT_CHANGED});
    InitEventList();
  }
}

// Edges, triangles and quadrangles move the points their selection holds; an
// object without points or without a selection tag crashes nothing.
TEST_F(ElementToolTest, EveryElementModeAndObjectsWithoutPoints) {
  SetAction(EDIT_MOVE, 1);
  for (int32_t mode : {TOOL_MODE_EDGES, TOOL_MODE_TRIANGLES, TOOL_MODE_QUADRANGLES}) {
    document.SetToolMode(mode);
    EXPECT_EQ(Drag(Steps(1, -10, 0)), 1) << mode;
    for (int32_t i : kTop)
      EXPECT_NEAR(cube->GetPoints()[i].x, before[size_t(i)].x + 10, 1e-3f) << mode;
    ExpectOthersUnchanged();
    Undo()->Undo();
    cube = document.GetActiveObject();
  }
  SceneObject* empty = testing::MakeMesh({}, {}).release();
  document.InsertObject(empty, nullptr, nullptr, 1);
  document.SetActiveObject(empty);
  EXPECT_EQ(Drag(Steps(2, -10, 0)), 1);
  // A cube that has lost its selection tag keeps its points.
  document.SetActiveObject(cube);
  cube->KillTag(TAG_POINT_SELECTION, 0);
  ASSERT_EQ(cube->GetElementSelections(), nullptr);
  EXPECT_EQ(Drag(Steps(2, -10, 0)), 1);
  ExpectOthersUnchanged();
  for (int32_t i : kTop)
    EXPECT_EQ(std::memcmp(&cube->GetPoints()[i], &before[size_t(i)], sizeof(Vector)), 0);
}

// A Hermite spline moves its selected points and turns their tangents with
// them; the others keep theirs.
TEST_F(ElementToolTest, ASplineTurnsTheTangentsOfItsSelectedPoints) {
  SplineObject* spline =
      testing::MakeSpline({{0, 0, 0}, {50, 0, 0}, {100, 0, 0}}, SPL_HERMITE).release();
  ASSERT_NE(spline, nullptr);
  document.InsertObject(spline, nullptr, nullptr, 1);
  document.SetActiveObject(spline);
  ElementSelections* s = spline->GetElementSelections();
  ASSERT_NE(s, nullptr);
  s->points.Select(1);
  s->points.Select(2);
  auto* tangents = static_cast<Tangent*>(spline->GetTag(TAG_TANGENT)->GetData());
  const std::vector<Tangent> start(tangents, tangents + 3);
  SetAction(EDIT_ROTATE);
  EXPECT_EQ(Drag(Steps(1, -900, 0, 2), 2), 1);  // 90 degrees about Z
  Matrix turn;
  MatrixRotZ(turn, 900 * kRotatePerPixel);
  // About the selection's centre (75, 0, 0).
  for (int32_t i : {1, 2}) {
    Vector offset(float(i) * 50 - 75, 0, 0), turned;
    MatrixMulVector(turned, turn, offset);
    ExpectNear(spline->GetPoints()[i], Vector(75 + turned.x, turned.y, turned.z), 1e-3f);
  }
  ExpectNear(spline->GetPoints()[0], Vector(0, 0, 0), 0.0f);
  for (int32_t i : {1, 2}) {
    Vector left, right;
    ExpectNear(tangents[i].left, Vector::MulMatrixDirection(left, start[size_t(i)].left, turn),
               1e-3f);
    ExpectNear(tangents[i].right, Vector::MulMatrixDirection(right, start[size_t(i)].right, turn),
               1e-3f);
  }
  EXPECT_GT(Vector::Length(start[1].right), 0.0f);
  EXPECT_EQ(std::memcmp(&tangents[0], &start[0], sizeof(Tangent)), 0);
}

}  // namespace element_tool_action_test
}  // namespace
}  // namespace vorlan
