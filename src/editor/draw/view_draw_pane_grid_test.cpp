// Background fills, the grids of axis and perspective views, and the constant
// screen size of object axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "editor/draw/draw_test_support.h"
#include "editor/draw/view_draw_pane.h"
#include "scene/documents/document.h"

namespace vorlan {
namespace {
namespace view_draw_pane_grid_test {

using testing::RecordingPort;

// Builds the entry expected in the port's log for a pen of this colour. Truncating after a factor
// of 255.99 keeps a component of 1.0 at 255, and 0.5 gives 127.
std::string Pen(const Vector& c) {
  char text[64];
  std::snprintf(text, sizeof text, "pen %d %d %d", int32_t(c.x * 255.99f), int32_t(c.y * 255.99f),
                int32_t(c.z * 255.99f));
  return text;
}

// Matches a whole entry and not a part of one, so the coordinates must agree to the last digit.
bool Has(const std::vector<std::string>& log, const std::string& entry) {
  return std::find(log.begin(), log.end(), entry) != log.end();
}

// The entries after the pen entry until the next pen.
std::vector<std::string> AfterPen(const std::vector<std::string>& log, const std::string& pen, int32_t nth = 0) {
  std::vector<std::string> out;
  bool inside = false;
  for (const auto& e : log) {
    // Every entry that begins with "pen" ends the current run, even one that sets the same colour
    // again.
    if (e.rfind("pen", 0) == 0) {
      if (inside) break;
      // nth counts down only on a matching pen, because the comparison before it short-circuits.
      // With nth = 1 the first match is passed over and the second opens the run.
      if (e == pen && nth-- == 0) inside = true;
      continue;
    }
    if (inside) out.push_back(e);
  }
  return out;
}

// Init receives the addresses of document and port, so both are declared before the pane: they are
// constructed first and destroyed after it.
struct GridPane {
  Document document;
  RecordingPort port;
  ViewDrawPane pane;
  explicit GridPane(int32_t projection) {
    pane.Init(&document, nullptr, &port, nullptr, nullptr, 0, 1, 0);
    testing::SetAxisView(pane, projection, 640, 480);
  }
  std::string PenOf(int32_t element) const { return Pen(pane.settings.colors[element]); }
};

TEST(ViewDrawPaneGridTest, FrontViewLinesAxesArrowsAndLetters) {
  GridPane g(PROJECTION_FRONT);
  g.pane.DrawGrid();
  const auto grid = AfterPen(g.port.log, g.PenOf(COLOR_GRID));
  std::vector<std::string> expected;
  // The origin sits at the window centre (320, 240) and the lines are 100 pixels apart, giving
  // seven verticals from 20 to 620 and five horizontals from 40 to 440. The lines through the
  // origin are among them, although the axes follow in pens of their own.
  for (int32_t x = 20; x <= 620; x += 100) expected.push_back("line " + std::to_string(x) + " 0 " + std::to_string(x) + " 479");
  for (int32_t y = 40; y <= 440; y += 100) expected.push_back("line 0 " + std::to_string(y) + " 639 " + std::to_string(y));
  EXPECT_EQ(grid, expected);

  // Arrow at the right, the axis to the inclusive right edge less 3, the X centred at (623, 255).
  const auto xAxis = AfterPen(g.port.log, g.PenOf(COLOR_WORLD_X_AXIS));
  EXPECT_EQ(xAxis, (std::vector<std::string>{"line 631 238 632 238", "line 631 239 634 239", "line 631 241 634 241",
                                             "line 631 242 632 242", "line 630 237 630 243", "line 0 240 636 240",
                                             "line 619 261 627 249", "line 619 249 627 261"}));
  const auto yAxis = AfterPen(g.port.log, g.PenOf(COLOR_WORLD_Y_AXIS));
  // Four arrow entries precede the vertical axis, against five for the horizontal one, so the axis
  // is at index 4 here and at index 5 above. Three letter strokes follow it.
  ASSERT_EQ(yAxis.size(), 4u + 1u + 3u);
  EXPECT_EQ(yAxis[0], "line 319 4 321 4");
  EXPECT_EQ(yAxis[4], "line 320 3 320 479");
  // The first stroke of the Y runs from 4 left of and 6 above its centre down to the centre.
  EXPECT_EQ(yAxis[5], "line 301 7 305 13") << "Y centred at (305, 13)";
}

TEST(ViewDrawPaneGridTest, LettersAndArrowsFollowTheProjection) {
  struct Case {
    int32_t projection;
    int32_t horizontal, vertical;
  } cases[] = {
      {PROJECTION_TOP, COLOR_WORLD_X_AXIS, COLOR_WORLD_Z_AXIS},
      {PROJECTION_LEFT, COLOR_WORLD_Z_AXIS, COLOR_WORLD_Y_AXIS},
      {PROJECTION_BACK, COLOR_WORLD_X_AXIS, COLOR_WORLD_Y_AXIS},
  };
  for (const Case& c : cases) {
    GridPane g(c.projection);
    g.pane.DrawGrid();
    const auto h = AfterPen(g.port.log, g.PenOf(c.horizontal));
    const auto v = AfterPen(g.port.log, g.PenOf(c.vertical));
    // The axis is read at index 5 below, so fewer than six entries have to stop the test here.
    ASSERT_GE(h.size(), 6u) << c.projection;
    if (c.projection == PROJECTION_TOP) {
      // Z strokes around (305, 13): the top bar first, and the middle bar only half as wide.
      EXPECT_EQ(v[5], "line 301 7 309 7");
      EXPECT_EQ(v.back(), "line 303 13 307 13");
    } else {
      EXPECT_EQ(h[5], "line 636 240 0 240") << "arrow at the left, the axis drawn from the right";
      // The left arrow mirrors the right one by x to 636 - x: the row from 631 to 632 in the Front
      // view becomes 5 to 4.
      EXPECT_EQ(h[0], "line 5 238 4 238");
    }
  }

  // A letter Z on the horizontal axis of a Left view, centred at (13, 255).
  GridPane left(PROJECTION_LEFT);
  left.pane.DrawGrid();
  // The same mirroring moves the letter's centre from 623 to 13. The top bar of the Z spans 13 - 4
  // to 13 + 4 at the height 255 - 6.
  EXPECT_TRUE(Has(AfterPen(left.port.log, left.PenOf(COLOR_WORLD_Z_AXIS)), "line 9 249 17 249"));
}

TEST(ViewDrawPaneGridTest, DenseGridsOnlySetThePenAndOffViewAxesAreLeftOut) {
  GridPane g(PROJECTION_FRONT);
  g.pane.settings.grid.gridSpacing = 5.0f;
  g.pane.DrawGrid();
  // The whole log is compared, so lines this dense suppress the axes along with the grid, while
  // the grid pen is still set.
  EXPECT_EQ(g.port.log, (std::vector<std::string>{g.PenOf(COLOR_GRID)}));

  // The origin left of the view: no vertical axis, the horizontal one stays.
  GridPane shifted(PROJECTION_FRONT);
  shifted.pane.centre.x = -50.0f;
  shifted.pane.DrawGrid();
  // Not even the pen of the missing axis may be set.
  EXPECT_FALSE(Has(shifted.port.log, shifted.PenOf(COLOR_WORLD_Y_AXIS)));
  EXPECT_TRUE(Has(shifted.port.log, shifted.PenOf(COLOR_WORLD_X_AXIS)));

  // No grid at all when it is switched off; never a depth-tested line.
  GridPane off(PROJECTION_FRONT);
  off.pane.settings.grid.showGrid = 0;
  off.pane.DrawGrid();
  EXPECT_TRUE(off.port.log.empty());
  GridPane depth(PROJECTION_FRONT);
  depth.pane.depthMode = 1;
  depth.pane.DrawGrid();
  EXPECT_TRUE(depth.port.Only("linez").empty());
  EXPECT_FALSE(depth.port.Only("line ").empty());
  // DrawGrid has to leave the pane in the depth mode it found, since later drawing still depends
  // on it.
  EXPECT_EQ(depth.pane.depthMode, 1);
}

// A Parallel camera above the origin looking down: world (x, 0, z) lands at
// window (320 + x / 8, 240 - z / 8).
void LookDown(ViewDrawPane& pane) {
  // The axis view is set up first, so that the camera and scale given below have the last word.
  testing::SetAxisView(pane, PROJECTION_PARALLEL, 640, 480);
  Matrix camera;
  camera.offset = Vector(0, 1000, 0);
  camera.v1 = Vector(1, 0, 0);
  camera.v2 = Vector(0, 0, 1);
  // v3 points straight down and equals the cross product of v1 and v2, which keeps the camera's
  // axes consistent.
  camera.v3 = Vector(0, -1, 0);
  pane.SetCameraMatrix(camera);
  // One pixel covers 8 units. The y scale is negative because window y grows downwards: world z =
  // 1000 lands at 240 - 125 = 115.
  pane.scale = Vector(0.125f, -0.125f, 0.0f);
}

TEST(ViewDrawPaneGridTest, FloorGridSpansTheSubdivisionsWithShortAxes) {
  GridPane g(PROJECTION_PARALLEL);
  LookDown(g.pane);
  g.pane.DrawGrid();
  const auto grid = AfterPen(g.port.log, g.PenOf(COLOR_GRID));
  // Twenty subdivisions need 21 lines in each direction. They reach 1000 units to either side of
  // the origin, which is 125 pixels, hence 195 to 445 across and 365 to 115 upwards.
  ASSERT_EQ(grid.size(), 42u);
  EXPECT_EQ(grid.front(), "line 195 365 195 115");
  EXPECT_EQ(grid[20], "line 445 365 445 115");
  EXPECT_EQ(grid[21], "line 195 365 445 365");
  const auto xAxis = AfterPen(g.port.log, g.PenOf(COLOR_WORLD_X_AXIS));
  ASSERT_EQ(xAxis.size(), 3u);
  // 250 / 8 is 31.25, so the end falls on pixel 351.
  EXPECT_EQ(xAxis[0], "line 320 240 351 240") << "250 units long";

  // An odd count draws as the even one below it.
  GridPane odd(PROJECTION_PARALLEL), even(PROJECTION_PARALLEL);
  odd.pane.settings.grid.subdivisions = 5;
  even.pane.settings.grid.subdivisions = 4;
  LookDown(odd.pane);
  LookDown(even.pane);
  odd.pane.DrawGrid();
  even.pane.DrawGrid();
  EXPECT_EQ(odd.port.log, even.port.log);
  // Four subdivisions give five lines in each direction.
  EXPECT_EQ(AfterPen(even.port.log, even.PenOf(COLOR_GRID)).size(), 10u);
}

TEST(ViewDrawPaneGridTest, FilmBarsAndThePictureOnlyInTheFilmFrame) {
  Bitmap picture;
  GridPane camera(PROJECTION_PARALLEL);
  // With the grid off, the log holds nothing but the fills.
  camera.pane.settings.grid.showGrid = 0;
  camera.pane.noFilmFrame = 0;
  camera.pane.filmBars = FILM_BARS_LEFT_RIGHT;
  camera.pane.filmStart = 80;
  camera.pane.filmEnd = 560;
  camera.pane.DrawBackground(&picture);
  // Dropping the four characters of "pen " leaves the three colour numbers, the form in which a
  // fill entry ends.
  const std::string film = camera.PenOf(COLOR_FILM_FORMAT).substr(4), back = camera.PenOf(COLOR_BACKGROUND).substr(4);
  EXPECT_EQ(camera.port.log, (std::vector<std::string>{"fill 0 0 80 479 " + film, "fill 560 0 639 479 " + film,
                                                       "fill 80 0 560 479 " + back + " picture"}));

  GridPane axis(PROJECTION_FRONT);
  axis.pane.settings.grid.showGrid = 0;
  // The bars are requested here as well, but this axis view keeps its default noFilmFrame, so one
  // fill covers the whole pane and still carries the picture.
  axis.pane.filmBars = FILM_BARS_LEFT_RIGHT;
  axis.pane.DrawBackground(&picture);
  EXPECT_EQ(axis.port.log, (std::vector<std::string>{"fill 0 0 639 479 " + back + " picture"}));
}

TEST(ViewDrawPaneGridTest, ObjectAxesKeepTheirScreenLengthAtAnyZoom) {
  for (float zoom : {1.0f, 0.25f, 4.0f}) {
    GridPane g(PROJECTION_FRONT);
    g.pane.scale = Vector(zoom, -zoom, 0.0f);
    g.pane.DrawObjectAxes(Matrix());
    // The first entry after the X pen is the axis itself, from the centre.
    const auto x = AfterPen(g.port.log, g.PenOf(COLOR_X_AXIS));
    ASSERT_FALSE(x.empty());
    int32_t x1, y1, x2, y2;
    ASSERT_EQ(std::sscanf(x[0].c_str(), "line %d %d %d %d", &x1, &y1, &x2, &y2), 4);
    const float length = std::hypot(float(x2 - x1), float(y2 - y1));
    // Axes of a fixed world length that measured 100 pixels at zoom 1 would measure 25 and 400 at
    // the other two. The tolerance of one pixel covers the rounding of the end points.
    EXPECT_NEAR(length, 100.0f, 1.0f) << zoom;
  }
}

}  // namespace view_draw_pane_grid_test
}  // namespace
}  // namespace vorlan
