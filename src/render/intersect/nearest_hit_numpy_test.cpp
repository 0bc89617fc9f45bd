// The nearest-hit query through the grids against numpy's brute force with the
// textbook ray-triangle formula (Moller-Trumbore), the sphere's quadratic and
// the plane equation; the quadrangles go to numpy split into two triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "python_script.h"
#include "render/intersect/ray_queries.h"
#include "render/intersect/ray_test_scene.h"

namespace vorlan {
namespace {
namespace nearest_hit_numpy_test {

using testing::MakeRay;
using testing::RayTestScene;

// Reads a row of four counts, then that many triangles, spheres, floors and rays in this order,
// and prints a distance and a margin for each ray. A miss prints -1 with the margin still at 1, so
// misses are always compared. On a triangle the margin is the smallest of u, v and 1 - u - v: u =
// 0.2 and v = 0.7 give 0.1. On a sphere it is the cosine between ray and normal, on a floor 1.
// Hits nearer than 1e-4 do not count. Taking 200 triangles at a time bounds the size of the
// ray-by-triangle arrays.
constexpr const char* kScript = R"(
import sys
try:
    import numpy as np
except ImportError:
    sys.exit(3)

rows = [line.split() for line in sys.stdin.read().split("\n") if line.strip()]
nt, ns, nf, nr = (int(v) for v in rows[0])
at = 1
tri = np.array(rows[at:at + nt], dtype=np.float64).reshape(nt, 3, 3); at += nt
sph = np.array(rows[at:at + ns], dtype=np.float64).reshape(ns, 4); at += ns
flo = np.array(rows[at:at + nf], dtype=np.float64).reshape(nf, 6); at += nf
ray = np.array(rows[at:at + nr], dtype=np.float64).reshape(nr, 6)
o, d = ray[:, 0:3], ray[:, 3:6]
best = np.full(nr, np.inf)
margin = np.full(nr, 1.0)

def take(t, m):
    global best, margin
    better = t < best
    best = np.where(better, t, best)
    margin = np.where(better, m, margin)

ox, oy, oz = (o[:, i:i + 1] for i in range(3))
dx, dy, dz = (d[:, i:i + 1] for i in range(3))
rows_ = np.arange(nr)
for k in range(0, nt, 200):
    v0 = tri[k:k + 200, 0]
    e1 = tri[k:k + 200, 1] - v0
    e2 = tri[k:k + 200, 2] - v0
    ax, ay, az = e1[:, 0], e1[:, 1], e1[:, 2]
    bx, by, bz = e2[:, 0], e2[:, 1], e2[:, 2]
    px, py, pz = dy * bz - dz * by, dz * bx - dx * bz, dx * by - dy * bx
    det = ax * px + ay * py + az * pz
    sx, sy, sz = ox - v0[:, 0], oy - v0[:, 1], oz - v0[:, 2]
    qx, qy, qz = sy * az - sz * ay, sz * ax - sx * az, sx * ay - sy * ax
    with np.errstate(divide="ignore", invalid="ignore"):
        inv = 1.0 / det
        u = (sx * px + sy * py + sz * pz) * inv
        v = (dx * qx + dy * qy + dz * qz) * inv
        t = (bx * qx + by * qy + bz * qz) * inv
    ok = (np.abs(det) > 1e-12) & (u >= 0) & (v >= 0) & (u + v <= 1) & (t > 1e-4)
    t = np.where(ok, t, np.inf)
    j = np.argmin(t, axis=1)
    m = np.minimum(np.minimum(u[rows_, j], v[rows_, j]), 1 - u[rows_, j] - v[rows_, j])
    take(t[rows_, j], m)

for c in sph:
    oc = o - c[0:3]
    b = np.sum(d * oc, axis=1)
    disc = c[3] ** 2 + b * b - np.sum(oc * oc, axis=1)
    s = np.sqrt(np.maximum(disc, 0))
    near, far = -s - b, s - b
    t = np.where(near > 1e-4, near, np.where(far > 1e-4, far, np.inf))
    t = np.where(disc >= 0, t, np.inf)
    hitp = o + d * np.where(np.isfinite(t), t, 0)[:, None]
    cosine = np.abs(np.sum((hitp - c[0:3]) * d, axis=1)) / c[3]
    take(t, cosine)

for f in flo:
    den = d @ f[3:6]
    with np.errstate(divide="ignore", invalid="ignore"):
        t = ((f[0:3] - o) @ f[3:6]) / den
    take(np.where((den != 0) & (t > 1e-4), t, np.inf), np.ones(nr))

for t, m in zip(best, margin):
    print("%.17g %.17g" % (t if np.isfinite(t) else -1.0, m))
)";

TEST(NearestHitNumpyTest, GridQueryAgreesWithNumpy) {
  std::mt19937 random(1965);
  std::uniform_real_distribution<float> coordinate(-60.0f, 60.0f), unit(-1.0f, 1.0f), size(0.3f, 3.0f);
  // The order in which the three draws are made is up to the compiler. That does no harm here,
  // since numpy is sent the finished coordinates and never repeats the draws.
  auto randomVector = [&](std::uniform_real_distribution<float>& d) { return Vector(d(random), d(random), d(random)); };
  RayTestScene scene(64);
  std::ostringstream triangles, spheres, floors;
  // Nine significant digits tell any two floats apart, so numpy's corners differ from ours by far
  // less than the tolerance below.
  triangles.precision(9);
  spheres.precision(9);
  floors.precision(9);
  int32_t triangleCount = 0, sphereCount = 0;
  // The floor goes in first because the grid query looks for floors only at the head of the object
  // table. The row for numpy repeats the same point and normal, so the two lines must change
  // together.
  scene.AddFloor(Vector(0, -70, 0), Vector(0, 1, 0));
  floors << "0 -70 0 0 1 0\n";
  // Sends one triangle to numpy. The script cuts its input by the counts, so a row without its
  // increment would shift everything after it.
  auto write = [&](const Vector& a, const Vector& b, const Vector& c) {
    triangles << a.x << ' ' << a.y << ' ' << a.z << ' ' << b.x << ' ' << b.y << ' ' << b.z << ' ' << c.x << ' '
              << c.y << ' ' << c.z << '\n';
    ++triangleCount;
  };
  // Ten meshes of 500 triangles and 250 quadrangles each: 10,000 triangles for numpy.
  for (int32_t m = 0; m < 10; ++m) {
    std::vector<Vector> points;
    std::vector<Triangle> faces;
    std::vector<Quadrangle> quads;
    const Vector centre = randomVector(coordinate);
    for (int32_t f = 0; f < 750; ++f) {
      const Vector c(centre.x + 15 * unit(random), centre.y + 15 * unit(random), centre.z + 15 * unit(random));
      Vector u = randomVector(unit), v = randomVector(unit);
      const float s = size(random);
      u.Scale(s);
      v.Scale(s);
      // Faces index the points of their own mesh. Each face adds its own corners, so no two faces
      // share a point.
      const int32_t base = int32_t(points.size());
      const Vector p0 = c, p1(c.x + u.x, c.y + u.y, c.z + u.z), p3(c.x + v.x, c.y + v.y, c.z + v.z);
      if (f % 3 == 2) {
        // A parallelogram: planar, with its fourth corner exactly in the plane as far as floats allow.
        const Vector p2(c.x + u.x + v.x, c.y + u.y + v.y, c.z + u.z + v.z);
        points.insert(points.end(), {p0, p1, p2, p3});
        quads.push_back({base, base + 1, base + 2, base + 3});
        // The cut runs from p0 to p2 and both halves keep the winding. Near this diagonal numpy's
        // margin is small although the quadrangle has no edge there, so those rays are skipped as
        // well.
        write(p0, p1, p2);
        write(p0, p2, p3);
      } else {
        points.insert(points.end(), {p0, p1, p3});
        faces.push_back({base, base + 1, base + 2});
        write(p0, p1, p3);
      }
    }
    scene.AddMesh(points, faces, quads);
  }
  for (int32_t k = 0; k < 20; ++k) {
    const Vector c = randomVector(coordinate);
    const float r = 2 * size(random);
    scene.AddSphere(c, r);
    spheres << c.x << ' ' << c.y << ' ' << c.z << ' ' << r << '\n';
    ++sphereCount;
  }
  scene.Finish();

  // numpy tests every pair: the count keeps the test near two seconds.
  constexpr int32_t kRays = 2000;
  std::ostringstream input;
  // The rays are written with 17 digits, enough to give a double back exactly, so both sides start
  // from the same origin and direction.
  input.precision(17);
  input << triangleCount << ' ' << sphereCount << " 1 " << kRays << '\n'
        << triangles.str() << spheres.str() << floors.str();
  std::vector<Ray> rays;
  for (int32_t r = 0; r < kRays; ++r) {
    // From anywhere around, towards a point among the objects.
    const Vector from(2 * coordinate(random), 2 * coordinate(random), 2 * coordinate(random));
    const Vector to = randomVector(coordinate);
    // The script's quadratic leaves out the squared length of the direction and its t is compared
    // as a distance, so the rays sent must have unit directions.
    rays.push_back(MakeRay(from, Vector(to.x - from.x, to.y - from.y, to.z - from.z)));
    const Ray& ray = rays.back();
    input << ray.origin.x << ' ' << ray.origin.y << ' ' << ray.origin.z << ' ' << ray.direction.x << ' '
          << ray.direction.y << ' ' << ray.direction.z << '\n';
  }
  const test::PythonResult result = test::RunPythonScript(kScript, input.str());
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream output(result.output);
  RenderContext& context = scene.Context();
  int32_t compared = 0, hits = 0;
  for (int32_t r = 0; r < kRays; ++r) {
    double t = 0.0, margin = 0.0;
    // The row is read before any ray can be skipped, which keeps row r paired with ray r.
    ASSERT_TRUE(output >> t >> margin);
    Ray ray = rays[size_t(r)];
    HitRecord hit;
    const int32_t found = FindNearestHit(&context, &ray, &hit, 0, 0, 0);
    // Rays within 1e-5 of an edge (or grazing a sphere) may go either way.
    if (margin < 1e-5) continue;
    ++compared;
    // The sign alone tells a hit from a miss: numpy's hits lie beyond 1e-4 and its misses are -1.
    ASSERT_EQ(found, t > 0.0 ? 1 : 0) << "ray " << r;
    if (!found) continue;
    ++hits;
    const double ours = std::hypot(hit.point.x - ray.origin.x, hit.point.y - ray.origin.y, hit.point.z - ray.origin.z);
    // The tolerance grows with the distance and with the size of the hit's coordinates, as float
    // rounding does. A hit at t = 100 whose point lies 50 from the world's origin may differ by
    // 1e-5 * 151, about 0.0015.
    ASSERT_NEAR(ours, t, 1e-5 * (1.0 + t + std::hypot(hit.point.x, hit.point.y, hit.point.z))) << "ray " << r;
  }
  // Guards against a test that passes by skipping: more than 1800 of the 2000 rays must be
  // compared, and more than a third of those must hit something.
  EXPECT_GT(compared, kRays * 9 / 10);
  EXPECT_GT(hits, compared / 3);
}

}  // namespace nearest_hit_numpy_test
}  // namespace
}  // namespace vorlan
