// Random polygons with holes, checked against shapely: the triangles must cover
// exactly the polygon's area and lie within it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "geometry/triangulation/triangulation_test_support.h"
#include "geometry/triangulation/triangulator.h"
#include "platform/os/memory.h"
#include "python_script.h"

namespace vorlan {
namespace {
namespace triangulator_shapely_test {

// Reads the number of cases, then for each its rings and its triangles as corner coordinates, one
// item per line, and prints the area, the number of stray triangles and the validity. A triangle
// is stray when it leaves the polygon grown by 1e-3, which absorbs rounding; slivers up to 1e-9 in
// area are passed over. Exit code 3 marks a missing shapely.
constexpr const char* kCheckScript = R"(
import sys
try:
    from shapely.geometry import Polygon
except ImportError:
    sys.exit(3)
lines = sys.stdin.read().split('\n')
pos = 0
def take():
    global pos
    pos += 1
    return lines[pos - 1]
cases = int(take())
for _ in range(cases):
    rings = []
    for _ in range(int(take())):
        n = int(take())
        rings.append([tuple(map(float, take().split())) for _ in range(n)])
    poly = Polygon(rings[0], rings[1:])
    grown = poly.buffer(1e-3)
    bad = 0
    for _ in range(int(take())):
        corners = [tuple(map(float, take().split())) for _ in range(3)]
        tri = Polygon(corners)
        if tri.area > 1e-9 and not grown.contains(tri):
            bad += 1
    print(repr(poly.area), bad, int(poly.is_valid))
)";

// Contours lie one after another in points, the outline first and then the holes; counts holds the
// length of each and must add up to the number of points.
struct Shape {
  std::vector<Vector> points;
  std::vector<int32_t> counts;
};

// A star-shaped ring of n points with random radii around (cx, cy).
void AddRing(Shape& shape, std::mt19937& random, int n, float cx, float cy, float rMin, float rMax, bool clockwise) {
  // A jitter of at most 0.3 of a step keeps neighbouring angles at least 0.4 of a step apart, so
  // the points stay in angular order and the ring cannot cross itself.
  std::uniform_real_distribution<float> radius(rMin, rMax), jitter(-0.3f, 0.3f);
  for (int i = 0; i < n; ++i) {
    const double a = (clockwise ? -1 : 1) * 2 * M_PI * (i + jitter(random)) / n;
    const float r = radius(random);
    shape.points.emplace_back(cx + r * float(std::cos(a)), cy + r * float(std::sin(a)), 0.0f);
  }
  shape.counts.push_back(n);
}

Shape RandomShape(std::mt19937& random, int holes) {
  Shape shape;
  const bool clockwise = random() % 2;
  // With 8 points the widest gap is 1.6 * 45 = 72 degrees, so a chord at radius 6 passes the
  // centre at 6 * cos(36) = 4.85. The holes reach out to 3 + 1.3 = 4.3 and stay inside.
  std::uniform_int_distribution<int> points(5, 40);
  // At least 8 outline points keep the outline's chords outside radius 4.8.
  AddRing(shape, random, points(random) + 3, 0, 0, 6.0f, 10.0f, clockwise);
  // Hole centres on a circle of radius 3, far enough apart not to touch.
  const double start = std::uniform_real_distribution<double>(0, 2 * M_PI)(random);
  for (int h = 0; h < holes; ++h) {
    // Centres sit a quarter turn apart, so neighbours are 3 * sqrt(2) = 4.24 from each other, more
    // than the 2.6 two largest holes need. There is room for four; a fifth would fall on the
    // first.
    const double a = start + 2 * M_PI * h / 4;
    AddRing(shape, random, points(random) / 2 + 3, float(3 * std::cos(a)), float(3 * std::sin(a)), 0.4f, 1.3f,
            !clockwise);
  }
  return shape;
}

// Two segments cross properly (shared end points do not count).
bool Cross(const Vector& a, const Vector& b, const Vector& c, const Vector& d) {
  // Twice the signed area of p, q, r: positive when r lies left of the line from p to q, and zero
  // when the three are collinear.
  const auto side = [](const Vector& p, const Vector& q, const Vector& r) {
    return (double(q.x) - p.x) * (double(r.y) - p.y) - (double(q.y) - p.y) * (double(r.x) - p.x);
  };
  return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

// Random points joined in random order, then untangled by reversing the stretch
// between two crossing edges until none cross: simple, but far from star-shaped.
Shape RandomUntangledShape(std::mt19937& random) {
  std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
  const int n = 6 + int(random() % 25);
  std::vector<Vector> p;
  for (int i = 0; i < n; ++i) p.emplace_back(coordinate(random), coordinate(random), 0.0f);
  // Undoing a crossing shortens the outline, and a set of points has finitely many orders, so the
  // loop ends. After a change the search starts again, because the reversal may have made new
  // crossings.
  for (bool changed = true; changed;) {
    changed = false;
    for (int i = 0; i < n && !changed; ++i) {
      for (int j = i + 2; j < n && !changed; ++j) {
        // The last edge runs back to point 0, where edge 0 starts, so these two are neighbours.
        // Starting j at i + 2 skips the other neighbouring pairs.
        if (i == 0 && j == n - 1) continue;
        if (Cross(p[size_t(i)], p[size_t(i + 1)], p[size_t(j)], p[size_t((j + 1) % n)])) {
          // Reversing points i + 1 to j replaces the two crossing edges and keeps the rest. With i
          // = 1 and j = 4 the order 0 1 2 3 4 5 becomes 0 1 4 3 2 5.
          std::reverse(p.begin() + i + 1, p.begin() + j + 1);
          changed = true;
        }
      }
    }
  }
  return Shape{p, {n}};
}

void ExpectCoveredExactly(const std::vector<Shape>& shapes) {
  std::vector<std::vector<int32_t>> triangles;
  std::ostringstream input;
  // Nine significant digits bring a float back unchanged, so shapely sees the very coordinates
  // that were triangulated.
  input.precision(9);
  input << shapes.size() << "\n";
  for (const Shape& s : shapes) {
    int32_t* out = nullptr;
    int32_t count = 0;
    ASSERT_EQ(TriangulateWithHoles(s.points.data(), int32_t(s.points.size()), s.counts.data(),
                                   int32_t(s.counts.size()), &out, &count),
              1);
    triangles.emplace_back(out, out + 3 * count);
    MemFree(out);
    input << s.counts.size() << "\n";
    size_t first = 0;
    for (int32_t n : s.counts) {
      input << n << "\n";
      for (int32_t i = 0; i < n; ++i) input << s.points[first + i].x << " " << s.points[first + i].y << "\n";
      first += size_t(n);
    }
    input << count << "\n";
    for (int32_t index : triangles.back()) input << s.points[index].x << " " << s.points[index].y << "\n";
  }
  const test::PythonResult result = test::RunPythonScript(kCheckScript, input.str());
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream output(result.output);
  for (size_t c = 0; c < shapes.size(); ++c) {
    SCOPED_TRACE(::testing::Message() << "case " << c);
    const Shape& s = shapes[c];
    double area = 0;
    int bad = -1, valid = 0;
    ASSERT_TRUE(output >> area >> bad >> valid);
    ASSERT_EQ(valid, 1) << "the generator made a self-touching polygon";
    // A polygon of n points with h holes takes n + 2h - 2 triangles, and counts holds h + 1
    // contours. An outline of 10 with one hole of 5 gives 15 + 4 - 4 = 15.
    const int32_t expected = int32_t(s.points.size() + 2 * s.counts.size()) - 4;
    const int32_t count = int32_t(triangles[c].size() / 3);
    EXPECT_EQ(count, expected);
    EXPECT_NEAR(test::TrianglesArea(s.points, triangles[c].data(), count), area, 1e-4 * area);
    // The area alone would not notice a triangle outside the polygon that makes up for a gap
    // inside, so containment is tested as well.
    EXPECT_EQ(bad, 0);
  }
}

TEST(TriangulatorShapelyTest, RandomPolygonsWithHolesAreCoveredExactly) {
  std::mt19937 random(38);
  std::vector<Shape> shapes;
  // The remainder gives 0 to 4 holes, hence twelve shapes of each kind.
  for (int c = 0; c < 60; ++c) shapes.push_back(RandomShape(random, c % 5));
  ExpectCoveredExactly(shapes);
}

TEST(TriangulatorShapelyTest, RandomUntangledOutlinesAreCoveredExactly) {
  std::mt19937 random(3105);
  std::vector<Shape> shapes;
  for (int c = 0; c < 120; ++c) shapes.push_back(RandomUntangledShape(random));
  ExpectCoveredExactly(shapes);
}

}  // namespace triangulator_shapely_test
}  // namespace
}  // namespace vorlan
