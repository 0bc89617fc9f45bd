// The Wood ramp at turbulence 0 (where the noise term vanishes) and the Metal and
// Rust colours for a given noise sum, against an independent Python evaluation
// of the same formulas.
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

#include "materials/shaders/metal_shader.h"
#include "materials/shaders/wood_shader.h"
#include "platform/math/random.h"
#include "python_script.h"

namespace vorlan {
namespace {
namespace pattern_shaders_oracle_test {

// Reads one case per line, a kind (0 wood, 1 metal, 2 rust) and its numbers, and prints one line
// of results. The wood code rounds each step to single precision with f32, because the ring value
// passes through floor: a tiny difference beside a whole number would turn 0.9999 into 0 and miss
// any tolerance. A weighted footprint of 0.2 gives n = 1.5 and k = 0.5; a zero one is given n =
// 100 and then capped at 5.
const char* kOracle = R"PY(
import math, struct, sys

def f32(v):
    return struct.unpack('f', struct.pack('f', v))[0]

def wood(xf, yf, zf, x, y, z, dx, dy, dz):
    a, b = f32(xf * x), f32(yf * y)
    r = f32(math.sqrt(f32(f32(a * a) + f32(b * b))))
    if r == 0.0:
        return 0.0
    s = f32(f32(f32(dz * zf) + f32(dy * yf)) + f32(dx * xf))
    n = 100.0 if s == 0.0 else f32(0.3 / s)
    n = min(n, 5.0)
    g = f32(r * 15.0)
    f = g - math.floor(g)
    k = 1.0 if n > 3.0 else n / 3.0
    return k * (f - 0.5) + 0.5

def metal(c, light, specular, noise):
    m = (noise + 1.22) * 0.5
    preview = [m * ci for ci in c]
    lit = [0.5 * c[i] * light[i] * (1.0 + 0.5 * specular[i]) for i in range(3)]
    return preview + lit

def rust(c, k, amount, refl, light, specular, noise):
    r = noise + 2.5 * amount - 1.03
    if r >= 0.0:
        g = min(max(2.0 * r, 0.0), 1.0)
        col = [c[i] + g * (k[i] - c[i]) for i in range(3)]
        return [col[i] * light[i] for i in range(3)] + [0.0, 0.0, 0.0]
    return [0.5 * c[i] * light[i] * (1.0 + 0.5 * specular[i]) for i in range(3)] + [refl] * 3

for line in sys.stdin:
    v = [float(t) for t in line.split()]
    kind, v = v[0], v[1:]
    if kind == 0:
        out = [wood(*v)]
    elif kind == 1:
        out = metal(v[0:3], v[3:6], v[6:9], v[9])
    else:
        out = rust(v[0:3], v[3:6], v[6], v[7], v[8:11], v[11:14], v[14])
    print(' '.join('%.9g' % o for o in out))
)PY";

// Each round appends a wood, a metal and a rust case, in that order, both to the script's input
// and to ours. The two lists must stay in step, since the results are matched by position alone
// and line % 3 names the kind in a failure.
TEST(PatternShaderOracleTest, WoodRampAndMetalAndRustColoursAgreeWithPython) {
  Random random;
  random.Init(23);
  const auto any = [&](float low, float high) { return low + (high - low) * random.Get01(); };
  std::ostringstream input;
  // Nine significant digits are enough to carry a float through text and back unchanged.
  input << std::setprecision(9);
  std::vector<std::vector<float>> ours;
  for (int32_t i = 0; i < 100; ++i) {
    // Wood at turbulence 0; every fourth footprint is zero.
    float wood[kWoodShaderValues] = {
        1, 1, 1, 0, 0, 0, any(0.1f, 3.0f), any(0.1f, 3.0f), any(0.1f, 3.0f), 0.0f, 1};
    // The order in which the arguments draw their numbers is up to the compiler. Both sides use
    // the stored values, so it does not affect the comparison.
    const Vector p(any(-1, 1), any(-1, 1), any(-1, 1));
    const Vector fp = i % 4 ? Vector(any(0, 0.1f), any(0, 0.1f), any(0, 0.1f)) : Vector();
    input << "0 " << wood[6] << ' ' << wood[7] << ' ' << wood[8] << ' ' << p.x << ' ' << p.y << ' '
          << p.z << ' ' << fp.x << ' ' << fp.y << ' ' << fp.z << '\n';
    ours.push_back({WoodRamp(wood, p, fp)});

    // Metal and rust with a fixed noise sum.
    const Vector color(any(0, 1), any(0, 1), any(0, 1)), rustColor(any(0, 1), any(0, 1), any(0, 1));
    const Vector light(any(0, 2), any(0, 2), any(0, 2)), specular(any(0, 1), any(0, 1), any(0, 1));
    // Over these ranges the rust field runs from about -2.53 (-1.5 - 1.03) to 2.97 (1.5 + 2.5 -
    // 1.03), so both bare metal and rust occur.
    const float noise = any(-1.5f, 1.5f), amount = any(0, 1), reflection = any(0, 1);
    input << "1 " << color.x << ' ' << color.y << ' ' << color.z << ' ' << light.x << ' ' << light.y
          << ' ' << light.z << ' ' << specular.x << ' ' << specular.y << ' ' << specular.z << ' '
          << noise << '\n';
    Vector shaded, reflected;
    ShadeMetal(color, light, specular, reflection, &shaded, &reflected);
    // The metal line carries six numbers, the unlit colour scaled by the roughness and then the
    // lit colour. A noise sum of 0.78 gives a roughness of 1.
    const float m = RoughnessFromNoise(noise);
    ours.push_back({m * color.x, m * color.y, m * color.z, shaded.x, shaded.y, shaded.z});

    // The bump, frequency and highlight are fixed because the shading of a given field value does
    // not depend on them; the script is not told of them.
    const float rust[kRustShaderValues] = {color.x,     color.y,     color.z, rustColor.x,
                                           rustColor.y, rustColor.z, amount,  0.5f,
                                           1.0f,        reflection,  50.0f};
    input << "2 " << color.x << ' ' << color.y << ' ' << color.z << ' ' << rustColor.x << ' '
          << rustColor.y << ' ' << rustColor.z << ' ' << amount << ' ' << reflection << ' '
          << light.x << ' ' << light.y << ' ' << light.z << ' ' << specular.x << ' ' << specular.y
          << ' ' << specular.z << ' ' << noise << '\n';
    ShadeRust(rust, RustFromNoise(noise, amount), light, specular, &shaded, &reflected);
    ours.push_back({shaded.x, shaded.y, shaded.z, reflected.x, reflected.y, reflected.z});
  }
  // All cases go through one run of the interpreter.
  const test::PythonResult py = test::RunPythonScript(kOracle, input.str());
  ASSERT_TRUE(py.ran) << py.problem;
  std::istringstream out(py.output);
  // The numbers are read as one stream regardless of line breaks, so too few of them stop the test
  // rather than being compared out of step.
  for (size_t line = 0; line < ours.size(); ++line) {
    for (float value : ours[line]) {
      double theirs = 0.0;
      ASSERT_TRUE(out >> theirs) << "line " << line;
      // The script does the metal and rust sums in double precision, so the last digits may
      // differ.
      EXPECT_NEAR(value, theirs, 1e-5) << "line " << line << " (kind " << line % 3 << ")";
    }
  }
}

}  // namespace pattern_shaders_oracle_test
}  // namespace
}  // namespace vorlan
