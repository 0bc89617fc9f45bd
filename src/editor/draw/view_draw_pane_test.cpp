/*
 * Checks lines, markers, colours, picking and clipping of a view pane by comparing the text that a
 * recording port logs. PaneFixture joins a pane to such a port without a document, in a window 200
 * pixels wide and 100 high whose centre (100, 50) shows the world origin. A test calls one drawing
 * method and reads back pens, lines or polygons with their truncated pixel positions. The log
 * keeps growing, so a test clears it between steps, and depthMode decides whether lines are logged
 * with depths.
 */
#include "editor/draw/view_draw_pane.h"

#include <gtest/gtest.h>

#include "editor/draw/draw_test_support.h"
#include "scene/documents/document_test_support.h"
#include "scene/light_data.h"
#include "scene/material.h"
#include "scene/object_type_ids.h"

namespace vorlan {
namespace {
namespace view_draw_pane_test {

using testing::RecordingPort;
using testing::SetAxisView;
using testing::SetCentralView;
using testing::TestThing;

void ExpectColour(const Vector& got, const Vector& want) {
  EXPECT_FLOAT_EQ(got.x, want.x);
  EXPECT_FLOAT_EQ(got.y, want.y);
  EXPECT_FLOAT_EQ(got.z, want.z);
}

// The port is declared before the pane that points to it, so it is destroyed after it.
struct PaneFixture {
  RecordingPort port;
  ViewDrawPane pane;
  PaneFixture(int32_t projection = PROJECTION_FRONT) {
    pane.Init(nullptr, nullptr, &port, nullptr, nullptr, 0, 1, 0);
    SetAxisView(pane, projection);
  }
};

// Keeps its light data as a member, so GetData needs no allocation and the pointer lives as long
// as the object. The type is what leads GetObjectColor to read that data.
class TestLight : public TestThing {
 public:
  TestLight() { type = OBJECT_LIGHT; }
  void* GetData() override { return &data; }
  LightData data;
};

// Red colour and a grey luminance; the other channels would add nothing.
class TwoChannelMaterial : public Material {
 public:
  Vector* GetChannelColor(Vector* out, int32_t index) override {
    *out = index == 0 ? Vector(1.0f, 0.0f, 0.0f) : index == 1 ? Vector(0.5f, 0.5f, 0.5f) : Vector(0.0f, 0.0f, 0.0f);
    return out;
  }
};

// The expected pens fit a factor of 255.99 with the fraction cut off: 0.5 gives 127.995 and so
// 127, 0.2 gives 51.198 and so 51, while 1.0 stays at 255.
TEST(ViewDrawPaneTest, SetColorTruncatesToPenValues) {
  PaneFixture f;
  f.pane.SetColor(1.0f, 1.0f, 1.0f);
  f.pane.SetColor(Vector(0.5f, 0.5f, 0.5f));
  f.pane.SetColor(0.0f, 0.2f, 0.999f);
  EXPECT_EQ(f.port.log, (std::vector<std::string>{"pen 255 255 255", "pen 127 127 127", "pen 0 51 255"}));
}

TEST(ViewDrawPaneTest, ObjectColourByTypeAndAgainstTheBackground) {
  PaneFixture f;
  TestThing spline;
  spline.type = OBJECT_SPLINE;
  ExpectColour(f.pane.GetObjectColor(&spline, nullptr), f.pane.settings.colors[COLOR_SPLINES]);
  f.pane.SetColor(f.pane.GetObjectColor(&spline, nullptr));
  EXPECT_EQ(f.port.log.back(), "pen 204 204 0");

  TestLight light;
  light.data.strength = 2.0f;
  light.data.color = Vector(0.8f, 0.8f, 0.8f);
  // Strength times colour is 2 x 0.8 = 1.6, which is limited to 1 in each channel.
  ExpectColour(f.pane.GetObjectColor(&light, nullptr), Vector(1.0f, 1.0f, 1.0f));

  TestThing mesh;
  TwoChannelMaterial material;
  // The two channels are added and limited: red is 1 + 0.5, cut to 1, while green and blue are 0 +
  // 0.5.
  ExpectColour(f.pane.GetObjectColor(&mesh, &material), Vector(1.0f, 0.5f, 0.5f));
  ExpectColour(f.pane.GetObjectColor(&mesh, nullptr), Vector(1.0f, 1.0f, 1.0f));

  TestThing force;
  force.type = 5150;
  // The colour follows from the modifier flag, since the type number is not one of the named
  // object types.
  force.modifier = 1;
  ExpectColour(f.pane.GetObjectColor(&force, nullptr), f.pane.settings.colors[COLOR_FORCE_FIELDS]);

  // Close to the default background: darker, never unchanged.
  f.pane.settings.colors[COLOR_SPLINES] = Vector(0.6f, 0.6f, 0.5f);
  const Vector& bg = f.pane.settings.colors[COLOR_BACKGROUND];
  const Vector d(0.6f - bg.x, 0.6f - bg.y, 0.5f - bg.z);
  // Makes sure the chosen colour really is near the background; if the default changed, the check
  // below would no longer test the darkening.
  ASSERT_LT(d.x * d.x + d.y * d.y + d.z * d.z, 0.15f);
  f.pane.SetColor(f.pane.GetObjectColor(&spline, nullptr));
  // The colour is scaled by 0.8: 0.6 becomes 0.48 and pen 122, 0.5 becomes 0.4 and pen 102.
  EXPECT_EQ(f.port.log.back(), "pen 122 122 102");
}

TEST(ViewDrawPaneTest, CircleStarAndTinyBox) {
  PaneFixture f;
  Matrix m;
  // The axis lengths set the radius, so this circle is 40 units, here 40 pixels, in size. It is
  // drawn as 36 chords of 10 degrees.
  m.v1 = Vector(40.0f, 0.0f, 0.0f);
  m.v2 = Vector(0.0f, 40.0f, 0.0f);
  f.pane.DrawCircle(&m);
  auto lines = f.port.Only("line");
  ASSERT_EQ(lines.size(), 36u);
  // From +X (window 140, 50) toward -Y, which runs down the window.
  int x1, y1, x2, y2;
  ASSERT_EQ(std::sscanf(lines[0].c_str(), "line %d %d %d %d", &x1, &y1, &x2, &y2), 4);
  EXPECT_EQ(x1, 140);
  EXPECT_EQ(y1, 50);
  EXPECT_GT(y2, y1);

  f.port.log.clear();
  // Nine strokes through the centre, each reaching 10 units both ways. Diagonals reach 7.07 along
  // each axis, so they end at 107 and, after truncation of 92.93, at 92. The stroke along the
  // viewing direction collapses to the single pixel 100 50.
  f.pane.DrawStar(Vector(0.0f, 0.0f, 0.0f), 10.0f);
  EXPECT_EQ(f.port.Only("line"),
            (std::vector<std::string>{"line 100 40 100 60", "line 107 42 92 57", "line 110 50 90 50",
                                      "line 107 57 92 42", "line 100 42 100 57", "line 100 50 100 50",
                                      "line 100 57 100 42", "line 107 50 92 50", "line 92 50 107 50"}));

  f.port.log.clear();
  TestThing point;
  // A box this small draws nothing at all; the 10-unit box that follows gives its twelve edges.
  point.SetBoxSize(0.0005f, 0.0f, 0.0f);
  f.pane.DrawBoundingBox(&point, Matrix(), 0, 0);
  EXPECT_TRUE(f.port.log.empty());
  point.SetBoxSize(10.0f, 10.0f, 10.0f);
  f.pane.DrawBoundingBox(&point, Matrix(), 0, 0);
  EXPECT_EQ(f.port.Only("line").size(), 12u);
}

TEST(ViewDrawPaneTest, MarkersCoverFourRowsAndClipAtTheView) {
  PaneFixture f;
  // The position is truncated to (100, 50). The marker then covers columns 98 to 102 and rows 48
  // to 51, two above the point and one below. With depthMode off, the depth of 3 leaves no trace.
  f.pane.DrawScreenMarker(100.7f, 50.2f, 3.0f);
  EXPECT_EQ(f.port.log, (std::vector<std::string>{"line 98 48 102 48", "line 98 49 102 49", "line 98 50 102 50",
                                                  "line 98 51 102 51"}));
  f.port.log.clear();
  f.pane.depthMode = 1;
  f.pane.DrawScreenMarker(100.7f, 50.2f, 1000.0f);
  // -512 - trunc(1000 x -256.512) = -512 + 256512
  EXPECT_EQ(f.port.log.front(), "linez 98 48 256000 102 48 256000");
  f.pane.depthMode = 0;

  struct Case {
    float x, y;
    std::vector<std::string> lines;
  };
  // The marker spans x - 2 to x + 2 and y - 2 to y + 1, cut to columns 0 to 199 and rows 0 to 99.
  // At x = -2 only column 0 is left of -4 to 0; at y = 101 only row 99 is left of 99 to 102.
  const Case cases[] = {
      {-3.0f, 20.0f, {}},   // three pixels left of column 0
      {202.0f, 20.0f, {}},  // the same on the right
      {10.0f, -3.0f, {}},
      {-2.0f, 20.0f, {"line 0 18 0 18", "line 0 19 0 19", "line 0 20 0 20", "line 0 21 0 21"}},
      {10.0f, 101.0f, {"line 8 99 12 99"}},
  };
  for (const Case& c : cases) {
    f.port.log.clear();
    f.pane.DrawScreenMarker(c.x, c.y, 0.0f);
    EXPECT_EQ(f.port.log, c.lines) << c.x << ", " << c.y;
  }
}

TEST(ViewDrawPaneTest, NearPlaneCullingOnlyInCentralAndParallelViews) {
  PaneFixture central;
  SetCentralView(central.pane);
  central.pane.DrawPoint(Vector(0.0f, 0.0f, -0.001f));
  // Both ends lie behind the viewer, so nothing of the line may remain.
  central.pane.DrawLine(Vector(0.0f, 0.0f, -5.0f), Vector(10.0f, 10.0f, -20.0f));
  EXPECT_TRUE(central.port.Only("line").empty());
  central.pane.DrawPoint(Vector(0.0f, 0.0f, 10.0f));
  // A point is drawn as a marker, hence four lines, one per row.
  EXPECT_EQ(central.port.Only("line").size(), 4u);

  PaneFixture top(PROJECTION_TOP);
  // The same kind of negative depths as above, but the top view has no eye point to be behind, so
  // the line is kept.
  top.pane.DrawLine(Vector(0.0f, 0.0f, -5.0f), Vector(10.0f, 0.0f, -20.0f));
  EXPECT_EQ(top.port.Only("line").size(), 1u);
}

TEST(ViewDrawPaneTest, CameraLinesTakeTheMarkerBiasInDepthMode) {
  PaneFixture f;
  f.pane.depthMode = 1;
  f.pane.DrawCameraLine(Vector(-10.0f, 0.0f, 10.0f), Vector(10.0f, 0.0f, 10.0f), 1, 1);
  // -512 - trunc(10 x -256.512) = 2053
  EXPECT_EQ(f.port.log, (std::vector<std::string>{"linez 90 50 2053 110 50 2053"}));
  f.port.log.clear();
  f.pane.depthMode = 0;
  // In the window this line runs from x = -400 to -300, wholly left of the pane, and is dropped.
  f.pane.DrawCameraLine(Vector(-500.0f, 0.0f, 10.0f), Vector(-400.0f, 0.0f, 10.0f), 1, 1);
  EXPECT_TRUE(f.port.log.empty());
}

TEST(ViewDrawPaneTest, HitPointWithinFivePixels) {
  PaneFixture f;
  // The point is at (100, 50). An offset of 5 in both directions still hits although it is 7.07
  // pixels away, so the test area is a square, not a circle. An offset of 6 in either direction
  // misses.
  EXPECT_EQ(f.pane.HitPoint(Vector(0.0f, 0.0f, 0.0f), 105, 45), 1);
  EXPECT_EQ(f.pane.HitPoint(Vector(0.0f, 0.0f, 0.0f), 106, 50), 0);
  EXPECT_EQ(f.pane.HitPoint(Vector(0.0f, 0.0f, 0.0f), 100, 56), 0);
}

TEST(ViewDrawPaneTest, ShadedTriangleClipsAndFillsWithTheFirstColour) {
  PaneFixture f;
  const Vector red(1.0f, 0.0f, 0.0f);
  f.pane.DrawShadedTriangle(Vector(-500.0f, -500.0f, 5.0f), Vector(500.0f, -500.0f, 5.0f),
                            Vector(0.0f, 500.0f, 5.0f), red, red, red);
  ASSERT_EQ(f.port.log.size(), 1u);
  // The triangle is far larger than the window, and cutting it at the window's borders leaves a
  // polygon with more corners than three. It must still arrive as one fill.
  EXPECT_NE(f.port.log[0], "polygon 3");
  f.port.log.clear();
  // All corners lie left of the window, so clipping leaves nothing to fill.
  f.pane.DrawShadedTriangle(Vector(-500.0f, 0.0f, 5.0f), Vector(-400.0f, 0.0f, 5.0f), Vector(-450.0f, 10.0f, 5.0f),
                            red, red, red);
  EXPECT_TRUE(f.port.log.empty());
}

}  // namespace view_draw_pane_test
}  // namespace
}  // namespace vorlan
