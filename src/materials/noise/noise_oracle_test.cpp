// Our noise against an independent Python implementation of the reference
// gradient noise (table size 1024) and the value-noise lattice, both seeded the
// same way, at many random points.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "materials/noise/gradient_noise.h"
#include "materials/noise/lattice_noise.h"
#include "materials/noise/noise_python_test_support.h"
#include "platform/math/random.h"
#include "python_script.h"

namespace vorlan {
namespace {
namespace noise_oracle_test {

// Reads one point per line and prints the 1D, 2D and 3D gradient noise and the 2D lattice value.
// The shared table script must come first, since it defines N, Rng, perm and grad. The lattice
// takes a new Rng(100) because the first one has already been advanced by building the gradient
// tables. setup() uses a true floor, so a negative whole number falls in another cell than CellOf
// gives it, with the same noise value in the end.
const std::string kOracle = std::string(test::kNoiseTablesPython) + R"PY(
def setup(c):
    b = math.floor(c)
    r = c - b
    return int(b) % N, r, r - 1.0, r * r * (3.0 - 2.0 * r)

def lerp(t, a, b):
    return a + t * (b - a)

def noise1(x):
    b0, r0, r1, s = setup(x)
    u = r0 * grad[perm[perm[b0]]][0]
    v = r1 * grad[perm[perm[b0 + 1]]][0]
    return lerp(s, u, v)

def noise2(x, y):
    bx, rx0, rx1, sx = setup(x)
    by, ry0, ry1, sy = setup(y)
    i, j = perm[bx], perm[bx + 1]
    g = lambda k, a, b: grad[k][0] * a + grad[k][1] * b
    a = lerp(sx, g(perm[i + by], rx0, ry0), g(perm[j + by], rx1, ry0))
    b = lerp(sx, g(perm[i + by + 1], rx0, ry1), g(perm[j + by + 1], rx1, ry1))
    return lerp(sy, a, b)

def noise3(x, y, z):
    bx, rx0, rx1, sx = setup(x)
    by, ry0, ry1, sy = setup(y)
    bz, rz0, rz1, sz = setup(z)
    i, j = perm[bx], perm[bx + 1]
    b00, b10 = perm[i + by], perm[j + by]
    b01, b11 = perm[i + by + 1], perm[j + by + 1]
    g = lambda k, a, b, c: grad[k][0] * a + grad[k][1] * b + grad[k][2] * c
    def layer(bzz, rz):
        a = lerp(sx, g(b00 + bzz, rx0, ry0, rz), g(b10 + bzz, rx1, ry0, rz))
        b = lerp(sx, g(b01 + bzz, rx0, ry1, rz), g(b11 + bzz, rx1, ry1, rz))
        return lerp(sy, a, b)
    return lerp(sz, layer(bz, rz0), layer(bz + 1, rz1))

lrng = Rng(100)
lattice = [f32(2.0 * lrng.get01() - 1.0) for _ in range(64 * 64)]

def lattice2(x, y):
    fx, fy = math.floor(x), math.floor(y)
    x0, y0 = int(fx) % 64, int(fy) % 64
    x1, y1 = (x0 + 1) % 64, (y0 + 1) % 64
    tx, ty = x - fx, y - fy
    a = lerp(ty, lattice[x0 + 64 * y0], lattice[x0 + 64 * y1])
    b = lerp(ty, lattice[x1 + 64 * y0], lattice[x1 + 64 * y1])
    return lerp(tx, a, b)

for line in sys.stdin:
    x, y, z = (float(v) for v in line.split())
    print('%.9f %.9f %.9f %.9f' % (noise1(x), noise2(x, y), noise3(x, y, z), lattice2(x, y)))
)PY";

// Compares float results with Python's doubles at the same points, all sent through one script
// run. Coordinates reach 300 either way, so negative cells and several wraps of the 64-wide
// lattice are covered.
TEST(NoiseOracleTest, GradientAndLatticeNoiseAgreeWithPython) {
  Random random;
  // A fixed seed repeats the same points on every run.
  random.Init(7);
  std::ostringstream input;
  // Seventeen digits carry each float to Python exactly.
  input.precision(17);
  constexpr int kPoints = 10000;
  float points[kPoints][3];
  for (auto& p : points) {
    for (float& c : p) c = 300.0f * random.Get11();
    input << double(p[0]) << ' ' << double(p[1]) << ' ' << double(p[2]) << '\n';
  }
  const test::PythonResult py = test::RunPythonScript(kOracle, input.str());
  ASSERT_TRUE(py.ran) << py.problem;
  std::istringstream out(py.output);
  int worst = 0;
  for (const auto& p : points) {
    double n1, n2, n3, l2;
    // Output that ends early fails here, at the first row lacking a value.
    ASSERT_TRUE(out >> n1 >> n2 >> n3 >> l2);
    const float x = p[0], y = p[1], z = p[2];
    // The limit leaves room for float rounding, and the nine printed decimals stay well below it.
    if (std::fabs(GradientNoise1D(x) - n1) > 1e-6 || std::fabs(GradientNoise2D(x, y) - n2) > 1e-6 ||
        std::fabs(GradientNoise(x, y, z) - n3) > 1e-6 || std::fabs(LatticeNoise2D(x, y) - l2) > 1e-6) {
      ADD_FAILURE() << "at " << x << ' ' << y << ' ' << z << ": " << GradientNoise1D(x) << '/' << n1
                    << ' ' << GradientNoise2D(x, y) << '/' << n2 << ' ' << GradientNoise(x, y, z) << '/'
                    << n3 << ' ' << LatticeNoise2D(x, y) << '/' << l2;
      // Stops at the sixth bad point, so a broad mismatch does not flood the log.
      if (++worst > 5) return;
    }
  }
}

}  // namespace noise_oracle_test
}  // namespace
}  // namespace vorlan
