// The gradient channel shader, axial and radial, at known points.
#include "materials/shaders/gradient_shader.h"

#include <gtest/gtest.h>

#include "materials/shaders/channel_shader_test_support.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace gradient_shader_test {

using test::LiveChannelShader;

// Red to blue; axial at 45 degrees unless the mode or the stored sine and
// cosine are changed.
TEST(GradientShaderTest, BlendAtKnownPoints) {
  const Vector red(1, 0, 0), blue(0, 0, 1), purple(0.5f, 0, 0.5f);
  // Expected colours follow from t: at 45 degrees the point (0, 1) gives 2 * (-0.707 + 0.25),
  // about -0.91, clamped to colour 1. At 90 degrees v = 0.75 gives 2 * (-0.25 + 0.25) = 0, again
  // colour 1.
  const struct {
    const char* what;
    float mode;
    float sine, cosine;  // -1: the defaults.
    float u, v;
    Vector expected;
  } kCases[] = {
      {"axial, beyond colour 1", 0, -1, -1, 0.0f, 1.0f, red},
      {"axial, beyond colour 2", 0, -1, -1, 1.0f, 0.0f, blue},
      {"axial, centre", 0, -1, -1, 0.5f, 0.5f, purple},
      {"axial along u, start", 0, 0.0f, 1.0f, 0.25f, 0.9f, red},
      {"axial along u, end", 0, 0.0f, 1.0f, 0.75f, 0.1f, blue},
      {"axial along u, middle", 0, 0.0f, 1.0f, 0.5f, 0.3f, purple},
      {"axial at 90 degrees runs down v", 0, 1.0f, 0.0f, 0.3f, 0.75f, red},
      {"radial centre", 1, -1, -1, 0.5f, 0.5f, red},
      {"radial, a quarter out", 1, -1, -1, 0.75f, 0.5f, purple},
      {"radial, half out", 1, -1, -1, 0.5f, 0.0f, blue},
      {"radial corner", 1, -1, -1, 1.0f, 1.0f, blue},
      {"mode 2 is radial", 2, -1, -1, 0.5f, 0.5f, red},
      {"mode -1 is radial", -1, -1, -1, 0.0f, 0.0f, blue},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // A new shader for each case, so a mode or direction written by one case doesn't reach the
    // next.
    LiveChannelShader shader(kGradientShaderId);
    shader.values[6] = c.mode;
    // Only the sine is tested for the marker, so a direction whose sine really is -1 can't be
    // listed in this table.
    if (c.sine != -1) {
      shader.values[8] = c.sine;
      shader.values[9] = c.cosine;
    }
    // GradientColor ignores the footprint; the wide 0.3 in both directions must leave the blend
    // unchanged.
    const Vector got = shader.Sample(c.u, c.v, 0.3f, 0.3f);
    test::ExpectVectorNear(got, c.expected.x, c.expected.y, c.expected.z, 1e-6f);
  }
}

}  // namespace gradient_shader_test
}  // namespace
}  // namespace vorlan
