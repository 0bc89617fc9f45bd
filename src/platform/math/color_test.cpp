/*
 * Tests the colour helpers with fixed values, odd hues and random colours. The last test sends
 * each colour through RgbToHsv and back, then compares the HSV values with those of Python's
 * colorsys, computed by a script that reads the colours from its input. Greyish colours are left
 * out there, because the conversion flattens them on purpose.
 */
#include "platform/math/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "python_script.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace color_test {

TEST(Color, ClampLimitsEachComponentAndZeroesNaN) {
  Vector out;
  test::ExpectVectorNear(ClampColor(out, 1.5f, -0.2f, 0.3f), 1, 0, 0.3f);
  test::ExpectVectorNear(ClampColor(out, 1.5f, -0.2f, NAN), 1, 0, 0);
  test::ExpectVectorNear(ClampColor(out, INFINITY, -INFINITY, 1), 1, 0, 1);
}

TEST(Color, RgbAndHsvConversions) {
  struct Case {
    // Each pair is checked in both directions, so grey rows must carry hue 0 and saturation 0.
    Vector rgb, hsv;
  } cases[] = {
      {{1, 0, 0}, {0, 1, 1}},
      {{0, 0, 1}, {2.0f / 3, 1, 1}},
      {{0, 1, 0}, {1.0f / 3, 1, 1}},
      {{0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}},
      {{0, 0, 0}, {0, 0, 0}},
      {{1, 0, 1}, {5.0f / 6, 1, 1}},
      {{0.2f, 0.4f, 0.4f}, {0.5f, 0.5f, 0.4f}},
  };
  for (const Case& c : cases) {
    Vector v = c.rgb;
    RgbToHsv(v);
    test::ExpectVectorNear(v, c.hsv.x, c.hsv.y, c.hsv.z);
    v = c.hsv;
    HsvToRgb(v);
    test::ExpectVectorNear(v, c.rgb.x, c.rgb.y, c.rgb.z);
  }
  // A hue of exactly 1 is red, like 0.
  Vector v(1, 1, 1);
  HsvToRgb(v);
  test::ExpectVectorNear(v, 1, 0, 0);
  // Nearly grey counts as grey: the value is the smallest component.
  v = Vector(0.5f, 0.5f, 0.5002f);
  // The saturation is 1 - 0.5 / 0.5002, about 0.0004, which is under the limit of 0.001.
  RgbToHsv(v);
  test::ExpectVectorNear(v, 0, 0, 0.5f);
}

TEST(Color, HueOutsideTheRangeStaysFinite) {
  for (float h : {-0.25f, 1.75f, 7.0f, NAN, INFINITY}) {
    Vector v(h, 1, 1);
    HsvToRgb(v);
    // NaN fails these comparisons, so the range check covers it too.
    EXPECT_TRUE(v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1 && v.z >= 0 && v.z <= 1) << h;
  }
  Vector v(-0.25f, 1, 1);
  HsvToRgb(v);
  test::ExpectVectorNear(v, 0.5f, 0, 1);  // wrapped to 0.75
}

TEST(Color, RoundTripAndAgreementWithColorsys) {
  // The fixed seed repeats the same colours on each run.
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> c(0, 1);
  std::vector<Vector> colours = {{0.3f, 0.3f, 0.9f}, {1, 1, 0}, {0.01f, 0.02f, 0.015f}};
  for (int i = 0; i < 500; ++i) colours.push_back(Vector(c(rng), c(rng), c(rng)));
  std::ostringstream input;
  // Nine significant digits carry a float through text without loss.
  input.precision(9);
  for (const Vector& v : colours) {
    input << v.x << ' ' << v.y << ' ' << v.z << '\n';
    Vector back = v;
    RgbToHsv(back);
    // A colour turned grey has lost its differences and cannot come back.
    if (back.y < 0.001f) continue;
    HsvToRgb(back);
    test::ExpectVectorNear(back, v.x, v.y, v.z, 2e-6f);
  }
  const char* script = R"(import sys, colorsys
for line in sys.stdin:
    r, g, b = (float(t) for t in line.split())
    print(' '.join(repr(x) for x in colorsys.rgb_to_hsv(r, g, b)))
)";
  test::PythonResult py = test::RunPythonScript(script, input.str());
  ASSERT_TRUE(py.ran) << py.problem;
  std::istringstream lines(py.output);
  int compared = 0;
  for (const Vector& v : colours) {
    float h, s, val;
    // Read before the skip below, or the following lines would be paired with the wrong colours.
    ASSERT_TRUE(lines >> h >> s >> val);
    if (s < 0.001f) continue;
    Vector ours = v;
    RgbToHsv(ours);
    test::ExpectVectorNear(ours, h, s, val, 2e-6f);
    ++compared;
  }
  // Of the 503 colours nearly all must be compared, so that skipping cannot empty the test.
  EXPECT_GT(compared, 400);
}

}  // namespace color_test
}  // namespace
}  // namespace vorlan
