// The Structure Manager's edits called without a window: the commands' undo
// steps, the objects Split and Convert To Spline place, spline insertion, and
// the double click's row edits with their dialogs answered by calls.
#include "managers/structure/structure_edits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_data.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "managers/structure/structure_table.h"
#include "managers/structure/structure_test_support.h"
#include "objects/object_types.h"
#include "platform/math/matrix.h"
#include "platform/os/event_list.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/index_selection.h"
#include "scene/polygon_elements.h"
#include "scene/tags/data_tag_types.h"
#include "scene/tags/document_tag_types.h"
#include "scene/tags/tag.h"
#include "scene/tags/tangent_tag.h"
#include "scene/tags/uv_tag.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace structure_edits_test {

class StructureEditsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDataTagTypes();
    RegisterDocumentTagTypes();
    RegisterPolygonTypes();
    RegisterSplineTypes();
    RegisterObjectTypes();
    ASSERT_TRUE(CreateApplication());
    InstallDocumentOperations();
    document = new (4719) Document();
    AddDocument(document);
    InitEventList();
  }
  void TearDown() override { FreeApplication(); }

  // n points (i, 2i, 3i), edges (i, i+1) and one quadrangle, active in the mode.
  PolygonObject* Mesh(const char* name, int32_t n, int32_t mode, SceneObject* parent = nullptr) {
    PolygonObject* mesh = StructureTestMesh(document, name, n, mode, parent);
    EXPECT_NE(mesh, nullptr);
    return mesh;
  }
  SceneObject* Spline(const char* name, int32_t n, int32_t type) {
    SplineObject* spline = StructureTestSpline(document, name, n, type);
    EXPECT_NE(spline, nullptr);
    return spline;
  }
  int32_t Steps() {
    UndoBuffer* undo = document->GetUndoBuffer();
    int32_t steps = 0;
    while (undo->CanUndo() && steps < 1000) {
      undo->DiscardLast();
      ++steps;
    }
    return steps;
  }
  static bool Posted(int32_t level) {
    EventList& events = GetEventList();
    for (int32_t i = 0; i < events.Count(); ++i) {
      if (events.Pending(i).level == level) return true;
    }
    return false;
  }
  static std::vector<int32_t> Selected(const IndexSelection& s, int32_t count) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < count; ++i) {
      if (s.IsSelected(i)) out.push_back(i);
    }
    return out;
  }
  static Matrix Global(SceneObject* object) {
    Matrix m;
    object->GetGlobalMatrix(m);
    return m;
  }
  static void ExpectSameMatrix(const Matrix& a, const Matrix& b) {
    const Vector* x[] = {&a.offset, &a.v1, &a.v2, &a.v3};
    const Vector* y[] = {&b.offset, &b.v1, &b.v2, &b.v3};
    for (int32_t k = 0; k < 4; ++k) {
      EXPECT_NEAR(x[k]->x, y[k]->x, 1e-5) << k;
      EXPECT_NEAR(x[k]->y, y[k]->y, 1e-5) << k;
      EXPECT_NEAR(x[k]->z, y[k]->z, 1e-5) << k;
    }
  }

  Document* document = nullptr;
};

TEST_F(StructureEditsTest, AnOperationIsOneUndoStepOnlyWhenItChangedSomething) {
  PolygonObject* mesh = Mesh("Mesh", 5, TOOL_MODE_POINTS);
  // An older step stays when the operation declines.
  document->GetUndoBuffer()->AddUndo(UNDO_OBJECT_DATA, mesh);
  for (int32_t answer : {0, 1}) {
    SCOPED_TRACE(answer);
    InitEventList();
    int32_t calls = 0;
    EXPECT_EQ(RunStructureOperation(document, mesh,
                                    [&](SceneObject* o) {
                                      ++calls;
                                      EXPECT_EQ(o, mesh);
                                      if (answer) o->GetPoints()[0].x = 9;
                                      return answer;
                                    }),
              answer);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Posted(ACTIVE_OBJECT_CHANGED), answer == 1);
  }
  // The recorded step brings the point back.
  ASSERT_EQ(document->GetUndoBuffer()->Undo(), 1);
  EXPECT_EQ(document->GetActiveObject()->GetPoints()[0].x, 0.0f);
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(RunStructureOperation(document, nullptr, [](SceneObject*) { return 1; }), 0);
}

TEST_F(StructureEditsTest, SelectDeselectAndInvertAllWorkOnTheModesElements) {
  struct Case {
    int32_t mode;
    StructureSelectionCommand command;
    std::vector<int32_t> points, edges;
  } cases[] = {
      {TOOL_MODE_POINTS, STRUCTURE_SELECT_ALL, {0, 1, 2, 3, 4}, {1}},
      // Deselect All is the object's own: a polygon object deselects every kind.
      {TOOL_MODE_POINTS, STRUCTURE_DESELECT_ALL, {}, {}},
      {TOOL_MODE_POINTS, STRUCTURE_INVERT_ALL, {0, 2, 3, 4}, {1}},
      {TOOL_MODE_EDGES, STRUCTURE_INVERT_ALL, {1}, {0, 2, 3}},
      {TOOL_MODE_EDGES, STRUCTURE_DESELECT_ALL, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.command));
    while (SceneObject* o = document->GetFirstObject()) o->Delete(1);
    PolygonObject* mesh = Mesh("Mesh", 5, c.mode);
    mesh->GetElementSelections()->points.Select(1);
    mesh->GetElementSelections()->edges.Select(1);
    InitEventList();
    EXPECT_EQ(ChangeAllStructureElements(document, mesh, c.command), 1);
    EXPECT_EQ(Selected(mesh->GetElementSelections()->points, 5), c.points);
    EXPECT_EQ(Selected(mesh->GetElementSelections()->edges, 4), c.edges);
    EXPECT_TRUE(Posted(ACTIVE_OBJECT_CHANGED));
    EXPECT_EQ(Steps(), 0);
  }
}

// Invert All on every other point of a large mesh writes each run of the
// selection once, where toggling index by index moves the runs behind each.
TEST_F(StructureEditsTest, InvertAllOfAScatteredSelectionWritesEachRunOnce) {
  constexpr int32_t n = 20000;
  PolygonObject* mesh = Mesh("Mesh", n, TOOL_MODE_POINTS);
  IndexSelection& points = mesh->GetElementSelections()->points;
  for (int32_t i = 0; i < n; i += 2) points.Select(i);
  const int64_t before = IndexRunWrites();
  EXPECT_EQ(ChangeAllStructureElements(document, mesh, STRUCTURE_INVERT_ALL), 1);
  EXPECT_LE(IndexRunWrites() - before, n / 2);
  EXPECT_EQ(points.GetCount(), n / 2);
  EXPECT_EQ(points.IsSelected(n - 1), 1);
  EXPECT_EQ(points.IsSelected(n - 2), 0);
}

// Both new objects go first at the top level where the source is in the world,
// under a moved and scaled parent, and one undo takes them out again.
TEST_F(StructureEditsTest, SplitAndConvertPlaceTheirObjectFirstWhereTheSourceIs) {
  using Edit = int32_t (*)(Document*, SceneObject*);
  struct Case {
    const char* name;
    Edit edit;
    int32_t type;
    bool becomesActive;
  } cases[] = {
      {"split", &SplitStructurePolygons, OBJECT_POLYGON, false},
      {"convert", &ConvertStructureToSpline, OBJECT_SPLINE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    while (SceneObject* o = document->GetFirstObject()) o->Delete(1);
    Steps();
    PolygonObject* parent = Mesh("Parent", 4, TOOL_MODE_POINTS);
    parent->SetPosition(10, -4, 2);
    parent->SetScale(2, 2, 2);
    PolygonObject* mesh = Mesh("Mesh", 5, TOOL_MODE_QUADRANGLES, parent);
    mesh->SetRotation(0.4f, 0, 0);
    mesh->GetElementSelections()->points.SelectOnly(0, 3);
    mesh->GetElementSelections()->quadrangles.Select(0);
    InitEventList();
    ASSERT_EQ(c.edit(document, mesh), 1);
    SceneObject* made = document->GetFirstObject();
    ASSERT_NE(made, mesh);
    EXPECT_EQ(made->GetType(), c.type);
    EXPECT_EQ(made->GetUp(), nullptr);
    ExpectSameMatrix(Global(made), Global(mesh));
    EXPECT_EQ(document->GetActiveObject() == made, c.becomesActive);
    EXPECT_TRUE(Posted(DOCUMENT_CHANGED));
    ASSERT_EQ(document->GetUndoBuffer()->Undo(), 1);
    EXPECT_EQ(document->GetFirstObject(), parent);
    EXPECT_EQ(parent->GetNext(), nullptr);
    // Only a polygon object is split or converted.
    SceneObject* spline = Spline("Path", 3, SPL_LINEAR);
    Steps();
    EXPECT_EQ(c.edit(document, spline), 0);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(document->GetFirstObject(), spline);
  }
}

TEST_F(StructureEditsTest, InsertingASplineItselfDoublesItsPointsWithTheirTangents) {
  SceneObject* spline = Spline("Path", 4, SPL_HERMITE);
  const std::vector<Vector> original(spline->GetPoints(), spline->GetPoints() + 4);
  auto* tangents = static_cast<Tangent*>(spline->GetTagData(TAG_TANGENT, 0));
  ASSERT_NE(tangents, nullptr);
  for (int32_t k = 0; k < 4; ++k) tangents[k] = Tangent{Vector(float(k), 0, 0), Vector(0, float(k), 0)};
  EXPECT_EQ(InsertSplinePoints(document, "Path"), INSERT_SPLINE_NO_POINT);
  EXPECT_EQ(spline->GetPointCount(), 4);
  spline->GetElementSelections()->points.Select(1);
  ASSERT_EQ(InsertSplinePoints(document, "Path"), 1);
  ASSERT_EQ(spline->GetPointCount(), 8);
  // Behind point 1 the four old points, selected; then the old rest.
  const Vector* p = spline->GetPoints();
  for (int32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(p[2 + k].y, original[k].y) << k;
    EXPECT_TRUE(spline->GetElementSelections()->points.IsSelected(2 + k)) << k;
    // Both Hermite: the source's tangents come along.
    const Tangent& t = static_cast<Tangent*>(spline->GetTagData(TAG_TANGENT, 0))[2 + k];
    EXPECT_EQ(t.left.x, float(k)) << k;
    EXPECT_EQ(t.right.y, float(k)) << k;
  }
  EXPECT_EQ(p[6].y, original[2].y);
  EXPECT_EQ(p[7].y, original[3].y);
  // Another kind of object, or none of the name.
  Mesh("Mesh", 4, TOOL_MODE_POINTS);
  document->SetActiveObject(spline);
  EXPECT_EQ(InsertSplinePoints(document, "Mesh"), INSERT_SPLINE_NOT_A_SPLINE);
  EXPECT_EQ(InsertSplinePoints(document, "Nowhere"), 0);
  EXPECT_EQ(spline->GetPointCount(), 8);
}

// A row's dialog runs only on a row it may edit; Cancel leaves no step.
TEST_F(StructureEditsTest, ARowOpensItsDialogOnlyWhereItMayAndCancelLeavesNoStep) {
  PolygonObject* mesh = Mesh("Mesh", 6, TOOL_MODE_TEXTURE);
  // A UV tag shorter than the point count: its rows only.
  Tag* uv = mesh->MakeTag(TAG_UV, 2, nullptr);
  ASSERT_NE(uv, nullptr);
  uv->Resize(2, uv->GetCount(), nullptr);
  mesh->GetElementSelections()->points.Select(1);
  mesh->GetElementSelections()->points.Select(3);
  int32_t answer = 0;
  std::vector<std::string> opened;
  StructureRowDialogs dialogs;
  dialogs.uv = [&](UVCoord* c) {
    opened.push_back("uv");
    c->u = 0.5f;
    return answer;
  };
  dialogs.uvw = [&](Vector*) {
    opened.push_back("uvw");
    return answer;
  };
  dialogs.element = [&](SceneObject* o, int32_t index, int32_t mode) {
    EXPECT_EQ(o, mesh);
    opened.push_back("element " + std::to_string(index) + " in " + std::to_string(mode));
    return answer;
  };
  struct Case {
    int32_t mode, row, onlyActive, answer;
    const char* opens;  // "" for nothing
    int32_t steps;
  } cases[] = {
      {TOOL_MODE_TEXTURE, 1, 0, 1, "uv", 1},
      {TOOL_MODE_TEXTURE, 1, 0, 0, "uv", 0},
      {TOOL_MODE_TEXTURE, 2, 0, 1, "", 0},
      {TOOL_MODE_TEXTURE, -1, 0, 1, "", 0},
      {TOOL_MODE_POINTS, 3, 0, 1, "element 3 in 5", 0},
      {TOOL_MODE_POINTS, 2, 0, 1, "", 0},
      // The second listed row of the selected points is point 3.
      {TOOL_MODE_POINTS, 1, 1, 1, "element 3 in 5", 0},
      {TOOL_MODE_POINTS, 2, 1, 1, "", 0},
      {TOOL_MODE_POINTS, 6, 0, 1, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " row " + std::to_string(c.row) + " only " +
                 std::to_string(c.onlyActive) + " answer " + std::to_string(c.answer));
    document->SetToolMode(c.mode);
    answer = c.answer;
    opened.clear();
    InitEventList();
    static_cast<UVCoord*>(uv->GetData())[1].u = 0;
    const StructureTable table = StructureTable::Build(document, c.onlyActive, 1);
    const bool opens = c.opens[0] != 0;
    EXPECT_EQ(EditStructureRow(document, table, c.row, c.onlyActive, dialogs), opens && c.answer ? 1 : 0);
    EXPECT_EQ(opened, opens ? std::vector<std::string>{c.opens} : std::vector<std::string>{});
    EXPECT_EQ(Posted(ACTIVE_OBJECT_CHANGED), opens && c.answer == 1);
    // The element editor records its own step; a UV row's step is the edit's.
    EXPECT_EQ(Steps(), c.steps);
  }
}

}  // namespace structure_edits_test
}  // namespace
}  // namespace vorlan
