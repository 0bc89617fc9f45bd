// The galaxy channel shader: its centre, its rim, the octaves its footprint
// leaves the arms, and arms 0.
#include "materials/shaders/galaxy_shader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "materials/shaders/channel_shader_test_support.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace galaxy_shader_test {

using test::LiveChannelShader;

TEST(GalaxyShaderTest, CentreIsTheColourAndTheRimIsBlack) {
  LiveChannelShader shader(kGalaxyShaderId);
  shader.values[0] = 0.3f;
  shader.values[1] = 0.6f;
  shader.values[2] = 0.9f;
  const Vector centre = shader.Sample(0.5f, 0.5f, 0.01f, 0.02f);
  EXPECT_EQ(centre.x, 0.3f);
  EXPECT_EQ(centre.y, 0.6f);
  EXPECT_EQ(centre.z, 0.9f);
  // Radius 5 and more in the scaled plane, 0.625 in the square: the corners too.
  const struct {
    float u, v;
  } kRim[] = {{0.0f, 0.0f},
              {1.0f, 0.0f},
              {0.0f, 1.0f},
              {1.0f, 1.0f},
              {0.5f + 0.625f, 0.5f},
              {0.5f, 0.5f - 0.625f},
              {0.5f + 0.45f, 0.5f + 0.45f},
              {-3.0f, 0.5f}};
  for (const auto& p : kRim) {
    test::ExpectVectorNear(shader.Sample(p.u, p.v), 0.0f, 0.0f, 0.0f, 0.0f);
  }
  // Inside the disc the defaults give a white galaxy: grey, bright somewhere.
  float brightest = 0.0f;
  for (int32_t i = 0; i < 32; ++i) {
    const Vector c = shader.Sample(0.3f + i * 0.0125f, 0.45f);
    EXPECT_FLOAT_EQ(c.x / 0.3f, c.z / 0.9f);
    brightest = std::fmax(brightest, c.x / 0.3f);
  }
  EXPECT_GT(brightest, 0.5f);
}

// The arms take 0.038 / footprint octaves, at most 4: a zero footprint and one
// of 0.0095 give all four; larger ones fewer, the last one fractional (half an
// octave is half the first, one and a half lie halfway between one and two).
TEST(GalaxyShaderTest, FootprintLeavesTheArmsFourOctavesOrFewer) {
  LiveChannelShader shader(kGalaxyShaderId);
  int32_t lit = 0, fewer = 0;
  for (int32_t i = 0; i < 24; ++i) {
    for (int32_t j = 0; j < 24; ++j) {
      const float u = 0.2013f + i * 0.025f, v = 0.2007f + j * 0.025f;
      auto at = [&](float footprint) {
        return shader.Sample(u, v, footprint * 0.25f, footprint * 0.75f).x;
      };
      const float zero = at(0.0f), one = at(0.038f), two = at(0.019f);
      EXPECT_NEAR(at(0.0095f), zero, 1e-6f) << u << "," << v;
      EXPECT_NEAR(at(0.005f), zero, 1e-6f) << u << "," << v;
      EXPECT_NEAR(at(0.076f), 0.5f * one, 1e-6f) << u << "," << v;
      EXPECT_NEAR(at(0.038f / 1.5f), 0.5f * (one + two), 1e-5f) << u << "," << v;
      lit += zero > 0.0f ? 1 : 0;
      fewer += std::fabs(zero - two) > 1e-4f ? 1 : 0;
    }
  }
  EXPECT_GT(lit, 300);
  EXPECT_GT(fewer, 100) << "two octaves differ from four";
}

// With arms 0 the arm profile is the lattice at 0 for every point, so whatever
// the angle, four octaves give 1 + 1/2 + 1/4 + 1/8 of one octave: the same
// ratio everywhere. With arms the ratio changes from point to point.
TEST(GalaxyShaderTest, ArmsZeroMakeTheArmProfileTheSameAtEveryAngle) {
  LiveChannelShader shader(kGalaxyShaderId);
  float low = 1e9f, high = 0.0f;
  for (int32_t k = 0; k < 48; ++k) {
    const float angle = 0.13f * float(k), radius = 0.05f + 0.005f * float(k);
    const float u = 0.5f + radius * std::cos(angle), v = 0.5f + radius * std::sin(angle);
    shader.values[4] = 0.0f;
    const float one = shader.Sample(u, v, 0.038f, 0.0f).x;
    ASSERT_GT(one, 0.0f);
    EXPECT_NEAR(shader.Sample(u, v).x / one, 1.875f, 1e-5f) << k;
    shader.values[4] = 8.0f;
    const float armOne = shader.Sample(u, v, 0.038f, 0.0f).x;
    if (armOne == 0.0f) continue;
    const float ratio = shader.Sample(u, v).x / armOne;
    low = std::fmin(low, ratio);
    high = std::fmax(high, ratio);
  }
  EXPECT_GT(high - low, 0.2f);
}

}  // namespace galaxy_shader_test
}  // namespace
}  // namespace vorlan
