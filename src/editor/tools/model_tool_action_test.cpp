#include "editor/tools/model_tool_action.h"

#include <gtest/gtest.h>

#include <cstring>

#include "editor/tools/tool_test_support.h"
#include "scene/tags/document_tag_types.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace model_tool_action_test {

using testing::ExpectNear;
using testing::GlobalOf;
using testing::LocalOf;
using testing::MouseStep;
using testing::Steps;

bool SameBits(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

// The cube, turned and placed off the origin, holds a small cube child off its
// centre; the cube carries a texture tag.
class ModelToolTest : public testing::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    RegisterDocumentTagTypes();
    document.SetToolMode(TOOL_MODE_MODEL);
    cube->SetPosition(40, 20, -10);
    cube->SetRotation(0.3f, 0.2f, 0.1f);
    child = testing::MakeCube(10).release();
    ASSERT_NE(child, nullptr);
    document.InsertObject(child, cube, nullptr, 0);
    child->SetPosition(0, 300, 50);
    child->SetRotation(0.5f, 0, 0);
    texture = cube->AddTextureTag();
    ASSERT_NE(texture, nullptr);
    texture->SetPosition(10, 0, 0);
    texture->SetScale(50, 60, 70);
    document.SetActiveObject(cube);
  }
  Vector WorldPoint(const SceneObject* object, int32_t i) {
    Vector p;
    return MatrixMulVector(p, GlobalOf(object), object->GetPoints()[i]);
  }
  // World points scaled by f about the cube's origin along the world axes.
  // Undo puts the stored copies in place of the objects.
  void UndoDrag() {
    document.GetUndoBuffer()->Undo();
    cube = document.GetActiveObject();
    ASSERT_NE(cube, nullptr);
    child = cube->GetDown();
    texture = static_cast<TextureTagData*>(cube->GetTextureTagData(0));
  }
  Vector Scaled(const Vector& p, float f) {
    const Vector origin = cube->GetPosition();
    return Vector(origin.x + (p.x - origin.x) * f, origin.y + (p.y - origin.y) * f, origin.z + (p.z - origin.z) * f);
  }

  SceneObject* child = nullptr;
  TextureTagData* texture = nullptr;
};

TEST_F(ModelToolTest, ScaleMovesPointsNotTheObjectsScale) {
  SetAction(EDIT_SCALE, 1);
  Vector before[8], childBefore[8];
  for (int32_t i = 0; i < 8; ++i) before[i] = WorldPoint(cube, i), childBefore[i] = WorldPoint(child, i);
  Matrix textureBefore;
  texture->GetMatrix(textureBefore);
  const Matrix localBefore = LocalOf(cube);

  EXPECT_EQ(Drag(Steps(1, 400, 0)), 1);  // factor 0.8 along the world axes
  ExpectNear(LocalOf(cube), localBefore, 0.0f);
  for (int32_t i = 0; i < 8; ++i) {
    ExpectNear(WorldPoint(cube, i), Scaled(before[i], 0.8f), 1e-3f);
    ExpectNear(WorldPoint(child, i), Scaled(childBefore[i], 0.8f), 1e-3f);
  }
  // The texture follows: its frame in the object shrinks about the origin too.
  Matrix textureNow;
  texture->GetMatrix(textureNow);
  ExpectNear(textureNow.offset, Vector(8, 0, 0), 1e-3f);
  EXPECT_NEAR(Vector::Length(textureNow.v1), 0.8f * Vector::Length(textureBefore.v1), 1e-2f);
  EXPECT_EQ(document.GetUndoBuffer()->GetLastEntry()->kind, UNDO_OBJECT_FULL_R);
}

TEST_F(ModelToolTest, ScaleWithCtrlLeavesTheChildrenBitForBit) {
  SetAction(EDIT_SCALE);
  const Matrix childLocal = LocalOf(child);
  std::vector<Vector> childPoints(child->GetPoints(), child->GetPoints() + 8);
  const Vector corner = cube->GetPoints()[6];
  Drag(Steps(2, 200, 0, 1, 1));
  // Object System: along the cube's own axes, so its local points scale alike.
  ExpectNear(cube->GetPoints()[6], Vector(corner.x * 0.8f, corner.y * 0.8f, corner.z * 0.8f), 1e-3f);
  const Matrix now = LocalOf(child);
  EXPECT_TRUE(SameBits(&now, &childLocal, sizeof now));
  EXPECT_TRUE(SameBits(child->GetPoints(), childPoints.data(), sizeof(Vector) * 8));
}

TEST_F(ModelToolTest, FactorsNotAboveZeroBecomeAlmostZero) {
  SetAction(EDIT_SCALE);
  const Vector corner = cube->GetPoints()[6];
  Drag(Steps(6, 400, 0));  // 1 - 1.2
  ExpectNear(cube->GetPoints()[6], Vector(corner.x * 0.0001f, corner.y * 0.0001f, corner.z * 0.0001f), 1e-4f);
  ExpectNear(cube->GetScale(), Vector(1, 1, 1), 0.0f);
}

// Scaling always starts from the copy: two phases give what one long drag gives.
TEST_F(ModelToolTest, ScaleInTwoPhasesEqualsOneDrag) {
  SetAction(EDIT_SCALE);
  Drag(Steps(1, 400, 0));
  std::vector<Vector> once(cube->GetPoints(), cube->GetPoints() + 8);
  UndoDrag();
  Drag(Steps(1, 200, 0, 1) + std::vector<MouseStep>{{0, 0, 3}, {0, 0, 2}} + Steps(1, 200, 0, 2));
  EXPECT_EQ(window.phases, 2);
  for (int32_t i = 0; i < 8; ++i) ExpectNear(cube->GetPoints()[i], once[size_t(i)], 1e-4f);
}

TEST_F(ModelToolTest, MovesAndRotationsWithCtrlLeaveTheChildrenInTheWorld) {
  for (int32_t action : {EDIT_MOVE, EDIT_ROTATE}) {
    for (int32_t world : {0, 1}) {
      SCOPED_TRACE(action * 10 + world);
      SetAction(action, world);
      const Matrix childGlobal = GlobalOf(child);
      const Matrix cubeLocal = LocalOf(cube);
      Drag(Steps(3, -20, 10, 1, 1));
      EXPECT_GT(Vector::Length(Vector(LocalOf(cube).offset.x - cubeLocal.offset.x, 0, 0)) +
                    Vector::Length(Vector(LocalOf(cube).v1.x - cubeLocal.v1.x, 0, 0)),
                0.01f);
      ExpectNear(GlobalOf(child), childGlobal, 1e-4f);
      UndoDrag();
    }
  }
  // Without Ctrl the child rides along.
  SetAction(EDIT_MOVE, 1);
  const Vector childAt = GlobalOf(child).offset;
  Drag(Steps(1, -20, 0));
  ExpectNear(GlobalOf(child).offset, Vector(childAt.x + 20, childAt.y, childAt.z), 1e-3f);
}

// An unmoved first phase keeps the drag's undo step: the second phase still
// works on the live object and its change can be undone.
TEST_F(ModelToolTest, AnUnmovedFirstPhaseKeepsTheUndoStep) {
  SetAction(EDIT_MOVE, 1);
  const Vector start = cube->GetPosition();
  EXPECT_EQ(Drag(std::vector<MouseStep>{{0, 0, 3}, {0, 0, 2}} + Steps(1, 20, 0, 2)), 1);
  EXPECT_EQ(window.phases, 2);
  EXPECT_NE(cube->GetPosition().z, start.z);
  UndoDrag();
  ExpectNear(cube->GetPosition(), start, 0.0f);
  EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0);
}

TEST_F(ModelToolTest, ObjectsWithoutPointsStillMove) {
  SceneObject* empty = testing::MakeMesh({}, {}).release();
  document.InsertObject(empty, nullptr, nullptr, 1);
  document.SetActiveObject(empty);
  for (int32_t action : {EDIT_SCALE, EDIT_MOVE}) {
    SetAction(action, 1);
    EXPECT_EQ(Drag(Steps(2, -50, 0)), 1);
  }
  ExpectNear(empty->GetPosition(), Vector(100, 0, 0), 1e-3f);
  ExpectNear(empty->GetScale(), Vector(1, 1, 1), 0.0f);
}

}  // namespace model_tool_action_test
}  // namespace
}  // namespace vorlan
