// The fire ramp against an independent Python build of it from its run lists
// (value x count from entry 0 up), at all 256 entries.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "materials/noise/fire_color.h"
#include "platform/math/vector.h"
#include "python_script.h"

namespace vorlan {
namespace {
namespace fire_ramp_oracle_test {

const char* kRamp = R"PY(
def runs(*parts):
    out = []
    for p in parts:
        value, count = p if isinstance(p, tuple) else (p, 1)
        out += [value] * count
    assert len(out) == 256, len(out)
    return out

def twice(lo, hi):
    return [(v, 2) for v in range(lo, hi + 1, 4)]

red = runs((0, 8), *range(8, 121, 8), (128, 2), 132, 136, 140, (144, 2), 148, 152, 156,
           (160, 2), *range(164, 245, 4), (252, 200))
green = runs((0, 40), *twice(4, 88), 92, *twice(96, 144), 148, *twice(152, 200), 204,
             (208, 5), (212, 4), (216, 5), (220, 4), (224, 4), (228, 5), (232, 4), (236, 4),
             (240, 5), (244, 4), (248, 4), (252, 69))
blue = runs((0, 5), *range(2, 15, 2), (16, 3), (20, 2), (16, 2), 12, (8, 2), 4, (0, 165),
            *range(4, 37, 4), (40, 2), *range(44, 81, 4), (84, 2), *range(88, 121, 4), (124, 2),
            *range(128, 165, 4), (168, 2), *range(172, 205, 4), (208, 2), *range(212, 253, 4))
for k in range(256):
    print(red[k], green[k], blue[k])
)PY";

TEST(FireRampOracleTest, EveryEntryAgreesWithTheRunLists) {
  const test::PythonResult py = test::RunPythonScript(kRamp, "");
  ASSERT_TRUE(py.ran) << py.problem;
  std::istringstream out(py.output);
  for (int32_t k = 0; k < 256; ++k) {
    int32_t r, g, b;
    ASSERT_TRUE(out >> r >> g >> b) << k;
    Vector color;
    // The middle of the entry's interval selects it.
    FireColor(&color, (float(k) + 0.5f) / 255.0f);
    EXPECT_EQ(std::lround(color.x * 255.0f), r) << k;
    EXPECT_EQ(std::lround(color.y * 255.0f), g) << k;
    EXPECT_EQ(std::lround(color.z * 255.0f), b) << k;
  }
}

}  // namespace fire_ramp_oracle_test
}  // namespace
}  // namespace vorlan
