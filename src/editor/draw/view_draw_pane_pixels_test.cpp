// A document's wireframe drawn into a real picture, checked pixel by pixel and
// against a reference that Python draws from the projection formulas, compared
// by ImageMagick.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "editor/draw/draw_test_support.h"
#include "editor/draw/view_draw_pane.h"
#include "geometry/polygon/polygon_test_support.h"
#include "platform/bitmaps/bitmap.h"
#include "scene/documents/document.h"

namespace vorlan {
namespace {
namespace view_draw_pane_pixels_test {

// The centre of the picture is (100, 50). With one pixel per unit and a half edge of 20, the
// square covers columns 80 to 120 and rows 30 to 70.
constexpr int32_t kWidth = 200, kHeight = 100;
constexpr float kHalf = 20.0f;

// Window x = centre x + scale x * x, y = centre y + scale y * y, truncated; from
// the front the cube's twelve edges cover the outline of one square.
const char* kReference = R"(import sys
w, h, half = int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
bg = [int(v) for v in sys.argv[5:8]]
pen = [int(v) for v in sys.argv[8:11]]
px = [[bg[:] for _ in range(w)] for _ in range(h)]
cx, cy = w // 2, h // 2
x1, x2 = int(cx - half), int(cx + half)
y1, y2 = int(cy + half * -1.0), int(cy - half * -1.0)
for x in range(x1, x2 + 1):
    px[y1][x] = pen[:]
    px[y2][x] = pen[:]
for y in range(y1, y2 + 1):
    px[y][x1] = pen[:]
    px[y][x2] = pen[:]
with open(sys.argv[1], "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (w, h))
    f.write(bytes(c for row in px for p in row for c in p))
)";

// Three numbers parted by blanks serve two uses: comparison with the text from the at lambda, and
// three separate arguments on the Python command line.
std::string PenOf(const Vector& c) {
  char text[64];
  std::snprintf(text, sizeof text, "%d %d %d", int32_t(c.x * 255.99f), int32_t(c.y * 255.99f),
                int32_t(c.z * 255.99f));
  return text;
}

TEST(ViewDrawPanePixelsTest, FrontWireframeOfACubeMatchesTheReference) {
  testing::ObjectPtr cube = testing::MakeCube(kHalf);
  ASSERT_NE(cube, nullptr);
  Document document;
  // release() gives up the smart pointer's ownership, so the pointer does not delete a cube that
  // the document now links to.
  SceneObject* mesh = cube.release();
  document.InsertObject(mesh, nullptr, nullptr, 0);
  // The wireframe is drawn from the edge list, so a cube without edges would leave the picture
  // blank. This stops the test with a clearer message.
  ASSERT_EQ(mesh->GetEdgeCount(), 12);

  Bitmap picture;
  ASSERT_EQ(picture.Init(kWidth, kHeight, 24), 1);
  ViewDrawPane pane;
  pane.Init(&document, nullptr, &picture, nullptr, nullptr, 0, 1, 0);
  // The reference contains just the background and the square, so grid lines would count as
  // differing pixels.
  pane.settings.grid.showGrid = 0;
  testing::SetAxisView(pane, PROJECTION_FRONT, kWidth, kHeight);
  ASSERT_EQ(pane.DrawStaticObjects(nullptr), 1);

  const std::string pen = PenOf(pane.GetObjectColor(mesh, nullptr));
  const std::string background = PenOf(pane.settings.colors[COLOR_BACKGROUND]);
  auto at = [&](int32_t x, int32_t y) {
    int16_t r, g, b;
    picture.GetRgb(x, y, &r, &g, &b);
    return std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b);
  };
  // Two opposite corners and the middle of the top side carry the pen. The centre stays background
  // because faces are not filled, and column 79 lies one pixel left of the outline.
  EXPECT_EQ(at(80, 30), pen);
  EXPECT_EQ(at(120, 70), pen);
  EXPECT_EQ(at(100, 30), pen);
  EXPECT_EQ(at(100, 50), background);
  EXPECT_EQ(at(79, 50), background);

  const std::string dir = ::testing::TempDir();
  const std::string drawn = dir + "vorlan_cube.ppm", reference = dir + "vorlan_cube_ref.ppm",
                    script = dir + "vorlan_cube_ref.py";
  {
    // The picture's pixels as read back, in a form ImageMagick reads.
    std::ofstream file(drawn, std::ios::binary);
    // A P6 header gives width, height and the maximum value 255, followed by three raw bytes per
    // pixel, row by row from the top. Binary mode keeps byte 10 in the pixels from being
    // translated as a newline.
    file << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        int16_t r, g, b;
        picture.GetRgb(x, y, &r, &g, &b);
        file << char(r) << char(g) << char(b);
      }
    }
  }
  // The temporary stream closes at the end of this statement, so the script is completely on disk
  // before Python starts. The block above does the same for the drawn picture.
  std::ofstream(script) << kReference;
  // The order must match sys.argv in the script: output path, width, height, half edge, three
  // background values, three pen values.
  const std::string make = "python3 " + script + " " + reference + " " + std::to_string(kWidth) + " " +
                           std::to_string(kHeight) + " " + std::to_string(int(kHalf)) + " " + background + " " + pen;
  ASSERT_EQ(std::system(make.c_str()), 0);
  const std::string out = dir + "vorlan_cube_ae.txt";
  // AE counts the pixels that differ. compare prints the count to stderr, hence the 2>
  // redirection, and null: discards the difference picture.
  const std::string cmp = "compare -metric AE -fuzz 1% " + drawn + " " + reference + " null: 2> " + out;
  std::system(cmp.c_str());
  std::ifstream result(out);
  std::string differing;
  // The exit status of compare is not consulted; the first word of its output decides. A missing
  // file or an error message leaves something other than "0" and fails the test.
  result >> differing;
  EXPECT_EQ(differing, "0");
}

}  // namespace view_draw_pane_pixels_test
}  // namespace
}  // namespace vorlan
