/*
 * Checks that dragging an object's axis changes its local matrix while its points, texture frame
 * and descendants keep their world placement. The fixture records that placement once in SetUp,
 * and the tests compare against it after each change. Some tests send whole mouse drags through
 * the tool, others take a pressed action from Pressed and call Apply with an exact delta, and the
 * last calls MoveObjectAxis directly. Undo exchanges objects, so UndoDrag has to run before the
 * fixture's pointers are used again.
 */
#include "editor/tools/object_axis_tool_action.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editor/tools/tool_test_support.h"
#include "geometry/object_axis.h"
#include "scene/documents/application.h"
#include "scene/tags/document_tag_types.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace object_axis_tool_action_test {

using testing::ExpectNear;
using testing::GlobalOf;
using testing::LocalOf;
using testing::MouseStep;
using testing::Steps;

// A turned cube off the origin with a child cube and a texture tag; whatever the
// axis does, these must stay where they are in the world.
class ObjectAxisToolTest : public testing::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    RegisterDocumentTagTypes();
    document.SetToolMode(TOOL_MODE_OBJECT_AXIS);
    cube->SetPosition(40, 20, -10);
    cube->SetRotation(0.3f, 0.2f, 0.1f);
    child = testing::MakeCube(10).release();
    ASSERT_NE(child, nullptr);
    document.InsertObject(child, cube, nullptr, 0);
    child->SetPosition(0, 300, 50);
    grandchild = testing::MakeCube(5).release();
    ASSERT_NE(grandchild, nullptr);
    document.InsertObject(grandchild, child, nullptr, 0);
    grandchild->SetPosition(7, 0, 0);
    texture = cube->AddTextureTag();
    ASSERT_NE(texture, nullptr);
    texture->SetPosition(10, 0, 0);
    texture->SetScale(50, 60, 70);
    document.SetActiveObject(cube);
    // Has to come last: the placement recorded here is the reference for ExpectUnmoved, so
    // anything moved afterwards in SetUp would count as a failure.
    Remember();
  }
  // Everything here is in world coordinates, so a change of the cube's matrix that is properly
  // compensated leaves all four members equal within rounding.
  struct World {
    std::vector<Vector> points;
    Matrix child;
    Matrix grandchild;
    Matrix texture;
  };
  World WorldNow() const {
    World w;
    const Matrix g = GlobalOf(cube);
    for (int32_t i = 0; i < 8; ++i) {
      Vector p;
      w.points.push_back(MatrixMulVector(p, g, cube->GetPoints()[i]));
    }
    w.child = GlobalOf(child);
    w.grandchild = GlobalOf(grandchild);
    Matrix t;
    texture->GetMatrix(t);
    // The tag's matrix is relative to the cube, so the cube's global matrix goes in front to give
    // the projection's frame in the world.
    MatrixMul(w.texture, g, t);
    return w;
  }
  void Remember() { before = WorldNow(); }
  void ExpectUnmoved(float tolerance = 1e-3f) {
    const World now = WorldNow();
    for (size_t i = 0; i < now.points.size(); ++i) ExpectNear(now.points[i], before.points[i], tolerance);
    ExpectNear(now.child, before.child, tolerance);
    ExpectNear(now.grandchild, before.grandchild, tolerance);
    ExpectNear(now.texture, before.texture, tolerance);
  }
  // Undo puts the stored copies in place of the objects, which leaves the old pointers stale. The
  // cube is found again as the active object, the rest by position below it: first child, its
  // first child, and texture tag 0.
  void UndoDrag() {
    document.GetUndoBuffer()->Undo();
    cube = document.GetActiveObject();
    child = cube->GetDown();
    grandchild = child->GetDown();
    texture = static_cast<TextureTagData*>(cube->GetTextureTagData(0));
  }
  // The action pressed in the middle of the Front pane, ready for Apply.
  std::unique_ptr<ObjectAxisToolAction> Pressed() {
    auto action = std::make_unique<ObjectAxisToolAction>();
    action->window = &window;
    EXPECT_EQ(action->Prepare(&document, kX, kY, TOOL_MODE_OBJECT_AXIS), 1);
    // Start answers 1 when the undo entry holds a copy, so this also shows that the press recorded
    // its undo step. Apply needs that copy to re-express points, tags and children.
    EXPECT_EQ(action->Start(kX, kY), 1);
    return action;
  }

  SceneObject* child = nullptr;
  SceneObject* grandchild = nullptr;
  TextureTagData* texture = nullptr;
  // UndoDrag does not retake this, because undo must bring back the very same placement.
  World before;
};

// Every action in both systems moves only the axis.
TEST_F(ObjectAxisToolTest, DragsMoveTheAxisAndNothingElse) {
  for (int32_t action : {EDIT_MOVE, EDIT_SCALE, EDIT_ROTATE}) {
    for (int32_t world : {0, 1}) {
      SCOPED_TRACE(action * 10 + world);
      SetAction(action, world);
      const Matrix local = LocalOf(cube);
      EXPECT_EQ(Drag(Steps(3, -40, 15)), 1);
      const Matrix now = LocalOf(cube);
      // Without this check a drag that did nothing would pass ExpectUnmoved. The offset term
      // notices moves, the two axis terms notice scaling and rotation.
      EXPECT_GT(std::fabs(now.offset.x - local.offset.x) + std::fabs(now.v1.x - local.v1.x) +
                    std::fabs(now.v2.y - local.v2.y),
                0.01f);
      ExpectUnmoved();
      EXPECT_EQ(Undo()->GetLastEntry()->kind, UNDO_OBJECT_FULL_R);
      UndoDrag();
    }
  }
}

TEST_F(ObjectAxisToolTest, MovingAlongWorldXShiftsThePointsBack) {
  SetAction(EDIT_MOVE, 1);
  const Vector position = cube->GetPosition();
  const Vector corner = cube->GetPoints()[6];
  auto action = Pressed();
  action->Apply(Vector(100, 0, 0), 0);
  ExpectNear(cube->GetPosition(), Vector(position.x + 100, position.y, position.z), 1e-3f);
  // The world step of 100 along X, in the cube's own axes.
  Vector local;
  // The matrix is built from normalized axes, so it turns the step without rescaling it. The
  // cube's scale is 1, so the result can be subtracted from its points as it is.
  Vector::MulMatrixDirection(local, Vector(100, 0, 0), action->world_to_object);
  ExpectNear(cube->GetPoints()[6], Vector(corner.x - local.x, corner.y - local.y, corner.z - local.z), 1e-3f);
  ExpectUnmoved();
}

TEST_F(ObjectAxisToolTest, ScalingByTwoHalvesPointsAndTexture) {
  SetAction(EDIT_SCALE, 0);
  const Vector corner = cube->GetPoints()[6];
  const Vector size = texture->size;
  // A delta of 1 gives the factor 1 + 1 = 2. Axes twice as long need coordinates half as large for
  // each point to stay in its place.
  Pressed()->Apply(Vector(1, 1, 1), 0);
  ExpectNear(cube->GetScale(), Vector(2, 2, 2), 1e-4f);
  ExpectNear(cube->GetPoints()[6], Vector(corner.x / 2, corner.y / 2, corner.z / 2), 1e-3f);
  ExpectNear(texture->size, Vector(size.x / 2, size.y / 2, size.z / 2), 1e-3f);
  ExpectUnmoved();

  // The factor is not clamped: far to the left the axis mirrors.
  UndoDrag();
  const Matrix start = LocalOf(cube);
  Pressed()->Apply(Vector(-3, -3, -3), 0);
  Vector mirrored;
  // A delta of -3 gives 1 - 3 = -2. The axis vector is compared rather than the scale, since a
  // length would not show the change of sign.
  ExpectNear(LocalOf(cube).v1, VectorMulReal(mirrored, start.v1, -2.0f), 1e-3f);
  ExpectUnmoved();
}

TEST_F(ObjectAxisToolTest, HpbRotateSetsTheAnglesAndCounterRotates) {
  Application* application = CreateApplication();
  ASSERT_NE(application, nullptr);
  application->preferences.hpb = 1;
  SetAction(EDIT_ROTATE, 0);
  // With HPB the delta is added to the angles at the press: 0.3 + 0.2 = 0.5, 0.2 - 0.1 = 0.1 and
  // 0.1 + 0.05 = 0.15.
  Pressed()->Apply(Vector(0.2f, -0.1f, 0.05f), 0);
  FreeApplication();
  ExpectNear(cube->GetRotation(), Vector(0.5f, 0.1f, 0.15f), 1e-5f);
  ExpectUnmoved();
}

// Later phases keep accumulating against the state at the press: two phases of
// a scale equal one drag as long as both.
TEST_F(ObjectAxisToolTest, ASecondPhaseContinuesFromThePress) {
  SetAction(EDIT_SCALE, 0);
  Drag(Steps(2, -100, 0));
  const Matrix once = LocalOf(cube);
  UndoDrag();
  // The step with both buttons (3) followed by the right one alone (2) starts the second phase.
  // Start fetches the copy again but leaves the accumulated delta, so 200 pixels give 1.1 in
  // total; restarting from the first phase's result would give 1.05 * 1.05 = 1.1025, outside the
  // tolerance.
  Drag(Steps(1, -100, 0, 1) + std::vector<MouseStep>{{0, 0, 3}, {0, 0, 2}} + Steps(1, -100, 0, 2));
  EXPECT_EQ(window.phases, 2);
  ExpectNear(LocalOf(cube), once, 1e-4f);
  ExpectUnmoved();
}

TEST_F(ObjectAxisToolTest, AProtectedObjectKeepsEverythingAsTheCopy) {
  ASSERT_NE(cube->MakeTag(TAG_PROTECTION, 0, nullptr), nullptr);
  const Matrix local = LocalOf(cube);
  const Vector corner = cube->GetPoints()[6];
  SetAction(EDIT_MOVE, 1);
  EXPECT_EQ(Drag(Steps(3, -40, 15)), 1);
  // The drag still answers 1 although the matrix is exactly unchanged: Apply reads the matrix back
  // after setting it and derives the correction from what the object really has.
  ExpectNear(LocalOf(cube), local, 0.0f);
  // Only the rounding of inverse(L) * L stands between a and the identity.
  ExpectNear(cube->GetPoints()[6], corner, 1e-4f);
  ExpectUnmoved(1e-4f);
}

// The copy decides how many tags and children are re-expressed; grandchildren
// follow their parents untouched.
TEST_F(ObjectAxisToolTest, MoveObjectAxisPairsByOrderUpToTheShorterList) {
  SceneObject* second = testing::MakeCube(3).release();
  document.InsertObject(second, cube, child, 0);
  second->SetPosition(0, 0, 90);
  TextureTagData* secondTexture = cube->AddTextureTag();
  ASSERT_NE(secondTexture, nullptr);
  SceneObject* copy = cube->Clone(1, nullptr, 0);
  ASSERT_NE(copy, nullptr);
  copy->GetDown()->GetNext()->Delete(1);  // the copy has one child
  const Matrix secondLocal = LocalOf(second);
  const Matrix grandchildLocal = LocalOf(grandchild);
  Matrix secondTextureBefore;
  secondTexture->GetMatrix(secondTextureBefore);

  Matrix a;
  // This matrix takes old local coordinates to new ones, so x drops by 5: the child goes from 0 to
  // -5, the first texture from 10 to 5 and the second from 0 to -5.
  MatrixTranslation(a, Vector(-5, 0, 0));
  MoveObjectAxis(cube, copy, a, TOOL_MODE_OBJECT_AXIS);
  ExpectNear(LocalOf(child).offset, Vector(-5, 300, 50), 1e-4f);
  // The second child has no partner in the copy and keeps its matrix, while both texture tags have
  // one and are changed.
  ExpectNear(LocalOf(second), secondLocal, 0.0f);
  ExpectNear(LocalOf(grandchild), grandchildLocal, 0.0f);
  Matrix t;
  ExpectNear(texture->GetMatrix(t).offset, Vector(5, 0, 0), 1e-4f);
  ExpectNear(secondTexture->GetMatrix(t).offset, Vector(-5, 0, 0), 1e-4f);
  copy->Delete(1);

  // Without points, tags or children nothing breaks.
  SceneObject* empty = testing::MakeMesh({}, {}).release();
  SceneObject* emptyCopy = empty->Clone(1, nullptr, 0);
  MoveObjectAxis(empty, emptyCopy, a, TOOL_MODE_OBJECT_AXIS);
  MoveObjectAxis(empty, nullptr, a, TOOL_MODE_OBJECT_AXIS);
  emptyCopy->Delete(1);
  empty->Delete(1);
}

}  // namespace object_axis_tool_action_test
}  // namespace
}  // namespace vorlan
