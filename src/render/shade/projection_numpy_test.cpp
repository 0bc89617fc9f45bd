// The texture projections and the diffuse light of a lit sphere against numpy's
// evaluation of the same formulas from the layer's inverse matrix, offsets and
// reciprocal lengths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "materials/shading/shading_record.h"
#include "python_script.h"
#include "render/context/render_context.h"
#include "render/convert/render_light.h"
#include "render/convert/render_object.h"
#include "render/convert/texture_layer.h"
#include "render/shade/illumination.h"
#include "render/shade/texture_mapping.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {
namespace {
namespace projection_numpy_test {

// The first input line holds the matrix rows offset, v1, v2 and v3, the two offsets, the two
// reciprocal lengths and the two film fractions; each later line holds a kind, a point, a normal
// and a stored uv pair. A zero radius is replaced by 1 before dividing, so points on the axis stay
// finite. arccos covers only half a turn, so a negative tz mirrors it: tx 0 with tz -1 gives 0.25,
// then 0.75. On equal normal parts face 1 wins over 0, and face 2 over both. Kinds without an
// entry in a select take the flat formula.
constexpr const char* kProjectionScript = R"(
import sys
try:
    import numpy as np
except ImportError:
    sys.exit(3)

lines = [l for l in sys.stdin.read().split("\n") if l.strip()]
head = [float(v) for v in lines[0].split()]
m = np.array(head[0:12]).reshape(4, 3)
ox, oy, ix, iy, fu, fv = head[12:18]
rows = np.array([[float(v) for v in l.split()] for l in lines[1:]])
kind = rows[:, 0].astype(int)
p = rows[:, 1:4]
n = rows[:, 4:7]
st = rows[:, 7:9]
t = m[0] + p[:, 0:1] * m[1] + p[:, 1:2] * m[2] + p[:, 2:3] * m[3]
nt = n[:, 0:1] * m[1] + n[:, 1:2] * m[2] + n[:, 2:3] * m[3]
tx, ty, tz = t[:, 0], t[:, 1], t[:, 2]
r = np.sqrt(tx * tx + tz * tz)
safe = np.where(r > 0, r, 1.0)
u0 = np.arccos(np.clip(tx / safe, -1, 1)) / (2 * np.pi)
u0 = np.where(tz < 0, 1 - u0, u0)
u1 = u0 - ox
u1 = np.where((1 / ix > 0) & (u1 < 0), u1 + 1, u1)
around = ix * u1
flat_u = ix * (0.5 * tx - ox)
flat_v = 1 - (0.5 * ty - oy) * iy
ax, ay, az = np.abs(nt[:, 0]), np.abs(nt[:, 1]), np.abs(nt[:, 2])
face = np.where((ax > ay) & (ax > az), 0, np.where((ay >= ax) & (ay > az), 1, 2))
cu = np.where(face == 0, (0.5 * tz - ox) * ix, (0.5 * tx - ox) * ix)
cu = np.where((face == 0) & (nt[:, 0] < 0), 1 - cu, cu)
cu = np.where((face == 2) & (nt[:, 2] >= 0), 1 - cu, cu)
vy = (0.5 * tz - oy) * iy
cv = np.where(face == 1, np.where(nt[:, 1] >= 0, 1 - vy, vy), flat_v)
o = 0.5 - np.arctan(ty / safe) / np.pi
a = 2 * np.pi * u0
u = np.select([kind == 0, kind == 1, kind == 3, kind == 4, kind == 6, kind == 7],
              [around, around, cu, ix * (fu - ox), (st[:, 0] - ox) * ix, ((o * np.cos(a) + 1) * 0.5 - ox) * ix], flat_u)
v = np.select([kind == 0, kind == 3, kind == 4, kind == 6, kind == 7],
              [1 - (np.arctan(ty / safe) / np.pi - oy) * iy, cv, 1 - (1 - fv - oy) * iy, (st[:, 1] + oy) * iy,
               ((o * np.sin(a) + 1) * 0.5 - oy) * iy], flat_v)
for a_, b_ in zip(u, v):
    print("%.17g %.17g" % (a_, b_))
)";

// Both sides get the same inputs, but ProjectTexture works on float vectors and the script in
// doubles, hence the tolerance below. The script neither wraps nor rejects coordinates, so values
// outside 0 to 1 are compared as they come.
TEST(ProjectionNumpyTest, EveryKindAgreesWithNumpy) {
  std::mt19937 random(66);
  // Lengths stay between 0.5 and 2, so their reciprocals are finite and positive.
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f), length(0.5f, 2.0f);
  TextureLayer layer{};
  layer.inverse = Matrix(Vector(0.1f, -0.2f, 0.3f), Vector(0.8f, 0.1f, -0.3f), Vector(-0.2f, 0.9f, 0.1f),
                         Vector(0.3f, 0.2f, 1.1f));
  layer.offsetX = 0.13f;
  layer.offsetY = -0.41f;
  layer.lengthX = length(random);
  layer.lengthY = length(random);
  layer.inverseLengthX = 1.0f / layer.lengthX;
  layer.inverseLengthY = 1.0f / layer.lengthY;
  layer.flags = LAYER_TILE;
  RenderContext context;
  context.sampleX = 217;
  context.sampleY = 93;
  context.filmX = 12.0f;
  context.filmY = 4.0f;
  context.filmWidth = 640.0f;
  context.filmHeight = 480.0f;
  // The film fractions the script needs for kind 4, worked out from the context set above: 205 /
  // 640 is about 0.320 and 89 / 480 about 0.185. They must change together with the sample and
  // film values.
  const float fu = (217.0f - 12.0f) / 640.0f, fv = (93.0f - 4.0f) / 480.0f;

  constexpr int32_t kPerKind = 1000;
  std::vector<UVCoord> uv(kPerKind);
  RenderObject object{};
  // The object keeps a raw pointer into uv, so the vector must not be resized after this.
  object.uvData = uv.data();
  object.pointCount = kPerKind;
  std::ostringstream input;
  // Nine significant digits are enough to bring a float back exactly, so the text adds no rounding
  // of its own.
  input.precision(9);
  const Matrix& m = layer.inverse;
  // The row order is part of the script's input format: it reads these as m[0] to m[3], with the
  // offset first.
  for (const Vector& row : {m.offset, m.v1, m.v2, m.v3}) input << row.x << " " << row.y << " " << row.z << " ";
  input << layer.offsetX << " " << layer.offsetY << " " << layer.inverseLengthX << " " << layer.inverseLengthY << " "
        << fu << " " << fv << "\n";
  std::vector<Vector> ours;
  for (uint8_t kind = 0; kind <= 7; ++kind) {
    layer.projection = kind;
    for (int32_t i = 0; i < kPerKind; ++i) {
      const Vector p(2.0f * unit(random), 2.0f * unit(random), 2.0f * unit(random));
      const Vector n(unit(random), unit(random), unit(random));
      // Each kind overwrites the same slots, so the pair has to be projected and written to the
      // input before the next kind begins.
      uv[size_t(i)] = {unit(random), unit(random)};
      Vector uvw;
      ProjectTexture(&layer, &object, 0, p, p, n, &uvw, i, &context);
      ours.push_back(uvw);
      // The cast makes the kind print as a number; a uint8_t would be streamed as a character.
      input << int(kind) << " " << p.x << " " << p.y << " " << p.z << " " << n.x << " " << n.y << " " << n.z << " "
            << uv[size_t(i)].u << " " << uv[size_t(i)].v << "\n";
    }
  }
  const test::PythonResult result = test::RunPythonScript(kProjectionScript, input.str());
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream output(result.output);
  int32_t k = 0;
  for (const Vector& s : ours) {
    double u = 0.0, v = 0.0;
    // Too few output lines stop the test here instead of comparing against the zeros above.
    ASSERT_TRUE(output >> u >> v);
    // The tolerance is absolute up to a magnitude of 1 and relative beyond it: an expected 4
    // allows 4e-5. Points are stored kind by kind, so index 3500 reports kind 3.
    EXPECT_NEAR(s.x, u, 1e-5 * std::max(1.0, std::fabs(u))) << "kind " << k / kPerKind;
    EXPECT_NEAR(s.y, v, 1e-5 * std::max(1.0, std::fabs(v))) << "kind " << k / kPerKind;
    ++k;
  }
}

// On a unit sphere around the origin a point is also its own normal, so the cosine is the dot
// product of the point and the unit vector to the light. For the point (0, 0, 1) and a light at
// (3, 4, 5) that is 4 / sqrt(41), about 0.625. Points turned away from the light give 0.
constexpr const char* kSphereScript = R"(
import sys
try:
    import numpy as np
except ImportError:
    sys.exit(3)

lines = [l for l in sys.stdin.read().split("\n") if l.strip()]
light = np.array([float(v) for v in lines[0].split()])
p = np.array([[float(v) for v in l.split()] for l in lines[1:]])
to = light[0:3] - p
l = to / np.linalg.norm(to, axis=1)[:, None]
c = np.sum(l * p, axis=1)
for d in np.where(c > 0, np.abs(c), 0.0)[:, None] * light[3:6]:
    print("%.17g %.17g %.17g" % tuple(d))
)";

TEST(ProjectionNumpyTest, LitSphereDiffuseAgreesWithNumpy) {
  std::mt19937 random(67);
  std::normal_distribution<float> normal;
  RenderLight light{};
  light.colour = Vector(0.9f, 0.6f, 0.3f);
  light.matrix.offset = Vector(3.0f, 4.0f, 5.0f);
  light.sceneLight = 1;
  RenderContext context;
  context.scene.firstIlluminating = &light;
  context.scene.illuminatingCount = 1;
  ShadingRecord record;
  record.context = &context;
  record.lighting = 1;
  Ray ray;
  record.ray = &ray;
  record.cos_incidence = 1.0f;
  std::ostringstream input;
  input.precision(9);
  // The light position is written out again as text, so it must stay equal to the matrix offset
  // set above.
  input << "3 4 5 " << light.colour.x << " " << light.colour.y << " " << light.colour.z << "\n";
  std::vector<Vector> ours;
  for (int32_t i = 0; i < 1000; ++i) {
    Vector n(normal(random), normal(random), normal(random));
    // Normalising three normal samples spreads the directions evenly over the sphere, so both the
    // lit and the unlit side are covered.
    Vector::Normalized(n, n);
    record.point = record.bump_n = n;
    // The ray looks straight at the surface, which agrees with the cos_incidence of 1 set before
    // the loop.
    ray.direction.Set(-n.x, -n.y, -n.z);
    Vector diffuse, specular;
    ComputeIllumination(&record, &diffuse, &specular, 0.0f);
    ours.push_back(diffuse);
    input << n.x << " " << n.y << " " << n.z << "\n";
  }
  const test::PythonResult result = test::RunPythonScript(kSphereScript, input.str());
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream output(result.output);
  for (const Vector& d : ours) {
    double x = 0.0, y = 0.0, z = 0.0;
    ASSERT_TRUE(output >> x >> y >> z);
    // An absolute tolerance is enough here, as no expected channel exceeds the light's 0.9.
    EXPECT_NEAR(d.x, x, 1e-5);
    EXPECT_NEAR(d.y, y, 1e-5);
    EXPECT_NEAR(d.z, z, 1e-5);
  }
}

}  // namespace projection_numpy_test
}  // namespace
}  // namespace vorlan
