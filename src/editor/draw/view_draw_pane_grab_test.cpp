// The editor window on the offscreen platform shows a cube Flat shaded by the
// default light in the Front pane; its grab is read back by ImageMagick and
// compared with the same face and grid drawn by Pillow from the projection.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "editor/draw/draw_test_support.h"
#include "editor/draw/view_draw_pane.h"
#include "editor/program_types.h"
#include "editor/view/view_pane_set.h"
#include "editor/window/editor_window.h"
#include "platform/bitmaps/display_palette.h"
#include "platform/gui/dialog_widget.h"
#include "platform/os/editor_switches.h"
#include "platform/os/thread.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"

namespace vorlan {
namespace {
namespace view_draw_pane_grab_test {

// Half the cube's edge in world units; the script draws the face from -half to +half around the
// projected origin.
constexpr float kHalf = 100.0f;

// Grid lines at origin + k * step inside the view, the two world axes with their
// arrows and letters, then the face lit by the default light: N . L for N = (0, 0, -1).
const char* kReference = R"(import sys, math
from PIL import Image, ImageDraw
a = sys.argv
out, w, h = a[1], int(a[2]), int(a[3])
ox, oy, sx, sy, spacing, half = (float(v) for v in a[4:10])
bg, grid, wx, wy = ([int(v) for v in a[i:i + 3]] for i in (10, 13, 16, 19))
img = Image.new("RGB", (w, h), tuple(bg))
d = ImageDraw.Draw(img)
def lines(origin, step, last, draw):
    k = math.ceil(-origin / step)
    while origin + k * step <= last:
        draw(int(origin + k * step))
        k += 1
lines(ox, spacing * sx, w - 1, lambda x: d.line([(x, 0), (x, h - 1)], fill=tuple(grid)))
lines(oy, spacing * -sy, h - 1, lambda y: d.line([(0, y), (w - 1, y)], fill=tuple(grid)))
R, y, x = w - 1, int(oy), int(ox)
for s in [(R-8, y-2, R-7, y-2), (R-8, y-1, R-5, y-1), (R-8, y+1, R-5, y+1), (R-8, y+2, R-7, y+2),
          (R-9, y-3, R-9, y+3), (0, y, R-3, y), (R-20, y+21, R-12, y+9), (R-20, y+9, R-12, y+21)]:
    d.line([s[:2], s[2:]], fill=tuple(wx))
for i in range(1, 5):
    d.line([(x - i, 3 + i), (x + i, 3 + i)], fill=tuple(wy))
cx, cy = x - 15, 13
for s in [(x, 3, x, h - 1), (cx-4, cy-6, cx, cy), (cx+4, cy-6, cx, cy), (cx, cy+6, cx, cy)]:
    d.line([s[:2], s[2:]], fill=tuple(wy))
lit = -1.0 * -0.8574929
g = int(lit * 255.99)
d.rectangle([int(ox - half * sx), int(oy + half * sy), int(ox + half * sx), int(oy - half * sy)], fill=(g, g, g))
img.save(out)
)";

// Elsewhere the interpreter is the one found through PATH.
std::string Python() {
  // The system's interpreter carries the Debian Pillow.
  return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// The truncation with 255.99 is the same as in the pane's drawing code, so the script receives
// exactly the bytes the pane puts into its port. The three numbers fill three consecutive script
// arguments.
std::string Triple(const Vector& c) {
  char text[64];
  std::snprintf(text, sizeof text, "%d %d %d", int32_t(c.x * 255.99f), int32_t(c.y * 255.99f),
                int32_t(c.z * 255.99f));
  return text;
}

// Collects what the command writes to standard output. The exit status is dropped and a pipe that
// cannot be opened gives an empty string, so callers have to judge by the text.
std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char line[256];
    while (fgets(line, sizeof line, pipe)) text += line;
    pclose(pipe);
  }
  return text;
}

// Runs in three steps: show and grab the window, probe one pixel of the lit face, then compare the
// whole pane with the script's picture. Missing tools skip the test instead of failing it.
TEST(ViewDrawPaneGrabTest, FlatShadedCubeInTheFrontPaneMatchesTheReference) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick";
  if (std::system((Python() + " -c 'import PIL' 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "no Pillow";
  RegisterProgramTypes();
  ViewPaneSet::InstallHooks();
  InitDisplay();
  InitThreads();
  SetEditorSwitch(SWITCH_TWO_BUFFERS, 1);

  Document document;
  document.CreateDefaultCamera();
  // The camera stays out of the Front pane.
  document.GetActiveCamera()->SetPosition(1e6f, 1e6f, 0.0f);
  testing::ObjectPtr cube = testing::MakeCube(kHalf);
  ASSERT_NE(cube, nullptr);
  // release() gives up the test's ownership as the cube goes into the document.
  document.InsertObject(cube.release(), nullptr, nullptr, 0);
  // The reference shows no highlight or axis system, so no object may be active.
  document.SetActiveObject(nullptr);
  // This layout has to put a Front pane of the window's full width at index 0; both are asserted
  // further down.
  document.GetViewState()->paneLayout = 0;

  // Declared after the document, so it is destroyed first and its pointer to the document does not
  // outlive the target.
  EditorWindow window;
  ASSERT_NE(window.Open(), nullptr);
  QWidget* widget = window.GetHwnd();
  // The widget is larger than the drawing area, so the difference is kept while the area is
  // brought to 640 by 480: a 660 wide widget with a 650 wide area becomes 650. The script gets the
  // size actually reached.
  widget->resize(widget->width() + 640 - window.Width(), widget->height() + 480 - window.Height());
  // Handling one event can post another, so a single round might stop before the layout has
  // settled.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  window.SetActiveDocument(&document);
  window.SetDisplayMode(DISPLAY_FLAT);
  window.RedrawViews(0, 0, 0);
  window.Invalidate();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  const std::string dir = ::testing::TempDir();
  const std::string grab = dir + "vorlan_flat_cube.png", reference = dir + "vorlan_flat_cube_ref.png",
                    script = dir + "vorlan_flat_cube_ref.py";
  // PNG keeps the pixels without loss, which the comparison depends on.
  ASSERT_TRUE(DialogWidget::Of(widget)->Client()->grab().save(QString::fromStdString(grab)));

  // The pane is read again after the window closes, for its scale, grid spacing and colours, so
  // closing must leave the pane set in place.
  const ViewDrawPane& pane = ViewPaneSet::Of(document.GetViewState())->GetPane(0);
  const int32_t w = window.Width(), h = window.Height();
  ASSERT_EQ(pane.projection, PROJECTION_FRONT);
  ASSERT_EQ(pane.right - pane.left + 1, w);
  Vector origin;
  pane.ViewProjection::WorldToScreen(&origin, 0, 0, 0);
  // Drawing stops before the window goes away, and the events left over are handled while the
  // document still exists.
  window.StopDrawing();
  window.Close();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();

  // The face towards the viewer, read back by ImageMagick.
  const int32_t grey = int32_t(0.8574929f * 255.99f);
  // The probe sits 7 pixels right of and 9 below the origin, inside the face but off the lines
  // where the world axes cross.
  char at[64];
  std::snprintf(at, sizeof at, "%d,%d", int32_t(origin.x) + 7, int32_t(origin.y) + 9);
  const std::string pixel = Output("convert " + grab + " -format '%[fx:int(255*p{" + at + "}.r)] %[fx:int(255*p{" +
                                at + "}.g)] %[fx:int(255*p{" + at + "}.b)]' info: 2>/dev/null");
  int32_t r = -1, g = -1, b = -1;
  ASSERT_EQ(std::sscanf(pixel.c_str(), "%d %d %d", &r, &g, &b), 3) << pixel;
  // The expected grey is 219, from 0.8574929 * 255.99 = 219.5. One step of tolerance covers the
  // truncation in ImageMagick's int(), which can turn 219 / 255 * 255 into 218.
  EXPECT_NEAR(r, grey, 1);
  EXPECT_NEAR(g, grey, 1);
  EXPECT_NEAR(b, grey, 1);

  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // script before Python reads it.
  std::ofstream(script) << kReference;
  char numbers[256];
  // Nine significant digits bring a float back unchanged. The order has to follow the script's
  // arguments: size, origin, scale, spacing and half edge, then the four colours.
  std::snprintf(numbers, sizeof numbers, " %d %d %.9g %.9g %.9g %.9g %.9g %.9g ", w, h, origin.x, origin.y,
                pane.scale.x, pane.scale.y, pane.settings.grid.gridSpacing, kHalf);
  const auto& colours = pane.settings.colors;
  const std::string make = Python() + " " + script + " " + reference + numbers + Triple(colours[COLOR_BACKGROUND]) +
                           " " + Triple(colours[COLOR_GRID]) + " " + Triple(colours[COLOR_WORLD_X_AXIS]) + " " +
                           Triple(colours[COLOR_WORLD_Y_AXIS]);
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  // AE counts the pixels that differ by more than the fuzz. compare writes the count to standard
  // error, so that is sent into the pipe first and standard output dropped afterwards; the reverse
  // order would lose the count.
  const std::string differing =
      Output("convert " + grab + " -crop " + std::to_string(w) + "x" + std::to_string(h) + "+0+0 +repage png:- | " +
             "compare -metric AE -fuzz 1% - " + reference + " null: 2>&1 >/dev/null");
  // Only the face's border pixels may differ (the grab also holds the status bar
  // below the panes, left out).
  const float side = 2.0f * kHalf * pane.scale.x;
  // The allowance is one pixel along the four sides plus 16: a face 200 pixels wide may differ in
  // 820 pixels, while a wrong shade over its 40000 would fail.
  EXPECT_LE(std::atof(differing.c_str()), 4.0f * (side + 1.0f) + 16.0f) << differing;
}

}  // namespace view_draw_pane_grab_test
}  // namespace
}  // namespace vorlan
