/*
 * Runs the picking calls against a real document bound to a recording port, with clicks placed by
 * projecting world points through the Front pane. Objects are appended in creation order, so the
 * tests know which one the tree walk reaches first. The results depend on three pieces of state:
 * the object tree, the document's active object and the program-wide pick history. Some tests
 * therefore reset the last two between clicks.
 */
#include "editor/view/object_picking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "editor/draw/draw_test_support.h"
#include "editor/program_types.h"
#include "editor/view/pick_history.h"
#include "editor/view/view_pane_set.h"
#include "geometry/polygon/polygon_object.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/element_factories.h"
#include "scene/scene_object.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace object_picking_test {

using testing::RecordingPort;

// A document shown in a 640 x 480 window, Front pane unless told otherwise.
class PickingTest : public ::testing::Test {
 protected:
  // Runs once, before the first fixture and its document are constructed.
  static void SetUpTestSuite() {
    RegisterProgramTypes();
    ViewPaneSet::InstallHooks();
  }
  // The history outlives each fixture, so picks from an earlier test must be cleared before the
  // first click.
  void SetUp() override {
    PickHistory::Clear();
    ASSERT_EQ(document.CreateDefaultCamera(), 1);
    Layout(0);
  }
  // Also restores the 640 x 480 size, and can be called again in mid-test to switch panes.
  void Layout(int32_t layout) {
    document.GetViewState()->paneLayout = layout;
    port.width = 640;
    port.height = 480;
    document.GetViewState()->Bind(&document, nullptr, &port, nullptr, nullptr, 2, 0);
  }
  // A cube of the half size at x on the first level, after the objects inserted before.
  SceneObject* Cube(float x, float h = 50, SceneObject* parent = nullptr) {
    SceneObject* cube = testing::MakeCube(h).release();
    cube->SetPosition(x, 0, 0);
    Insert(cube, parent);
    return cube;
  }
  // An object without geometry.
  SceneObject* Empty(float x, float y) {
    SceneObject* object = AllocObject(OBJECT_POLYGON);
    object->SetPosition(x, y, 0);
    Insert(object, nullptr);
    return object;
  }
  // Appends behind the last sibling, so walk order equals creation order; for an empty list the
  // predecessor is null.
  void Insert(SceneObject* object, SceneObject* parent) {
    SceneObject* last = parent ? parent->GetDown() : document.GetFirstObject();
    while (last && last->GetNext()) last = last->GetNext();
    document.InsertObject(object, parent, last, 0);
  }
  // Where a world point shows in the Front pane.
  Vector Screen(const Vector& world) {
    Vector s;
    ViewPaneSet::Of(document.GetViewState())->GetPane(0).WorldToScreen(&s, world.x, world.y, world.z);
    return s;
  }
  // Counts by undoing, so afterwards the document is back at its earliest recorded state; active
  // object checks that follow see that state.
  int32_t UndoSteps() {
    int32_t steps = 0;
    while (document.GetUndoBuffer()->CanUndo()) {
      EXPECT_EQ(document.GetUndoBuffer()->GetLastEntry()->kind, UNDO_OBJECT_ACTIVE);
      document.GetUndoBuffer()->Undo();
      ++steps;
    }
    return steps;
  }

  Document document;
  RecordingPort port;
};

TEST_F(PickingTest, RepeatedClicksCycleThroughOverlappingObjectsWithOneUndoStepPerChange) {
  SceneObject* elsewhere = Cube(2000);
  SceneObject* a = Cube(0);
  SceneObject* b = Cube(20);
  document.SetActiveObject(elsewhere);
  // x = 10 lies inside both cubes: a spans -50 to 50 and b spans -30 to 70.
  const Vector at = Screen(Vector(10, 0, 0));
  std::vector<SceneObject*> picked;
  for (int32_t click = 0; click < 4; ++click) {
    EXPECT_EQ(PickObjectCycling(&document, int32_t(at.x), int32_t(at.y)), 1);
    picked.push_back(document.GetActiveObject());
  }
  // Click 1 takes a, click 2 finds a in the history and takes b. On click 3 both are known and b
  // is active, so a is the fallback and the history restarts with a alone. That leaves b free for
  // click 4.
  EXPECT_EQ(picked, (std::vector<SceneObject*>{a, b, a, b}));
  // The plain pick ignores history and active state, so it still answers the first hit in walk
  // order.
  EXPECT_EQ(PickObject(&document, int32_t(at.x), int32_t(at.y)), a);
  // Undo walks the changes back one by one to the first active object.
  EXPECT_EQ(UndoSteps(), 4);
  EXPECT_EQ(document.GetActiveObject(), elsewhere);
}

// The child sits at local 0 under a parent at 300, so it spans 280 to 320 in the world, inside the
// parent's 250 to 350.
TEST_F(PickingTest, AParentIsPickedBeforeItsChildAndTheChildMovesWithIt) {
  SceneObject* parent = Cube(300);
  SceneObject* child = Cube(0, 20, parent);
  // The child's box lies around the parent's origin: its own (0, 0, 0) is not the world's.
  const Vector at = Screen(Vector(300, 0, 0));
  EXPECT_EQ(PickObjectCycling(&document, int32_t(at.x), int32_t(at.y)), 1);
  EXPECT_EQ(document.GetActiveObject(), parent);
  EXPECT_EQ(PickObjectCycling(&document, int32_t(at.x), int32_t(at.y)), 1);
  EXPECT_EQ(document.GetActiveObject(), child);
  // A walk that left out the parent's matrix would find the child here.
  const Vector world = Screen(Vector(0, 0, 0));
  EXPECT_EQ(PickObject(&document, int32_t(world.x), int32_t(world.y)), nullptr);
}

TEST_F(PickingTest, AClickOnTheActiveObjectAloneKeepsItWithoutAnUndoStep) {
  SceneObject* a = Cube(0);
  document.SetActiveObject(a);
  const Vector at = Screen(Vector(0, 0, 0));
  // The first click finds it; later ones find nothing else to pick.
  for (int32_t click = 0; click < 3; ++click) {
    // Click 0 succeeds because a is not in the history yet, though it is already active. From then
    // on a is both known and active, so it cannot be the fallback and the result is 0.
    EXPECT_EQ(PickObjectCycling(&document, int32_t(at.x), int32_t(at.y)), click == 0 ? 1 : 0);
    EXPECT_EQ(document.GetActiveObject(), a);
  }
  EXPECT_FALSE(document.GetUndoBuffer()->CanUndo());
}

TEST_F(PickingTest, AnObjectWithoutGeometryIsPickedWithinFivePixelsOfItsOrigin) {
  SceneObject* active = Cube(-2000);
  SceneObject* empty = Empty(160, 80);
  const Vector origin = Screen(Vector(160, 80, 0));
  const int32_t ox = int32_t(std::lround(origin.x)), oy = int32_t(std::lround(origin.y));
  // The origin must fall on a whole pixel, otherwise offsets of 5 and 6 would not measure the
  // reach exactly: half a pixel off, a click 5 away could be 5.5 away.
  ASSERT_NEAR(origin.x, float(ox), 1e-3f);
  ASSERT_NEAR(origin.y, float(oy), 1e-3f);
  // The reach is inclusive and tested per axis, so it forms a square: (-5, 5) is picked at a
  // distance of about 7, while (-6, 2) fails on x alone.
  struct Case {
    int32_t dx, dy;
    bool picked;
  } cases[] = {{0, 0, true},  {5, 0, true},   {-5, 5, true}, {5, -5, true},
               {6, 0, false}, {0, -6, false}, {6, 6, false}, {-6, 2, false}};
  for (const Case& c : cases) {
    // Without this reset, the object picked by one case would be active and in the history, and
    // the next cycling click on it would return 0.
    document.SetActiveObject(active);
    PickHistory::Clear();
    EXPECT_EQ(PickObject(&document, ox + c.dx, oy + c.dy), c.picked ? empty : nullptr) << c.dx << "," << c.dy;
    EXPECT_EQ(PickObjectCycling(&document, ox + c.dx, oy + c.dy), c.picked ? 1 : 0) << c.dx << "," << c.dy;
    EXPECT_EQ(document.GetActiveObject(), c.picked ? empty : active) << c.dx << "," << c.dy;
  }
}

TEST_F(PickingTest, ClicksOffEveryObjectOrPaneChangeNothing) {
  Layout(ViewPaneSet::kFourPanes);
  // A cube large enough to lie under the separator in every pane.
  SceneObject* big = Cube(0, 5000);
  SceneObject* active = Cube(0);
  document.SetActiveObject(active);
  for (int32_t x : {319, 320}) {
    EXPECT_EQ(PickObject(&document, x, 100), nullptr) << x;
    EXPECT_EQ(PickObjectCycling(&document, x, 100), 0) << x;
  }
  EXPECT_EQ(document.GetActiveObject(), active);
  (void)big;

  Layout(0);
  // Moved far out of view, since at the origin it would also cover the empty spot clicked next.
  big->SetPosition(100000, 0, 0);
  const Vector empty = Screen(Vector(0, 200, 0));
  // With an empty history even a hit on the active cube would return 1, so the 0 below shows that
  // nothing was hit.
  PickHistory::Clear();
  EXPECT_EQ(PickObjectCycling(&document, int32_t(empty.x), int32_t(empty.y)), 0);
  EXPECT_EQ(document.GetActiveObject(), active);
  EXPECT_FALSE(document.GetUndoBuffer()->CanUndo());
}

TEST_F(PickingTest, TheHistoryForgetsTheOldestOfTwentyOneAndEntriesOfDeletedObjects) {
  // Only identities are kept: the entries are never followed.
  std::vector<int32_t> cells(21);
  // Addresses of distinct vector cells serve as distinct identities without building objects.
  auto id = [&](int32_t n) { return reinterpret_cast<const SceneObject*>(&cells[size_t(n)]); };
  for (int32_t n = 0; n < 21; ++n) PickHistory::Push(id(n));
  // With 20 slots, the 21st push drops the first entry; id(1) is then the oldest one left.
  EXPECT_EQ(PickHistory::Contains(id(0)), 0);
  EXPECT_EQ(PickHistory::Contains(id(1)), 1);
  EXPECT_EQ(PickHistory::Contains(id(20)), 1);
  PickHistory::Reset(id(5));
  EXPECT_EQ(PickHistory::Contains(id(5)), 1);
  EXPECT_EQ(PickHistory::Contains(id(20)), 0);
  // Null never counts as picked, although the reset left 19 slots null.
  EXPECT_EQ(PickHistory::Contains(nullptr), 0);

  // A history full of objects deleted since: picking goes on as usual.
  for (int32_t n = 0; n < PickHistory::kEntries; ++n) {
    SceneObject* gone = Cube(0);
    PickHistory::Push(gone);
    gone->Delete(1);
  }
  SceneObject* a = Cube(0);
  const Vector at = Screen(Vector(0, 0, 0));
  // Should the new cube reuse a deleted object's address, it counts as known, but being inactive
  // it is still chosen as the fallback.
  EXPECT_EQ(PickObjectCycling(&document, int32_t(at.x), int32_t(at.y)), 1);
  EXPECT_EQ(document.GetActiveObject(), a);
}

TEST_F(PickingTest, BadPositionsMatricesAndDocumentsCrashNothing) {
  Document empty;
  EXPECT_EQ(PickObject(&empty, 10, 10), nullptr);
  EXPECT_EQ(PickObjectCycling(&empty, 10, 10), 0);
  EXPECT_EQ(PickObject(nullptr, 10, 10), nullptr);
  EXPECT_EQ(PickObjectCycling(nullptr, 10, 10), 0);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  SceneObject* broken = Cube(0);
  // The NaN values reach the child too, through the parent's global matrix.
  broken->SetPosition(nan, 0, nan);
  broken->SetScale(nan, 1, 1);
  SceneObject* child = Cube(0, 10, broken);
  (void)child;
  for (int32_t layout : {0, ViewPaneSet::kCameraPane, ViewPaneSet::kFourPanes}) {
    Layout(layout);
    for (int32_t x : {-1, 0, 319, 100000, std::numeric_limits<int32_t>::min()}) {
      // Results are ignored here; the calls only have to return.
      PickObject(&document, x, x);
      PickObjectCycling(&document, x, 240);
    }
  }
  // A window of no size leaves panes of no size.
  port.width = port.height = 0;
  // Binds directly because Layout would set the port back to 640 x 480.
  document.GetViewState()->Bind(&document, nullptr, &port, nullptr, nullptr, 2, 0);
  PickObject(&document, 0, 0);
  PickObjectCycling(&document, 0, 0);
}

}  // namespace object_picking_test
}  // namespace
}  // namespace vorlan
