// Random nested and separate contours: the tree's parent of each contour must
// be the smallest polygon that shapely says contains it.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <vector>

#include "geometry/contour_set.h"
#include "geometry/triangulation/contour_tree.h"
#include "platform/os/memory.h"
#include "python_script.h"

namespace vorlan {
namespace {
namespace contour_tree_shapely_test {

// Reads the number of cases, then per case the number of polygons, and per polygon its point count
// and one "x y" line per point. Prints one line per case with each polygon's parent index, or -1
// without a holder. Among nested holders the one of least area is the direct parent. Exits with 3
// when shapely cannot be imported.
constexpr const char* kParentScript = R"(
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
for _ in range(int(take())):
    polys = []
    for _ in range(int(take())):
        n = int(take())
        polys.append(Polygon([tuple(map(float, take().split())) for _ in range(n)]))
    parents = []
    for i, p in enumerate(polys):
        holders = [j for j, q in enumerate(polys) if j != i and q.contains(p)]
        parents.append(min(holders, key=lambda j: polys[j].area) if holders else -1)
    print(' '.join(map(str, parents)))
)";

struct Circle {
  double x, y, r;
};

// Circles that are disjoint or nested with room for the inscribed polygons.
std::vector<Circle> RandomCircles(std::mt19937& random, int count) {
  std::uniform_real_distribution<double> pos(0, 100), radius(1, 30);
  std::vector<Circle> circles;
  // The cap on attempts ends the search when space runs out, so fewer than count circles may come
  // back.
  for (int attempt = 0; attempt < 2000 && int(circles.size()) < count; ++attempt) {
    const Circle c{pos(random), pos(random), radius(random)};
    bool fits = true;
    for (const Circle& o : circles) {
      const double d = std::hypot(c.x - o.x, c.y - o.y);
      // Either the circles are at least 0.5 apart, or one lies within 0.85 of the other's radius.
      // The polygons have 8 or more corners, and an octagon's edges come as near to the centre as
      // cos(pi/8), about 0.92 of the radius: for radius 20 that is 18.5, while the inner circle
      // stays within 17.
      fits = fits && (d > c.r + o.r + 0.5 || d + c.r < 0.85 * o.r || d + o.r < 0.85 * c.r);
    }
    if (fits) circles.push_back(c);
  }
  return circles;
}

TEST(ContourTreeShapelyTest, ParentsAreTheSmallestContainingPolygons) {
  std::mt19937 random(104);
  const int kCases = 30;
  std::ostringstream input;
  // Nine significant digits carry a float through text unchanged, so shapely judges the same
  // coordinates as the tree.
  input.precision(9);
  input << kCases << "\n";
  std::vector<std::vector<int32_t>> treeParents;
  for (int c = 0; c < kCases; ++c) {
    const std::vector<Circle> circles = RandomCircles(random, 25);
    std::vector<std::vector<Vector>> contours;
    for (const Circle& circle : circles) {
      const int n = 8 + int(random() % 9);
      // Both directions are drawn because containment must not depend on which way a contour runs.
      const bool reversed = random() % 2;
      const double start = std::uniform_real_distribution<double>(0, 2 * M_PI)(random);
      std::vector<Vector> points;
      for (int i = 0; i < n; ++i) {
        const double a = start + (reversed ? -1 : 1) * 2 * M_PI * i / n;
        points.emplace_back(float(circle.x + circle.r * std::cos(a)), float(circle.y + circle.r * std::sin(a)), 0.0f);
      }
      contours.push_back(points);
    }
    ContourSet* set = static_cast<ContourSet*>(MemAlloc(int32_t(sizeof(ContourSet)), 1));
    set->count = int32_t(contours.size());
    for (size_t i = 0; i < contours.size(); ++i) {
      // The entries borrow the vectors' storage, so contours must outlive the tree, and the set is
      // later released with plain MemFree, which leaves the points alone.
      set->entries[i].points = contours[i].data();
      set->entries[i].count = int32_t(contours[i].size());
    }
    ContourNode* root = BuildContourTree(nullptr, set, set->count);
    ASSERT_NE(root, nullptr);
    // -2 marks a contour the walk never reached; the script cannot print it, so a lost contour
    // fails the comparison.
    std::vector<int32_t> parents(contours.size(), -2);
    // The lambda receives itself as an argument in order to recurse. The tree is not flattened, so
    // islands still report their hole as parent.
    const auto walk = [&](auto&& self, const ContourNode* first, int32_t parent) -> void {
      for (const ContourNode* n = first; n; n = n->Next()) {
        parents[size_t(n->index)] = parent;
        self(self, n->Down(), n->index);
      }
    };
    walk(walk, root->Down(), -1);
    treeParents.push_back(parents);
    root->Delete(1);
    MemFree(set);
    input << contours.size() << "\n";
    for (const auto& contour : contours) {
      input << contour.size() << "\n";
      for (const Vector& p : contour) input << p.x << " " << p.y << "\n";
    }
  }
  const test::PythonResult result = test::RunPythonScript(kParentScript, input.str());
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream output(result.output);
  int nested = 0;
  for (int c = 0; c < kCases; ++c) {
    std::string line;
    ASSERT_TRUE(std::getline(output, line));
    std::istringstream fields(line);
    std::vector<int32_t> expected;
    for (int32_t p; fields >> p;) expected.push_back(p);
    EXPECT_EQ(treeParents[size_t(c)], expected) << "case " << c;
    for (int32_t p : expected) nested += p >= 0;
  }
  // Without enough nesting, a tree that put every contour under the root could pass with -1
  // throughout.
  EXPECT_GT(nested, kCases) << "the circles should nest now and then";
}

}  // namespace contour_tree_shapely_test
}  // namespace
}  // namespace vorlan
