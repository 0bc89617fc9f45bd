/*
 * Checks each falloff function at the centre, the radius and halfway, then the sign of the first
 * wave function around its first negative stretch.
 */
#include "geometry/magnet/magnet_falloff.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorlan {
namespace {
namespace magnet_falloff_test {

TEST(MagnetFalloffTest, CentreRadiusAndMiddleOfEveryFunction) {
  struct Case {
    int32_t function;
    double atCentre, atRadius, atHalf;
  };
  // The needle, for example, gives 0.1725 / 0.15 - 0.15 = 1 at the centre and 0.1725 / 1.15 - 0.15
  // = 0 at the radius. The 99 stands for a number outside the enum.
  const Case cases[] = {
      {MAGNET_CONSTANT, 1, 1, 1},
      {MAGNET_LINEAR, 1, 0, 0.5},
      {MAGNET_PARABOLA, 1, 0, 0.75},
      {MAGNET_BELL, 1 - 0.049787068, 0, std::exp(-0.75) - 0.049787068},
      {MAGNET_CIRCLE, 1, 0, std::sqrt(0.75)},
      {MAGNET_NEEDLE, 1, 0, 0.1725 / 0.65 - 0.15},
      {MAGNET_WAVE1, 1, std::cos(6.5 * M_PI), std::cos(3.25 * M_PI)},
      {MAGNET_WAVE2, 1, 0, std::cos(4 * M_PI) * 0.5},
      {99, 1, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(MagnetFalloff(0, c.function), c.atCentre, 1e-7) << c.function;
    EXPECT_NEAR(MagnetFalloff(1, c.function), c.atRadius, 1e-7) << c.function;
    EXPECT_NEAR(MagnetFalloff(0.5, c.function), c.atHalf, 1e-7) << c.function;
    // Symmetric about the grabbed point.
    EXPECT_DOUBLE_EQ(MagnetFalloff(-0.3, c.function), MagnetFalloff(0.3, c.function));
  }
  EXPECT_EQ(MagnetFalloff(1.5, MAGNET_CIRCLE), 0.0);
}

// A ring between 1/13 and 3/13 of the radius moves against the mouse.
TEST(MagnetFalloffTest, WaveOneIsNegativeOnlyOnItsFirstRing) {
  // The cosine's angle runs from pi / 2 to 3 pi / 2 here; i leaves out 0 and 100, where the cosine
  // is zero.
  for (int32_t i = 1; i < 100; ++i) {
    const double x = 1.0 / 13 + (2.0 / 13) * i / 100;
    EXPECT_LT(MagnetFalloff(x, MAGNET_WAVE1), 0.0) << x;
  }
  for (double x : {0.0, 1.0 / 13 - 1e-6, 3.0 / 13 + 1e-6, 4.0 / 13}) {
    EXPECT_GT(MagnetFalloff(x, MAGNET_WAVE1), 0.0) << x;
  }
}

}  // namespace magnet_falloff_test
}  // namespace
}  // namespace vorlan
