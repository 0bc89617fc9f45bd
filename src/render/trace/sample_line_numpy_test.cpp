// Checks against numpy: the recursive Bayer matrix, and the alpha channel of a
// sphere on a floor against numpy's ray-sphere and ray-plane formulas at every
// sample of the same pinhole camera.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "python_script.h"
#include "render/camera/central_projection.h"
#include "render/trace/sample_line.h"
#include "render/trace/trace_test_scene.h"

namespace vorlan {
namespace {
namespace sample_line_numpy_test {

using testing::TraceScene;

constexpr const char* kBayerScript = R"(
import sys
try:
    import numpy as np
except ImportError:
    sys.exit(3)

m = np.zeros((1, 1), dtype=int)
while m.shape[0] < 8:
    m = np.block([[4 * m, 4 * m + 2], [4 * m + 3, 4 * m + 1]])
print(" ".join(str(v) for v in m.flatten()))
)";

TEST(DitherNumpyTest, TheTableIsTheRecursiveBayerMatrix) {
  const test::PythonResult result = test::RunPythonScript(kBayerScript, "");
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream out(result.output);
  for (int32_t i = 0; i < 64; ++i) {
    int32_t entry = -1;
    ASSERT_TRUE(out >> entry);
    EXPECT_EQ(DitherThreshold(i), float(entry) / 64.0f) << i;
  }
}

// Input: width height focal, the camera's offset and axes, the sphere (centre,
// radius) and the floor (point, normal). Output per sample in line order: the
// alpha (0 or 255) and 1 when the sample lies within 1e-4 of a silhouette.
constexpr const char* kAlphaScript = R"(
import sys
try:
    import numpy as np
except ImportError:
    sys.exit(3)

v = [float(t) for t in sys.stdin.read().split()]
w, h, focal = int(v[0]), int(v[1]), v[2]
offset, ax, ay, az = (np.array(v[3 + 3 * k:6 + 3 * k]) for k in range(4))
centre, radius = np.array(v[15:18]), v[18]
point, normal = np.array(v[19:22]), np.array(v[22:25])

# A pinhole 0.05 behind the camera plane; focal 50 spans the picture's width.
sx = w * focal / 50.0
ys, xs = np.mgrid[0:h, 0:w]
u = (xs.ravel() - w / 2.0) / sx
t = (ys.ravel() - h / 2.0) / -sx
d = u[:, None] * ax + t[:, None] * ay + az
o = offset + 0.05 * (u[:, None] * ax + t[:, None] * ay)
dn = d / np.linalg.norm(d, axis=1)[:, None]

oc = o - centre
b = np.sum(oc * dn, axis=1)
disc = b * b - (np.sum(oc * oc, axis=1) - radius * radius)
far = -b + np.sqrt(np.maximum(disc, 0))
sphere = (disc >= 0) & (far > 1e-4)
miss = np.sqrt(np.maximum(np.sum(oc * oc, axis=1) - b * b, 0)) - radius

den = dn @ normal
s = ((point - o) @ normal) / np.where(den == 0, 1, den)
floor = (den != 0) & (s > 1e-4)

alpha = np.where(sphere | floor, 255, 0)
edge = (np.abs(miss) < 1e-4) | (np.abs(den) < 1e-4)
for a, e in zip(alpha, edge):
    print(a, int(e))
)";

TEST(SampleLineNumpyTest, AlphaOfASphereOnAFloorAgreesWithNumpy) {
  TraceScene scene(80, 60);
  scene.WithAlphaChannel();
  scene.Floor(Vector(0, -1, 0), Vector(0, 1, 0), scene.AddMaterial(0));
  scene.Sphere(Vector(0.5f, 0, 8), 1.0f, scene.AddMaterial(0));
  // Above the floor, looking a little down.
  Matrix& camera = scene.Scene().camera;
  camera.offset = Vector(0, 1.2f, 0);
  camera.v2 = Vector(0, 0.98480775f, 0.17364818f);
  camera.v3 = Vector(0, -0.17364818f, 0.98480775f);
  scene.Scene().focalLength = 30.0f;
  RenderContext* context = scene.Build();
  ASSERT_NE(context, nullptr);
  TraceScene::RenderAllLines(context);

  const Matrix& m = context->scene.camera;  // as nudged by the build
  std::ostringstream input;
  input.precision(9);
  input << 80 << " " << 60 << " " << 30.0f;
  for (const Vector& p : {m.offset, m.v1, m.v2, m.v3, Vector(0.5f, 0, 8)}) {
    input << " " << p.x << " " << p.y << " " << p.z;
  }
  input << " 1 0 -1 0 0 1 0\n";
  const test::PythonResult result = test::RunPythonScript(kAlphaScript, input.str());
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream out(result.output);
  int32_t compared = 0, covered = 0;
  for (int32_t y = 0; y < 60; ++y) {
    for (int32_t x = 0; x < 80; ++x) {
      int32_t alpha = -1, edge = 0;
      ASSERT_TRUE(out >> alpha >> edge);
      if (edge) continue;
      uint8_t ours = 0;
      scene.output.GetChannelPixel(context->scene.alphaChannel, x, y, &ours);
      EXPECT_EQ(ours, alpha) << x << ", " << y;
      ++compared;
      covered += alpha == 255;
    }
  }
  EXPECT_GT(compared, 4700);
  EXPECT_GT(covered, 1000);
  EXPECT_LT(covered, compared - 500);
}

}  // namespace sample_line_numpy_test
}  // namespace
}  // namespace vorlan
