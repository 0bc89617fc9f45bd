// The noise and turbulence channel shaders: how their footprints fade them.
#include "materials/shaders/noise_shader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "materials/shaders/channel_shader_test_support.h"

namespace vorlan {
namespace {
namespace noise_shader_test {

using test::LiveChannelShader;

// White to black: the red component is 1 - t, t = 0.5 + amplitude.
float Amplitude(LiveChannelShader& shader, float u, float v, float du, float dv) {
  return 0.5f - shader.Sample(u, v, du, dv).x;
}

TEST(NoiseShaderTest, FootprintsUpTo0_012LeaveItAndLargerOnesFadeIt) {
  LiveChannelShader shader(kNoiseShaderId);
  int32_t varied = 0;
  for (int32_t i = 0; i < 20; ++i) {
    for (int32_t j = 0; j < 20; ++j) {
      const float u = i / 20.0f + 0.013f, v = j / 20.0f + 0.007f;
      const float full = Amplitude(shader, u, v, 0.0f, 0.0f);
      EXPECT_EQ(Amplitude(shader, u, v, 0.006f, 0.006f), full);
      EXPECT_EQ(Amplitude(shader, u, v, 0.012f, 0.0f), full);
      EXPECT_NEAR(Amplitude(shader, u, v, 0.012f, 0.012f), 0.5f * full, 1e-6f);
      EXPECT_NEAR(Amplitude(shader, u, v, 0.0f, 0.12f), 0.1f * full, 1e-6f);
      varied += std::fabs(full) > 0.05f ? 1 : 0;
    }
  }
  EXPECT_GT(varied, 100);
}

// A footprint of 0.047 leaves one octave, 0.094 half of it; Steps caps the
// octaves of smaller footprints.
TEST(TurbulenceShaderTest, StepsAndFootprintLimitTheOctaves) {
  LiveChannelShader shader(kTurbulenceShaderId);
  ASSERT_TRUE(shader.registered);
  int32_t more = 0;
  for (int32_t i = 0; i < 20; ++i) {
    for (int32_t j = 0; j < 20; ++j) {
      const float u = i / 20.0f + 0.011f, v = j / 20.0f + 0.003f;
      shader.values[8] = 1.0f;
      const float single = Amplitude(shader, u, v, 0.0f, 0.0f);
      EXPECT_EQ(Amplitude(shader, u, v, 0.001f, 0.001f), single);
      shader.values[8] = 8.0f;
      EXPECT_NEAR(Amplitude(shader, u, v, 0.047f, 0.0f), single, 1e-6f);
      for (float sum : {0.06f, 0.094f, 0.5f}) {
        EXPECT_NEAR(Amplitude(shader, u, v, 0.5f * sum, 0.5f * sum), single * 0.047f / sum, 1e-6f)
            << sum;
      }
      more += std::fabs(Amplitude(shader, u, v, 0.0f, 0.0f) - single) > 1e-3f ? 1 : 0;
    }
  }
  EXPECT_GT(more, 300) << "a zero footprint takes all eight steps";
}

}  // namespace noise_shader_test
}  // namespace
}  // namespace vorlan
