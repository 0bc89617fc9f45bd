// The checkerboard channel shader: point samples, the exact box filter of tiled
// textures against Python, and untiled borders.
#include "materials/shaders/checkerboard_shader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "materials/shaders/channel_shader_test_support.h"
#include "platform/math/random.h"
#include "python_script.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace checkerboard_shader_test {

using test::LiveChannelShader;

// White and black, so the red component is the share of white.
Vector Sample(LiveChannelShader& shader, float u, float v, float du, float dv, bool tiled) {
  ChannelSample sample;
  sample.u = u;
  sample.v = v;
  sample.du = du;
  sample.dv = dv;
  sample.flags = tiled ? CHANNEL_SAMPLE_TILED : 0;
  shader.table.Sample(&shader.data, &sample, &shader.call);
  return sample.color;
}

TEST(CheckerboardShaderTest, PointSamples) {
  const struct {
    float uFrequency, vFrequency, u, v;
    float white;
  } kCases[] = {
      {1, 1, 0.25f, 0.25f, 1},   {1, 1, 0.75f, 0.25f, 0}, {1, 1, 0.75f, 0.75f, 1},
      {1, 1, 0.25f, 0.75f, 0},   {1, 1, 0.5f, 0.0f, 0},   {1, 1, -0.25f, 0.25f, 0},
      {1, 1, -0.25f, -0.25f, 1}, {1, 1, 1.25f, 2.25f, 1}, {2, 1, 0.3f, 0.25f, 0},
      {2, 3, 0.3f, 0.2f, 1},     {0, 0, 0.75f, 0.25f, 1}, {0, 0, -7.6f, 0.6f, 1},
  };
  for (const auto& c : kCases) {
    LiveChannelShader shader(kCheckerboardShaderId);
    shader.values[6] = c.uFrequency;
    shader.values[7] = c.vFrequency;
    for (const auto& footprint : {Vector(0, 0, 0), Vector(0.2f, 0, 0), Vector(0, 0.2f, 0)}) {
      for (bool tiled : {false, true}) {
        const Vector got = Sample(shader, c.u, c.v, footprint.x, footprint.y, tiled);
        test::ExpectVectorNear(got, c.white, c.white, c.white, 0.0f);
      }
    }
  }
  // Without frequencies the board is colour 1 everywhere.
  LiveChannelShader shader(kCheckerboardShaderId);
  shader.values[6] = shader.values[7] = 0.0f;
  for (int32_t i = -20; i <= 20; ++i) {
    for (int32_t j = -20; j <= 20; ++j)
      EXPECT_EQ(Sample(shader, i * 0.137f, j * 0.071f, 0, 0, false).x, 1.0f);
  }
}

// A box a whole period wide and high holds as much of either colour.
TEST(CheckerboardShaderTest, TiledFootprintOfAThirdPeriodGivesTheMean) {
  for (float frequency : {1.0f, 3.0f, 0.7f, 16.0f}) {
    LiveChannelShader shader(kCheckerboardShaderId);
    shader.values[6] = shader.values[7] = frequency;
    for (int32_t i = 0; i < 25; ++i) {
      for (int32_t j = 0; j < 25; ++j) {
        const float du = (1.0f + 0.1f * float(i % 4)) / (3.0f * frequency),
                    dv = 1.0f / (3.0f * frequency);
        const Vector got = Sample(shader, i * 0.0413f - 0.1f, j * 0.0391f, du, dv, true);
        test::ExpectVectorNear(got, 0.5f, 0.5f, 0.5f, 1e-6f);
      }
    }
  }
}

// Untiled, within a square of the border the box stays on this side of it:
// these boxes would reach a square of the other colour across the border only.
TEST(CheckerboardShaderTest, UntiledBordersLetNothingInFromBeyond) {
  LiveChannelShader shader(kCheckerboardShaderId);
  const struct {
    float u, v, white;
  } kCases[] = {
      {0.98f, 0.25f, 0}, {0.01f, 0.25f, 1}, {0.25f, 0.99f, 0}, {0.25f, 0.02f, 1}, {0.99f, 0.98f, 1},
  };
  for (const auto& c : kCases) {
    const Vector untiled = Sample(shader, c.u, c.v, 0.02f, 0.02f, false);
    test::ExpectVectorNear(untiled, c.white, c.white, c.white, 0.0f);
    const Vector tiled = Sample(shader, c.u, c.v, 0.02f, 0.02f, true);
    EXPECT_GT(std::fabs(tiled.x - c.white), 0.05f)
        << c.u << "," << c.v << ": tiled, the far side blends in";
  }
  // Away from the border's square untiled and tiled agree.
  shader.values[6] = shader.values[7] = 4.0f;
  const Vector inside = Sample(shader, 0.5f, 0.5f, 0.02f, 0.02f, false);
  const Vector tiled = Sample(shader, 0.5f, 0.5f, 0.02f, 0.02f, true);
  test::ExpectVectorNear(inside, tiled.x, tiled.y, tiled.z, 1e-6f);
}

// The exact share of black in the box, from the areas of its parts on the
// squares of each colour, written in Python from the board's definition.
TEST(CheckerboardShaderTest, BoxFilterAgreesWithTheAreasOfTheSquares) {
  const char* script = R"PY(
import math, sys
def upper(x):
    # The measure of [0, x] whose fraction lies in the upper half of a period.
    f = math.floor(x)
    return f * 0.5 + max(x - f - 0.5, 0.0)
for line in sys.stdin:
    u, v, du, dv, fu, fv = (float(t) for t in line.split())
    hu = min(du * fu * 1.5, 0.5)
    hv = min(dv * fv * 1.5, 0.5)
    x0, x1 = u * fu - hu, u * fu + hu
    y0, y1 = v * fv - hv, v * fv + hv
    hx = upper(x1) - upper(x0)
    hy = upper(y1) - upper(y0)
    lx, ly = (x1 - x0) - hx, (y1 - y0) - hy
    # Colour 2 where exactly one coordinate lies in its upper half.
    print('%.12f' % ((hx * ly + lx * hy) / ((x1 - x0) * (y1 - y0))))
)PY";
  Random random;
  random.Init(96);
  const float frequencies[] = {0.5f, 1.0f, 2.0f, 4.0f, 8.0f};
  struct Case {
    float u, v, du, dv, fu, fv;
  };
  Case cases[50];
  std::ostringstream input;
  input.precision(17);
  // Dyadic values keep the box's corners exact in single precision.
  auto pick = [&](int32_t n) { return int32_t(random.Get01() * float(n)) % n; };
  for (Case& c : cases) {
    c.u = float(pick(4096) - 1024) / 2048.0f;
    c.v = float(pick(4096) - 1024) / 2048.0f;
    c.fu = frequencies[pick(5)];
    c.fv = frequencies[pick(5)];
    c.du = float(1 + pick(80)) / 512.0f;
    c.dv = float(1 + pick(80)) / 512.0f;
    input << double(c.u) << ' ' << double(c.v) << ' ' << double(c.du) << ' ' << double(c.dv) << ' '
          << double(c.fu) << ' ' << double(c.fv) << '\n';
  }
  const test::PythonResult py = test::RunPythonScript(script, input.str());
  ASSERT_TRUE(py.ran) << py.problem;
  std::istringstream out(py.output);
  LiveChannelShader shader(kCheckerboardShaderId);
  for (const Case& c : cases) {
    double black = 0;
    ASSERT_TRUE(out >> black);
    shader.values[6] = c.fu;
    shader.values[7] = c.fv;
    EXPECT_NEAR(Sample(shader, c.u, c.v, c.du, c.dv, true).x, 1.0 - black, 1e-6)
        << c.u << " " << c.v << " " << c.du << " " << c.dv << " " << c.fu << " " << c.fv;
  }
}

}  // namespace checkerboard_shader_test
}  // namespace
}  // namespace vorlan
