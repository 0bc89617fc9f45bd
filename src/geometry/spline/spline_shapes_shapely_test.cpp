// Every closed straight-line shape at its defaults as a shapely polygon: it must
// be simple, and enclose the area of the shape's own formula.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "geometry/primitives/primitive_test_support.h"
#include "geometry/spline/spline_shapes.h"
#include "geometry/spline/spline_test_support.h"
#include "python_script.h"

namespace vorlan {
namespace {
namespace spline_shapes_shapely_test {

// Reads one polygon per line as x y pairs and prints its validity and area, one line each in the
// same order. Blank lines are skipped, so the final newline adds no result. Exit code 3 marks a
// missing shapely.
constexpr const char* kScript = R"(
import sys
try:
    from shapely.geometry import Polygon
except ImportError:
    sys.exit(3)

for line in sys.stdin.read().split("\n"):
    if not line.strip():
        continue
    v = [float(x) for x in line.split()]
    shape = Polygon(list(zip(v[0::2], v[1::2])))
    print(int(shape.is_valid), "%.17g" % shape.area)
)";

class SplineShapeShapelyTest : public testing::CreateCommandTest {
 protected:
  void SetUp() override {
    CreateCommandTest::SetUp();
    testing::RegisterSplineTestTypes();
  }
};

TEST_F(SplineShapeShapelyTest, ClosedLinearShapesAreSimpleWithTheirArea) {
  // Sum of 11 triangles between neighbouring arc points, for radius 1. Times 100 squared it gives
  // about 7827, a little under the true quarter circle's 7854.
  const double arc = 11 * 0.5 * std::sin(M_PI / 2 / 11);  // 12 points over 90 degrees
  const struct {
    int32_t (*command)(Document*, DialogWindow*);
    double area;  // 0: only checked to be simple
  } cases[] = {
      {CmdSquare, 100.0 * 100.0},
      {CmdSplineRectangle, 100.0 * 50.0},
      {CmdNSide, 4 * 100.0 * 100.0 * std::sin(M_PI / 4)},
      {CmdStar, 8 * 100.0 * 50.0 * std::sin(M_PI / 8)},
      {CmdSplineTriangle, std::sqrt(3.0) / 4 * 100.0 * 100.0},
      {CmdTrapezium, (100.0 + 75.0) / 2 * 50.0},
      {CmdDiamond, 100.0 * 50.0 / 2},
      {CmdKite, 20000.0},
      {CmdUProfile, 1400.0},
      {CmdLProfile, 1200.0},
      {CmdTProfile, 1200.0},
      {CmdHProfile, 1400.0},
      {CmdZProfile, 1400.0},
      {CmdParallelogram, 5000.0},
      {CmdSegment, arc * 100.0 * 100.0},
      {CmdSector, arc * 100.0 * 100.0 - 0.5 * 100.0 * 100.0},
      {CmdRing, arc * (100.0 * 100.0 - 50.0 * 50.0)},
      {CmdCogWheel, 0},
      {CmdLayer, 0},
  };
  std::ostringstream input;
  // Nine significant digits are enough to reproduce any float exactly, so the script sees the
  // stored points.
  input.precision(9);
  for (const auto& c : cases) {
    ASSERT_EQ(c.command(&document, nullptr), 1);
    // A new shape becomes the document's first object, so this is the one just made.
    const SceneObject* shape = document.GetFirstObject();
    for (int32_t i = 0; i < shape->GetPointCount(); ++i) {
      input << shape->GetPoints()[i].x << " " << shape->GetPoints()[i].y << " ";
    }
    input << "\n";
  }
  const test::PythonResult result = test::RunPythonScript(kScript, input.str());
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream output(result.output);
  int32_t index = 0;
  // Results are matched to cases by position alone, so both loops must go through the table in the
  // same order.
  for (const auto& c : cases) {
    int32_t valid = 0;
    double area = 0;
    ASSERT_TRUE(output >> valid >> area) << index;
    EXPECT_EQ(valid, 1) << "shape " << index;
    if (c.area != 0) {
      // The area from shapely has no sign, so the direction of the outline is not tested here.
      EXPECT_NEAR(area, c.area, c.area * 1e-3) << "shape " << index;
    }
    ++index;
  }
}

}  // namespace spline_shapes_shapely_test
}  // namespace
}  // namespace vorlan
