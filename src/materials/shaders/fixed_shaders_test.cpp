// The five channel shaders without parameters: their words, the rings' profile
// against Python, sparkle, rings and the bands at known places.
#include "materials/shaders/fixed_shaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "materials/noise/gradient_noise.h"
#include "materials/shaders/channel_shader_test_support.h"
#include "python_script.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace fixed_shaders_test {

using test::LiveChannelShader;

constexpr int32_t kFixed[] = {kSparkleShaderId, kRingsShaderId, kGrainShaderId, kBlueBandsShaderId,
                              kTealBandsShaderId};

TEST(FixedShadersTest, NothingToSizeFillOrEdit) {
  for (int32_t id : kFixed) {
    LiveChannelShader shader(id);
    ASSERT_TRUE(shader.registered) << id;
    float block[3] = {7.0f, 8.0f, 9.0f};
    ShaderData data;
    data.values = block;
    data.count = 3;
    EXPECT_EQ(shader.table.DataSize(&data, &shader.call), 0) << id;
    shader.table.Defaults(&data, &shader.call);
    EXPECT_EQ(block[0] + block[1] + block[2], 24.0f) << id;
    // No dialog opens: a modal one would never return here.
    EXPECT_EQ(shader.table.Edit(&data, &shader.call), 0) << id;
    EXPECT_EQ(shader.table.Edit(nullptr, nullptr), 0) << id;
  }
}

// The integral of the density from 0 to x, in exact fractions from the table
// as written: each band adds its density times the part of it below x.
TEST(FixedShadersTest, RingProfileIntegralAgreesWithPython) {
  const char* script = R"PY(
import sys
from fractions import Fraction as F
bands = [('0.186', '0.021', '0.10'), ('0.207', '0.048', '0.25'), ('0.255', '0.071', '0.65'),
         ('0.339', '0.040', '0.60'), ('0.389', '0.0014', '0.15'), ('0.460', '0.022', '0.05')]
for line in sys.stdin:
    x = F(line.strip())
    total = F(0)
    for s, w, d in bands:
        s, w, d = F(s), F(w), F(d)
        total += d * max(F(0), min(x, s + w) - s)
    print('%.12f' % float(total))
)PY";
  const float xs[] = {-1.0f, 0.0f,    0.1f, 0.186f, 0.19f,  0.207f, 0.23f,   0.3f, 0.339f,
                      0.37f, 0.3895f, 0.4f, 0.47f,  0.482f, 0.5f,   0.7071f, 3.0f};
  std::ostringstream input;
  input.precision(9);
  for (float x : xs) input << double(x) << '\n';
  const test::PythonResult py = test::RunPythonScript(script, input.str());
  ASSERT_TRUE(py.ran) << py.problem;
  std::istringstream out(py.output);
  for (float x : xs) {
    double expected = 0;
    ASSERT_TRUE(out >> expected);
    EXPECT_NEAR(RingProfileIntegral(x), expected, 1e-7) << x;
  }
}

TEST(FixedShadersTest, RingsAreBlackInsideTheFirstBandAndBeyondTheDisc) {
  LiveChannelShader shader(kRingsShaderId);
  const struct {
    float r, footprint;
  } kBlack[] = {{0.0f, 0.0f},    {0.1f, 0.0f},   {0.1858f, 0.0f}, {0.15f, 0.03f},
                {0.5002f, 0.0f}, {0.53f, 0.02f}, {0.7f, 0.1f},    {0.0f, 0.1f}};
  for (const auto& c : kBlack) {
    for (float angle : {0.0f, 1.0f, 2.5f, 4.0f}) {
      const Vector got = shader.Sample(0.5f + c.r * std::cos(angle), 0.5f + c.r * std::sin(angle),
                                       c.footprint, 0.0f);
      EXPECT_EQ(got.x + got.y + got.z, 0.0f) << c.r << " " << c.footprint;
    }
  }
  // Inside a band a small footprint gives the band's density in tan.
  const Vector third = shader.Sample(0.5f + 0.29f, 0.5f, 0.001f, 0.0005f);
  test::ExpectVectorNear(third, 0.65f * 0.73f, 0.65f * 0.598f, 0.65f * 0.266f, 1e-5f);
  // A footprint over the border of two bands gives their mean.
  const Vector mean = shader.Sample(0.5f, 0.5f + 0.255f, 0.0f, 0.01f);
  const float m = (0.25f + 0.65f) / 2.0f;
  test::ExpectVectorNear(mean, m * 0.73f, m * 0.598f, m * 0.266f, 1e-5f);
}

TEST(FixedShadersTest, SparkleIsLitOnlyWhereTheNoiseIsAboveItsThreshold) {
  LiveChannelShader shader(kSparkleShaderId);
  int32_t lit = 0;
  for (int32_t i = 0; i < 100; ++i) {
    for (int32_t j = 0; j < 100; ++j) {
      const float u = 0.0123f * float(i), v = 0.0097f * float(j);
      const Vector c = shader.Sample(u, v);
      ASSERT_TRUE(c.x == c.y && c.y == c.z);
      const float x = 1000.0f * u, y = 1000.0f * v;
      if ((GradientNoise(x, y, 0.0f) + 1.0f) / 2.0f <= 0.6f) {
        EXPECT_EQ(c.x, 0.0f) << u << "," << v;
      } else {
        EXPECT_FLOAT_EQ(c.x, (GradientNoise(y, x, 0.0f) + 1.0f) / 2.0f) << u << "," << v;
        ++lit;
      }
    }
  }
  EXPECT_GT(lit, 100);
}

// The variance of the blue component along 200 steps of a unit line, summed
// over 20 lines: across u at fixed v when alongU, else across v at fixed u.
double LineVariance(LiveChannelShader& shader, bool alongU) {
  double sum = 0;
  for (int32_t k = 0; k < 20; ++k) {
    double s = 0, s2 = 0;
    for (int32_t i = 0; i < 200; ++i) {
      const float across = 0.05f * float(k) + 0.01f, along = float(i) / 200.0f;
      const float b = alongU ? shader.Sample(along, across).z : shader.Sample(across, along).z;
      s += b;
      s2 += double(b) * b;
    }
    sum += s2 / 200.0 - (s / 200.0) * (s / 200.0);
  }
  return sum;
}

// The colour is one band value mapped between two ends, and the bands run along
// u: along v the colour varies far more than along u.
TEST(FixedShadersTest, BandsVaryAlongVAndHardlyAlongU) {
  const struct {
    int32_t id;
    Vector low, high;  // the colours at band values 0 and 1
  } kCases[] = {
      {kGrainShaderId, Vector(0.6f * 0.73f, 0.6f * 0.598f, 0.6f * 0.266f),
       Vector(0.73f, 0.598f, 0.266f)},
      {kBlueBandsShaderId, Vector(0.0f, 0.14f, 0.28f), Vector(0.0f, 0.2f, 0.4f)},
      {kTealBandsShaderId, Vector(0.0f, 0.2375f, 0.2375f), Vector(0.0f, 0.25f, 0.25f)},
  };
  for (const auto& c : kCases) {
    LiveChannelShader shader(c.id);
    const float span = c.high.z - c.low.z;
    for (int32_t i = 0; i < 40; ++i) {
      for (int32_t j = 0; j < 40; ++j) {
        for (float footprint : {0.0f, 0.004f}) {
          const Vector here = shader.Sample(i / 40.0f, j / 40.0f, footprint, footprint);
          const float b = (here.z - c.low.z) / span;
          EXPECT_NEAR(here.x, c.low.x + b * (c.high.x - c.low.x), 1e-5f) << c.id;
          EXPECT_NEAR(here.y, c.low.y + b * (c.high.y - c.low.y), 1e-5f) << c.id;
          EXPECT_GE(b, -1e-5f) << c.id;
        }
      }
    }
    EXPECT_GT(LineVariance(shader, false), 10.0 * LineVariance(shader, true)) << c.id;
  }
}

}  // namespace fixed_shaders_test
}  // namespace
}  // namespace vorlan
