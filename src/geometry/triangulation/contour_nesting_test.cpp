/*
 * Runs the contour tree's two uses end to end: splines nested into a document's object tree, and
 * contour sets filled with triangles. The nesting tests pass unlinked splines and a cursor, then
 * compare sibling lists and child links. The triangle tests check counts, area, facing and the
 * points joined in entry 0. A successful call rewrites that entry, so expectations come from the
 * contour lists kept outside the set.
 */
#include "geometry/triangulation/contour_nesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/contour_set.h"
#include "geometry/outline_normal.h"
#include "geometry/spline/spline_test_support.h"
#include "geometry/triangulation/triangulation_test_support.h"
#include "platform/os/memory.h"
#include "scene/documents/document.h"

namespace vorlan {
namespace {
namespace contour_nesting_test {

using test::Rect;

SceneObject* NewSpline(const std::vector<Vector>& points, int32_t type = SPL_LINEAR) {
  // release() ends the smart pointer's ownership, so the caller gets a bare, unlinked spline that
  // still has to be inserted into a document.
  return testing::MakeSpline(points, type, 1).release();
}

std::vector<SceneObject*> Level(SceneObject* first) {
  std::vector<SceneObject*> out;
  // Follows sibling links only: children appear when the walk starts at their parent's first
  // child, and null gives an empty list.
  for (TreeNode* n = first; n; n = n->GetNext()) out.push_back(static_cast<SceneObject*>(n));
  return out;
}

TEST(ContourNestingTest, SeparateOutlinesFollowTheCursorNewestFirst) {
  Document document;
  SceneObject* before = NewSpline(Rect(50, 50, 60, 60));
  document.InsertObject(before, nullptr, nullptr, 0);
  SceneObject* splines[] = {NewSpline(Rect(0, 0, 10, 10)), NewSpline(Rect(20, 0, 30, 10))};
  SceneObject* cursor = before;
  ASSERT_EQ(NestSplineContours(&document, splines, 2, nullptr, &cursor), 1);
  // The tree keeps children newest first, so splines[1] goes in right after before; splines[0]
  // follows it and becomes the cursor.
  EXPECT_EQ(Level(document.GetFirstObject()), (std::vector<SceneObject*>{before, splines[1], splines[0]}));
  EXPECT_EQ(cursor, splines[0]);
}

TEST(ContourNestingTest, HolesBecomeChildrenAndIslandsFollowTheOutline) {
  Document document;
  // A curved outline is sampled; the hole and island are linear.
  SceneObject* splines[] = {NewSpline(testing::RegularPolygon(8), SPL_CUBIC), NewSpline(Rect(-0.5f, -0.5f, 0.5f, 0.5f)),
                            NewSpline(Rect(-0.1f, -0.1f, 0.1f, 0.1f))};
  for (SceneObject* s : splines) s->Update();
  SceneObject* cursor = nullptr;
  ASSERT_EQ(NestSplineContours(&document, splines, 3, nullptr, &cursor), 1);
  // The island is two levels below the outline in the tree, which makes it an outer contour again,
  // so it lands beside the outline and not under the hole.
  EXPECT_EQ(Level(document.GetFirstObject()), (std::vector<SceneObject*>{splines[0], splines[2]}));
  EXPECT_EQ(Level(static_cast<SceneObject*>(splines[0]->GetDown())), (std::vector<SceneObject*>{splines[1]}));
  EXPECT_EQ(splines[1]->GetDown(), nullptr);
  EXPECT_EQ(cursor, splines[2]);
  // The tree is gone; the splines and their points stay with the document.
  EXPECT_EQ(splines[0]->GetPointCount(), 8);
}

TEST(ContourNestingTest, OutlinesGoUnderTheParent) {
  Document document;
  SceneObject* parent = NewSpline(Rect(50, 50, 60, 60));
  document.InsertObject(parent, nullptr, nullptr, 0);
  SceneObject* splines[] = {NewSpline(Rect(0, 0, 10, 10)), NewSpline(Rect(2, 2, 4, 4))};
  SceneObject* cursor = nullptr;
  ASSERT_EQ(NestSplineContours(&document, splines, 2, parent, &cursor), 1);
  EXPECT_EQ(Level(static_cast<SceneObject*>(parent->GetDown())), (std::vector<SceneObject*>{splines[0]}));
  EXPECT_EQ(splines[0]->GetDown(), splines[1]);
}

// A set that owns copies of the contours, as CollectContours makes them.
ContourSet* MakeSet(const std::vector<std::vector<Vector>>& contours) {
  ContourSet* set = static_cast<ContourSet*>(MemAlloc(int32_t(sizeof(ContourSet)), 1));
  set->count = int32_t(contours.size());
  for (size_t i = 0; i < contours.size(); ++i) {
    IntermediatePointList& e = set->entries[i];
    e.count = int32_t(contours[i].size());
    e.points = static_cast<Vector*>(MemAllocArray(e.count, int32_t(sizeof(Vector)), 1));
    for (int32_t k = 0; k < e.count; ++k) e.points[k] = contours[i][size_t(k)];
    e.parameters = static_cast<float*>(MemAllocArray(e.count, int32_t(sizeof(float)), 1));
  }
  return set;
}

TEST(ContourNestingTest, CapsFillOutlinesAndIslandsAndLeaveHolesOpen) {
  for (bool holeReversed : {true, false}) {
    SCOPED_TRACE(holeReversed ? "hole against the outline" : "hole along the outline");
    const std::vector<std::vector<Vector>> contours = {Rect(0, 0, 4, 4), Rect(1, 1, 3, 3, holeReversed),
                                                       Rect(1.5f, 1.5f, 2.5f, 2.5f)};
    ContourSet* set = MakeSet(contours);
    int32_t count = -1;
    int32_t* triangles = nullptr;
    ASSERT_EQ(TriangulateContours(set, nullptr, &count, &triangles), 1);
    // The ring between outline and hole has 8 corners and one hole, so 8 + 2 - 2 = 8 triangles;
    // the island's square adds 2.
    ASSERT_EQ(count, 10);
    // Entry 0 now holds all twelve points in set order.
    ASSERT_EQ(set->entries[0].count, 12);
    std::vector<Vector> all(set->entries[0].points, set->entries[0].points + 12);
    // Four points per contour: i = 5 is point 1 of the hole, in the order it was given even when
    // reversed.
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(all[i].x, contours[i / 4][i % 4].x);
    EXPECT_EQ(set->entries[0].parameters, nullptr);
    // The outline's (last outer contour's) triangles come first, the island's last.
    for (int32_t k = 0; k < 3 * count; ++k) {
      // Indices 0 to 7 belong to outline and hole, 8 to 11 to the island. The ring's 8 triangles
      // fill corners 0 to 23, so index 8 or above may first appear at corner 24.
      EXPECT_EQ(triangles[k] < 8, k < 24) << "corner " << k;
    }
    EXPECT_NEAR(test::TrianglesArea(all, triangles, count), 16.0 - 4.0 + 1.0, 1e-4);
    // The outline's four points lead the joined array, so their normal is the side each triangle
    // must face, whichever way the hole runs.
    const Vector normal = ComputeOutlineNormal(all.data(), 4);
    for (int32_t t = 0; t < count; ++t) {
      const Vector n = test::TriangleNormal(all[triangles[3 * t]], all[triangles[3 * t + 1]], all[triangles[3 * t + 2]]);
      EXPECT_GT(VectorDot(n, normal), 0.0f);
    }
    MemFree(triangles);
    FreeContourSet(&set);
  }
}

TEST(ContourNestingTest, CapsTakeThePointsOfASecondSet) {
  const std::vector<std::vector<Vector>> contours = {Rect(0, 0, 4, 4), Rect(10, 0, 14, 4)};
  std::vector<std::vector<Vector>> lifted = contours;
  for (auto& c : lifted) {
    // Only z changes, so a z of 5 in the result can come from the second set alone.
    for (Vector& p : c) p.z = 5;
  }
  ContourSet* set = MakeSet(contours);
  ContourSet* second = MakeSet(lifted);
  int32_t count = 0;
  int32_t* triangles = nullptr;
  ASSERT_EQ(TriangulateContours(set, second, &count, &triangles), 1);
  EXPECT_EQ(count, 4);
  ASSERT_EQ(set->entries[0].count, 8);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(set->entries[0].points[i].z, 5.0f);
  MemFree(triangles);

  // A second set whose counts differ is refused and the set stays as it was.
  ContourSet* other = MakeSet({Rect(0, 0, 4, 4)});
  // The first set cannot serve again, as its entry 0 already holds the eight joined points.
  ContourSet* fresh = MakeSet(contours);
  EXPECT_EQ(TriangulateContours(fresh, other, &count, &triangles), 0);
  EXPECT_EQ(count, 0);
  // The pointer still held the address freed above, so null shows that a refused call resets it.
  EXPECT_EQ(triangles, nullptr);
  EXPECT_EQ(fresh->entries[0].count, 4);
  for (ContourSet** s : {&set, &second, &other, &fresh}) FreeContourSet(s);
}

TEST(ContourNestingTest, AnEmptySetAnswersOneWithNoTriangles) {
  ContourSet* set = MakeSet({});
  int32_t count = -1;
  // A non-null value that is never dereferenced; like the -1 count, it shows that the call writes
  // its outputs even with nothing to fill.
  int32_t* triangles = reinterpret_cast<int32_t*>(1);
  EXPECT_EQ(TriangulateContours(set, nullptr, &count, &triangles), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(triangles, nullptr);
  FreeContourSet(&set);
}

}  // namespace contour_nesting_test
}  // namespace
}  // namespace vorlan
