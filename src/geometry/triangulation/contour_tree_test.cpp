/*
 * Checks the contour tree in two ways: small layouts with hand-written answers, and random or
 * large layouts compared with a slow reference nesting. A layout goes into a TestSet,
 * BuildContourTree turns it into nodes, and Shape writes the tree as text, so that nesting and
 * sibling order are compared in one string. The reference inserts copies of the built nodes one at
 * a time, in input order, with plain sibling walks. Work is measured as the difference of a
 * running counter around the build. Trees made here are released with Delete(1) on the root.
 */
#include "geometry/triangulation/contour_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geometry/contour_set.h"
#include "geometry/outline_normal.h"
#include "geometry/spline/spline_test_support.h"
#include "geometry/triangulation/triangulation_test_support.h"
#include "platform/os/memory.h"

namespace vorlan {
namespace {
namespace contour_tree_test {

using test::Rect;

// A set whose entries point at the caller's vectors (nothing to free).
struct TestSet {
  // The parameter hides the member of the same name and has been moved from once the body runs, so
  // the body must go through this->contours. The entries point into the member's buffers, so the
  // TestSet has to stay alive while its set is in use.
  explicit TestSet(std::vector<std::vector<Vector>> contours) : contours(std::move(contours)) {
    set = static_cast<ContourSet*>(MemAlloc(int32_t(sizeof(ContourSet)), 1));
    set->count = int32_t(this->contours.size());
    for (size_t i = 0; i < this->contours.size(); ++i) {
      set->entries[i].points = this->contours[i].data();
      set->entries[i].count = int32_t(this->contours[i].size());
    }
  }
  ~TestSet() { MemFree(set); }
  std::vector<std::vector<Vector>> contours;
  ContourSet* set;
};

// Walks one sibling list only; children are not entered.
std::vector<int32_t> Indices(const ContourNode* first) {
  std::vector<int32_t> out;
  for (const ContourNode* n = first; n; n = n->Next()) out.push_back(n->index);
  return out;
}

// The whole tree as text: each contour's index, then its children in order.
std::string Shape(const ContourNode* node) {
  // A leaf is its bare number and a parent adds its children in brackets: a root of index -1 over
  // 2 and 0, with 1 inside 0, gives "-1(2 0(1))". Sibling order is part of the text, so two trees
  // with the same nesting but another order differ.
  std::string out = std::to_string(node->index);
  if (!node->Down()) return out;
  out += "(";
  for (const ContourNode* child = node->Down(); child; child = child->Next()) {
    out += Shape(child) + (child->Next() ? " " : "");
  }
  return out + ")";
}

// Only children are stored, never the node passed in, so the root's index of -1 is not used as a
// subscript. The vector must already be as long as the number of contours.
void CollectNodes(const ContourNode* node, std::vector<const ContourNode*>& byIndex) {
  for (const ContourNode* child = node->Down(); child; child = child->Next()) {
    byIndex[child->index] = child;
    CollectNodes(child, byIndex);
  }
}

// The nesting by its definition: each contour walks down from the root, testing
// every sibling in order; the first that holds it is entered, and where it stops
// every child of that level it holds moves under it.
void ReferenceInsert(ContourNode* root, ContourNode* node, const Matrix& plane) {
  // The container is the last node entered that has children. When the sibling walk runs off the
  // end of a level, current is null and the container is the parent of that level.
  ContourNode* container = root;
  ContourNode* current = root;
  while (current) {
    if (ContourInside(node, current, plane)) {
      // Nothing can move under the new node where there are no siblings, so the pass below is
      // skipped.
      if (!current->Down()) {
        node->InsertUnder(current);
        return;
      }
      container = current;
      current = current->Down();
    } else {
      current = current->Next();
    }
  }
  for (ContourNode* child = container->Down(); child;) {
    // The next sibling is read before the move, because Unlink and InsertUnder change the links of
    // the child.
    ContourNode* next = child->Next();
    if (ContourInside(child, node, plane)) {
      child->Unlink();
      child->InsertUnder(node);
    }
    child = next;
  }
  node->InsertUnder(container);
}

// The reference tree over the built tree's contours (their points and boxes).
std::string ReferenceShape(const ContourNode* built, const std::vector<std::vector<Vector>>& contours) {
  Matrix plane;
  // The first contour alone sets the plane for the whole layout, so there must be at least one
  // contour. The inverse of the matrix built from the two axes and the normal takes points into
  // coordinates where the outline lies flat.
  const Vector normal = ComputeOutlineNormal(contours[0].data(), int32_t(contours[0].size()));
  Vector a, b;
  MakePerpendicularAxes(normal.x, normal.y, normal.z, a, b);
  MatrixInvert(plane, Matrix(Vector(), a, b, normal));
  std::vector<const ContourNode*> byIndex(contours.size());
  CollectNodes(built, byIndex);
  ContourNode* root = new (1) ContourNode();
  // Insertion follows the input index, not the order of the built tree, because sibling order
  // depends on which contour came first. It counts on the built tree holding a node for each
  // contour, empty ones too.
  for (const ContourNode* from : byIndex) {
    ContourNode* node = new (1) ContourNode();
    node->index = from->index;
    node->points = from->points;
    node->pointCount = from->pointCount;
    // With the boxes taken over from the built nodes, a difference in shape comes from the nesting
    // and not from how a box was computed.
    node->boxMin = from->boxMin;
    node->boxMax = from->boxMax;
    ReferenceInsert(root, node, plane);
  }
  const std::string shape = Shape(root);
  root->Delete(1);
  return shape;
}

// Builds the tree of the contours; answers its shape after checking it against
// the reference, and the nesting work it took.
std::string BuildAndCompare(const std::vector<std::vector<Vector>>& contours, int64_t* work = nullptr) {
  TestSet input(contours);
  const int64_t before = GetContourNestingWork();
  ContourNode* root = BuildContourTree(nullptr, input.set, int32_t(contours.size()));
  // Read straight after the build, before the reference runs its own ContourInside tests, so that
  // only the build is measured.
  if (work) *work = GetContourNestingWork() - before;
  EXPECT_NE(root, nullptr);
  if (!root) return "";
  const std::string shape = Shape(root);
  EXPECT_EQ(shape, ReferenceShape(root, contours));
  root->Delete(1);
  return shape;
}

TEST(ContourTreeTest, PointInContourCountsBordersAndRaysThroughVertices) {
  const Matrix identity;
  const std::vector<Vector> square = Rect(0, 0, 4, 4);
  const std::vector<Vector> diamond = {{2, 0, 0}, {4, 2, 0}, {2, 4, 0}, {0, 2, 0}};
  const std::vector<Vector> vee = {{0, 0, 0}, {2, 2, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
  // A notch from the top whose floor lies at y = 2.
  const std::vector<Vector> notch = {{0, 0, 0}, {6, 0, 0}, {6, 4, 0}, {3, 4, 0},
                                     {3, 2, 0}, {1, 2, 0}, {1, 4, 0}, {0, 4, 0}};
  struct Case {
    const char* name;
    const std::vector<Vector>* contour;
    Vector point;
    int32_t inside;
  };
  // The labels fit a ray running towards smaller x. From (3, 2) in the vee it touches (2, 2),
  // whose neighbours both lie at y = 0, so that vertex must not change the parity; the edge x = 0
  // is the one crossing left, hence inside. From (5, 2) the diamond is crossed at (4, 2) and (0,
  // 2), an even count, hence outside. Points on the border count as inside.
  const Case cases[] = {
      {"inside", &square, {2, 2, 0}, 1},
      {"outside", &square, {5, 2, 0}, 0},
      {"on a horizontal edge", &square, {2, 0, 0}, 1},
      {"on the top edge", &square, {3, 4, 0}, 1},
      {"equal to a vertex", &square, {4, 4, 0}, 1},
      {"ray through a vertex whose neighbours lie on both sides", &diamond, {3, 2, 0}, 1},
      {"ray through two such vertices", &diamond, {5, 2, 0}, 0},
      {"ray touching a vertex from below", &vee, {3, 2, 0}, 1},
      {"left of the touching vertex", &vee, {1, 2, 0}, 1},
      {"ray along the notch floor", &notch, {5, 2, 0}, 1},
      {"in the notch", &notch, {2, 3, 0}, 0},
      {"on the notch floor", &notch, {2, 2, 0}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PointInContour(c.contour->data(), int32_t(c.contour->size()), c.point, identity), c.inside) << c.name;
  }
  // A count of zero answers 0 even though the pointer is valid and the point lies in the square.
  EXPECT_EQ(PointInContour(square.data(), 0, Vector(2, 2, 0), identity), 0);
}

TEST(ContourTreeTest, PointInContourWorksInTheContoursPlane) {
  // The square in the x-z plane; the matrix takes z to y.
  const std::vector<Vector> square = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
  // Swapping y and z takes (1, 0, 3) to (1, 3, 0), inside the 4 by 4 square, and (1, 0, 5) to (1,
  // 5, 0), above it.
  const Matrix toPlane(Vector(), Vector(1, 0, 0), Vector(0, 0, 1), Vector(0, 1, 0));
  EXPECT_EQ(PointInContour(square.data(), 4, Vector(1, 0, 3), toPlane), 1);
  EXPECT_EQ(PointInContour(square.data(), 4, Vector(1, 0, 5), toPlane), 0);
}

TEST(ContourTreeTest, TreeNestsOutlinesHolesAndIslandsNewestFirst) {
  // 0 outline, 1 hole, 2 island, 3 a separate outline, 4 a second hole of 0.
  TestSet input(
      {Rect(0, 0, 10, 10), Rect(1, 1, 6, 6, true), Rect(2, 2, 3, 3), Rect(20, 0, 30, 10), Rect(7, 7, 9, 9, true)});
  ContourNode* root = BuildContourTree(nullptr, input.set, 5);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->index, -1);
  // Siblings stand newest first: contour 3 came after 0, and hole 4 after hole 1.
  EXPECT_EQ(Indices(root->Down()), (std::vector<int32_t>{3, 0}));
  const ContourNode* outline = root->Down()->Next();
  EXPECT_EQ(Indices(outline->Down()), (std::vector<int32_t>{4, 1}));
  EXPECT_EQ(Indices(outline->Down()->Next()->Down()), (std::vector<int32_t>{2}));

  // Flattening lifts the island out of its hole to the front of the top level, so that outlines
  // stay on top with only their holes below. The outline pointer is used again afterwards, since
  // its node stays in the tree.
  FlattenContourTree(root, root->Down(), 0);
  EXPECT_EQ(Indices(root->Down()), (std::vector<int32_t>{2, 3, 0}));
  EXPECT_EQ(Indices(outline->Down()), (std::vector<int32_t>{4, 1}));
  EXPECT_EQ(outline->Down()->Next()->Down(), nullptr);
  root->Delete(1);
}

TEST(ContourTreeTest, AnOuterContourGivenLaterTakesInTheEarlierOnes) {
  TestSet input({Rect(2, 2, 3, 3), Rect(20, 0, 30, 10), Rect(0, 0, 10, 10)});
  ContourNode* root = BuildContourTree(nullptr, input.set, 3);
  ASSERT_NE(root, nullptr);
  // Contour 2 takes 0 from the top level and goes in ahead of 1, which it does not hold.
  EXPECT_EQ(Indices(root->Down()), (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(Indices(root->Down()->Down()), (std::vector<int32_t>{0}));
  root->Delete(1);
}

TEST(ContourTreeTest, ABoxInsideWhoseFirstPointIsOutsideIsNotNested) {
  // A U whose box holds the small square, which sits in the U's gap.
  const std::vector<Vector> u = {{0, 0, 0}, {9, 0, 0}, {9, 9, 0}, {6, 9, 0},
                                 {6, 3, 0}, {3, 3, 0}, {3, 9, 0}, {0, 9, 0}};
  // The square's box lies within the U's box of 0 to 9, but its corners lie between x = 3 and x =
  // 6 above the floor at y = 3, outside the U itself. A box test alone would nest it.
  TestSet input({u, Rect(4, 5, 5, 6)});
  ContourNode* root = BuildContourTree(nullptr, input.set, 2);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Indices(root->Down()), (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(root->Down()->Down(), nullptr);
  root->Delete(1);
}

TEST(ContourTreeTest, RunningOutOfMemoryFreesAllThatWasMade) {
  // A sampled curve (its node owns the samples) around a square, and a square apart.
  std::vector<testing::SplinePtr> owned;
  owned.push_back(testing::MakeSpline(test::RegularPolygon(8, 10), SPL_CUBIC, 1));
  owned.push_back(testing::MakeSpline(Rect(-1, -1, 1, 1), SPL_LINEAR, 1));
  owned.push_back(testing::MakeSpline(Rect(20, 0, 22, 2), SPL_LINEAR, 1));
  SceneObject* splines[] = {owned[0].get(), owned[1].get(), owned[2].get()};
  ContourNode* whole = BuildContourTree(splines, nullptr, 3);
  ASSERT_NE(whole, nullptr);
  const std::string shape = Shape(whole);
  EXPECT_EQ(shape, "-1(2 0(1))");
  whole->Delete(1);
  // Each round lets the failure come one allocation later, until a build gets through without
  // meeting it. That build must equal the undisturbed one; the failed ones must return null and
  // leave the block count where it was.
  for (int32_t k = 1;; ++k) {
    const int64_t before = MemGetTotalUsage().blocks;
    SetAllocFailureCountdown(k);
    ContourNode* root = BuildContourTree(splines, nullptr, 3);
    // Switched off before anything else runs, so that a countdown left over cannot hit the checks
    // or the next round.
    SetAllocFailureCountdown(0);
    if (root) {
      EXPECT_EQ(Shape(root), shape);
      root->Delete(1);
      // Getting past 3 shows that at least the first three rounds really failed.
      EXPECT_GT(k, 3);
      break;
    }
    EXPECT_EQ(MemGetTotalUsage().blocks, before) << k;
  }
}

// Small integer coordinates make ties common: equal boxes, shared borders,
// touching and duplicated contours. Contours come in any order, some nested in
// earlier ones, some not simple, some empty or not finite.
std::vector<std::vector<Vector>> RandomLayout(std::mt19937& rng) {
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // The span sets the crowding: up to 400 contours on a span of 6 overlap and coincide heavily,
  // while on 300 they are mostly apart.
  const float span = float(std::array<int, 3>{6, 40, 300}[size_t(uniform(0, 2))]);
  const bool tilted = uniform(0, 3) == 0;
  const int count = uniform(1, 400);
  std::vector<std::vector<Vector>> out;
  for (int i = 0; i < count; ++i) {
    std::vector<Vector> c;
    const float x = float(uniform(0, int(span))), y = float(uniform(0, int(span)));
    // Sizes may be zero, which gives rectangles squeezed to a line or a point. For a span of 6
    // they run from 0 to 2.
    const float w = float(uniform(0, int(span) / 4 + 1)), h = float(uniform(0, int(span) / 4 + 1));
    // Out of 20 kinds, 8 are plain rectangles in either direction, 4 go into an earlier box, 2
    // repeat an earlier contour and 3 are a U or a polygon. While nothing has been made yet, kinds
    // 8 to 13 fall through to the polygon.
    const int kind = uniform(0, 19);
    if (kind < 8) {
      c = Rect(x, y, x + w, y + h, uniform(0, 1));
    } else if (kind < 12 && !out.empty()) {
      // Inside (or on the border of) the box of an earlier contour.
      const std::vector<Vector>& outer = out[size_t(uniform(0, int(out.size()) - 1))];
      if (outer.empty()) continue;
      float x0 = outer[0].x, y0 = outer[0].y, x1 = x0, y1 = y0;
      for (const Vector& p : outer) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      }
      // The inset is 0, an eighth or a quarter of the width: 0, 2 or 4 for a width of 16. With 0
      // the new contour shares the border of the box.
      const float inset = float(uniform(0, 2)) * (x1 - x0) / 8;
      c = Rect(x0 + inset, y0 + inset, x1 - inset, y1 - inset, uniform(0, 1));
    } else if (kind < 14 && !out.empty()) {
      c = out[size_t(uniform(0, int(out.size()) - 1))];
    } else if (kind < 17) {
      // A U, or a random (often self-crossing) polygon in the box.
      if (kind == 14) {
        c = {{x, y, 0},
             {x + 3 * w, y, 0},
             {x + 3 * w, y + 3 * h, 0},
             {x + 2 * w, y + 3 * h, 0},
             {x + 2 * w, y + h, 0},
             {x + w, y + h, 0},
             {x + w, y + 3 * h, 0},
             {x, y + 3 * h, 0}};
      } else {
        // Counting down to 0 inclusive gives 2 to 8 points.
        for (int k = uniform(1, 7); k >= 0; --k)
          c.emplace_back(x + float(uniform(0, int(w))), y + float(uniform(0, int(h))), 0.0f);
      }
    } else if (kind == 17) {
      c.resize(size_t(uniform(0, 2)), Vector(x, y, 0));
    } else if (kind == 18 && uniform(0, 9) == 0) {
      const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
      c = uniform(0, 1) ? std::vector<Vector>{{nan, nan, 0}, {nan, 1, 0}, {2, nan, 0}}
                        : std::vector<Vector>{{x, y, 0}, {inf, y, 0}, {x, y + h, 0}};
    } else {
      c = Rect(x, y, x + w, y + h);
    }
    // Any point may come first.
    if (!c.empty()) std::rotate(c.begin(), c.begin() + uniform(0, int(c.size()) - 1), c.end());
    out.push_back(c);
  }
  if (out.empty()) out.push_back({});
  if (tilted) {
    // Into a plane that is not the x-y plane.
    for (std::vector<Vector>& c : out) {
      // The direction (0, 0.6, 0.8) has length 1, as 0.36 + 0.64 = 1, so the layout is turned and
      // not stretched, up to rounding.
      for (Vector& p : c) p = Vector(p.x, p.y * 0.6f, p.y * 0.8f);
    }
  }
  return out;
}

TEST(ContourTreeTest, NestingEqualsTestingEverySiblingInOrder) {
  // The fixed seed repeats the same layouts on each run, and the trace names the failing one. The
  // loop stops at the first failure.
  std::mt19937 rng(191);
  for (int layout = 0; layout < 300; ++layout) {
    SCOPED_TRACE(layout);
    BuildAndCompare(RandomLayout(rng));
    if (HasFailure()) break;
  }
}

// Drawings of many paths: nesting tests only the contours near each new one.
TEST(ContourTreeTest, NestingManyContoursTakesWorkGrowingWithThem) {
  using Layout = std::function<std::vector<std::vector<Vector>>(int)>;
  // Squares of side 5 on a pitch of 10, so none touch. With 32 columns, number 33 starts at (10,
  // 10); with as many columns as squares they form a single row.
  auto squares = [](int count, int columns, float offset) {
    std::vector<std::vector<Vector>> out;
    for (int i = 0; i < count; ++i) {
      const float x = float(i % columns * 10) + offset, y = float(i / columns * 10) + offset;
      out.push_back(Rect(x, y, x + 5, y + 5));
    }
    return out;
  };
  auto frame = [](int count, int columns) {
    return Rect(-1, -1, float(columns * 10), float((count / columns + 1) * 10), true);
  };
  struct Case {
    const char* name;
    Layout layout;
  };
  const Case cases[] = {
      {"side by side", [&](int n) { return squares(n, n, 0); }},
      {"in a grid", [&](int n) { return squares(n, 32, 0); }},
      {"holes after their outline",
       [&](int n) {
         auto out = squares(n - 1, 32, 0);
         out.insert(out.begin(), frame(n, 32));
         return out;
       }},
      {"holes before their outline",
       [&](int n) {
         auto out = squares(n - 1, 32, 0);
         out.push_back(frame(n, 32));
         return out;
       }},
      {"rings from the inside out",
       [](int n) {
         std::vector<std::vector<Vector>> out;
         // Ring i runs from -i to i + 1, so each new one holds all before it and the finished tree
         // is a single chain n deep.
         for (int i = 0; i < n; ++i) out.push_back(Rect(float(-i), float(-i), float(i + 1), float(i + 1), i % 2));
         return out;
       }},
      {"outlines with holes and islands",
       [&](int n) {
         auto out = squares(n / 3, 16, 0);
         for (auto& c : squares(n / 3, 16, 1)) out.push_back(Rect(c[0].x, c[0].y, c[0].x + 3, c[0].y + 3, true));
         // Islands take the remainder of the division: for 500 there are 166 outlines, 166 holes
         // and 168 islands, so the last two islands stand alone.
         for (auto& c : squares(n - 2 * (n / 3), 16, 2)) out.push_back(Rect(c[0].x, c[0].y, c[0].x + 1, c[0].y + 1));
         return out;
       }},
  };
  for (const Case& c : cases) {
    int64_t small = 0, large = 0;
    BuildAndCompare(c.layout(500), &small);
    BuildAndCompare(c.layout(1000), &large);

    // Testing all pairs of 1000 contours would take 499500 tests, far over the 24000 allowed. The
    // second bound compares growth: twice the contours may cost twice the work plus a fixed slack,
    // where quadratic work would come to four times.
    EXPECT_LE(large, 24 * 1000) << c.name;
    EXPECT_LE(large, 2 * small + 2000) << c.name << " " << small << " " << large;
  }
}

}  // namespace contour_tree_test
}  // namespace
}  // namespace vorlan
