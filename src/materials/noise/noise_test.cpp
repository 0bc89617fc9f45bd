/*
 * Checks the noise, spline and fire colour functions against values known beforehand, against each
 * other and against sums written out by hand, then with NaN, infinite and huge arguments and from
 * several threads. The noise tables and the 3D lattice belong to the whole process, so the tests
 * share them. The test that builds the 3D lattice also frees it at its start and end, which leaves
 * the others here on the 2D lattice.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "materials/noise/catmull_rom.h"
#include "materials/noise/fire_color.h"
#include "materials/noise/fractal_noise.h"
#include "materials/noise/gradient_noise.h"
#include "materials/noise/lattice_noise.h"
#include "materials/noise/octave_weights.h"
#include "platform/math/vector.h"

namespace vorlan {
namespace {
namespace noise_test {

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::nanf("");

// At a lattice point the corner that takes the full weight has offset 0, so the result is exactly
// 0. x = -1 covers the negative path: cell 1022 with fraction 1, where the upper corner, 1023, is
// the one with offset 0.
TEST(GradientNoiseTest, ZeroAtLatticePointsIncludingNegativeOnes) {
  for (float x : {0.0f, 1.0f, 7.0f, -1.0f, -3.0f, 1023.0f, 1024.0f, -2048.0f}) {
    for (float y : {1.0f, -2.0f, 5.0f}) {
      EXPECT_EQ(GradientNoise(x, y, -4.0f), 0.0f) << x << ' ' << y;
      EXPECT_EQ(GradientNoise(x, y, 0.0f), 0.0f) << x << ' ' << y;
    }
    EXPECT_EQ(GradientNoise(x, 0.0f, 0.0f), 0.0f) << x;
  }
}

TEST(GradientNoiseTest, PlaneAndLineUseTheLowerForms) {
  // Guards against equalities that hold only because both sides are 0.
  bool nonZero = false;
  for (float x : {0.3f, -7.25f, 100.7f, 4000.1f}) {
    EXPECT_EQ(GradientNoise(x, 0.0f, 0.0f), GradientNoise1D(x));
    EXPECT_EQ(GradientNoise(x, 2.6f, 0.0f), GradientNoise2D(x, 2.6f));
    EXPECT_NE(GradientNoise(x, 2.6f, 0.5f), GradientNoise2D(x, 2.6f));
    nonZero |= GradientNoise1D(x) != 0.0f;
  }
  EXPECT_TRUE(nonZero);
}

TEST(GradientNoiseTest, PeriodicNoiseRepeatsWithItsPeriod) {
  // x * 512 is dyadic: the shifted point falls on the same table cell exactly.
  const float x = 0.3759765625f;
  // x * 1024 / 2 is 192.5 and the shifted point 1216.5, which is cell 192 again with fraction 0.5.
  EXPECT_EQ(PeriodicNoise(x + 2.0f, 0.3f, 0.7f, 2.0f, 3.0f, 5.0f),
            PeriodicNoise(x, 0.3f, 0.7f, 2.0f, 3.0f, 5.0f));
  for (float v : {0.13f, 0.77f, 1.9f}) {
    // The scaling multiplies the rounding of v + 3 by 1024 / 3, about 341, so only near equality
    // can be asked.
    EXPECT_NEAR(PeriodicNoise(v + 3.0f, v, 0.2f, 3.0f, 7.0f, 9.0f),
                PeriodicNoise(v, v, 0.2f, 3.0f, 7.0f, 9.0f), 1e-3);
    EXPECT_NEAR(PeriodicNoise(v, v + 7.0f, 0.2f, 3.0f, 7.0f, 9.0f),
                PeriodicNoise(v, v, 0.2f, 3.0f, 7.0f, 9.0f), 1e-3);
  }
}

TEST(FractalNoiseTest, FractionalCountFadesTheLastOctaveIn) {
  const float x = 0.37f, y = 1.21f, z = 2.9f;
  const float n0 = GradientNoise(x, y, z);
  const float n1 = GradientNoise(2 * x, 2 * y, 2 * z);
  const float n2 = GradientNoise(4 * x, 4 * y, 4 * z);
  EXPECT_EQ(FractalNoise(x, y, z, 0.0f, 0), 0.0f);
  EXPECT_EQ(FractalNoise(x, y, z, -3.0f, 0), 0.0f);
  EXPECT_FLOAT_EQ(FractalNoise(x, y, z, 2.5f, 0), n0 + 0.5f * n1 + 0.25f * 0.5f * n2);
  EXPECT_FLOAT_EQ(FractalNoise(x, y, z, 2.5f, 1),
                  std::fabs(n0) + 0.5f * std::fabs(n1) + 0.25f * std::fabs(0.5f * n2));
}

TEST(FractalNoiseTest, WeightedSumsStopAtTheEndOfTheirTable) {
  OctaveWeights w;
  InitOctaveWeights(&w, 2, 2.0f, 1.0f);
  EXPECT_EQ(w.n, 2);
  EXPECT_FLOAT_EQ(w.weights[0], 1.0f);
  EXPECT_FLOAT_EQ(w.weights[1], 0.5f);
  EXPECT_FLOAT_EQ(w.weights[2], 0.25f);
  // Garbage beyond the table must not be read.
  for (int i = 3; i <= OctaveWeights::kMaxCount; ++i) w.weights[i] = kNaN;
  const float x = 0.4f, y = 0.9f, z = 1.3f;
  const float three = WeightedFractalNoise(&w, x, y, z, 3.0f);
  // A weight read past the third would bring in NaN, which equals nothing, and fail this.
  EXPECT_EQ(WeightedFractalNoise(&w, x, y, z, 40.0f), three);
  EXPECT_FLOAT_EQ(three, GradientNoise(x, y, z) + 0.5f * GradientNoise(2 * x, 2 * y, 2 * z) +
                             0.25f * GradientNoise(4 * x, 4 * y, 4 * z));
  EXPECT_EQ(WeightedLatticeNoise(&w, x, y, z, 40.0f), WeightedLatticeNoise(&w, x, y, z, 3.0f));
  // The ridged sum takes weights[k - 1], so its fourth octave is the last one, with weights[2].
  EXPECT_FALSE(std::isnan(RidgedMultifractal(&w, x, y, z, 40.0f, 1.0f, 2.0f)));

  OctaveWeights huge;
  InitOctaveWeights(&huge, 1000000, 2.0f, 0.5f);
  EXPECT_EQ(huge.n, OctaveWeights::kMaxCount);
}

TEST(FractalNoiseTest, RidgedMultifractalTakesTheWeightsFromTheSecondOctave) {
  OctaveWeights w;
  InitOctaveWeights(&w, 4, 2.0f, 0.8f);
  const float x = 0.31f, y = 0.52f, z = 0.73f, offset = 1.0f, gain = 2.0f;
  auto ridge = [&](float s) {
    const float r = offset - std::fabs(GradientNoise(s * x, s * y, s * z));
    return r * r;
  };
  const float s0 = ridge(1.0f);
  const float w1 = std::fmin(std::fmax(s0 * gain, 0.0f), 1.0f);
  const float s1 = ridge(2.0f) * w1;
  EXPECT_FLOAT_EQ(RidgedMultifractal(&w, x, y, z, 0.5f, offset, gain), 0.5f * s0);
  // weights[0] is 1 here; weights[1] would be about 0.57 and show an index shifted by one.
  EXPECT_FLOAT_EQ(RidgedMultifractal(&w, x, y, z, 2.0f, offset, gain), s0 + s1 * w.weights[0]);
}

TEST(LatticeNoiseTest, ThreeDimensionsOnlyOnceTheLatticeIsBuilt) {
  // Another test may have built the lattice already; the 2D fallback can be seen only without it.
  FreeLatticeNoise();
  const float x = 3.3f, y = -7.6f;
  EXPECT_EQ(LatticeNoise(x, y, 5.0f), LatticeNoise2D(x, y));
  EXPECT_EQ(FractalLatticeNoise(x, y, 5.0f, 3.0f, 0), FractalLatticeNoise2D(x, y, 3.0f, 0));
  ASSERT_EQ(InitLatticeNoise(), 1);
  EXPECT_EQ(InitLatticeNoise(), 1);
  EXPECT_NE(LatticeNoise(x, y, 5.3f), LatticeNoise2D(x, y));
  EXPECT_EQ(LatticeNoise(x, y, 0.0f), LatticeNoise2D(x, y));
  // Both lattices start with the same values.
  EXPECT_EQ(LatticeNoise(0.0f, 0.0f, 0.0f), LatticeNoise(0.0f, 0.0f, 64.0f * 5.0f));
  // Octaves sample at doubled points: the exact corner walk agrees with scaling.
  const float fx = 3.375f, fy = 1.625f, fz = 2.25f;
  EXPECT_FLOAT_EQ(FractalLatticeNoise(fx, fy, fz, 2.0f, 0),
                  LatticeNoise(fx, fy, fz) + 0.5f * LatticeNoise(2 * fx, 2 * fy, 2 * fz));
  EXPECT_FLOAT_EQ(FractalLatticeNoise2D(fx, fy, 1.5f, 1),
                  std::fabs(LatticeNoise2D(fx, fy)) +
                      0.5f * std::fabs(0.5f * LatticeNoise2D(2 * fx, 2 * fy)));
  FreeLatticeNoise();
}

// Interpolation weights lie in 0..1, so a value cannot leave the range of its corners. The run
// from -70 to 70 crosses the 64-wide wrap on both sides of 0.
TEST(LatticeNoiseTest, ValuesStayInRangeAndWrapEvery64) {
  for (float x = -70.0f; x < 70.0f; x += 1.37f) {
    const float v = LatticeNoise2D(x, 0.5f * x);
    EXPECT_GE(v, -1.0f);
    EXPECT_LE(v, 1.0f);
    EXPECT_NEAR(LatticeNoise2D(x + 64.0f, 0.5f * x), v, 1e-4);  // x + 64 rounds
  }
}

TEST(CatmullRomTest, PassesThroughTheTableAndHoldsItsEnds) {
  const Vector colors[5] = {{0, 0, 0}, {0.2f, 0.4f, 0.6f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vector out;
  // Five entries put x = 0.25 at position 4 * 0.25 = 1 with t = 0, where the spline returns the
  // entry itself.
  CatmullRomColor(&out, 0.25f, colors, 5);
  EXPECT_EQ(out.x, 0.2f);
  EXPECT_EQ(out.y, 0.4f);
  EXPECT_EQ(out.z, 0.6f);
  // For x = 0.25 below, the position is 0.5, so k = 0 and t = 0.5 with points 1, 1, 5, -2; c3 =
  // -7.5, c2 = 9.5 and c1 = 2 give ((-3.75 + 9.5) * 0.5 + 2) * 0.5 + 1 = 3.4375.
  const float values[3] = {1.0f, 5.0f, -2.0f};
  EXPECT_EQ(CatmullRomValue(-1.0f, values, 3), 1.0f);
  EXPECT_EQ(CatmullRomValue(kNaN, values, 3), 1.0f);
  EXPECT_EQ(CatmullRomValue(2.0f, values, 3), -2.0f);
  EXPECT_EQ(CatmullRomValue(0.5f, values, 3), 5.0f);
  // Midway between 1 and 5, pulled by the ends 1 (repeated) and -2.
  EXPECT_FLOAT_EQ(CatmullRomValue(0.25f, values, 3), 3.4375f);
  // A table of one entry and x just below 1 stay inside the table.
  EXPECT_EQ(CatmullRomValue(0.5f, values, 1), 1.0f);
  EXPECT_EQ(CatmullRomValue(0.99999994f, values, 3), CatmullRomValue(0.99999994f, values, 3));
}

// Positions are truncated: x = 0.5 gives 127.5 and so entry 127, 0.1 gives entry 25. 1.1 gives
// 280.5, past the ramp.
TEST(FireColorTest, RampValues) {
  struct Case {
    float x;
    float r, g, b;
  } cases[] = {
      {0.0f, 0, 0, 0},         {0.5f, 252, 180, 0}, {0.8f, 252, 252, 64}, {1.0f, 252, 252, 252},
      {-0.1f, 0, 0, 0},        {1.1f, 0, 0, 0},     {kNaN, 0, 0, 0},      {kInf, 0, 0, 0},
      {-kInf, 0, 0, 0},        {0.1f, 132, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting from 9 shows that black is written, not left over.
    Vector out(9, 9, 9);
    FireColor(&out, c.x);
    EXPECT_FLOAT_EQ(out.x, c.r / 255.0f) << c.x;
    EXPECT_FLOAT_EQ(out.y, c.g / 255.0f) << c.x;
    EXPECT_FLOAT_EQ(out.z, c.b / 255.0f) << c.x;
  }
}

// Octave counts of 1e9 and infinity must end at the loop limits. In FractalNoise 1e30 overflows to
// infinity after 29 doublings, and from there each octave adds 0, so the sum stays finite.
TEST(NoiseTest, HostileArgumentsReturnWithoutHanging) {
  OctaveWeights w;
  InitOctaveWeights(&w, 8, 2.0f, 1.0f);
  const float coordinates[] = {kNaN, kInf, -kInf, 1e30f, -1e30f, 3e9f, -2147483648.0f};
  for (float c : coordinates) {
    for (float octaves : {kNaN, 1e9f, kInf, 3.0f}) {
      const float results[] = {
          GradientNoise(c, 0.5f, 0.5f), GradientNoise(0.5f, c, 0.0f), GradientNoise1D(c),
          PeriodicNoise(c, 1, 1, 2, 2, 2), FractalNoise(c, 0.3f, 0.4f, octaves, 1),
          FractalNoise(0.3f, 0.2f, 0.1f, octaves, 0), WeightedFractalNoise(&w, c, 1, 2, octaves),
          RidgedMultifractal(&w, 0.2f, c, 0.4f, octaves, 1.0f, 2.0f), LatticeNoise(c, 1, 2),
          FractalLatticeNoise(1, c, 2, octaves, 0), WeightedLatticeNoise(&w, 1, 2, c, octaves)};
      for (float r : results) EXPECT_TRUE(std::isfinite(r) || std::isnan(octaves)) << c;
    }
    EXPECT_EQ(GradientNoise(c, c, c), std::isfinite(c) ? GradientNoise(c, c, c) : 0.0f);
  }
}

// First use from many threads at once builds each table once, completely.
TEST(NoiseTest, ConcurrentFirstUseGivesSingleThreadedValues) {
  constexpr int kThreads = 8, kPoints = 2000;
  // Sized before the threads start, and each thread appends to its own inner vector, so no lock is
  // needed.
  std::vector<std::vector<float>> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&results, t] {
      for (int i = 0; i < kPoints; ++i) {
        const float x = 0.173f * i, y = 0.071f * i;
        Vector fire;
        FireColor(&fire, float(i % 256) / 255.0f);
        results[t].push_back(GradientNoise(x, y, 0.3f));
        results[t].push_back(LatticeNoise2D(x, y));
        results[t].push_back(fire.y);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < kPoints; ++i) {
    const float x = 0.173f * i, y = 0.071f * i;
    Vector fire;
    FireColor(&fire, float(i % 256) / 255.0f);
    for (int t = 0; t < kThreads; ++t) {
      // Each point left three results in a row, hence 3 * i. Exact equality holds because both
      // sides run the same arithmetic on the same tables.
      ASSERT_EQ(results[t][3 * i], GradientNoise(x, y, 0.3f));
      ASSERT_EQ(results[t][3 * i + 1], LatticeNoise2D(x, y));
      ASSERT_EQ(results[t][3 * i + 2], fire.y);
    }
  }
}

}  // namespace noise_test
}  // namespace
}  // namespace vorlan
