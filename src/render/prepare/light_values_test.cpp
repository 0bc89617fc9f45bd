/*
 * Checks the light formulas against values worked out by hand and the decay factor also against
 * numerical integration in SciPy. For that, one line per rate goes to a Python script and one
 * integral per line comes back in the same order. The glow boxes are placed inside, across the
 * edges of and outside a 640 x 480 picture.
 */
#include "render/prepare/light_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "python_script.h"

namespace vorlan {
namespace {
namespace light_values_test {

TEST(LightValuesTest, ConeValuesAndMeanRadiiByKind) {
  // With both flags set the parallel case wins: 3 squared, not a cosine.
  EXPECT_FLOAT_EQ(LightConeValue(1, 1, 3.0f, 1.0f, 7.0f), 9.0f);
  EXPECT_FLOAT_EQ(LightConeValue(0, 1, 3.0f, 2.0f, 7.0f), -std::cos(1.0f));
  EXPECT_FLOAT_EQ(LightConeValue(0, 0, 3.0f, 2.0f, 7.0f), 7.0f);
  // Needs a tolerance because the code multiplies by 0.33333333: 180 times that is 59.9999994.
  EXPECT_NEAR(MeanDecayRadius(VISIBLE_LIGHT_XYZ_DECREASING, 30, 60, 90, 0), 60.0, 1e-5);
  EXPECT_DOUBLE_EQ(MeanDecayRadius(VISIBLE_LIGHT_XY_DECREASING, 30, 60, 90, 0), 45.0);
  EXPECT_DOUBLE_EQ(MeanDecayRadius(VISIBLE_LIGHT_Z_DECREASING, 30, 60, 90, 0), 90.0);
  EXPECT_DOUBLE_EQ(MeanDecayRadius(VISIBLE_LIGHT_CONSTANT, 30, 60, 90, 5), 5.0);
  const double pi = 3.14159265358979323846;
  EXPECT_DOUBLE_EQ(DecayNormalisation(1.0, 100.0), (1.0 / 100.0) / (2.0 * (pi / 4.0 - 0.5)));
}

constexpr const char* kQuadScript = R"(
import sys
try:
    from scipy.integrate import quad
except ImportError:
    sys.exit(3)
for line in sys.stdin:
    k, r, norm = map(float, line.split())
    value, _ = quad(lambda t: 1.0 / (1.0 + k * t * t / (r * r)) - 1.0 / (k + 1.0), -r, r, epsabs=1e-13, limit=200)
    print("%.12f" % (value * norm))
)";

// The normalisation makes the decay profile across the volume integrate to 1.
TEST(LightValuesTest, DecayProfileIntegratesToOneUnderScipy) {
  std::ostringstream input;
  // 17 significant digits carry a double through text unchanged.
  input.precision(17);
  const double rates[] = {0.5, 10.0, 1000.0};
  for (double k : rates) input << k << " 37.5 " << DecayNormalisation(k, 37.5) << "\n";
  const test::PythonResult result = test::RunPythonScript(kQuadScript, input.str());
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream lines(result.output);
  for (double k : rates) {
    double integral = 0.0;
    ASSERT_TRUE(lines >> integral) << "rate " << k;
    EXPECT_NEAR(integral, 1.0, 1e-6) << "rate " << k;
  }
}

TEST(LightValuesTest, LensGlowJustOutsideKeepsItsAreaButNoRectangle) {
  // 640 wide: a = 25.6, b = 25.6 for a square ratio.
  const LensGlowBox inside = LensGlowOnScreen(100.5, 200.5, 640, 480, -1.0, 0);
  EXPECT_EQ(inside.hasRectangle, 1);
  EXPECT_EQ(inside.x1, 74);
  EXPECT_EQ(inside.x2, 126);
  EXPECT_EQ(inside.y1, 174);
  EXPECT_EQ(inside.y2, 226);
  EXPECT_DOUBLE_EQ(inside.area, 53.0 * 53.0);
  const LensGlowBox fields = LensGlowOnScreen(100.5, 200.5, 640, 480, -1.0, 1);
  // Halving the 53 lines is an integer division, so 26 remain.
  EXPECT_DOUBLE_EQ(fields.area, 53.0 * 26.0);

  // The box would span -20.6 to 30.6 across and 444.4 to 495.6 down, so its left and bottom edges
  // are clamped.
  const LensGlowBox clamped = LensGlowOnScreen(5.0, 470.0, 640, 480, 1.0, 0);
  EXPECT_EQ(clamped.x1, 0);
  EXPECT_EQ(clamped.y2, 479);

  // The right edge falls at -26 + 25.6 = -0.4, which is not above 0.
  const LensGlowBox outside = LensGlowOnScreen(-26.0, 200.0, 640, 480, 1.0, 0);
  EXPECT_EQ(outside.hasRectangle, 0);
  EXPECT_GT(outside.area, 0.0);
}

}  // namespace light_values_test
}  // namespace
}  // namespace vorlan
