/*
 * Tests the element editing of polygon objects on small meshes whose window positions and indices
 * can be worked out by hand. The Editing fixture holds a mesh with its selections and active
 * element and turns point indices into clicks on a recording pane. The tests cover deleting,
 * clicking, rectangle selection, random point tables, failed allocations, and the dialogs together
 * with undo. Application preferences, the dialog hook and the allocation countdown are global, so
 * the tests that set them put them back or free them at their end.
 */
#include "geometry/polygon/polygon_editing.h"

#include <gtest/gtest.h>

#include <random>

#include "geometry/polygon/point_dialog_hook.h"
#include "geometry/polygon/polygon_tags.h"
#include "geometry/polygon/polygon_test_support.h"
#include "platform/gui/window_test_support.h"
#include "platform/os/memory.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/undo/undo_buffer.h"
#include "scene/index_selection.h"
#include "scene/tags/tag.h"

namespace vorlan {
namespace {
namespace polygon_editing_test {

using testing::MakeMesh;
using testing::ObjectPtr;
using testing::RecordingPane;

// Owns the mesh; s and active point into data of its tags and are valid no longer than the mesh.
struct Editing {
  ObjectPtr mesh;
  ElementSelections* s = nullptr;
  ActiveElementData* active = nullptr;

  explicit Editing(ObjectPtr m) : mesh(std::move(m)) {
    // The flag is set before the two tags are asked for, because the selection belongs to the
    // active object.
    mesh->SetFlag(NODE_ACTIVE_OBJECT);
    s = static_cast<ElementSelections*>(mesh->GetTagData(TAG_POINT_SELECTION, 0));
    active = static_cast<ActiveElementData*>(mesh->GetTagData(TAG_ACTIVE_ELEMENT, 0));
  }
  // The window position of point i under the recording pane's projection.
  std::pair<int32_t, int32_t> At(int32_t i) const {
    const Vector& p = mesh->GetPoints()[i];
    // Window y runs downwards, hence the minus: point (2, 2, 0) lies at (120, 80). The meshes
    // clicked through this helper have whole coordinates, so the casts cut nothing off.
    return {int32_t(100 + 10 * p.x), int32_t(100 - 10 * p.y)};
  }
  int32_t Click(RecordingPane& pane, int32_t i, int32_t mode, int32_t qualifier = 0) {
    auto [x, y] = At(i);
    // MouseDown takes the mode through a pointer, so it gets the address of the local parameter.
    return mesh->MouseDown(&pane, x, y, qualifier, &mode);
  }
  void Add(RecordingPane& pane, int32_t i, int32_t mode) {
    auto [x, y] = At(i);
    mesh->AddElementAt(&pane, x, y, &mode, 0);
  }
};

// A square of two triangles sharing the edge (0, 2), and a quadrangle beside it.
ObjectPtr TwoTrianglesAndAQuad() {
  ObjectPtr mesh = MakeMesh({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {4, 0, 0}, {4, 2, 0}},
                            {{0, 1, 2}, {0, 2, 3}}, {{1, 4, 5, 2}});
  BuildEdges(mesh.get());
  Tag* uv = mesh->MakeTag(TAG_UV, 6, nullptr);
  // The first UV value of each point is its original index, which shows later where every point
  // went after a renumbering.
  for (int i = 0; i < 6; ++i) static_cast<float*>(uv->GetData())[2 * i] = float(i);
  return mesh;
}

// Counts are not negative, so a sum of 0 means that each of the four selections is empty.
bool AllClear(const ElementSelections* s) {
  return s->points.GetCount() + s->edges.GetCount() + s->triangles.GetCount() + s->quadrangles.GetCount() == 0;
}

TEST(PolygonEditing, DeletingASharedEdgeRemovesBothTrianglesAndKeepsThePoints) {
  Editing e(TwoTrianglesAndAQuad());
  // Asked for as (2, 0) on purpose: the lookup has to work in either direction.
  const int32_t edge = FindEdge(e.mesh.get(), 2, 0);
  ASSERT_GE(edge, 0);
  // An unrelated selected point and a half filled active element are set up to show that the
  // deletion clears both.
  e.s->points.Select(1);
  e.active->index[0] = 3;
  EXPECT_EQ(e.mesh->DeleteElement(edge, 6), 1);
  EXPECT_EQ(e.mesh->GetTriangleCount(), 0);
  // The quadrangle (1, 4, 5, 2) uses points 1 and 2 but has no side (0, 2), so it stays.
  EXPECT_EQ(e.mesh->GetQuadrangleCount(), 1);
  EXPECT_EQ(e.mesh->GetPointCount(), 6);
  EXPECT_EQ(FindEdge(e.mesh.get(), 0, 2), -1);
  EXPECT_TRUE(AllClear(e.s));
  EXPECT_EQ(e.active->index[0], -1);
}

TEST(PolygonEditing, DeletingAPointRenumbersElementsAndTheUvTag) {
  Editing e(TwoTrianglesAndAQuad());
  e.s->points.Select(1);
  e.mesh->DeleteSelected(5);
  ASSERT_EQ(e.mesh->GetPointCount(), 5);
  ASSERT_EQ(e.mesh->GetTriangleCount(), 1);  // only (0, 2, 3) stays, now (0, 1, 2)
  EXPECT_EQ(e.mesh->GetTriangles()[0].b, 1);
  // The quadrangle (1, 4, 5, 2) had the removed point as a corner.
  EXPECT_EQ(e.mesh->GetQuadrangleCount(), 0);
  for (int32_t i = 0; i < e.mesh->GetEdgeCount(); ++i) {
    EXPECT_LT(e.mesh->GetEdges()[i].b, 5);
  }
  const float* uv = static_cast<const float*>(e.mesh->GetTagData(TAG_UV, 0));
  // Every second float is the first UV value of a point. The missing 1 shows that the values moved
  // along with their points.
  EXPECT_EQ(std::vector<float>({uv[0], uv[2], uv[4], uv[6], uv[8]}), (std::vector<float>{0, 2, 3, 4, 5}));
  EXPECT_TRUE(AllClear(e.s));

  // Removing the remaining points gives a table of nothing but -1. The UV tag must survive this
  // with a count of 0.
  e.mesh->SelectAll(5);
  e.mesh->DeleteSelected(5);
  EXPECT_EQ(e.mesh->GetPointCount(), 0);
  EXPECT_EQ(e.mesh->GetEdgeCount() + e.mesh->GetTriangleCount(), 0);
  EXPECT_EQ(e.mesh->GetTag(TAG_UV)->GetCount(), 0);
}

TEST(PolygonEditing, DeleteElementRefusesIndicesOutOfRange) {
  Editing e(TwoTrianglesAndAQuad());
  // The pairs sit just outside the valid ranges: six points, two triangles and one quadrangle.
  for (auto [index, mode] : {std::pair{-1, 5}, std::pair{6, 5}, std::pair{-1, 7}, std::pair{2, 7}, std::pair{1, 8}}) {
    EXPECT_EQ(e.mesh->DeleteElement(index, mode), 0) << index << " " << mode;
  }
  EXPECT_EQ(e.mesh->GetPointCount(), 6);
  EXPECT_EQ(e.mesh->GetTriangleCount(), 2);
  EXPECT_EQ(e.mesh->DeleteElement(0, 9), 1);  // other modes do nothing
}

TEST(PolygonEditing, AddingInEdgeAndTriangleModes) {
  Editing e(MakeMesh({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {}));
  RecordingPane pane;
  // The same point twice adds nothing.
  e.Add(pane, 1, 6);
  e.Add(pane, 1, 6);
  EXPECT_EQ(e.mesh->GetEdgeCount(), 0);
  EXPECT_EQ(e.active->index[0], -1);
  e.Add(pane, 2, 6);
  e.Add(pane, 0, 6);
  e.Add(pane, 0, 6);
  e.Add(pane, 3, 6);
  ASSERT_EQ(e.mesh->GetEdgeCount(), 2);
  EXPECT_EQ(e.mesh->GetEdges()[0].a, 2);  // click order
  // The second edge, from points 0 and 3, is selected as the newest one.
  EXPECT_TRUE(e.s->edges.IsSelected(1));
  // Over the edges (0, 2) and (0, 3) only (2, 3) is missing.
  for (int32_t p : {3, 2, 0}) e.Add(pane, p, 7);
  ASSERT_EQ(e.mesh->GetEdgeCount(), 3);
  // The clicks 3 and 2 ask for side (3, 2), but a side added for a face is stored smaller index
  // first.
  EXPECT_EQ(e.mesh->GetEdges()[2].a, 2);
  EXPECT_EQ(e.mesh->GetEdges()[2].b, 3);
  ASSERT_EQ(e.mesh->GetTriangleCount(), 1);
  // The triangle itself keeps the click order 3, 2, 0.
  EXPECT_EQ(e.mesh->GetTriangles()[0].a, 3);
  EXPECT_TRUE(e.s->triangles.IsSelected(0));
  EXPECT_EQ(e.s->points.GetCount(), 3);
  EXPECT_EQ(e.active->index[0], -1);
}

TEST(PolygonEditing, AClickBesideEveryPointAddsASnappedPoint) {
  CreateApplication();
  // With a step of 10 the click at (136, 44) snaps to (140, 40) in the world.
  GetApplication()->preferences.display.grid.moveSnap = 1;
  GetApplication()->preferences.display.grid.moveStep = 10.0f;
  Editing e(TwoTrianglesAndAQuad());
  // Moving the object makes world and object coordinates differ, so a missing conversion back
  // would show as 140 instead of 40.
  e.mesh->SetPosition(100, 0, 0);
  RecordingPane pane;  // ScreenToWorldAt answers (x, y, reference z)
  int32_t mode = 5;
  // This selection must be gone after the click, since a new point is selected alone.
  e.s->triangles.Select(0);
  e.mesh->AddElementAt(&pane, 136, 44, &mode, 0);
  ASSERT_EQ(e.mesh->GetPointCount(), 7);
  EXPECT_EQ(e.mesh->GetPoints()[6].x, 40.0f);  // 140 in the world
  EXPECT_EQ(e.mesh->GetPoints()[6].y, 40.0f);
  // The UV tag has to grow with the points and hold seven entries too.
  EXPECT_EQ(e.mesh->GetTag(TAG_UV)->GetCount(), 7);
  EXPECT_EQ(e.s->triangles.GetCount(), 0);
  EXPECT_EQ(e.s->points.GetCount(), 1);
  EXPECT_TRUE(e.s->points.IsSelected(6));
  FreeApplication();
}

TEST(PolygonEditing, MouseDownPicksTheNearestPointWithinFivePixels) {
  // Points 0 and 1 project to the same place; 1 is nearer the camera.
  Editing e(MakeMesh({{1, 1, 50}, {1, 1, 5}, {3, 1, 0}}, {{0, 1, 2}}));
  RecordingPane pane;
  int32_t mode = 5;
  // Points 0 and 1 project to (110, 90). Six pixels to the side is outside the range, and point 2
  // at (130, 90) is farther still.
  EXPECT_EQ(e.mesh->MouseDown(&pane, 110 + 6, 90, 0, &mode), 0);
  // Five pixels off in both directions is still inside, as the limits are inclusive. Of the two
  // points there, the one with depth 5 wins over the one with depth 50.
  EXPECT_EQ(e.mesh->MouseDown(&pane, 110 + 5, 90 - 5, 0, &mode), 1);
  EXPECT_EQ(e.s->points.GetCount(), 1);
  EXPECT_TRUE(e.s->points.IsSelected(1));
  // With a qualifier the click adds to the selection; without one, two lines below, it replaces
  // it.
  e.Click(pane, 2, 5, 1);
  EXPECT_EQ(e.s->points.GetCount(), 2);
  e.Click(pane, 2, 5);
  EXPECT_EQ(e.s->points.GetCount(), 1);
  EXPECT_TRUE(e.s->points.IsSelected(2));
}

TEST(PolygonEditing, ThreeClicksSelectAQuadrangle) {
  Editing e(TwoTrianglesAndAQuad());
  RecordingPane pane;
  // Point 2, the fourth corner of (1, 4, 5, 2), is never clicked, and the order of the clicks
  // differs from the order of the corners.
  for (int32_t p : {5, 1, 4}) EXPECT_EQ(e.Click(pane, p, 8), 1);
  EXPECT_TRUE(e.s->quadrangles.IsSelected(0));
  // The fourth point is selected because the points are derived from the found quadrangle, not
  // from the clicks.
  EXPECT_EQ(e.s->points.GetCount(), 4);
  EXPECT_EQ(e.active->index[0], -1);
}

TEST(PolygonEditing, RectangleInTriangleModeFollowsTolerance) {
  CreateApplication();
  for (int32_t tolerance : {0, 1}) {
    GetApplication()->preferences.tolerance = tolerance;
    Editing e(MakeMesh({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {4, 0, 0}, {4, 2, 0}},
                       {{0, 1, 2}, {0, 2, 3}, {1, 4, 5}}));
    BuildEdges(e.mesh.get());
    e.s->edges.Select(0);
    // A null pane is refused before any projection.
    EXPECT_EQ(e.mesh->SelectRect(nullptr, 0, 0, 1, 1, 0, 7), 0);
    RecordingPane pane;
    // No point projects into this corner of the window: the smallest x is 100 and the smallest y
    // is 80.
    EXPECT_EQ(e.mesh->SelectRect(&pane, 0, 0, 10, 10, 0, 7), 0);
    // Window x 115..145, y 75..105 holds points 1, 2, 4 and 5.
    EXPECT_EQ(e.mesh->SelectRect(&pane, 115, 75, 145, 105, 0, 7), 1);
    EXPECT_TRUE(e.s->triangles.IsSelected(2));
    // The triangles have two, one and three corners inside. Without tolerance just (1, 4, 5)
    // qualifies; with it one corner is enough and all three do.
    EXPECT_EQ(e.s->triangles.GetCount(), tolerance ? 3 : 1);
    // The three triangles together use six points, while (1, 4, 5) alone uses three. Point 2 lies
    // in the rectangle but is dropped in the strict case.
    EXPECT_EQ(e.s->points.GetCount(), tolerance ? 6 : 3);
    EXPECT_EQ(e.s->edges.GetCount(), 0);
  }
  FreeApplication();
}

// Shift and a rectangle add points between those of a scattered selection:
// the selection's runs are written once, not moved for each point added.
TEST(PolygonEditing, RectangleAddsToAScatteredSelectionAtOnce) {
  constexpr int32_t n = 20000;
  std::vector<Vector> points;
  // Points with i % 4 == 2 project to x = 100, inside the rectangle used below, and the others to
  // x = 600, outside it.
  for (int32_t i = 0; i < n; ++i) points.emplace_back(i % 4 == 2 ? 0.0f : 50.0f, 0.0f, 0.0f);
  Editing e(MakeMesh(points, {}));
  // Every fourth point is selected beforehand, which gives 5000 separate runs. The rectangle adds
  // 5000 more between them.
  for (int32_t i = 0; i < n; i += 4) e.s->points.Select(i);
  RecordingPane pane;
  const int64_t before = IndexRunWrites();
  EXPECT_EQ(e.mesh->SelectRect(&pane, 90, 90, 110, 110, 1, 5), 1);
  // The result has 10000 separate runs, n / 2, so the limit allows each to be written once.
  // Inserting points one by one and moving the later runs would go far beyond it.
  EXPECT_LE(IndexRunWrites() - before, n / 2);
  EXPECT_EQ(e.s->points.GetCount(), n / 2);
  // Index 19998 leaves a remainder of 2 and is in the rectangle; 19999 leaves 3 and is not.
  EXPECT_TRUE(e.s->points.IsSelected(n - 2));
  EXPECT_FALSE(e.s->points.IsSelected(n - 1));
}

TEST(RemapPolygonPoints, RandomTablesLeaveNoIndexOutOfRange) {
  // The fixed seed gives the same tables in every run, so a failure can be repeated.
  std::mt19937 random(35);
  for (int round = 0; round < 20; ++round) {
    ObjectPtr mesh = TwoTrianglesAndAQuad();
    int32_t table[6];
    int32_t next = 0;
    // About a third of the points are removed. The others are numbered in their old order, as the
    // table requires, and next ends up as the expected point count.
    for (int32_t& t : table) t = (random() % 3 == 0) ? -1 : next++;
    ASSERT_EQ(RemapPolygonPoints(mesh.get(), table), 1);
    ASSERT_EQ(mesh->GetPointCount(), next);
    for (int32_t i = 0; i < mesh->GetEdgeCount(); ++i) EXPECT_TRUE(ElementInRange(mesh->GetEdges()[i], next));
    for (int32_t i = 0; i < mesh->GetTriangleCount(); ++i) EXPECT_TRUE(ElementInRange(mesh->GetTriangles()[i], next));
    for (int32_t i = 0; i < mesh->GetQuadrangleCount(); ++i) {
      EXPECT_TRUE(ElementInRange(mesh->GetQuadrangles()[i], next));
    }
  }
  ObjectPtr mesh = TwoTrianglesAndAQuad();
  // The last entry, 9, is past the six points, so the table must be refused with nothing changed.
  const int32_t bad[6] = {0, 1, 2, 3, 4, 9};
  EXPECT_EQ(RemapPolygonPoints(mesh.get(), bad), 0);
  EXPECT_EQ(mesh->GetPointCount(), 6);
}

// Consistent means that no edge, triangle or quadrangle has a corner outside the present points;
// whether the deletion succeeded does not matter.
bool Consistent(SceneObject* mesh) {
  const int32_t n = mesh->GetPointCount();
  for (int32_t i = 0; i < mesh->GetEdgeCount(); ++i) {
    if (!ElementInRange(mesh->GetEdges()[i], n)) return false;
  }
  for (int32_t i = 0; i < mesh->GetTriangleCount(); ++i) {
    if (!ElementInRange(mesh->GetTriangles()[i], n)) return false;
  }
  for (int32_t i = 0; i < mesh->GetQuadrangleCount(); ++i) {
    if (!ElementInRange(mesh->GetQuadrangles()[i], n)) return false;
  }
  return true;
}

TEST(PolygonEditing, AllocationFailuresLeaveAConsistentMesh) {
  for (int32_t mode = 5; mode <= 8; ++mode) {
    // A rising countdown moves the failure to a later allocation each time, so the deletion is
    // interrupted at different steps.
    for (int32_t n = 1; n < 12; ++n) {
      Editing e(TwoTrianglesAndAQuad());
      e.mesh->SelectAll(mode);
      // Points and edges are narrowed to two each, so that modes 5 and 6 keep some elements and
      // have to renumber or move them.
      e.s->points.SelectOnly(1, 2);
      e.s->edges.SelectOnly(0, 1);
      SetAllocFailureCountdown(n);
      e.mesh->DeleteSelected(mode);
      // Switched off before the check, so that the next mesh is built without failures.
      SetAllocFailureCountdown(0);
      EXPECT_TRUE(Consistent(e.mesh.get())) << mode << " " << n;
    }
  }
}

// Answer of the fake dialog: 1 confirms and writes (7, 8, 9), 0 cancels and leaves the point as it
// was.
int32_t pointAnswer = 1;
int32_t FakePointDialog(Document*, DialogWindow*, Vector* point) {
  if (pointAnswer) *point = Vector(7, 8, 9);
  return pointAnswer;
}

TEST(PolygonEditing, EditingAPointRecordsUndoFirst) {
  const PointDialogHook old = SetPointDialogHook(&FakePointDialog);
  Document document;
  // The pointer is released because the object goes into the document, and the unique owner must
  // not free it as well.
  SceneObject* mesh = TwoTrianglesAndAQuad().release();
  document.InsertObject(mesh, nullptr, nullptr, 0);
  mesh->SetFlag(NODE_ACTIVE_OBJECT);
  EXPECT_EQ(mesh->EditElement(nullptr, -1, 5), 0);
  EXPECT_EQ(mesh->EditElement(nullptr, 6, 5), 0);
  pointAnswer = 0;
  EXPECT_EQ(mesh->EditElement(nullptr, 1, 5), 0);
  // A cancelled dialog must leave no undo step behind.
  EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0);
  pointAnswer = 1;
  EXPECT_EQ(mesh->EditElement(nullptr, 1, 5), 1);
  EXPECT_EQ(mesh->GetPoints()[1].z, 9.0f);
  ASSERT_EQ(document.GetUndoBuffer()->CanUndo(), 1);
  document.GetUndoBuffer()->Undo();
  // The object is fetched from the document again after the undo, and the test goes on with this
  // pointer instead of the old one.
  SceneObject* restored = document.GetFirstObject();
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->GetPoints()[1].x, 2.0f);
  EXPECT_EQ(restored->GetPoints()[1].z, 0.0f);

  // A double click on a selected point edits it; a new point is selected alone.
  auto* s = static_cast<ElementSelections*>(restored->GetTagData(TAG_POINT_SELECTION, 0));
  // If the restored object has no selection data yet, it is made the active object and asked
  // again.
  if (!s) {
    restored->SetFlag(NODE_ACTIVE_OBJECT);
    s = static_cast<ElementSelections*>(restored->GetTagData(TAG_POINT_SELECTION, 0));
  }
  ASSERT_NE(s, nullptr);
  s->points.Select(2);
  RecordingPane pane;
  // Point 2 at (2, 2, 0) projects to (120, 80) and was selected just above, so the double click
  // opens the dialog.
  EXPECT_EQ(restored->DoubleClick(nullptr, &pane, 120, 80, 5), 1);
  EXPECT_EQ(restored->GetPoints()[2].x, 7.0f);
  EXPECT_EQ(restored->NewElement(nullptr, 5), 1);
  ASSERT_EQ(restored->GetPointCount(), 7);
  EXPECT_EQ(restored->GetTag(TAG_UV)->GetCount(), 7);
  EXPECT_EQ(s->points.GetCount(), 1);
  EXPECT_TRUE(s->points.IsSelected(6));
  SetPointDialogHook(old);
}

// Enters the indices into the element dialog and confirms, or cancels.
void AnswerElementDialog(std::vector<const char*> indices, int32_t button = 1) {
  // The handler runs later, when the dialog is shown, so it captures the indices and the button by
  // value. Field k has the control number 1165 + k.
  WhenValueDialogShown([indices, button](ValueDialog* d) {
    for (size_t k = 0; k < indices.size(); ++k) d->SetString(1165 + int32_t(k), indices[k]);
    d->SendCommand(button);
  });
}

TEST(PolygonEditing, NewEdgesAndFacesComeFromTheirDialogsWithTheirMissingSides) {
  Document document;
  SceneObject* mesh = TwoTrianglesAndAQuad().release();
  document.InsertObject(mesh, nullptr, nullptr, 0);
  mesh->SetFlag(NODE_ACTIVE_OBJECT);
  auto* s = mesh->GetElementSelections();
  ASSERT_NE(s, nullptr);
  const int32_t edges = mesh->GetEdgeCount();

  AnswerElementDialog({"1", "3"});
  EXPECT_EQ(mesh->NewElement(nullptr, 6), 1);
  ASSERT_EQ(mesh->GetEdgeCount(), edges + 1);
  EXPECT_EQ(mesh->GetEdges()[edges].a, 1);
  EXPECT_EQ(mesh->GetEdges()[edges].b, 3);
  EXPECT_TRUE(s->edges.IsSelected(edges));
  EXPECT_EQ(s->points.GetCount(), 2);

  // A triangle over two existing sides adds only the third, (smaller, larger).
  AnswerElementDialog({"3", "2", "5"});
  EXPECT_EQ(mesh->NewElement(nullptr, 7), 1);
  ASSERT_EQ(mesh->GetTriangleCount(), 3);
  EXPECT_EQ(mesh->GetTriangles()[2].a, 3);
  EXPECT_EQ(mesh->GetTriangles()[2].c, 5);
  // Sides (3, 2) and (2, 5) exist already, the latter from the quadrangle. With the edge (1, 3)
  // added before, this makes two new edges in total.
  EXPECT_EQ(mesh->GetEdgeCount(), edges + 2);
  const int32_t added = FindEdge(mesh, 3, 5);
  ASSERT_EQ(added, edges + 1);
  EXPECT_EQ(mesh->GetEdges()[added].a, 3);
  EXPECT_TRUE(s->triangles.IsSelected(2));
  EXPECT_EQ(s->points.GetCount(), 3);

  // For 0, 1, 4, 3 just the side (4, 3) is missing; the others belong to the faces of the starting
  // mesh.
  AnswerElementDialog({"0", "1", "4", "3"});
  EXPECT_EQ(mesh->NewElement(nullptr, 8), 1);
  ASSERT_EQ(mesh->GetQuadrangleCount(), 2);
  EXPECT_EQ(mesh->GetQuadrangles()[1].c, 4);
  EXPECT_TRUE(s->quadrangles.IsSelected(1));

  // Cancel adds nothing; a mode outside the element modes has nothing to add.
  AnswerElementDialog({"0", "4", "5"}, 2);
  EXPECT_EQ(mesh->NewElement(nullptr, 7), 0);
  EXPECT_EQ(mesh->GetTriangleCount(), 3);
  EXPECT_EQ(mesh->NewElement(nullptr, 3), 1);
  Settle();
}

TEST(PolygonEditing, EditingAnElementRecordsUndoAndCancelKeepsIt) {
  Document document;
  SceneObject* mesh = TwoTrianglesAndAQuad().release();
  document.InsertObject(mesh, nullptr, nullptr, 0);
  mesh->SetFlag(NODE_ACTIVE_OBJECT);
  UndoBuffer* undo = document.GetUndoBuffer();

  // Changes the last corner of (1, 4, 5, 2) from 2 to 3, so one value tells the edited state from
  // the restored one.
  AnswerElementDialog({"1", "4", "5", "3"});
  EXPECT_EQ(mesh->EditElement(nullptr, 0, 8), 1);
  EXPECT_EQ(mesh->GetQuadrangles()[0].d, 3);
  ASSERT_EQ(undo->CanUndo(), 1);
  undo->Undo();
  SceneObject* restored = document.GetFirstObject();
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->GetQuadrangles()[0].d, 2);

  AnswerElementDialog({"0", "5"}, 2);
  EXPECT_EQ(restored->EditElement(nullptr, 0, 6), 0);
  // The one recorded step was used up by the undo, and the cancelled edit must not add another.
  EXPECT_EQ(undo->CanUndo(), 0);
  // Indices past the element count of the mode answer 0 without a dialog.
  EXPECT_EQ(restored->EditElement(nullptr, 2, 7), 0);
  EXPECT_EQ(restored->EditElement(nullptr, 1, 8), 0);
  // Index 1 is the last valid triangle. Its corners are replaced as entered, without sorting, so a
  // becomes 2.
  AnswerElementDialog({"2", "1", "0"});
  EXPECT_EQ(restored->EditElement(nullptr, 1, 7), 1);
  EXPECT_EQ(restored->GetTriangles()[1].a, 2);
  EXPECT_EQ(undo->CanUndo(), 1);
  Settle();
}

}  // namespace polygon_editing_test
}  // namespace
}  // namespace vorlan
