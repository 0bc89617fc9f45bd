/*
 * Checks the shading functions at hand-picked edges and the colour conversions against Python's
 * colorsys. Scripts leave their numbers in the array out, which Run returns as doubles for the
 * native side to compare. The random test sends only the input colours to Python and keeps the
 * script's results back, so the two computations meet only in the final comparison. A separate
 * test covers what an array of numbers would hide: printed types, vector results and exceptions.
 */
#include "script_api/colour_functions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "python_script.h"
#include "script_api/script_values_test_support.h"

namespace vorlan {
namespace {
namespace colour_functions_test {

using ColourFunctionsTest = test::ScriptValuesTest;

TEST_F(ColourFunctionsTest, ShadingFunctionsAtTheirEdgesAndPoles) {
  // The call is script source pasted into the generated program, and it also labels a failed
  // comparison.
  struct Case {
    const char* call;
    double expected;
  };
  // The poles (a = b, b = 0, gamma 0, bias <= 0, gain >= 1) answer 0 where
  // the arithmetic gives no finite number.
  const Case cases[] = {
      {"Step(0.5, 0.5)", 1.0},
      {"Step(0.5, 0.4999)", 0.0},
      {"Pulse(0, 1, 1)", 1.0},
      {"Pulse(0, 1, 1.0001)", 0.0},
      {"Pulse(0, 1, 0)", 1.0},
      {"Pulse(0, 1, -0.0001)", 0.0},
      {"Clamp(2, 1, 1.5)", 2.0},
      {"Clamp(2, 1, 2)", 1.0},
      {"Clamp(2, 1, 50)", 1.0},
      {"Clamp(0, 1, 0.25)", 0.25},
      {"Clamp(0, 1, -3)", 0.0},
      {"SmoothStep(1, 3, 2)", 0.5},
      {"SmoothStep(1, 3, 0.5)", 0.0},
      {"SmoothStep(1, 3, 3)", 1.0},
      {"SmoothStep(0, 4, 1)", 0.15625},
      {"SmoothStep(2, 2, 2)", 1.0},
      {"BoxStep(0, 4, 1)", 0.25},
      {"BoxStep(0, 4, 9)", 1.0},
      {"BoxStep(0, 4, -9)", 0.0},
      {"BoxStep(1, 1, 1)", 0.0},
      {"BoxStep(1, 1, 2)", 1.0},
      {"Modulo(-1, 3)", 2.0},
      {"Modulo(7, 3)", 1.0},
      {"Modulo(5, 0)", 0.0},
      {"Modulo(-7.5, 2)", 0.5},
      {"Modulo(7, -3)", 1.0},
      {"Modulo(6, 3)", 0.0},
      {"GammaCorrect(2, 0.25)", 0.5},
      {"GammaCorrect(0, 2)", 0.0},
      {"GammaCorrect(0, 0.5)", 0.0},
      {"Bias(0.5, 0.3)", 0.3},
      {"Bias(0.25, 0.5)", 0.25},
      {"Bias(-1, 0.5)", 0.0},
      {"Gain(0.5, 0.3)", 0.3},
      {"Gain(0.5, 0.8)", 0.8},
      {"Gain(0.75, 0.25)", 0.125},
      {"Gain(0.75, 0.75)", 0.875},
      {"Gain(1, 0.3)", 0.0},
      {"Gain(2, 0.3)", 0.0},
      {"Mix(1, 3, 0.25)", 1.5},
      {"Mix(2, 2, 1e30)", 2.0},
  };
  // All calls go into one script, with case i writing out[i], so the position in the array is what
  // links a result to its expected value.
  std::string body = "test() {\n  out = new(array, " + std::to_string(std::size(cases)) + ");\n";
  for (size_t i = 0; i < std::size(cases); ++i)
    body += "  out[" + std::to_string(i) + "] = " + cases[i].call + ";\n";
  const std::vector<double> v = Run(body + "}\n");
  // Has to hold before the loop, which indexes cases by the length of the result.
  ASSERT_EQ(v.size(), std::size(cases));
  // Arguments and results pass through floats, so 0.3 comes back about 1e-8 off and an exact
  // comparison would fail.
  for (size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], cases[i].expected, 1e-6) << cases[i].call;
}

// The decimals show that Step returns a real even for 0 and 1, while a mixed or text pair given to
// Mix prints the long 0. In the colour lines, a saturation of 0.0005 counts as grey, and (0.5,
// 0.5, 0.4998) has a saturation of 0.0004, so hue and saturation are 0 and the value is the
// smallest component, 0.4998.
TEST_F(ColourFunctionsTest, ResultsAreRealsAndMixTakesOnlyPairs) {
  Expect(R"(
test() {
  println(Step(1, 2), " ", Modulo(7, 3), " ", Gain(0.5, 0.25));    // expect: 1.000000 1.000000 0.250000
  println(Mix(vector(0, 2, 4), vector(2, 2, 0), 0.5));              // expect: [1.000000,2.000000,2.000000]
  println(Mix(1, vector(1, 2, 3), 0.5), Mix("a", "b", 0.5));        // expect: 00
  try { Mix(1, 2, vector(1, 1, 1)); } catch (ExBadType) { println("t"); } // expect: t
  try { Step(1); } catch (ExToLessParameter) { println("count"); }  // expect: count
  println(HSVtoRGB(vector(0, 0.0005, 0.7)));                        // expect: [0.700000,0.700000,0.700000]
  println(RGBtoHSV(vector(0.5, 0.5, 0.4998)));                      // expect: [0.000000,0.000000,0.499800]
  println(RGBtoHSV(vector(-1, -2, 0)), HSVtoRGB(vector(1, 1, 1)));  // expect: [0.000000,0.000000,0.000000][1.000000,0.000000,0.000000]
}
)");
}

// 1,000 random colours each way, against Python's colorsys; grey and
// saturations below 0.001 follow the rule of our conversion.
TEST_F(ColourFunctionsTest, ConversionsAgreeWithPythonsColorsys) {
  // Each round fills twelve slots: the RGB input, its HSV result, the HSV input and its RGB
  // result. Random colours would seldom be nearly grey, so every 50th RGB colour gets a spread of
  // 0.0005 and every 70th HSV colour a saturation of 0.0005, both under the 0.001 limit.
  const std::vector<double> v = Run(R"(
test() {
  var r = new(Random), i, c, d;
  out = new(array, 12000);
  for (i = 0; i < 1000; i++) {
    c = vector(r->Get01(), r->Get01(), r->Get01());
    if (i % 50 == 0) c = vector(c.x, c.x, c.x * 0.9995);
    d = vector(r->Get01(), r->Get01(), r->Get01());
    if (i % 70 == 0) d = vector(d.x, 0.0005, d.z);
    var h = RGBtoHSV(c), g = HSVtoRGB(d);
    out[i * 12] = c.x; out[i * 12 + 1] = c.y; out[i * 12 + 2] = c.z;
    out[i * 12 + 3] = h.x; out[i * 12 + 4] = h.y; out[i * 12 + 5] = h.z;
    out[i * 12 + 6] = d.x; out[i * 12 + 7] = d.y; out[i * 12 + 8] = d.z;
    out[i * 12 + 9] = g.x; out[i * 12 + 10] = g.y; out[i * 12 + 11] = g.z;
  }
}
)");
  ASSERT_EQ(v.size(), 12000u);
  std::string input;
  char line[200];
  for (size_t i = 0; i < 1000; ++i) {
    const double* row = &v[i * 12];
    // Nine significant digits are enough to bring a float back exactly, so Python starts from the
    // same inputs as the script. Slots 3 to 5 and 9 to 11 are results and are left out.
    std::snprintf(line, sizeof line, "%.9g %.9g %.9g %.9g %.9g %.9g\n", row[0], row[1], row[2],
                  row[6], row[7], row[8]);
    input += line;
  }
  // The grey rules are applied before colorsys is called, since colorsys has no such threshold.
  // repr prints each double in full, so no precision is lost on the way back.
  const test::PythonResult python = test::RunPythonScript(R"(
import colorsys, sys
for line in sys.stdin:
    r, g, b, h, s, v = map(float, line.split())
    top, low = max(r, g, b), min(r, g, b)
    if top <= 0:
        hsv = (0.0, 0.0, 0.0)
    elif 1 - low / top < 0.001:
        hsv = (0.0, 0.0, low)
    else:
        hsv = colorsys.rgb_to_hsv(r, g, b)
    rgb = (v, v, v) if s < 0.001 else colorsys.hsv_to_rgb(h, s, v)
    print(*(repr(x) for x in hsv + rgb))
)",
                                                          input);
  ASSERT_TRUE(python.ran) << python.problem;
  std::istringstream in(python.output);
  int32_t compared = 0;
  for (size_t i = 0; i < 1000; ++i) {
    const double* row = &v[i * 12];
    // Picked in the order Python prints them: hue, saturation, value, then red, green, blue.
    const double ours[6] = {row[3], row[4], row[5], row[9], row[10], row[11]};
    for (int k = 0; k < 6; ++k) {
      double expected = 0;
      // Output that ends early or holds something other than a number stops the test here, instead
      // of being compared as 0.
      ASSERT_TRUE(in >> expected) << i;
      // A hue just below 1 and one of 0 are the same colour.
      double difference = std::abs(ours[k] - expected);
      // Hue is a circle of length 1, so the shorter way round counts: 0.9999999 against 0 differs
      // by 1e-7. The other components have no such wrap.
      if (k == 0) difference = std::min(difference, 1.0 - difference);
      EXPECT_LT(difference, 1e-6) << "colour " << i << " component " << k;
      ++compared;
    }
  }
  // 1000 colours with six components each.
  EXPECT_EQ(compared, 6000);
}

}  // namespace colour_functions_test
}  // namespace
}  // namespace vorlan
