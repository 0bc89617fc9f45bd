// The texture projection of the active texture tag: shapes, the tile's grid,
// the u and v edges, and the volume shader's box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "editor/draw/draw_test_support.h"
#include "editor/draw/view_draw_pane.h"
#include "editor/program_types.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/material.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan {
namespace {
namespace view_draw_pane_texture_test {

using testing::RecordingPort;

// Writes a colour the way the port logs it, scaling by 255.99 and cutting the fraction, so that
// 0.5 becomes 127.
std::string Pen(const Vector& c) {
  char text[64];
  std::snprintf(text, sizeof text, "pen %d %d %d", int32_t(c.x * 255.99f), int32_t(c.y * 255.99f),
                int32_t(c.z * 255.99f));
  return text;
}

// A world line as the recording port logs it in a Front pane of 640 x 480.
std::string Line(float x1, float y1, float x2, float y2) {
  char text[96];
  // The world origin is at pixel (320, 240) and y is turned over because rows count downward:
  // (-100, -100) becomes 220 340.
  std::snprintf(text, sizeof text, "line %d %d %d %d", int32_t(320 + x1), int32_t(240 - y1), int32_t(320 + x2),
                int32_t(240 - y2));
  return text;
}

// Holds a document whose active object carries one texture tag. The data pointer leads into that
// tag, so it is valid only while the tag exists. The pane is declared last, as it points to the
// document and the port.
struct TextureScene {
  Document document;
  RecordingPort port;
  ViewDrawPane pane;
  TextureTagData* data = nullptr;

  TextureScene() {
    RegisterProgramTypes();
    SceneObject* object = AllocObject(OBJECT_FLOOR);
    document.InsertObject(object, nullptr, nullptr, 0);
    document.SetActiveObject(object);
    Tag* tag = object->MakeTag(TAG_TEXTURE, 0, nullptr);
    data = tag ? static_cast<TextureTagData*>(tag->GetData()) : nullptr;
    // A flat projection seen from the front keeps its shape, so expected lines can be written as
    // plain coordinates.
    if (data) data->projection = PROJECTION_FLAT;
    pane.Init(&document, nullptr, &port, nullptr, nullptr, 0, 1, 0);
    testing::SetAxisView(pane, PROJECTION_FRONT, 640, 480);
  }
  // What was drawn with each pen, in order.
  std::vector<std::pair<std::string, std::vector<std::string>>> Draw() {
    // Only the lines of this one call are wanted, so earlier entries go first.
    port.log.clear();
    pane.DrawTextureProjection(document.GetActiveObject(), Matrix());
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (const auto& e : port.log) {
      // Each pen change starts a new group, even when the colour repeats or no line follows. Group
      // positions therefore show the order of drawing.
      if (e.rfind("pen", 0) == 0) {
        out.push_back({e, {}});
      } else if (!out.empty()) {
        // Entries before the first pen belong to no group and are left out.
        out.back().second.push_back(e);
      }
    }
    return out;
  }
  std::string PenOf(int32_t element) const { return Pen(pane.settings.colors[element]); }
  size_t CountPens(const std::vector<std::pair<std::string, std::vector<std::string>>>& groups,
                   int32_t element) const {
    return size_t(std::count_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == PenOf(element); }));
  }
};

TEST(ViewDrawPaneTextureTest, FlatSquareGridAndArrowedEdges) {
  TextureScene scene;
  ASSERT_NE(scene.data, nullptr);
  // Groups 0 to 5 are the axis symbol, 6 the outline, 7 the grid, 8 the u edge and 9 the v edge;
  // the tests below rely on these positions.
  const auto groups = scene.Draw();
  // Axes (three axes, three letters) come first; then outline, grid, u edge, v edge.
  ASSERT_EQ(groups.size(), 6u + 4u);
  const auto& outline = groups[6];
  EXPECT_EQ(outline.first, scene.PenOf(COLOR_TEXTURE_AXIS));
  EXPECT_EQ(outline.second, (std::vector<std::string>{Line(-100, -100, 100, -100), Line(100, -100, 100, 100),
                                                      Line(100, 100, -100, 100), Line(-100, 100, -100, -100)}));
  const auto& grid = groups[7];
  EXPECT_EQ(grid.first, scene.PenOf(COLOR_TEXTURE));
  // Ten by ten nodes with two lines each.
  ASSERT_EQ(grid.second.size(), 200u);
  // Node (1, 1) to (1, 0), then to (0, 1): 20 units apart.
  EXPECT_EQ(grid.second[0], Line(-80, -80, -80, -100));
  EXPECT_EQ(grid.second[1], Line(-80, -80, -100, -80));

  const auto& u = groups[8];
  EXPECT_EQ(u.first, scene.PenOf(COLOR_X_AXIS));
  // Ten pieces of the edge and two strokes for the arrowhead. The tile is 200 units wide, so 5
  // percent moves each stroke by 10.
  ASSERT_EQ(u.second.size(), 12u);
  EXPECT_EQ(u.second[9], Line(80, -100, 100, -100));
  EXPECT_EQ(u.second[10], Line(100, -100, 90, -90));
  EXPECT_EQ(u.second[11], Line(100, -100, 90, -110));
  const auto& v = groups[9];
  EXPECT_EQ(v.first, scene.PenOf(COLOR_Y_AXIS));
  ASSERT_EQ(v.second.size(), 12u);
  EXPECT_EQ(v.second[10], Line(-100, 100, -90, 90));
  EXPECT_EQ(v.second[11], Line(-100, 100, -110, 90));
}

TEST(ViewDrawPaneTextureTest, ATileCoversOnlyItsPartOfTheProjection) {
  TextureScene scene;
  // The tile covers 0.25 to 0.75 of u and v, which the flat shape turns into -0.5 to 0.5, or -50
  // to 50 units. One of ten pieces is 10 units long, and the arrow's 5 percent of 100 is 5.
  scene.data->off_x = scene.data->off_y = 0.25f;
  scene.data->len_x = scene.data->len_y = 0.5f;
  const auto groups = scene.Draw();
  ASSERT_EQ(groups.size(), 10u);
  // The u edge runs along the middle half, its arrow half as long.
  EXPECT_EQ(groups[8].second[0], Line(-50, -50, -40, -50));
  EXPECT_EQ(groups[8].second[10], Line(50, -50, 45, -45));
}

TEST(ViewDrawPaneTextureTest, ShapesByProjection) {
  // The sphere has an equator of 40 lines and four meridians of 20; the cylinder has two rims of
  // 40 and four edges. The cube alone has one grid per face.
  struct Case {
    int32_t projection;
    size_t outlineLines, grids;
  } cases[] = {
      {PROJECTION_SPHERICAL, 40u + 4u * 20u, 1u}, {PROJECTION_CYLINDRICAL, 80u + 4u, 1u},
      {PROJECTION_CUBIC, 12u, 6u},                {PROJECTION_SPATIAL, 12u, 1u},
      {PROJECTION_FRONTAL, 0u, 1u},               {PROJECTION_UV, 0u, 1u},
  };
  for (const Case& c : cases) {
    TextureScene scene;
    scene.data->projection = c.projection;
    const auto groups = scene.Draw();
    EXPECT_EQ(scene.CountPens(groups, COLOR_TEXTURE), c.grids) << c.projection;
    size_t outline = 0;
    // Checks the size before looking at group 6, and the pen too, so that lines of another group
    // are not counted as the outline.
    if (groups.size() > 6 && groups[6].first == scene.PenOf(COLOR_TEXTURE_AXIS)) outline = groups[6].second.size();
    EXPECT_EQ(outline, c.outlineLines) << c.projection;
  }

  // Frontal: the grid spans the view, its u edge along the bottom from the left.
  TextureScene frontal;
  frontal.data->projection = PROJECTION_FRONTAL;
  const auto groups = frontal.Draw();
  ASSERT_EQ(groups.size(), 10u) << "the outline's pen stays, without lines";
  // The window's last column is 639 and its last row 479. A tenth of the width is 63.9, cut to 63.
  EXPECT_EQ(groups[8].second[0], "line 0 479 63 479");
  // The last piece starts at v = 0.9, which is row 479 - 431.1 = 47.9, cut to 47, and ends in the
  // top row.
  EXPECT_EQ(groups[9].second[9], "line 0 47 0 0");
}

TEST(ViewDrawPaneTextureTest, VolumeShaderShowsTheBoxAndNothingWithoutATag) {
  TextureScene scene;
  Material* shader = AllocMaterial(MATERIAL_SHADER);
  ASSERT_NE(shader, nullptr);
  scene.document.InsertMaterial(shader, nullptr, 1);
  scene.data->material = shader;
  // A sphere would give 120 outline lines. The twelve found below show that the shader's box takes
  // its place.
  scene.data->projection = PROJECTION_SPHERICAL;
  const auto groups = scene.Draw();
  // The axis symbol and the box alone: no group for a grid or an edge follows.
  ASSERT_EQ(groups.size(), 6u + 1u);
  EXPECT_EQ(groups[6].first, scene.PenOf(COLOR_TEXTURE_AXIS));
  EXPECT_EQ(groups[6].second.size(), 12u);
  // The tag lets go of the material before the document and its contents are destroyed.
  scene.data->material = nullptr;

  TextureScene none;
  // Deleting the tag ends the life of what none.data points to, so only Draw is used from here on.
  none.document.GetActiveObject()->GetTag(TAG_TEXTURE)->Delete(1);
  EXPECT_TRUE(none.Draw().empty());
}

TEST(ViewDrawPaneTextureTest, TheTextureToolsShowTheActiveObjectsProjection) {
  struct Case {
    int32_t toolMode;  // 3 Texture, 4 Texture Axis
    bool shown;
  } cases[] = {{TOOL_MODEL, false}, {3, true}, {4, true}};
  for (const Case& c : cases) {
    TextureScene scene;
    scene.document.SetToolMode(c.toolMode);
    // Keeps the pane's own ground grid out of the log, leaving fewer pens that could match the
    // texture colour.
    scene.pane.settings.grid.showGrid = 0;
    ASSERT_EQ(scene.pane.DrawStaticObjects(nullptr), 1);
    const auto pens = scene.port.Only("pen");
    // The flat projection sets the grid's pen once, so one match means the projection was drawn
    // once. The model tool must not give that single match.
    EXPECT_EQ(std::count(pens.begin(), pens.end(), scene.PenOf(COLOR_TEXTURE)) == 1, c.shown) << c.toolMode;
  }
}

}  // namespace view_draw_pane_texture_test
}  // namespace
}  // namespace vorlan
