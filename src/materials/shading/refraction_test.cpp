/*
 * Checks the reflectance against a separate computation and the bend against cases worked by hand.
 * The first test sends its angles to a Python script and reads one value back for each, in the
 * same order, so it fails if the script did not run. The other tests cover the limits: head-on
 * light, total reflection, equal media and NaN.
 */
#include "materials/shading/refraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "python_script.h"

namespace vorlan {
namespace {
namespace refraction_test {

// The exact equations for unpolarised light, written from the two polarisations.
constexpr const char* kExactFresnel = R"(
import math, sys
n1, n2 = 1.0, 1.5
for line in sys.stdin:
    i = math.radians(float(line))
    t = math.asin(n1 / n2 * math.sin(i))
    rs = ((n1 * math.cos(i) - n2 * math.cos(t)) / (n1 * math.cos(i) + n2 * math.cos(t))) ** 2
    rp = ((n1 * math.cos(t) - n2 * math.cos(i)) / (n1 * math.cos(t) + n2 * math.cos(i))) ** 2
    print("%.17g" % ((rs + rp) / 2))
)";

// A unit vector in the x-z plane, tilted from +z by the angle, so a normal of (0, 0, -1) faces it
// and (0, 0, 1) points along with it.
DVector Incoming(double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  DVector d;
  d.Set(std::sin(a), 0.0, std::cos(a));
  return d;
}

TEST(Fresnel, AgreesWithTheExactEquationsFromAirIntoGlass) {
  const double angles[] = {0.0, 30.0, 60.0, 80.0};
  std::ostringstream input;
  for (double a : angles) input << a << "\n";
  const test::PythonResult exact = test::RunPythonScript(kExactFresnel, input.str());
  ASSERT_TRUE(exact.ran) << exact.problem;
  std::istringstream values(exact.output);
  const Vector normal(0.0f, 0.0f, -1.0f);
  for (double a : angles) {
    double expected = 0.0;
    ASSERT_TRUE(values >> expected);
    EXPECT_NEAR(Fresnel(Incoming(a), normal, 1.0, 1.5), expected, 1e-6) << a << " degrees";
  }
}

TEST(Fresnel, NormalIncidenceTotalReflectionAndEitherNormalSide) {
  // Head-on, the share is ((1.5 - 1) / (1.5 + 1)) squared, or 0.04, whichever medium comes first.
  EXPECT_NEAR(Fresnel(Incoming(0.0), Vector(0, 0, -1), 1.0, 1.5), 0.04, 1e-12);
  EXPECT_NEAR(Fresnel(Incoming(0.0), Vector(0, 0, 1), 1.0, 1.5), 0.04, 1e-12);
  EXPECT_NEAR(Fresnel(Incoming(0.0), Vector(0, 0, 1), 1.5, 1.0), 0.04, 1e-12);
  // Beyond the critical angle of glass (41.8 degrees) everything is reflected.
  EXPECT_EQ(Fresnel(Incoming(45.0), Vector(0, 0, 1), 1.5, 1.0), 1.0);
  EXPECT_LT(Fresnel(Incoming(40.0), Vector(0, 0, 1), 1.5, 1.0), 1.0);
  // Equal media at a grazing angle: no division by zero.
  DVector along;
  along.Set(1.0, 0.0, 0.0);
  EXPECT_EQ(Fresnel(along, Vector(0, 0, 1), 1.0, 1.0), 1.0);
  EXPECT_NEAR(Fresnel(Incoming(30.0), Vector(0, 0, 1), 1.0, 1.0), 0.0, 1e-12);
}

TEST(BendDirection, KeepsTheDirectionUnderTotalInternalReflection) {
  DVector d = Incoming(60.0), n;
  n.Set(0.0, 0.0, 1.0);
  const DVector before = d;
  // The squared sine of 60 degrees is 0.75, so k is 1 - 2.25 * 0.75 = -0.6875 and the bend is
  // refused.
  EXPECT_EQ(BendDirection(d, n, 1.5), 0);
  EXPECT_EQ(d.x, before.x);
  EXPECT_EQ(d.z, before.z);
  Vector f(0.5f, 0.0f, std::sqrt(0.75f));
  EXPECT_EQ(BendDirection(f, Vector(0, 0, -1), 1.0f / 1.5f), 1);
  // The normal has no x part, so x is only scaled by eta: 0.5 / 1.5, about 0.333.
  EXPECT_NEAR(f.x, 0.5f / 1.5f, 1e-6f);
  Vector nan(std::nanf(""), 0.0f, 1.0f);
  EXPECT_EQ(BendDirection(nan, Vector(0, 0, -1), 0.5f), 0);
}

}  // namespace refraction_test
}  // namespace
}  // namespace vorlan
