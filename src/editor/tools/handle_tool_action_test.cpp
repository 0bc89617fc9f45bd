#include "editor/tools/handle_tool_action.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "editor/tools/tool_test_support.h"
#include "geometry/polygon/polygon_object.h"
#include "scene/settings/display_settings.h"
#include "scene/index_selection.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace handle_tool_action_test {

using testing::ExpectNear;
using testing::GlobalOf;
using testing::Steps;

constexpr int32_t kTestMemoryTag = 77001;

// A mesh whose every press hits one of its own handles: its selected points,
// which the base ApplyTransform moves.
class HandleMesh : public PolygonObject {
 public:
  int32_t MouseDown(ViewDraw*, int32_t, int32_t, int32_t, int32_t* mode) override {
    *mode = TOOL_MODE_HANDLE;
    return 1;
  }
};

class HandleToolTest : public testing::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    document.SetToolMode(TOOL_MODE_OBJECT);
  }
  // A new active test mesh turned a quarter about z, its middle point selected.
  void AddMesh() {
    HandleMesh* mesh = new (kTestMemoryTag) HandleMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->MakeTag(TAG_POINT, 3, nullptr), nullptr);
    for (int32_t i = 0; i < 3; ++i) mesh->GetPoints()[i] = Vector(float(i) * 10, 5, 0);
    mesh->SetRotation(0, 0, 1.5707964f);
    document.InsertObject(mesh, nullptr, nullptr, 1);
    document.SetActiveObject(mesh);
    ASSERT_NE(mesh->GetElementSelections(), nullptr);
    mesh->GetElementSelections()->points.Select(1);
  }
  Vector WorldPoint(int32_t i) {
    Vector w;
    SceneObject* active = document.GetActiveObject();
    return MatrixMulVector(w, GlobalOf(active), active->GetPoints()[i]);
  }
  // The press through the main window's mouse handling.
  void Press(const std::vector<testing::MouseStep>& steps) {
    window.steps = steps;
    window.next = 0;
    window.buttons = 1;
    window.OnMouseDown(kX, kY, 1);
  }
};

// With the scale action and move snapping on, the handle still moves, by the
// unsnapped drag, in one undo step; with Object System it follows the mouse in
// the world, with World System the displacement is applied in the object's own
// coordinates (the object has no parent).
TEST_F(HandleToolTest, TheHandleMovesUnsnappedWhateverTheAction) {
  GridSettings& grid = const_cast<GridSettings&>(GetViewDisplaySettings()->grid);
  const GridSettings saved = grid;
  grid.moveSnap = 1;
  document.SetEditAction(EDIT_SCALE);
  for (int32_t world : {0, 1}) {
    SCOPED_TRACE(world);
    AddMesh();
    // The world displacement of the handle.
    Vector moved(6, 0, 0);
    if (world) Vector::MulMatrixDirection(moved, moved, GlobalOf(document.GetActiveObject()));
    ASSERT_EQ(Undo()->SetDepth(UndoBuffer::kDefaultDepth), 1);
    document.GetAxisLocks(EDIT_SCALE)->world = world;
    const Matrix placement = testing::LocalOf(document.GetActiveObject());
    const Vector start[3] = {WorldPoint(0), WorldPoint(1), WorldPoint(2)};
    Press(Steps(2, -3, 0));
    const Matrix now = testing::LocalOf(document.GetActiveObject());
    EXPECT_EQ(std::memcmp(&placement, &now, sizeof(Matrix)), 0);
    Vector expected;
    ExpectNear(WorldPoint(1), VectorAdd(expected, start[1], moved), 1e-4f);
    ExpectNear(WorldPoint(0), start[0], 0.0f);
    ExpectNear(WorldPoint(2), start[2], 0.0f);
    EXPECT_EQ(Undo()->GetLastEntry()->kind, UNDO_OBJECT_FULL);
    Undo()->Undo();
    EXPECT_EQ(Undo()->CanUndo(), 0);
    ExpectNear(WorldPoint(1), start[1], 0.0f);
  }
  grid = saved;
}

}  // namespace handle_tool_action_test
}  // namespace
}  // namespace vorlan
