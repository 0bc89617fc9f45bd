// The projection and the rectangle clipping checked against independent Python
// references: numpy for the pinhole and parallel maps, shapely for clipped areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "objects/camera_object.h"
#include "objects/view_projection.h"
#include "platform/math/random.h"
#include "platform/math/rotation.h"
#include "python_script.h"

namespace vorlan {
namespace {
namespace view_reference_test {

// Puts a space before each number, so that results can be appended to a word or to each other.
// Nine significant digits bring a float back exactly, and whole numbers below 1e9 print without
// point or exponent, which the int() calls in the script rely on.
std::string Numbers(std::initializer_list<double> values) {
  std::string out;
  char buffer[32];
  for (double v : values) {
    // The longest output, a negative number with a three digit exponent, takes 17 characters and
    // fits the buffer.
    std::snprintf(buffer, sizeof buffer, " %.9g", v);
    out += buffer;
  }
  return out;
}

// Maps Get01 linearly onto the range from low to high.
float Between(Random& random, float low, float high) {
  return low + (high - low) * random.Get01();
}

// Reads "cam" lines (type, 12 matrix reals offset first, focal, left top right
// bottom exclusive, film w h, view pixel x y, film pixel x y, noFilmBars, then our
// filmBars filmStart filmEnd) each followed by "pt" lines (world x y z, our window
// x y and depth), and prints the disagreements and a count.
const char kProjectionReference[] = R"(
import sys
try:
    import numpy as np
except ImportError:
    sys.exit(3)

def hpb(h, p):
    return (np.array([np.cos(h), 0.0, np.sin(h)]),
            np.array([np.sin(h) * np.sin(p), np.cos(p), -np.cos(h) * np.sin(p)]),
            np.array([-np.sin(h) * np.cos(p), np.sin(p), np.cos(h) * np.cos(p)]))

def unit(v):
    n = np.linalg.norm(v)
    return v / n if n > 0 else v * 0.0

def dimetric():
    t = 3.2637657012293966
    s, c = np.sin(t), np.cos(t)
    w = -np.sqrt(-s)
    a = unit(np.array([c, s, w]))
    b = unit(np.array([0.0, 1.0, w]))
    n = np.cross(a, b)
    rows = np.array([a, b, n]).T
    return rows[0], rows[1], rows[2]

FIXED = {2: ((0, 0, -1), (0, 1, 0), (1, 0, 0)), 3: ((0, 0, 1), (0, 1, 0), (-1, 0, 0)),
         4: ((1, 0, 0), (0, 1, 0), (0, 0, 1)), 5: ((-1, 0, 0), (0, 1, 0), (0, 0, -1)),
         6: ((1, 0, 0), (0, 0, 1), (0, -1, 0)), 7: ((1, 0, 0), (0, 0, -1), (0, 1, 0)),
         11: ((1, 0, 0), (0, 1, 0), (0, 0, 1))}
SHEAR = {8: (0.0, 1.0), 9: (0.0, 2.0), 10: (0.0, 0.5), 11: (np.sqrt(0.125), -np.sqrt(0.125))}

def axes(kind, v1, v2, v3):
    if kind in (0, 1):
        return v1, v2, v3
    if kind in FIXED:
        return tuple(np.array(a, dtype=float) for a in FIXED[kind])
    if kind in (8, 9, 10):
        return hpb(np.radians(150.0), np.radians(-90.0))
    if kind == 12:
        return hpb(np.radians(-225.0), np.radians(-45.0))
    return dimetric()

bad = 0
checked = 0
view = None
for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    if f[0] == 'cam':
        kind = int(f[1])
        m = np.array([float(x) for x in f[2:14]])
        focal = float(f[14])
        l, t, r, b = (int(x) for x in f[15:19])
        fw, fh, vpx, vpy, fpx, fpy = (float(x) for x in f[19:25])
        nobars = int(f[25])
        ours = tuple(int(x) for x in f[26:29])
        W, H = r - l, b - t
        sx = focal * W * (0.02 if kind == 0 else 1.0 / 1024.0)
        sy = -(vpx * sx / vpy)
        bars = (0, 0, 0)
        if not nobars:
            C = (fw / fh) * (H / W) * (vpy / vpx) * (fpx / fpy)
            if C > 1:
                hf = np.trunc(W * (fh / fw) * (vpx / vpy) * (fpy / fpx))
                bar = int(np.trunc((H - hf) * 0.5))
                if bar > 0:
                    bars = (2, bar, H - bar)
            else:
                sx, sy = sx * C, sy * C
                wf = np.trunc(H * (fw / fh) * (vpy / vpx) * (fpx / fpy))
                bar = int(np.trunc((W - wf) * 0.5))
                if bar > 0:
                    bars = (1, bar, W - bar)
        if bars != ours:
            bad += 1
            print('bars', kind, bars, ours)
        A = np.array(axes(kind, m[3:6], m[6:9], m[9:12])).T
        view = (kind, np.linalg.inv(A), m[0:3], l + W * 0.5, t + H * 0.5, sx, sy, SHEAR.get(kind, (0.0, 0.0)))
        continue
    kind, inv, eye, cx, cy, sx, sy, shear = view
    p = np.array([float(x) for x in f[1:4]])
    ours = np.array([float(x) for x in f[4:7]])
    x, y, z = inv @ (p - eye)
    if kind == 0:
        k = 1.0 / (z + 0.05) if z > 0 else 20.0
        ref = np.array([cx + x * k * sx, cy + y * k * sy, z])
    else:
        ref = np.array([x * sx + cx + shear[0] * z * sx, y * sy + cy - shear[1] * z * sy, z])
    checked += 1
    if np.any(np.abs(ours - ref) > 1e-4 * np.maximum(1.0, np.abs(ref))):
        bad += 1
        print('point', kind, p, ours, ref)
print('checked', checked, 'bad', bad)
)";

// Sends random cameras with their points to the script as text and lets it recompute the bars and
// window positions from its own formulas. Six rounds of 14 types give 84 cameras with up to 12
// points each.
TEST(ViewReferenceTest, ProjectionAgreesWithANumpyReferenceForEveryType) {
  Random random;
  random.Init(20261212);
  std::string input;
  int32_t points = 0;
  for (int32_t round = 0; round < 6; ++round) {
    for (int32_t projection = 0; projection <= 13; ++projection) {
      CameraInfo camera;
      camera.SetProjection(projection);
      // Central scales by focal * 0.02 and the other types by focal / 1024, so the two ranges lead
      // to similar magnification: 0.2 to 4 and about 0.1 to 2.9 times the view width.
      camera.SetFocal(projection == PROJECTION_CENTRAL ? Between(random, 10, 200) : Between(random, 100, 3000));
      Matrix matrix;
      HpbToMatrix(matrix, Between(random, -3.1f, 3.1f), Between(random, -1.5f, 1.5f), Between(random, -3.1f, 3.1f));
      matrix.offset = Vector(Between(random, -800, 800), Between(random, -800, 800), Between(random, -800, 800));
      const int32_t left = int32_t(Between(random, -50, 50));
      const int32_t top = int32_t(Between(random, -50, 50));
      // Right and bottom are built from a size of at least 50, so the rectangle is never empty and
      // the script can divide by its width and height.
      const int32_t right = left + int32_t(Between(random, 50, 800));
      const int32_t bottom = top + int32_t(Between(random, 50, 800));
      // Film width and height, then the view pixel and the film pixel sizes, in the order of
      // SetCamera's parameters and of the script's fields 19 to 24.
      const float film[6] = {Between(random, 100, 1000), Between(random, 100, 1000), Between(random, 0.5f, 2),
                             Between(random, 0.5f, 2),   Between(random, 0.5f, 2),   Between(random, 0.5f, 2)};
      // Only the last round turns the film bars off; the script then expects 0 0 0 and an unshrunk
      // scale.
      const int32_t noBars = round == 5;
      ViewProjection view;
      view.SetCamera(&camera, matrix, left, top, right, bottom, film[0], film[1], film[2], film[3], film[4], film[5],
                     noBars);
      const Matrix& m = matrix;
      // The order must match the script's indices: type at 1, matrix at 2 to 13 with the offset
      // first, focal at 14, rectangle at 15 to 18, film at 19 to 24, noFilmBars at 25 and our bars
      // at 26 to 28. A field added here shifts those behind it.
      input += "cam " + std::to_string(projection) +
               Numbers({m.offset.x, m.offset.y, m.offset.z, m.v1.x, m.v1.y, m.v1.z, m.v2.x, m.v2.y, m.v2.z, m.v3.x,
                        m.v3.y, m.v3.z, camera.GetFocal()}) +
               Numbers({double(left), double(top), double(right), double(bottom)}) +
               Numbers({film[0], film[1], film[2], film[3], film[4], film[5]}) +
               Numbers({double(noBars), double(view.filmBars), double(view.filmStart), double(view.filmEnd)}) + "\n";
      for (int32_t i = 0; i < 12; ++i) {
        const Vector p(Between(random, -1000, 1000), Between(random, -1000, 1000), Between(random, -1000, 1000));
        Vector c, s;
        view.WorldToCamera(&c, p.x, p.y, p.z);
        // Central maps near the eye plane amplify the float rounding of any input.
        if (projection == PROJECTION_CENTRAL && std::fabs(c.z) < 10.0f) continue;
        view.WorldToScreen(&s, p.x, p.y, p.z);
        // Belongs to the last "cam" line, as the script keeps only one current view. The order of
        // the lines therefore matters.
        input += "pt" + Numbers({p.x, p.y, p.z, s.x, s.y, s.z}) + "\n";
        // Counts the points really sent, because the Central ones near the eye plane are skipped
        // and the total is not fixed.
        ++points;
      }
    }
  }
  const test::PythonResult result = test::RunPythonScript(kProjectionReference, input);
  ASSERT_TRUE(result.ran) << result.problem;
  // The whole output is compared. A disagreement prints a line of its own before the summary, so
  // the failure message shows the point or the bars that differ, and a lost line shows up in the
  // count.
  EXPECT_EQ(result.output, "checked " + std::to_string(points) + " bad 0\n");
}

// Reads lines of a rectangle (left top right bottom), the input polygon and our
// clipped polygon (each a count and x y pairs) and prints the disagreements of the
// areas and a count.
const char kClippedAreaReference[] = R"(
import sys
try:
    import numpy as np
    from shapely.geometry import Polygon, box
except ImportError:
    sys.exit(3)

def shoelace(xy):
    if len(xy) < 3:
        return 0.0
    x, y = xy[:, 0], xy[:, 1]
    return abs(np.dot(x, np.roll(y, -1)) - np.dot(y, np.roll(x, -1))) * 0.5

bad = 0
checked = 0
for line in sys.stdin:
    f = [float(v) for v in line.split()]
    if not f:
        continue
    rect = box(f[0], f[1], f[2], f[3])
    n = int(f[4])
    polygon = np.array(f[5:5 + 2 * n]).reshape(n, 2)
    rest = f[5 + 2 * n:]
    m = int(rest[0])
    clipped = np.array(rest[1:1 + 2 * m]).reshape(m, 2)
    expected = Polygon(polygon).intersection(rect).area
    ours = shoelace(clipped)
    checked += 1
    if abs(ours - expected) > 1e-3 * max(expected, 1e-3):
        bad += 1
        print('area', expected, ours, line.strip())
print('checked', checked, 'bad', bad)
)";

// Clips random convex polygons and compares areas instead of vertices, so the starting corner, the
// direction and repeated points of the result do not matter.
TEST(ViewReferenceTest, ClippedPolygonsHaveTheAreaShapelyFinds) {
  Random random;
  random.Init(1212);
  std::string input;
  const int32_t cases = 300;
  for (int32_t i = 0; i < cases; ++i) {
    ViewProjection view;
    const int32_t left = int32_t(Between(random, -100, 100));
    const int32_t top = int32_t(Between(random, -100, 100));
    // Stores inclusive edges as given, and clipping uses them as plain coordinates. A view from 0
    // to 100 is 100 wide for the area, which is how the script's box reads the same four numbers.
    view.SetViewRect(left, top, left + int32_t(Between(random, 20, 400)), top + int32_t(Between(random, 20, 400)));
    // A convex polygon: corners on an ellipse at increasing angles, around a
    // centre that often lies near or beyond the rectangle.
    const int32_t count = i % 3 == 0 ? 3 : i % 3 == 1 ? 4 : 3 + int32_t(random.Get01() * 6);
    std::vector<float> angles;
    for (int32_t k = 0; k < count; ++k) angles.push_back(Between(random, 0, 6.2831853f));
    // Sorting puts the corners in order around the ellipse. Unsorted, the edges could cross, and
    // neither the shoelace formula nor shapely's intersection would give a usable area.
    std::sort(angles.begin(), angles.end());
    const float cx = Between(random, float(view.left) - 150, float(view.right) + 150);
    const float cy = Between(random, float(view.top) - 150, float(view.bottom) + 150);
    const float rx = Between(random, 10, 400);
    const float ry = Between(random, 10, 400);
    // Sized for the result and not the input: cutting one corner off a triangle already leaves
    // four points.
    Vector points[ViewProjection::kClipCapacity];
    Vector colours[ViewProjection::kClipCapacity];
    std::string line = Numbers({double(view.left), double(view.top), double(view.right), double(view.bottom)});
    line += Numbers({double(count)});
    for (int32_t k = 0; k < count; ++k) {
      points[k] = Vector(cx + rx * std::cos(angles[k]), cy + ry * std::sin(angles[k]), 0.0f);
      // The input has to be written out before the clip call, which overwrites the same array with
      // its result.
      line += Numbers({points[k].x, points[k].y});
    }
    int32_t out = 0;
    view.ClipPolygonToView(count, points, colours, &out);
    // A polygon wholly outside gives a count of 0 with no pairs after it. The script takes fewer
    // than three points as area 0 and expects the same from shapely.
    line += Numbers({double(out)});
    for (int32_t k = 0; k < out; ++k) line += Numbers({points[k].x, points[k].y});
    input += line + "\n";
  }
  const test::PythonResult result = test::RunPythonScript(kClippedAreaReference, input);
  ASSERT_TRUE(result.ran) << result.problem;
  // Each case counts, empty results included. The script allows a relative error of 0.001, and at
  // least 0.000001 in area, so a sliver lost to rounding does not count as a disagreement.
  EXPECT_EQ(result.output, "checked " + std::to_string(cases) + " bad 0\n");
}

}  // namespace view_reference_test
}  // namespace
}  // namespace vorlan
