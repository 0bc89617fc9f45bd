// Python's own arithmetic against the beam tables and the falloff table: the
// 69069 recurrence seeded 1000 with the grouped angle rule, and math.exp.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "platform/os/memory.h"
#include "python_script.h"
#include "render/convert/render_light.h"
#include "render/effects/lens_sprites.h"

namespace vorlan {
namespace {
namespace lens_python_test {

// Input: beam count, groups, gap, random angles, random lengths. Output per
// beam: length, cosine, sine, each rounded to single precision.
constexpr const char* kBeamScript = R"(
import math, struct, sys

def f32(v):
    return struct.unpack('f', struct.pack('f', v))[0]

n, m, gap, ra, rl = sys.stdin.read().split()
n, m, ra, rl = int(n), int(m), int(ra), int(rl)
gap = f32(float(gap))
state = 1000

def get01():
    global state
    state = (state * 69069 + 69069) & 0x7FFFFFFF
    v = f32(float(state)) * 2.0 ** -31
    return v if v < 1.0 else f32(0.99999994)

rng = 359.9
step = 0.0
if m != 0:
    rng = (1.0 - gap) * 359.9
    step = rng / m
for i in range(n):
    r = get01() if ra else 0.0
    angle = rng * r if ra else rng * i / n
    if m != 0:
        j = math.floor(angle / step)
        angle = math.fmod(angle, step) + j * 360.0 / m
    length = f32(f32(get01() + 1.0) * 0.5) if rl else 1.0
    a = -angle * math.pi / 180.0
    print('%.9g %.9g %.9g' % (length, f32(math.cos(a)), f32(math.sin(a))))
)";

// Checks the table beam by beam for exact equality. Each beam draws its angle first and its length
// second from one sequence, so swapping or skipping a draw shifts the values after it.
TEST(LensPythonTest, GroupedRandomBeamTableMatchesTheRecurrence) {
  render::LensGlow glow{};
  // The first state is 1001 * 69069 = 69138069, or about 0.0322 after scaling. The beams share 0.7
  // * 359.9 = 251.93 degrees in 7 steps of 35.99, so the first angle is about 8.11, in group 0.
  glow.beamCount = 60;
  glow.groups = 7;
  glow.gap = 0.3f;
  glow.randomAngles = 1;
  glow.randomLengths = 1;
  // The numbers repeat the glow's fields in the order the script reads them; change both together.
  const test::PythonResult result = test::RunPythonScript(kBeamScript, "60 7 0.3 1 1\n");
  ASSERT_TRUE(result.ran) << result.problem;
  BeamTable* table = MakeBeamTable(&glow);
  ASSERT_NE(table, nullptr);
  std::istringstream out(result.output);
  for (int32_t i = 0; i < 60; ++i) {
    float length = 0, cosine = 0, sine = 0;
    ASSERT_TRUE(out >> length >> cosine >> sine) << i;
    // Nine significant digits identify a single-precision value exactly, so no tolerance is
    // needed.
    EXPECT_EQ(table[i].length, length) << i;
    EXPECT_EQ(table[i].cosine, cosine) << i;
    EXPECT_EQ(table[i].sine, sine) << i;
  }
  MemFreePtr(&table);
}

// Expects 0 first, then exp(0.4 * i - 4) for i from 1 to 10, then 1. Entry 1 is exp(-3.6), about
// 0.027, and entry 10 is already exp(0) = 1.
TEST(LensPythonTest, FalloffTableIsMathExp) {
  const test::PythonResult result = test::RunPythonScript(
      "import math\nprint(0.0)\nfor i in range(1, 11):\n    print(repr(math.exp(0.4 * i - 4)))\nprint(1.0)\n", "");
  ASSERT_TRUE(result.ran) << result.problem;
  float table[kLensFalloffEntries];
  MakeLensFalloffTable(table);
  std::istringstream out(result.output);
  for (int32_t i = 0; i < kLensFalloffEntries; ++i) {
    double expected = -1.0;
    ASSERT_TRUE(out >> expected) << i;
    // Python prints doubles, so the rounding to single precision happens here.
    EXPECT_EQ(table[i], float(expected)) << i;
  }
}

}  // namespace lens_python_test
}  // namespace
}  // namespace vorlan
