// Bezier NURBS: the surface, its default grids, its form, its drawing and the
// editing of its control points.
#include "objects/nurbs/bezier_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>

#include "geometry/polygon/polygon_object.h"
#include "objects/nurbs/nurbs_test_support.h"
#include "python_script.h"
#include "scene/display_info.h"
#include "objects/object_type_kit.h"
#include "scene/settings/display_settings.h"
#include "scene/index_selection.h"
#include "scene/tags/tag.h"

namespace vorlan {
namespace {
namespace bezier_object_test {

using testing::ExpectNear;
using testing::ObjectPtr;

class BezierNurbsTest : public testing::NurbsTest {
 protected:
  // A surface with the default grid of the shape given.
  BezierObject* AddBezier(int32_t n = 3, int32_t m = 3, int32_t closedN = 0, int32_t closedM = 0) {
    // The shape goes into the record first, because BuildGrid takes n, m and the closed flags from
    // there.
    auto* bezier = AddGenerator<BezierObject>(OBJECT_BEZIER_NURBS);
    bezier->data.n = n;
    bezier->data.m = m;
    bezier->data.closed_n = closedN;
    bezier->data.closed_m = closedM;
    EXPECT_EQ(bezier->BuildGrid(), 1);
    return bezier;
  }
  // Control point (r, c) at (c - 1, r - 1, 0): near the test view's origin.
  static void Shrink(BezierObject* bezier) {
    // With the default 3 x 3 shape the points fill -1 .. 1 both ways: entry 0 is (-1, -1), entry 4
    // the origin and entry 8 (1, 1). The picking test relies on these places.
    for (int32_t r = 0; r < bezier->data.m; ++r) {
      for (int32_t c = 0; c < bezier->data.n; ++c) {
        bezier->GetPoints()[r * bezier->data.n + c] = Vector(float(c - 1), float(r - 1), 0.0f);
      }
    }
    // The points were written straight into the tag, so the box still belongs to the old grid
    // until Update measures it again.
    bezier->Update();
  }
  static Vector Evaluate(BezierObject* b, float u, float v) {
    Vector out;
    return EvaluateBezierSurface(out, u, v, b->data.n, b->data.m, b->data.closed_n, b->data.closed_m,
                                 b->GetPoints());
  }
};

// A subdivision of 2 samples each direction at 0 and 1. The columns lie at x = -200, 0 and 200,
// and a quadratic span over evenly spaced points is linear, so x = -200 + 400 u. u = 1 is read as
// 0.9999, which gives 199.96 instead of 200.
TEST_F(BezierNurbsTest, TheDefaultGridIsOnePatchWhoseFarEdgesStopAtPointNineNineNineNine) {
  BezierObject* bezier = AddBezier();
  ObjectPtr mesh(bezier->MakePolygonObject(bezier, 2, nullptr));
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->GetPointCount(), 4);
  EXPECT_EQ(mesh->GetQuadrangleCount(), 1);
  const Vector expected[4] = {Vector(-200, -200, 0), Vector(199.96f, -200, 0), Vector(-200, 199.96f, 0),
                              Vector(199.96f, 199.96f, 0)};
  for (int32_t i = 0; i < 4; ++i) ExpectNear(mesh->GetPoints()[i], expected[i], 0.01f, "corner");
  const Vector atOne = Evaluate(bezier, 1.0f, 1.0f), atLast = Evaluate(bezier, 0.99989998f, 0.99989998f);
  EXPECT_TRUE(atOne.x == atLast.x && atOne.y == atLast.y) << "u, v = 1 read as 0.9999";
  EXPECT_NE(atOne.x, 200.0f);
  ASSERT_NE(UVs(mesh.get()), nullptr);
  EXPECT_EQ(mesh->GetTag(TAG_POINT_SELECTION), nullptr);
}

// Checks a telling point or two per shape. The torus has a ring radius of 300 and a tube radius of
// 100: column 0 lies on the outside at 300 + 100 = 400, and one row of four turns it from x to z.
// Column 1 is a quarter turn up the tube, at (300, 100). Both cylinders have radius 400, and the
// flat square runs from -200 to 200.
TEST_F(BezierNurbsTest, BuildGridMakesATorusTwoCylindersOrAFlatSquare) {
  const struct {
    const char* what;
    int32_t n, m, closedN, closedM;
    int32_t r, c;
    Vector point;
  } kCases[] = {
      {"torus", 4, 4, 1, 1, 1, 0, Vector(0, 0, 400)},
      {"torus, quarter turn of the tube", 4, 4, 1, 1, 0, 1, Vector(300, 100, 0)},
      {"cylinder about y", 4, 3, 1, 0, 0, 1, Vector(400, -200, 0)},
      {"cylinder about x", 3, 4, 0, 1, 1, 2, Vector(200, 400, 0)},
      {"flat square", 3, 5, 0, 0, 4, 0, Vector(-200, 200, 0)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    BezierObject* bezier = AddBezier(c.n, c.m, c.closedN, c.closedM);
    ASSERT_EQ(bezier->GetPointCount(), c.n * c.m);
    ExpectNear(bezier->GetPoints()[c.r * c.n + c.c], c.point, 1e-3f, "grid point");
  }
}

// Four closed columns give four spans of width 1/4, so u = k / 4 starts a span, where a quadratic
// B-spline weighs two neighbouring points with one half each. v = 0 is the clamped border of the
// open direction, so row 0 alone, p[0] .. p[3], decides the result. At k = 3 the second neighbour
// wraps to p[0].
TEST_F(BezierNurbsTest, AClosedDirectionHasASpanPerPointAndItsLastColumnJoinsTheFirst) {
  BezierObject* bezier = AddBezier(4, 3, 1, 0);
  const Vector* p = bezier->GetPoints();
  // Every span of a closed direction starts halfway between two control points.
  for (int32_t k = 0; k < 4; ++k) {
    const Vector& a = p[k];
    const Vector& b = p[(k + 1) % 4];
    ExpectNear(Evaluate(bezier, k / 4.0f, 0.0f), Vector((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2), 1e-3f,
               "span start");
  }
  ObjectPtr mesh(bezier->MakePolygonObject(bezier, 5, nullptr));
  ASSERT_NE(mesh, nullptr);
  // Five samples along the open v but four along the closed u, since the fifth would repeat the
  // first: 4 x 5 = 20 points. Each of the 4 gaps between rows holds 4 quadrangles, the last one
  // closing the ring, which makes 16.
  EXPECT_EQ(mesh->GetPointCount(), 20);
  ASSERT_EQ(mesh->GetQuadrangleCount(), 16);
  const Quadrangle& closing = mesh->GetQuadrangles()[3];
  EXPECT_EQ(closing.a, 0);
  EXPECT_EQ(closing.d, 3);
}

TEST_F(BezierNurbsTest, TheSurfaceAgreesWithScipysQuadraticBSplines) {
  // The reference weights come from knot vectors. Closed: count + 2 coefficients over uniform
  // knots, used for 0 .. count, with the two extra ones folded back by i % count. Open: the end
  // knots are tripled, which clamps the curve, and count - 2 spans remain. The script reads one
  // JSON case per line and answers with one line of numbers; it exits with 3 when numpy or scipy
  // cannot be imported.
  constexpr const char* kScript = R"(
import json, sys
try:
    import numpy as np
    from scipy.interpolate import BSpline
except ImportError:
    sys.exit(3)
def weights(count, closed, x):
    if closed:
        knots = np.arange(-2.0, count + 3.0)
        coefficients, s = count + 2, count * x
    else:
        knots = np.concatenate(([0.0, 0.0], np.arange(0.0, count - 1.0), [count - 2.0, count - 2.0]))
        coefficients, s = count, (count - 2) * x
    w = BSpline(knots, np.eye(coefficients), 2)(s)
    out = np.zeros(count)
    for i in range(coefficients):
        out[i % count] += w[i]
    return out
for line in sys.stdin:
    case = json.loads(line)
    n, m = case["n"], case["m"]
    grid = np.array(case["points"], dtype=float).reshape(m, n, 3)
    values = []
    for u, v in case["uv"]:
        values.extend(np.einsum("r,c,rcx->x", weights(m, case["cm"], v), weights(n, case["cn"], u), grid))
    print(" ".join("%.9g" % x for x in values))
)";
  // The fixed seed repeats the same data in each run. Parameters stop at 0.999, below the 0.9999
  // limit that the reference does not have.
  std::mt19937 random(87);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f), parameter(0.0f, 0.999f);
  std::vector<Vector> grid;
  for (int32_t i = 0; i < 20; ++i) grid.emplace_back(unit(random), unit(random), unit(random));
  std::vector<std::pair<float, float>> uv;
  for (int32_t i = 0; i < 100; ++i) uv.emplace_back(parameter(random), parameter(random));
  uv[0] = {0.0f, 0.0f};
  std::ostringstream input;
  // Nine significant digits bring a float back unchanged, so both sides work on the same grid and
  // parameters.
  input << std::setprecision(9);
  for (int32_t flags = 0; flags < 4; ++flags) {
    input << "{\"n\":5,\"m\":4,\"cn\":" << (flags & 1) << ",\"cm\":" << (flags >> 1) << ",\"points\":[";
    for (size_t i = 0; i < grid.size(); ++i) {
      input << (i ? "," : "") << "[" << grid[i].x << "," << grid[i].y << "," << grid[i].z << "]";
    }
    input << "],\"uv\":[";
    for (size_t i = 0; i < uv.size(); ++i) input << (i ? "," : "") << "[" << uv[i].first << "," << uv[i].second << "]";
    input << "]}\n";
  }
  const test::PythonResult result = test::RunPythonScript(kScript, input.str());
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream lines(result.output);
  for (int32_t flags = 0; flags < 4; ++flags) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << flags;
    std::istringstream values(line);
    for (const auto& [u, v] : uv) {
      float x, y, z;
      ASSERT_TRUE(values >> x >> y >> z);
      Vector p;
      EvaluateBezierSurface(p, u, v, 5, 4, flags & 1, flags >> 1, grid.data());
      ExpectNear(p, Vector(x, y, z), 1e-5f, "closed flags " + std::to_string(flags));
    }
  }
}

TEST_F(BezierNurbsTest, ControlPointsArePickedAndSelectedInThePointsModeOnly) {
  BezierObject* bezier = AddBezier();
  Shrink(bezier);
  document.SetActiveObject(bezier);
  // The selection tag is there while the surface is active. The pointer leads into it, so it must
  // not be used after the surface is deactivated at the end.
  auto* selections = static_cast<ElementSelections*>(bezier->GetTagData(TAG_POINT_SELECTION, 0));
  ASSERT_NE(selections, nullptr);
  testing::RecordingView view;
  int32_t x = 0, y = 0, mode = 5;
  view.ToWindow(bezier->GetPoints()[8], &x, &y);
  ASSERT_EQ(bezier->MouseDown(&view, x, y, 0, &mode), 1);
  EXPECT_TRUE(selections->points.IsSelected(8));
  view.ToWindow(bezier->GetPoints()[0], &x, &y);
  ASSERT_EQ(bezier->MouseDown(&view, x, y, 1, &mode), 1);
  EXPECT_EQ(selections->points.GetCount(), 2) << "the qualifier adds";
  ASSERT_EQ(bezier->MouseDown(&view, x, y, 1, &mode), 1);
  EXPECT_EQ(selections->points.GetCount(), 1) << "and toggles";
  ASSERT_EQ(bezier->MouseDown(&view, x, y, 0, &mode), 1);
  EXPECT_EQ(selections->points.GetCount(), 1);
  EXPECT_TRUE(selections->points.IsSelected(0)) << "alone";
  EXPECT_EQ(bezier->MouseDown(&view, x + 50, y, 0, &mode), 0) << "nothing there";
  mode = 6;
  EXPECT_EQ(bezier->MouseDown(&view, x, y, 0, &mode), 0);

  // Window x = 100 + 10 x, y = 100 - 10 y: the rectangle holds the points with x >= 0, y >= 0.
  EXPECT_EQ(bezier->SelectRect(&view, 95, 85, 115, 105, 1, 5), 1);
  EXPECT_EQ(selections->points.GetCount(), 5) << "added to point 0";
  // Points 4, 5, 7 and 8 lie inside. Without the qualifier they take the place of the earlier
  // five, and point 0 drops out.
  EXPECT_EQ(bezier->SelectRect(&view, 95, 85, 115, 105, 0, 5), 1);
  EXPECT_EQ(selections->points.GetCount(), 4) << "replaced";
  EXPECT_FALSE(selections->points.IsSelected(0));
  EXPECT_EQ(bezier->SelectRect(&view, 95, 85, 115, 105, 0, 7), 0);
  bezier->SelectAll(5);
  EXPECT_EQ(selections->points.GetCount(), 9);
  bezier->DeselectAll(5);
  EXPECT_EQ(selections->points.GetCount(), 0);

  // Window (105, 95) is (0.5, 0.5), on the patch but between the control points, while x = 125 is
  // 2.5, outside the patch's -1 .. 1.
  EXPECT_EQ(bezier->HitTest(105, 95, Matrix(), &view), 1);
  EXPECT_EQ(bezier->HitTest(125, 95, Matrix(), &view), 0);

  // The move tools reach the selected points through the base transform.
  selections->points.SelectOnly(8, 8);
  ObjectPtr before(bezier->Clone(0, nullptr, 0));
  Matrix move;
  MatrixTranslation(move, Vector(0.0f, 0.0f, 4.0f));
  ASSERT_EQ(bezier->CallApplyTransform(before.get(), move, 0, 1, 5), 1);
  EXPECT_EQ(bezier->GetPoints()[8].z, 4.0f);
  EXPECT_EQ(bezier->GetPoints()[7].z, 0.0f);
  Vector centre;
  EXPECT_EQ(bezier->GetBoxCenter(centre).z, 2.0f) << "the box follows";

  document.SetActiveObject(nullptr);
  EXPECT_EQ(bezier->GetTag(TAG_POINT_SELECTION), nullptr);
}

TEST_F(BezierNurbsTest, TheActiveSurfaceShowsItsControlGridInElementModes) {
  BezierObject* bezier = AddBezier();
  bezier->data.nurbs.sub_iso = 1;
  // sub_iso = 1 draws two curves each way, each with 29 segments between 30 samples, 116 in all.
  // The 3 x 3 grid adds 3 rows and 3 columns of two lines each, 12. Closing u adds one more line
  // per row, the 3 in the last case.
  const size_t kIsoparmLines = 2 * 29 + 2 * 29;
  const size_t kGridLines = 12;
  const struct {
    int32_t toolMode, active, closedN;
    size_t lines;
    bool points;
  } kCases[] = {
      {0, 1, 0, kIsoparmLines, false},
      {5, 0, 0, kIsoparmLines, false},
      {5, 1, 0, kIsoparmLines + kGridLines, true},
      {8, 1, 1, kIsoparmLines + kGridLines + 3, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "tool " << c.toolMode << ", active " << c.active);
    document.SetToolMode(c.toolMode);
    document.SetActiveObject(c.active ? bezier : nullptr);
    bezier->data.closed_n = c.closedN;
    testing::RecordingView view;
    DisplayInfo display;
    ASSERT_EQ(bezier->Draw(&view, bezier, &display, Matrix(), nullptr, nullptr), 1);
    EXPECT_EQ(view.lines.size(), c.lines);
    EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "points"), c.points ? 1 : 0);
    if (c.points) {
      ExpectNear(view.colour, DisplayColour(COLOR_DESELECTED), 0.0f, "grid colour");
      view.answer = 0;
      EXPECT_EQ(bezier->Draw(&view, bezier, &display, Matrix(), nullptr, nullptr), 0) << "points broken off";
    }
  }
  // The form in place of the curves; an invisible form draws no grid.
  bezier->data.nurbs.show_iso = 0;
  // The last case left tool mode 8 set and the surface active, so the control grid is still due
  // here.
  testing::RecordingView view;
  DisplayInfo display;
  display.display = DISPLAY_GOURAUD;
  ASSERT_EQ(bezier->Draw(&view, bezier, &display, Matrix(), nullptr, nullptr), 1);
  EXPECT_EQ(view.calls.front(), "shaded 1 0");
  EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "wire 0 1"), 0) << "the grid instead";
  EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "points"), 1);
  view.calls.clear();
  view.visible = 0;
  EXPECT_EQ(bezier->Draw(&view, bezier, &display, Matrix(), nullptr, nullptr), 1);
  EXPECT_TRUE(view.calls.empty());
}

// n x m has to be formed in 64 bits: 65536 x 65536 is 2^32, which wraps to 0 in 32 bits and would
// pass as fitting the 9 points. 4 x 3 asks for 12 points where 9 exist. A NaN coordinate leaves
// the shape intact, so the form is still made.
TEST_F(BezierNurbsTest, BadShapesAndPointsDrawAndConvertHarmlessly) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    int32_t n, m;
    bool nanPoint, form;
  } kCases[] = {
      {"n = 1", 1, 3, false, false},
      {"n x m beyond the points", 4, 3, false, false},
      {"a million by a million", 1000000, 1000000, false, false},
      {"n x m overflowing 32 bits", 65536, 65536, false, false},
      {"a NaN control point", 3, 3, true, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    BezierObject* bezier = AddBezier();
    bezier->data.n = c.n;
    bezier->data.m = c.m;
    if (c.nanPoint) bezier->GetPoints()[4] = Vector(nan, 0, nan);
    ObjectPtr mesh(bezier->MakePolygonObject(bezier, 0, nullptr));
    EXPECT_EQ(mesh != nullptr, c.form);
    document.SetToolMode(5);
    document.SetActiveObject(bezier);
    for (int32_t iso : {1, 0}) {
      bezier->data.nurbs.show_iso = iso;
      testing::RecordingView view;
      DisplayInfo display;
      EXPECT_EQ(bezier->Draw(&view, bezier, &display, Matrix(), nullptr, nullptr), 1);
      if (!c.form) {
        EXPECT_TRUE(view.calls.empty());
      }
    }
    // A grid of the bad shape is refused and the old points stay.
    if (!c.form && c.n != 4) {
      // 4 x 3 is left out above because BuildGrid accepts that shape and would make 12 points. The
      // others break its limits: n below 2, or 10^12 and 2^32 points against at most 10^9.
      EXPECT_EQ(bezier->BuildGrid(), 0);
      EXPECT_EQ(bezier->GetPointCount(), 9);
    }
  }
  // The default record says 3 x 3 but there are no control points at all, so there is no form and
  // no box, and Draw answers 1 even with null display settings.
  BezierObject* bare = AddGenerator<BezierObject>(OBJECT_BEZIER_NURBS);
  EXPECT_EQ(bare->MakePolygonObject(bare, 4, nullptr), nullptr);
  EXPECT_EQ(bare->Update(), 0);
  testing::RecordingView view;
  EXPECT_EQ(bare->Draw(&view, bare, nullptr, Matrix(), nullptr, nullptr), 1);
}

}  // namespace bezier_object_test
}  // namespace
}  // namespace vorlan
