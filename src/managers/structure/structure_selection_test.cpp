// The Structure Manager's row click called without a window.
#include "managers/structure/structure_selection.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "managers/coordinates/coordinates_matrix.h"
#include "managers/coordinates/coordinates_values.h"
#include "managers/structure/structure_table.h"
#include "objects/object_types.h"
#include "platform/os/event_list.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/index_selection.h"
#include "scene/polygon_elements.h"
#include "scene/tags/data_tag_types.h"
#include "scene/tags/document_tag_types.h"
#include "scene/tags/element_sharing.h"
#include "scene/tags/tag.h"

namespace vorlan {
namespace {
namespace structure_selection_test {

// Gives each test a fresh application with one document, whose active object is a mesh of five
// points and four edges. The three pointers are borrowed: no test deletes them, and TearDown only
// frees the application.
class StructureSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDataTagTypes();
    RegisterDocumentTagTypes();
    RegisterPolygonTypes();
    RegisterObjectTypes();
    ASSERT_TRUE(CreateApplication());
    InstallDocumentOperations();
    document = new (4718) Document();
    AddDocument(document);
    InitEventList();
    // Five points in a row, four edges between them.
    mesh = CreatePolygonObject("Mesh", 5, 4, 0, 0);
    ASSERT_NE(mesh, nullptr);
    // Edge i joins points i and i + 1, so edge 2 has points 2 and 3, which the edge click below
    // expects to find selected.
    for (int32_t i = 0; i + 1 < 5; ++i) mesh->GetEdges()[i] = Edge{i, i + 1};
    document->InsertObject(mesh, nullptr, nullptr, 1);
    document->SetActiveObject(mesh);
    selections = mesh->GetElementSelections();
    ASSERT_NE(selections, nullptr);
  }
  void TearDown() override { FreeApplication(); }
  // Lists the selected indices below count in ascending order, so a whole selection compares with
  // one vector and a stray extra index fails the test.
  static std::vector<int32_t> Selected(const IndexSelection& s, int32_t count) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < count; ++i) {
      if (s.IsSelected(i)) out.push_back(i);
    }
    return out;
  }

  Document* document = nullptr;
  PolygonObject* mesh = nullptr;
  ElementSelections* selections = nullptr;
};

TEST_F(StructureSelectionTest, APlainClickSelectsOneShiftTogglesAndEdgesBringTheirPoints) {
  // Both kinds start with something selected, so the plain click has to clear the edges as well as
  // the old point 4.
  selections->edges.Select(0);
  selections->points.Select(4);
  document->SetToolMode(TOOL_MODE_POINTS);
  EXPECT_EQ(SelectStructureElement(document, 1, 0), 1);
  EXPECT_EQ(Selected(selections->points, 5), std::vector<int32_t>{1});
  EXPECT_TRUE(Selected(selections->edges, 4).empty());
  // Shift adds point 3 to {1}, then takes point 1 away again, which leaves {3}.
  EXPECT_EQ(SelectStructureElement(document, 3, 1), 1);
  EXPECT_EQ(SelectStructureElement(document, 1, 1), 1);
  EXPECT_EQ(Selected(selections->points, 5), std::vector<int32_t>{3});
  // Outside the elements nothing changes.
  InitEventList();
  // With five points the last valid index is 4, so 5 is the first one refused.
  EXPECT_EQ(SelectStructureElement(document, 5, 0), 0);
  EXPECT_EQ(SelectStructureElement(document, -1, 0), 0);
  EXPECT_EQ(GetEventList().Count(), 0);
  EXPECT_EQ(Selected(selections->points, 5), std::vector<int32_t>{3});

  document->SetToolMode(TOOL_MODE_EDGES);
  // The click clears point 3 before edge 2 brings its own points, so {2, 3} comes from the edge
  // alone.
  EXPECT_EQ(SelectStructureElement(document, 2, 0), 1);
  EXPECT_EQ(Selected(selections->edges, 4), std::vector<int32_t>{2});
  EXPECT_EQ(Selected(selections->points, 5), (std::vector<int32_t>{2, 3}));
  // The list was emptied before the refused clicks, so the one event belongs to the edge click.
  EXPECT_EQ(GetEventList().Count(), 1);
  EXPECT_EQ(GetEventList().Pending(0).level, ACTIVE_OBJECT_CHANGED);
  // An edge past the last, and no active object, select nothing.
  EXPECT_EQ(SelectStructureElement(document, 4, 0), 0);
  // Index 0 would be valid for the mesh; the 0 returned here comes from the missing active object.
  document->ClearActive(1, 1, 0, nullptr);
  EXPECT_EQ(SelectStructureElement(document, 0, 0), 0);
}

// A render job's copy shares the mesh's arrays; the table's cells and the
// coordinates' box only read them, so the sharing stays (no copy made on the
// GUI thread while the render runs).
TEST_F(StructureSelectionTest, ReadingCellsAndTheBoxLeavesARenderCopysArraysShared) {
  // Without this tag the texture mode would give an empty table and no UV cell would be read.
  ASSERT_NE(mesh->MakeTag(TAG_UV, 5, nullptr), nullptr);
  Document copy;
  ASSERT_EQ(document->CopyTo(&copy), 1);
  const int32_t types[] = {TAG_POINT, TAG_EDGE, TAG_UV};
  // Checks that the arrays are shared to begin with; otherwise the same check at the end would
  // prove nothing.
  for (const int32_t type : types) ASSERT_TRUE(TagSharesElements(mesh->GetTag(type))) << type;
  for (const int32_t mode : {TOOL_MODE_POINTS, TOOL_MODE_EDGES, TOOL_MODE_TEXTURE}) {
    document->SetToolMode(mode);
    // 0 sends the points through the global matrix, 1 shows them as stored, so both ways of
    // reading are covered.
    for (const int32_t local : {0, 1}) {
      const StructureTable table = StructureTable::Build(document, 0, local);
      ASSERT_GT(table.ElementCount(), 0) << mode;
      char text[kStructureCellText];
      for (int32_t i = 0; i < table.ElementCount(); ++i) {
        // The bound is inclusive because column 0 is the index and the values follow from 1 to
        // ValueColumns().
        for (int32_t c = 0; c <= table.ValueColumns(); ++c) table.CellText(i, c, text);
      }
    }
  }
  // The box starts inside out, so the first point read replaces both corners; a max.x of 0 shows
  // that points were read.
  Vector min(1e9f, 1e9f, 1e9f), max(-1e9f, -1e9f, -1e9f);
  ExtendBox(mesh, DMatrix(), 1, min, max);
  EXPECT_EQ(max.x, 0.0f);
  for (const int32_t type : types) EXPECT_TRUE(TagSharesElements(mesh->GetTag(type))) << type;
}

}  // namespace structure_selection_test
}  // namespace
}  // namespace vorlan
