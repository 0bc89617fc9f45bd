#include "geometry/triangulation/contour_tree.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/contour_set.h"
#include "geometry/triangulation/triangulation_test_support.h"
#include "platform/os/memory.h"

namespace vorlan {
namespace {
namespace contour_tree_test {

using test::Rect;

// A set whose entries point at the caller's vectors (nothing to free).
struct TestSet {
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

std::vector<int32_t> Indices(const ContourNode* first) {
  std::vector<int32_t> out;
  for (const ContourNode* n = first; n; n = n->Next()) out.push_back(n->index);
  return out;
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
  EXPECT_EQ(PointInContour(square.data(), 0, Vector(2, 2, 0), identity), 0);
}

TEST(ContourTreeTest, PointInContourWorksInTheContoursPlane) {
  // The square in the x-z plane; the matrix takes z to y.
  const std::vector<Vector> square = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
  const Matrix toPlane(Vector(), Vector(1, 0, 0), Vector(0, 0, 1), Vector(0, 1, 0));
  EXPECT_EQ(PointInContour(square.data(), 4, Vector(1, 0, 3), toPlane), 1);
  EXPECT_EQ(PointInContour(square.data(), 4, Vector(1, 0, 5), toPlane), 0);
}

TEST(ContourTreeTest, TreeNestsOutlinesHolesAndIslandsNewestFirst) {
  // 0 outline, 1 hole, 2 island, 3 a separate outline, 4 a second hole of 0.
  TestSet input({Rect(0, 0, 10, 10), Rect(1, 1, 6, 6, true), Rect(2, 2, 3, 3), Rect(20, 0, 30, 10),
                 Rect(7, 7, 9, 9, true)});
  ContourNode* root = BuildContourTree(nullptr, input.set, 5);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->index, -1);
  EXPECT_EQ(Indices(root->Down()), (std::vector<int32_t>{3, 0}));
  const ContourNode* outline = root->Down()->Next();
  EXPECT_EQ(Indices(outline->Down()), (std::vector<int32_t>{4, 1}));
  EXPECT_EQ(Indices(outline->Down()->Next()->Down()), (std::vector<int32_t>{2}));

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
  EXPECT_EQ(Indices(root->Down()), (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(Indices(root->Down()->Down()), (std::vector<int32_t>{0}));
  root->Delete(1);
}

TEST(ContourTreeTest, ABoxInsideWhoseFirstPointIsOutsideIsNotNested) {
  // A U whose box holds the small square, which sits in the U's gap.
  const std::vector<Vector> u = {{0, 0, 0}, {9, 0, 0}, {9, 9, 0}, {6, 9, 0}, {6, 3, 0}, {3, 3, 0}, {3, 9, 0}, {0, 9, 0}};
  TestSet input({u, Rect(4, 5, 5, 6)});
  ContourNode* root = BuildContourTree(nullptr, input.set, 2);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Indices(root->Down()), (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(root->Down()->Down(), nullptr);
  root->Delete(1);
}

}  // namespace contour_tree_test
}  // namespace
}  // namespace vorlan
