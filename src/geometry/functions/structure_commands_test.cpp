/*
 * These tests run the structure commands on small documents and check the resulting trees, element
 * counts and undo state. Most of them switch the option dialogs off and set the global settings
 * directly; the last one switches them on and plays the user through handlers. They rely on the
 * fixture's Insert making its object the active one, as the commands work on nothing else. A fake
 * generator stands in for a real extrude object, so conversion can be tested without its geometry
 * code.
 */
#include "geometry/functions/structure_commands.h"

#include <gtest/gtest.h>

#include "alloc_failure.h"
#include "geometry/boolean/boolean_test_support.h"
#include "geometry/functions/functions_test_support.h"
#include "geometry/functions/structure_dialogs.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/spline/spline_test_support.h"
#include "resources/dialog_ids.h"
#include "scene/node_test_support.h"
#include "scene/object_type_ids.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace structure_commands_test {

using namespace dialog_ids::StructureDialogs;

using testing::ExpectVectorNear;

// One instance is built on the first call and shared, so the fake generator and the tests add
// their tracks through the same object.
testing::TestTypes& Types() {
  static testing::TestTypes types;
  return types;
}

// Counts the object's own tracks as well as those of all its descendants, but not those of its
// siblings.
int32_t TracksBelow(SceneObject* object) {
  int32_t n = 0;
  for (Track* t = object->GetFirstTrack(); t; t = static_cast<Track*>(t->GetNext())) ++n;
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) n += TracksBelow(child);
  return n;
}

// An extrude generator: its polygon form is a cube that carries a track of its own.
class FakeExtrude : public SceneObject {
 public:
  int32_t GetType() override { return OBJECT_EXTRUDE_NURBS; }
  SceneObject* MakePolygonObject(SceneObject*, int32_t, DeformerList*) override {
    SceneObject* cube = testing::MakeCube(GetName(), 0, 0, 0, 50.0f);
    // The track is there to be removed: the conversion test expects none in the result, although
    // the generated cube brings one along.
    if (cube) Types().AddTrack(cube, 1);
    return cube;
  }
};

class StructureCommandTest : public testing::ModellingCommandTest {
 protected:
  void SetUp() override {
    ModellingCommandTest::SetUp();
    testing::RegisterSplineTestTypes();
    // With the dialogs off the commands run straight through on the settings as they stand, so no
    // handler is needed.
    GetApplication()->optionDialogs = 0;
  }
  static SceneObject* Spline(const char* name) {
    // release() gives up ownership; the caller has to put the spline into a document.
    SceneObject* spline = testing::MakeSpline({Vector(0, 0, 0), Vector(100, 0, 0), Vector(100, 50, 0)}, SPL_LINEAR).release();
    spline->SetName(name);
    return spline;
  }
};

TEST_F(StructureCommandTest, ConvertToPolygonsInsertsAnIndependentCopyAtTheGeneratorsWorldPlacement) {
  SceneObject* holder = Insert(testing::ObjectPtr(testing::MakeCube("Holder", 10, 20, 30)));
  // Turning and scaling the holder makes the generator's world matrix differ from its local one,
  // so a copy placed by the local matrix would fail below.
  holder->SetRotation(0.5f, 0.2f, 0);
  holder->SetScale(2, 2, 2);
  auto* generator = new (testing::kDocumentTestMemoryTag) FakeExtrude();
  generator->SetName("Extrude");
  generator->SetPosition(5, 0, -5);
  generator->SetRotation(0, 0.4f, 0);
  Types().AddTrack(generator, 2);
  document.InsertObject(generator, holder, nullptr, 0);
  SceneObject* spline = Spline("Path");
  Types().AddTrack(spline, 3);
  document.InsertObject(spline, generator, nullptr, 0);
  document.SetActiveObject(generator);

  SceneObject* result = CmdConvertToPolygons(&document, nullptr);
  ASSERT_NE(result, nullptr);
  // The result comes before the holder at the first level, not beside the generator inside it.
  EXPECT_EQ(document.GetFirstObject(), result);
  EXPECT_EQ(document.GetActiveObject(), result);
  EXPECT_EQ(result->GetType(), OBJECT_POLYGON);
  EXPECT_EQ(result->GetPointCount(), 8);
  EXPECT_EQ(document.GetUndoBuffer()->GetLastEntry()->kind, UNDO_OBJECT_NEW);
  Matrix want, got;
  generator->GetGlobalMatrix(want);
  result->GetGlobalMatrix(got);
  for (auto [a, b] : {std::pair(got.offset, want.offset), std::pair(got.v1, want.v1), std::pair(got.v3, want.v3)}) {
    ExpectVectorNear(a, b, 1e-4, "world placement");
  }
  ASSERT_NE(result->GetDown(), nullptr);
  EXPECT_EQ(result->GetDown()->GetType(), OBJECT_SPLINE);
  EXPECT_EQ(result->GetDown()->GetPointCount(), 3);
  EXPECT_EQ(TracksBelow(result), 0);
  // The sources stay as they were.
  EXPECT_EQ(generator->GetDown(), spline);
  // One track on the generator and one on the spline, both added above.
  EXPECT_EQ(TracksBelow(generator), 2);
  // Different point arrays show that the spline was copied, so editing the result cannot move the
  // source.
  EXPECT_NE(result->GetDown()->GetPoints(), spline->GetPoints());
  // One undo takes only the new object out and makes the source active again.
  ASSERT_EQ(document.GetUndoBuffer()->Undo(), 1);
  EXPECT_EQ(document.GetFirstObject(), holder);
  EXPECT_EQ(document.GetActiveObject(), generator);
}

TEST_F(StructureCommandTest, ConvertToPolygonsThatFailsChangesNothing) {
  SceneObject* cube = Insert(testing::ObjectPtr(testing::MakeCube("Cube", 0, 0, 0)));
  // The child gives the conversion a second object, so that a failure can also come after the
  // first one is already converted.
  testing::MakeCube("Inner", 0, 0, 0)->InsertUnder(cube);
  // The command is repeated with a different allocation failing each time, until a run gets
  // through. After each failed run the cube must still be alone in the document, with nothing to
  // undo.
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { return CmdConvertToPolygons(&document, nullptr); },
      [&](int32_t n, SceneObject* result) {
        if (result) return true;
        EXPECT_EQ(document.GetFirstObject(), cube) << n;
        EXPECT_EQ(cube->GetNext(), nullptr) << n;
        EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0) << n;
        return false;
      });
  ASSERT_TRUE(runs.succeeded);
  EXPECT_EQ(document.GetUndoBuffer()->Undo(), 1);
  // At least four runs must have failed, or the checks above would have proved little.
  EXPECT_GT(runs.failed, 3);
}

TEST_F(StructureCommandTest, TriangulateChangesOnlyThePolygonObjectsOfTheTree) {
  // The group is a polygon object without any points; the walk has to pass it, and the spline
  // below it, to reach the cube.
  SceneObject* group = Insert(testing::ObjectPtr(CreatePolygonObject("Group", 0, 0, 0, 0)));
  SceneObject* spline = Spline("Path");
  document.InsertObject(spline, group, nullptr, 0);
  SceneObject* cube = testing::MakeCube("Cube", 0, 0, 0);
  document.InsertObject(cube, group, spline, 0);
  const Vector splinePoint = spline->GetPoints()[1];
  ASSERT_EQ(CmdTriangulate(&document, nullptr), 1);
  EXPECT_EQ(cube->GetQuadrangleCount(), 0);
  // Six quadrangles give two triangles each.
  EXPECT_EQ(cube->GetTriangleCount(), 12);
  EXPECT_EQ(spline->GetPointCount(), 3);
  ExpectVectorNear(spline->GetPoints()[1], splinePoint, 0, "spline");
  EXPECT_EQ(group->GetPointCount(), 0);
}

TEST_F(StructureCommandTest, OptimiseRunsSurfacesUnusedPointsPointsAndEdgesInThisOrder) {
  SceneObject* cube = Insert(testing::ObjectPtr(testing::MakeCube("Cube", 0, 0, 0)));
  ASSERT_EQ(SeparatePolygons(cube), 1);
  // After separation each of the 6 quadrangles has 4 points of its own.
  ASSERT_EQ(cube->GetPointCount(), 24);
  const int32_t edges = cube->GetEdgeCount();
  // Only the merging of points is on: 24 points fall back to 8, while the edge list must stay
  // untouched.
  optimiseSettings = OptimiseSettings{0, 0, 1, 0};
  ASSERT_EQ(CmdOptimise(&document, nullptr), 1);
  EXPECT_EQ(cube->GetPointCount(), 8);
  EXPECT_EQ(cube->GetEdgeCount(), edges) << "edges only with their box";
  optimiseSettings = OptimiseSettings{1, 1, 1, 1};
  ASSERT_EQ(CmdOptimise(&document, nullptr), 1);
  EXPECT_EQ(cube->GetPointCount(), 8);
  EXPECT_EQ(cube->GetQuadrangleCount(), 6);
  EXPECT_EQ(cube->GetEdgeCount(), 12);

  // Two copies of one quadrangle on points of their own, below the cube: the
  // merge comes after the surface cleaning, so the double only goes the next time.
  SceneObject* twice = testing::MakeMesh({Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0),
                                          Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0),
                                          Vector(5, 5, 5)},
                                         {}, {{0, 1, 2, 3}, {4, 5, 6, 7}})
                           .release();
  twice->InsertUnder(cube);
  // The ninth point belongs to no polygon and is deleted, then the other eight merge into four.
  // Both quadrangles were on different points when the surfaces were cleaned, so they still count
  // as two here.
  ASSERT_EQ(CmdOptimise(&document, nullptr), 1);
  EXPECT_EQ(twice->GetPointCount(), 4);
  EXPECT_EQ(twice->GetQuadrangleCount(), 2);
  // Now both quadrangles name the same four points, and the cleaning removes one of them.
  ASSERT_EQ(CmdOptimise(&document, nullptr), 1);
  EXPECT_EQ(twice->GetQuadrangleCount(), 1);
  EXPECT_EQ(twice->GetEdgeCount(), 4);
}

TEST_F(StructureCommandTest, TheDialogsCheckTheirFieldsAndCancelChangesNothing) {
  Insert(testing::ObjectPtr(testing::MakeCube("Cube", 0, 0, 0)));
  GetApplication()->optionDialogs = 1;
  // The handler plays the user while the dialog is open, so it is set before the call that opens
  // it. The three refused entries keep the dialog open and bring one message each.
  WhenValueDialogShown([](ValueDialog* d) {
    for (const char* bad : {"-1", "1000001", "x"}) {
      d->SetText(kSubdivisions, bad);
      d->SendCommand(1);
      EXPECT_TRUE(d->IsOpen()) << bad;
    }
    d->SetText(kSubdivisions, "3");
    d->SendCommand(1);
  });
  ASSERT_EQ(RunConvertToPolygonsDialog(&document, nullptr), 1);
  EXPECT_EQ(convertSettings.subdivisions, 3);
  EXPECT_EQ(Messages().size(), 3u);
  WhenValueDialogShown([](ValueDialog* d) {
    EXPECT_EQ(d->DialogWindow::GetCheck(1008), 1);
    // Surfaces and Unused Points are switched off and the other boxes left alone, so a mixed-up id
    // would show in the checks below.
    d->SetCheck(1006, 0);
    d->SetCheck(1009, 0);
    d->SendCommand(1);
  });
  ASSERT_EQ(RunOptimiseDialog(&document, nullptr), 1);
  EXPECT_EQ(optimiseSettings.surfaces, 0);
  EXPECT_EQ(optimiseSettings.pointsWithoutPolygons, 0);
  EXPECT_EQ(optimiseSettings.edges, 1);
  // Command 2 cancels. The commands must then report 0 or null and leave the cube as the only
  // object.
  WhenValueDialogShown([](ValueDialog* d) { d->SendCommand(2); });
  EXPECT_EQ(CmdOptimise(&document, nullptr), 0);
  WhenValueDialogShown([](ValueDialog* d) { d->SendCommand(2); });
  EXPECT_EQ(CmdConvertToPolygons(&document, nullptr), nullptr);
  EXPECT_EQ(document.GetFirstObject()->GetNext(), nullptr);
}

}  // namespace structure_commands_test
}  // namespace
}  // namespace vorlan
