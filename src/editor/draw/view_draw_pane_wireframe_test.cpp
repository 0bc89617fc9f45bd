// Polygon wireframes with culling and element selections, drawn into a recording port.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "editor/draw/draw_test_support.h"
#include "editor/draw/view_draw_pane.h"
#include "geometry/polygon/polygon_test_support.h"
#include "scene/documents/document.h"
#include "scene/tags/point_selection_tag.h"

namespace vorlan {
namespace {
namespace view_draw_pane_wireframe_test {

using testing::MakeMesh;
using testing::ObjectPtr;
using testing::RecordingPort;
using testing::SetAxisView;

std::string Pen(const Vector& c) {
  char text[64];
  std::snprintf(text, sizeof text, "pen %d %d %d", int32_t(c.x * 255.99f), int32_t(c.y * 255.99f),
                int32_t(c.z * 255.99f));
  return text;
}

bool HasLine(const std::vector<std::string>& log, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  char a[64], b[64];
  std::snprintf(a, sizeof a, "line %d %d %d %d", x1, y1, x2, y2);
  std::snprintf(b, sizeof b, "line %d %d %d %d", x2, y2, x1, y1);
  for (const auto& s : log) {
    if (s == a || s == b) return true;
  }
  return false;
}

// A document holding one mesh, drawn in a Front pane whose camera space is the world.
struct MeshScene {
  Document document;
  SceneObject* mesh;
  RecordingPort port;
  ViewDrawPane pane;

  explicit MeshScene(ObjectPtr object) : mesh(object.release()) {
    document.InsertObject(mesh, nullptr, nullptr, 0);
    BuildEdges(mesh);
    pane.Init(&document, nullptr, &port, nullptr, nullptr, 0, 1, 0);
    SetAxisView(pane, PROJECTION_FRONT);
  }
  int32_t Draw(int32_t hideBack, int32_t elementMode = 0) {
    return pane.DrawPolygonObject(mesh, mesh->GetPoints(), nullptr, nullptr, hideBack, 1, 1, elementMode);
  }
  ElementSelections& Selections() {
    return static_cast<PointSelectionTag*>(mesh->GetTag(TAG_POINT_SELECTION))->selections;
  }
  std::string ColourPen(int32_t index) { return Pen(pane.settings.colors[index]); }
};

// Two faces turned away share the edge 0-1; points 0 and 1 also touch a facing
// face each, points 2 and 3 touch only faces turned away.
ObjectPtr CullingMesh() {
  return MakeMesh({{0, 0, 0}, {0, 10, 0}, {10, 0, 0}, {-10, 0, 0}, {0, 0, 0}, {10, -10, 0}, {0, -10, 0},
                   {0, 20, 0}, {10, 20, 0}},
                  {{0, 2, 1}, {0, 1, 3}, {0, 5, 6}, {1, 7, 8}});
}

TEST(ViewDrawPaneWireframeTest, BackfaceCullingHidesByPointVisibility) {
  MeshScene scene(CullingMesh());
  ASSERT_EQ(scene.mesh->GetEdgeCount(), 11);
  ASSERT_EQ(scene.Draw(0), 1);
  EXPECT_EQ(scene.port.Only("line").size(), 11u);
  scene.port.log.clear();
  ASSERT_EQ(scene.Draw(1), 1);
  const auto lines = scene.port.Only("line");
  EXPECT_EQ(lines.size(), 7u);
  EXPECT_TRUE(HasLine(lines, 100, 50, 100, 40));   // between two faces turned away
  EXPECT_FALSE(HasLine(lines, 100, 50, 110, 50));  // point 2 faces away everywhere
  EXPECT_FALSE(HasLine(lines, 100, 40, 90, 50));   // point 3 likewise
}

TEST(ViewDrawPaneWireframeTest, ElementModesDrawBySelection) {
  MeshScene scene(MakeMesh({{0, 0, 0}, {0, 10, 0}, {10, 0, 0}, {10, 10, 0}}, {{0, 1, 2}}, {{0, 1, 3, 2}}));
  scene.document.SetActiveObject(scene.mesh);
  ASSERT_NE(scene.mesh->GetTag(TAG_POINT_SELECTION), nullptr);
  ASSERT_EQ(scene.mesh->GetEdgeCount(), 5);
  const std::string selected = scene.ColourPen(COLOR_SELECTED), deselected = scene.ColourPen(COLOR_DESELECTED);

  // Edges: one pen per edge, the selected one in Selected.
  scene.document.SetToolMode(6);
  scene.Selections().edges.Select(1);
  scene.Draw(0, 1);
  const auto pens = scene.port.Only("pen");
  ASSERT_EQ(pens.size(), size_t(scene.mesh->GetEdgeCount()));
  for (size_t i = 0; i < pens.size(); ++i) EXPECT_EQ(pens[i], i == 1 ? selected : deselected) << i;

  // Triangles: unselected first, then selected; sides from the higher index down.
  scene.port.log.clear();
  scene.document.SetToolMode(7);
  scene.Selections().triangles.Select(0);
  scene.Draw(0, 1);
  EXPECT_EQ(scene.port.log,
            (std::vector<std::string>{deselected, "line 100 40 100 50", "line 110 40 100 40", "line 110 40 110 50",
                                      "line 110 50 100 50", selected, "line 100 40 100 50", "line 110 50 100 40",
                                      "line 110 50 100 50"}));

  // Points: the edges in Deselected, the points unselected first.
  scene.port.log.clear();
  scene.document.SetToolMode(5);
  scene.Selections().points.Select(3);
  scene.Draw(0, 1);
  ASSERT_EQ(scene.pane.DrawObjectPoints(scene.mesh, scene.mesh->GetPoints(), nullptr), 1);
  const auto allPens = scene.port.Only("pen");
  EXPECT_EQ(allPens, (std::vector<std::string>{deselected, scene.ColourPen(COLOR_UNSELECTED_POINTS),
                                               scene.ColourPen(COLOR_SELECTED_POINTS)}));
  EXPECT_EQ(scene.port.log.back(), "line 108 41 112 41");  // the last marker row of point 3
}

TEST(ViewDrawPaneWireframeTest, EmptyAndDamagedMeshesStayInBounds) {
  MeshScene empty(MakeMesh({}, {}));
  EXPECT_EQ(empty.Draw(1), 1);
  EXPECT_TRUE(empty.port.Only("line").empty());
  EXPECT_EQ(empty.pane.DrawObjectPoints(empty.mesh, empty.mesh->GetPoints(), nullptr), 0);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  MeshScene damaged(MakeMesh({{0, 0, 0}, {nan, 1, 0}, {1e30f, 0, 0}, {0, 10, 0}}, {{0, 1, 2}, {0, 2, 3}}));
  damaged.mesh->GetEdges()[0] = Edge{0, 999};
  damaged.mesh->GetEdges()[1] = Edge{-7, 1};
  damaged.mesh->GetTriangles()[0] = Triangle{0, 4, -1};
  for (int32_t hideBack = 0; hideBack < 2; ++hideBack) {
    damaged.port.log.clear();
    EXPECT_EQ(damaged.Draw(hideBack), 1);
    for (const auto& line : damaged.port.Only("line")) EXPECT_EQ(line.find("999"), std::string::npos);
    // Unclipped, in depth mode: huge and NaN ends give no line and no overflow.
    damaged.port.log.clear();
    damaged.pane.depthMode = 1;
    EXPECT_EQ(damaged.pane.DrawPolygonObject(damaged.mesh, damaged.mesh->GetPoints(), nullptr, nullptr, hideBack,
                                             0, 0, 0),
              1);
    damaged.pane.depthMode = 0;
    EXPECT_LE(damaged.port.Only("linez").size(), 1u);
  }
}

}  // namespace view_draw_pane_wireframe_test
}  // namespace
}  // namespace vorlan
