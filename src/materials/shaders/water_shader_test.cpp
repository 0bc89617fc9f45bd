// The water channel shader: grey, still without a T-Frequency, drifting without
// wind and changing its shape with it.
#include "materials/shaders/water_shader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "materials/shaders/channel_shader_test_support.h"

namespace vorlan {
namespace {
namespace water_shader_test {

using test::LiveChannelShader;

TEST(WaterShaderTest, GreyAndNeverNegative) {
  LiveChannelShader shader(kWaterShaderId);
  float brightest = 0.0f;
  for (int32_t i = 0; i < 40; ++i) {
    for (int32_t j = 0; j < 40; ++j) {
      for (float footprint : {0.0f, 0.02f}) {
        const Vector c =
            shader.Sample(i / 40.0f - 0.5f, j / 40.0f, footprint, footprint, 0.7f * float(i % 5));
        ASSERT_EQ(c.x, c.y);
        ASSERT_EQ(c.x, c.z);
        ASSERT_GE(c.x, 0.0f);
        brightest = std::fmax(brightest, c.x);
      }
    }
  }
  EXPECT_GT(brightest, 0.3f);
}

// The noise point is ((u Uf - s) 6.5, v Vf 6.5, s wind 6.5) with s = 0.02 Tf t.
TEST(WaterShaderTest, TimeDriftsAlongUAndTheWindChangesTheShape) {
  LiveChannelShader shader(kWaterShaderId);
  const float time = 5.0f, drift = 0.02f * 1.0f * time;  // Uf 1, Tf 1
  int32_t changed = 0, reshaped = 0;
  for (int32_t i = 0; i < 30; ++i) {
    for (int32_t j = 0; j < 30; ++j) {
      const float u = i / 30.0f, v = j / 30.0f;
      shader.values[2] = 0.0f;  // no T-Frequency: still
      EXPECT_EQ(shader.Sample(u, v, 0, 0, 0.0f).x, shader.Sample(u, v, 0, 0, time).x);
      shader.values[2] = 1.0f;
      shader.values[3] = 0.0f;  // no wind: the shape only moves
      const float later = shader.Sample(u, v, 0, 0, time).x;
      EXPECT_NEAR(later, shader.Sample(u - drift, v, 0, 0, 0.0f).x, 1e-4f) << u << "," << v;
      changed += std::fabs(later - shader.Sample(u, v, 0, 0, 0.0f).x) > 1e-3f ? 1 : 0;
      shader.values[3] = 1.0f;
      reshaped += std::fabs(shader.Sample(u, v, 0, 0, time).x - later) > 1e-3f ? 1 : 0;
    }
  }
  EXPECT_GT(changed, 400);
  EXPECT_GT(reshaped, 400);
}

}  // namespace water_shader_test
}  // namespace
}  // namespace vorlan
