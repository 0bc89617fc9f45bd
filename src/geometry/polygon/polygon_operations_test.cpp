/*
 * Tests the polygon operations on small meshes whose results can be worked out by hand, and on
 * generated ones checked by counting. GridMesh serves the selection-based operations, with heights
 * equal to point indices so that a moved or renumbered point can be recognised; Cube, a single
 * quadrangle and Torus serve the subdivision. Selections must be called on a mesh before an
 * operation that needs a selection, because it makes the object active. The last test repeats the
 * two mesh-building operations under allocation failures.
 */
#include "geometry/polygon/polygon_operations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <utility>

#include "alloc_failure.h"
#include "geometry/polygon/polygon_test_support.h"
#include "geometry/spline/spline_object.h"
#include "platform/os/memory.h"
#include "scene/index_selection.h"
#include "scene/object_type_ids.h"
#include "scene/tags/tag.h"

namespace vorlan {
namespace {
namespace polygon_operations_test {

using testing::MakeMesh;
using testing::ObjectPtr;

// The flag has to be set before the tag is fetched, since the selection data is there only while
// the object is active. The returned reference points into the object's tag, so it must not
// outlive the mesh.
ElementSelections& Selections(SceneObject* object) {
  object->SetFlag(NODE_ACTIVE_OBJECT);
  return *static_cast<ElementSelections*>(object->GetTagData(TAG_POINT_SELECTION, 0));
}

// 3 x 3 points on the xy plane, four quadrangles, two triangles over the top row.
ObjectPtr GridMesh() {
  std::vector<Vector> points;
  for (int y = 0; y < 3; ++y) {
    // The height x + 3y equals the point's own index, which later tests read back to see which
    // source point they got.
    for (int x = 0; x < 3; ++x) points.emplace_back(float(x), float(y), float(x + 3 * y));
  }
  ObjectPtr mesh = MakeMesh(points, {{6, 7, 4}, {7, 8, 4}},
                            {{0, 1, 4, 3}, {1, 2, 5, 4}, {3, 4, 7, 6}, {4, 5, 8, 7}});
  // Gives 14 edges: the twelve grid sides, and the diagonals 4-6 and 4-8 that come from the
  // triangles.
  BuildEdges(mesh.get());
  return mesh;
}

// Closed mesh of 8 points, 6 quadrangles and 12 sides, where each side lies on two quadrangles and
// each corner on three. It is centred on the origin, so its subdivision has to be symmetric too.
ObjectPtr Cube() {
  return MakeMesh({{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                   {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
                  {},
                  {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}});
}

// Lists the indices in ascending order whatever order they were selected in, so the tests can
// compare against plain sorted lists.
std::vector<int32_t> Selected(const IndexSelection& selection, int32_t count) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < count; ++i) {
    if (selection.IsSelected(i)) out.push_back(i);
  }
  return out;
}

TEST(SelectElementPoints, TakesThePointsOfTheSelectedElements) {
  ObjectPtr mesh = GridMesh();
  ElementSelections& s = Selections(mesh.get());
  // A leftover selection that no chosen element touches in the first call; it has to disappear.
  s.points.Select(8);
  s.edges.Select(0);  // (0, 1)
  s.triangles.Select(1);
  s.quadrangles.Select(0);
  // With edges set, the selected triangle and quadrangle must not contribute.
  SelectElementPoints(mesh.get(), 1);
  EXPECT_EQ(Selected(s.points, 9), (std::vector<int32_t>{0, 1}));
  SelectElementPoints(mesh.get(), 0);
  // Triangle 1 has points 7, 8, 4 and quadrangle 0 has 0, 1, 4, 3. Point 4 is gathered twice but
  // selected once.
  EXPECT_EQ(Selected(s.points, 9), (std::vector<int32_t>{0, 1, 3, 4, 7, 8}));
  EXPECT_EQ(s.edges.GetCount(), 0);
}

// A strip of quadrangles whose points are numbered far apart, as meshes from
// other programs often are, with every other quadrangle selected: the points
// come out right and each run of the point selection is written once, where
// selecting corner by corner moves the runs behind each.
TEST(SelectElementPoints, ScatteredCornersWriteEachRunOnce) {
  constexpr int32_t quadrangleCount = 6000, pointCount = 2 * (quadrangleCount + 1);
  std::vector<int32_t> to(pointCount);
  // The prime 7919 does not divide 12002, so multiplying modulo the point count only reorders the
  // indices and no two points collide. The first ones go to 0, 7919 and 3836.
  for (int32_t i = 0; i < pointCount; ++i) to[size_t(i)] = int32_t(int64_t(i) * 7919 % pointCount);
  std::vector<Vector> points(pointCount);
  std::vector<Quadrangle> quadrangles;
  for (int32_t i = 0; i < quadrangleCount; ++i) {
    // Points 2i and 2i + 1 form one rung of the strip, and quadrangle i joins rung i to rung i +
    // 1, passed through the renumbering.
    quadrangles.push_back({to[size_t(2 * i)], to[size_t(2 * i + 2)], to[size_t(2 * i + 3)], to[size_t(2 * i + 1)]});
  }
  ObjectPtr mesh = MakeMesh(points, {}, quadrangles);
  ElementSelections& s = Selections(mesh.get());
  std::set<int32_t> expected;
  // Every second quadrangle uses rungs of its own, so 3000 of them name 12000 different points.
  for (int32_t i = 0; i < quadrangleCount; i += 2) {
    s.quadrangles.Select(i);
    for (int32_t c : {quadrangles[size_t(i)].a, quadrangles[size_t(i)].b, quadrangles[size_t(i)].c,
                      quadrangles[size_t(i)].d}) {
      expected.insert(c);
    }
  }
  const int64_t before = IndexRunWrites();
  SelectElementPoints(mesh.get(), 0);
  // A run holds at least one point, so writing each run once can never take more writes than there
  // are selected points.
  EXPECT_LE(IndexRunWrites() - before, int64_t(expected.size()));
  EXPECT_EQ(Selected(s.points, pointCount), std::vector<int32_t>(expected.begin(), expected.end()));
}

TEST(SplitPolygons, CopiesTheSelectedPartWithItsUvCoordinates) {
  ObjectPtr mesh = GridMesh();
  Tag* uv = mesh->MakeTag(TAG_UV, 9, nullptr);
  ASSERT_NE(uv, nullptr);
  auto* uvs = static_cast<float*>(uv->GetData());
  // Two floats per point, the first being the point's index, so the values show whether the tag
  // followed the renumbering.
  for (int i = 0; i < 9; ++i) uvs[2 * i] = float(i), uvs[2 * i + 1] = float(10 * i);
  mesh->SetPosition(5, 6, 7);
  ElementSelections& s = Selections(mesh.get());
  // The upper two rows, which become points 0 to 5 of the split: old index minus 3.
  for (int32_t i : {3, 4, 5, 6, 7, 8}) s.points.Select(i);
  const int32_t sourceEdges = mesh->GetEdgeCount();

  // The new object is not inserted in a document, so the ObjectPtr holds it.
  ObjectPtr split(SplitPolygons(mesh.get()));
  ASSERT_NE(split, nullptr);
  EXPECT_STREQ(split->GetName(), "Mesh");
  ASSERT_EQ(split->GetPointCount(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(split->GetPoints()[i].z, float(i + 3));
  ASSERT_EQ(split->GetQuadrangleCount(), 2);
  // Source quadrangles 3, 4, 7, 6 and 4, 5, 8, 7 become 0, 1, 4, 3 and 1, 2, 5, 4; triangle 6, 7,
  // 4 becomes 3, 4, 1.
  EXPECT_EQ(split->GetQuadrangles()[0].a, 0);
  EXPECT_EQ(split->GetQuadrangles()[0].d, 3);
  EXPECT_EQ(split->GetQuadrangles()[1].c, 5);
  EXPECT_EQ(split->GetTriangleCount(), 2);
  EXPECT_EQ(split->GetTriangles()[0].a, 3);
  EXPECT_EQ(split->GetEdgeCount(), 9);  // seven sides and the two diagonals
  Tag* splitUv = split->GetTag(TAG_UV);
  ASSERT_NE(splitUv, nullptr);
  ASSERT_EQ(splitUv->GetCount(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(static_cast<float*>(splitUv->GetData())[2 * i], float(i + 3));
  EXPECT_EQ(split->GetPosition().x, 5.0f);
  // The source carries the active flag by now, and the split must not show it.
  EXPECT_EQ(split->GetFlags(), 0);
  // The source is untouched.
  EXPECT_EQ(mesh->GetPointCount(), 9);
  EXPECT_EQ(mesh->GetEdgeCount(), sourceEdges);
  EXPECT_EQ(mesh->GetTag(TAG_UV)->GetCount(), 9);

  // With nothing selected the result is an empty object, which differs from the null of a failure.
  s.points.DeselectAll();
  ObjectPtr none(SplitPolygons(mesh.get()));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->GetPointCount() + none->GetEdgeCount() + none->GetTriangleCount() + none->GetQuadrangleCount(), 0);
}

// A script can replace the point tag and leave elements naming missing points.
TEST(SplitPolygons, LeavesOutElementsBeyondThePoints) {
  ObjectPtr mesh = GridMesh();
  ElementSelections& s = Selections(mesh.get());
  // All nine points are selected before the point tag shrinks to four, so the selection alone
  // would let elements with missing points through.
  for (int32_t i = 0; i < 9; ++i) s.points.Select(i);
  mesh->KillTag(TAG_POINT, 0);
  ASSERT_NE(mesh->MakeTag(TAG_POINT, 4, nullptr), nullptr);
  ObjectPtr split(SplitPolygons(mesh.get()));
  ASSERT_NE(split, nullptr);
  ASSERT_EQ(split->GetPointCount(), 4);
  // Each triangle and each quadrangle of the grid uses point 4, which no longer exists. Of the
  // edges, 0-1, 1-2 and 0-3 still fit.
  EXPECT_EQ(split->GetTriangleCount() + split->GetQuadrangleCount(), 0);
  ASSERT_GT(split->GetEdgeCount(), 0);
  for (int32_t i = 0; i < split->GetEdgeCount(); ++i) {
    EXPECT_LT(split->GetEdges()[i].a, 4);
    EXPECT_LT(split->GetEdges()[i].b, 4);
  }
  EXPECT_EQ(ReverseNormals(mesh.get()), 1);
  EXPECT_EQ(mesh->GetQuadrangles()[0].b, 1);  // names point 4: not wholly selected
}

// Selections is deliberately not called here, so the mesh has no selection tag.
TEST(PolygonOperations, AnswerNothingWithoutASelectionTag) {
  ObjectPtr mesh = GridMesh();
  EXPECT_EQ(SplitPolygons(mesh.get()), nullptr);
  EXPECT_EQ(LevelPoints(mesh.get()), 0);
  EXPECT_EQ(ReverseNormals(mesh.get()), 0);
  EXPECT_EQ(SnapSelectedPoints(mesh.get(), Vector(1, 1, 1)), 0);
  // Returns before the dialog would run, so the test needs neither a parent window nor a document.
  EXPECT_EQ(AlignPointsToGrid(mesh.get(), nullptr), 0);
  EXPECT_EQ(ConvertToSpline(mesh.get()), nullptr);
  EXPECT_EQ(SplitPolygons(nullptr), nullptr);
  EXPECT_EQ(SubdivideQuadrangles(nullptr), nullptr);
}

TEST(PolygonOperations, LevelSnapAndReverseChangeOnlyTheSelection) {
  ObjectPtr mesh = GridMesh();
  ElementSelections& s = Selections(mesh.get());
  // Quadrangle 1 also needs point 5, which is left out, so it must keep its winding.
  for (int32_t i : {0, 1, 4, 3, 2}) s.points.Select(i);  // quadrangle 0 whole, 1 only in part
  EXPECT_EQ(ReversePolygonNormals(mesh.get()), 1);
  const Quadrangle& q0 = mesh->GetQuadrangles()[0];
  EXPECT_EQ(std::vector<int32_t>({q0.a, q0.b, q0.c, q0.d}), (std::vector<int32_t>{0, 3, 4, 1}));
  const Quadrangle& q1 = mesh->GetQuadrangles()[1];
  EXPECT_EQ(std::vector<int32_t>({q1.a, q1.b, q1.c, q1.d}), (std::vector<int32_t>{1, 2, 5, 4}));

  EXPECT_EQ(LevelPolygonPoints(mesh.get()), 1);
  for (int32_t i : {0, 1, 2, 3, 4}) EXPECT_FLOAT_EQ(mesh->GetPoints()[i].z, 2.0f);  // mean of 0, 1, 4, 3, 2
  EXPECT_EQ(mesh->GetPoints()[5].z, 5.0f);

  // Halfway values on both sides of zero and one just below halfway: they show that 150 goes up to
  // 200, -150 down to -200, and 149.9 back to 100.
  mesh->GetPoints()[0] = Vector(150, -150, 149.9f);
  // Point 5 is not selected and has to keep its off-grid values.
  mesh->GetPoints()[5] = Vector(150, 150, 150);
  EXPECT_EQ(SnapSelectedPoints(mesh.get(), Vector(100, 100, 100)), 1);
  EXPECT_EQ(mesh->GetPoints()[0].x, 200.0f);
  EXPECT_EQ(mesh->GetPoints()[0].y, -200.0f);
  EXPECT_EQ(mesh->GetPoints()[0].z, 100.0f);
  EXPECT_EQ(mesh->GetPoints()[5].x, 150.0f);
}

TEST(ConvertToSpline, TakesTheSelectedPointsInIndexOrder) {
  // Registered before the conversion, which has to create an object of the spline type.
  ASSERT_EQ(RegisterSplineTypes(), 1);
  ObjectPtr mesh = GridMesh();
  ElementSelections& s = Selections(mesh.get());
  // Selected out of order on purpose; the heights 2, 5, 7 then prove that the index order decides.
  for (int32_t i : {7, 2, 5}) s.points.Select(i);
  ObjectPtr spline(ConvertToSpline(mesh.get()));
  ASSERT_NE(spline, nullptr);
  EXPECT_EQ(spline->GetType(), OBJECT_SPLINE);
  EXPECT_STREQ(spline->GetName(), "Mesh");
  ASSERT_EQ(spline->GetPointCount(), 3);
  EXPECT_EQ(spline->GetPoints()[0].z, 2.0f);
  EXPECT_EQ(spline->GetPoints()[1].z, 5.0f);
  EXPECT_EQ(spline->GetPoints()[2].z, 7.0f);
}

// Every undirected side with the number of quadrangles using it.
std::map<std::pair<int32_t, int32_t>, int> SideUse(const SceneObject* mesh) {
  std::map<std::pair<int32_t, int32_t>, int> use;
  for (int32_t i = 0; i < mesh->GetQuadrangleCount(); ++i) {
    const int32_t* c = &mesh->GetQuadrangles()[i].a;
    // Ordering the two ends makes both directions of a side one key. In a closed mesh each count
    // is 2; a border side would show 1.
    for (int k = 0; k < 4; ++k) ++use[std::minmax(c[k], c[(k + 1) % 4])];
  }
  return use;
}

TEST(SubdivideQuadrangles, CubeGivesTheClosedRefinedMesh) {
  ObjectPtr cube = Cube();
  ObjectPtr result(SubdivideQuadrangles(cube.get()));
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(result->GetName(), "Neu");
  // 26 = 8 corners + 6 face points + 12 edge points. Each of the 6 quadrangles gives four, and 24
  // quadrangles with four sides each, shared by two, have 48 edges.
  EXPECT_EQ(result->GetPointCount(), 26);
  EXPECT_EQ(result->GetQuadrangleCount(), 24);
  EXPECT_EQ(result->GetTriangleCount(), 0);
  EXPECT_EQ(result->GetEdgeCount(), 48);
  ASSERT_NE(result->GetTagData(TAG_SMOOTHING, 0), nullptr);
  EXPECT_EQ(*static_cast<float*>(result->GetTagData(TAG_SMOOTHING, 0)), 0.0f);
  for (const auto& [side, count] : SideUse(result.get())) EXPECT_EQ(count, 2);
  // Symmetry keeps the corners on the diagonals: (F + E + p) / 3 with k = 3.
  const Vector& corner = result->GetPoints()[6];
  EXPECT_NEAR(corner.x, corner.y, 1e-6);
  // The faces at this corner have centres (1, 0, 0), (0, 1, 0) and (0, 0, 1), hence the mean 1/3.
  // An edge point such as (0, 0.75, 0.75) comes from two ends and two centres, and three of those
  // average 1/2.
  EXPECT_NEAR(corner.x, (1.0f / 3 + 0.5f + 1.0f) / 3, 1e-6);  // F = 1/3, E = 1/2, p = 1
  EXPECT_EQ(cube->GetPointCount(), 8);
}

TEST(SubdivideQuadrangles, BorderEdgePointsLieAThirdTowardsTheFacePoint) {
  ObjectPtr quad = MakeMesh({{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}}, {}, {{0, 1, 2, 3}});
  ObjectPtr result(SubdivideQuadrangles(quad.get()));
  ASSERT_NE(result, nullptr);
  // Four corners, one face point at index 4 and four border points at 5 to 8.
  ASSERT_EQ(result->GetPointCount(), 9);
  ASSERT_EQ(result->GetQuadrangleCount(), 4);
  const Vector* p = result->GetPoints();
  EXPECT_FLOAT_EQ(p[4].x, 1.5f);  // face point
  // Side 0 runs (0,0)-(3,0): midpoint (1.5, 0), a third on to the face point is y = 0.5.
  EXPECT_NEAR(p[5].x, 1.5f, 1e-5);
  EXPECT_NEAR(p[5].y, 0.5f, 1e-5);
  EXPECT_NEAR(p[6].x, 2.5f, 1e-5);  // side 1, x = 3 towards 1.5
  const Quadrangle& first = result->GetQuadrangles()[0];
  // Corner 0, the point on side 0, the face point and the point on side 3, in the winding of the
  // source.
  EXPECT_EQ(std::vector<int32_t>({first.a, first.b, first.c, first.d}), (std::vector<int32_t>{0, 5, 4, 8}));
}

TEST(SubdivideQuadrangles, RefusesMeshesWithoutQuadranglesOrWithBadIndices) {
  ObjectPtr triangles = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  EXPECT_EQ(SubdivideQuadrangles(triangles.get()), nullptr);
  // One index past the three points is enough to refuse the whole mesh.
  ObjectPtr bad = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {{0, 1, 2, 7}});
  EXPECT_EQ(SubdivideQuadrangles(bad.get()), nullptr);
}

// A torus of n x m quadrangles: closed, V - E + F = 0.
ObjectPtr Torus(int n, int m, std::mt19937& random) {
  std::vector<Vector> points;
  std::uniform_real_distribution<float> jitter(-0.1f, 0.1f);
  // The heights and x positions are jittered so the positions are irregular, while the topology
  // depends only on n and m.
  for (int i = 0; i < n * m; ++i) points.emplace_back(float(i % n) + jitter(random), float(i / n), jitter(random));
  std::vector<Quadrangle> quads;
  for (int j = 0; j < m; ++j) {
    for (int i = 0; i < n; ++i) {
      // Wraps in both directions, which closes the surface. Both n and m must be at least 3: with
      // 2, going forward and going round would join the same two points, and a side would no
      // longer lie on exactly two quadrangles.
      auto at = [&](int x, int y) { return ((y % m) * n) + (x % n); };
      quads.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  return MakeMesh(points, {}, quads);
}

TEST(SubdivideQuadrangles, KeepsTheTopologyOfRandomClosedMeshes) {
  // A fixed seed keeps the random sequence the same from run to run.
  std::mt19937 random(35);
  for (auto [n, m] : {std::pair{3, 3}, std::pair{4, 5}, std::pair{7, 3}}) {
    ObjectPtr mesh = Torus(n, m, random);
    ObjectPtr cube = Cube();
    for (SceneObject* source : {mesh.get(), cube.get()}) {
      const int32_t p = source->GetPointCount();
      const int32_t q = source->GetQuadrangleCount();
      // Counted independently of the code under test. The 3 x 3 torus has 9 points, 9 quadrangles
      // and 18 sides, so 36 points are expected.
      const int32_t e = int32_t(SideUse(source).size());
      ObjectPtr result(SubdivideQuadrangles(source));
      ASSERT_NE(result, nullptr);
      EXPECT_EQ(result->GetPointCount(), p + q + e);
      EXPECT_EQ(result->GetQuadrangleCount(), 4 * q);
      const auto use = SideUse(result.get());
      for (const auto& [side, count] : use) EXPECT_EQ(count, 2);
      // Points minus sides plus quadrangles must survive the step: 0 for a torus, 2 for the cube,
      // whose result gives 26 - 48 + 24.
      EXPECT_EQ(result->GetPointCount() - int32_t(use.size()) + result->GetQuadrangleCount(), p - e + q);
      // A division by zero while averaging would show up as an infinite or undefined coordinate.
      for (int32_t i = 0; i < result->GetPointCount(); ++i) EXPECT_TRUE(std::isfinite(result->GetPoints()[i].x));
    }
  }
}

TEST(PolygonOperations, AllocationFailuresLeaveTheSourceAndNoObject) {
  ObjectPtr mesh = GridMesh();
  // Selects the lower two rows, points 0 to 5, which hold quadrangles 0 and 1 whole.
  Selections(mesh.get()).points.SelectOnly(0, 5);
  const struct {
    const char* what;
    PolygonObject* (*operation)(SceneObject*);
    int32_t points, quadrangles;  // of the new object
  } cases[] = {{"split", &SplitPolygons, 6, 2}, {"subdivide", &SubdivideQuadrangles, 25, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const test::FailureRuns runs = test::FailEachAllocation(
        [&] { return ObjectPtr(c.operation(mesh.get())); },
        [&](int32_t n, const ObjectPtr& made) {
          // Checked after each attempt, whether or not an object was made, since a failure halfway
          // must not have changed the source.
          EXPECT_EQ(mesh->GetPointCount(), 9) << n;
          EXPECT_EQ(mesh->GetQuadrangleCount(), 4) << n;
          // Null is the accepted outcome of a failed allocation; an object that is returned must
          // be complete.
          if (!made) return false;
          EXPECT_EQ(made->GetPointCount(), c.points);
          EXPECT_EQ(made->GetQuadrangleCount(), c.quadrangles);
          return true;
        });
    EXPECT_TRUE(runs.succeeded);
    // At least one attempt has to fail, otherwise the failure paths were not exercised at all.
    EXPECT_GE(runs.failed, 1);
  }
}

}  // namespace polygon_operations_test
}  // namespace
}  // namespace vorlan
