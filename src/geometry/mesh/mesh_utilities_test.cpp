/*
 * Tests the mesh functions on small hand-made meshes whose results can be worked out by hand. The
 * helpers at the top read edges and UV values back as plain lists and plant point numbers in the
 * UV tag, so that a test can tell which old point a new one came from. The first groups check
 * counts and shapes for each operation. The last ones let allocations fail one after another and
 * feed in empty, NaN and foreign objects, where the object or document has to stay as it was or
 * the call has to succeed quietly.
 */
#include "geometry/mesh/mesh_utilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "alloc_failure.h"
#include "geometry/mesh/align_normals.h"
#include "geometry/mesh/mesh_bounds.h"
#include "geometry/mesh/mesh_test_support.h"
#include "geometry/polygon/polygon_test_support.h"
#include "platform/os/memory.h"
#include "scene/documents/document.h"
#include "scene/object_type_ids.h"
#include "scene/undo/undo_buffer.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {
namespace {
namespace mesh_utilities_test {

using testing::MakeMesh;
using testing::ObjectPtr;
using testing::PolygonsOf;
using Polygons = std::vector<std::vector<int32_t>>;
using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// An object of another type: the mesh functions leave it alone.
class GroupObject : public SceneObject {
 public:
  // Any type that is not a polygon object would do; the functions then answer 1 and leave the
  // object without tags.
  int32_t GetType() override { return OBJECT_SPLINE; }
};

// Pairs come in tag order and with their ends as stored, so comparing two lists also checks order
// and the smaller-first rule.
Pairs EdgesOf(SceneObject* object) {
  Pairs edges;
  const MeshView mesh = ViewMesh(object);
  for (int32_t i = 0; i < mesh.edgeCount; ++i) edges.emplace_back(mesh.edges[i].a, mesh.edges[i].b);
  return edges;
}

// A UV tag whose u is the point's index, so the tests see where values went.
void AddIndexUV(SceneObject* object) {
  // A failed ASSERT leaves only this helper; the calling test goes on.
  auto* tag = dynamic_cast<UVTag*>(object->MakeTag(TAG_UV, object->GetPointCount(), nullptr));
  ASSERT_NE(tag, nullptr);
  // Set so that tests can see whether the flag survives when the tag is replaced by one of another
  // length.
  tag->yCyclic = 1;
  auto* uv = static_cast<UVCoord*>(tag->GetData());
  for (int32_t i = 0; i < object->GetPointCount(); ++i) uv[i] = UVCoord{float(i), 0.5f};
}

// Gives an empty list when the object has no UV tag.
std::vector<float> USOf(SceneObject* object) {
  std::vector<float> us;
  Tag* tag = object->GetTag(TAG_UV);
  for (int32_t i = 0; tag && i < tag->GetCount(); ++i) us.push_back(static_cast<UVCoord*>(tag->GetData())[i].u);
  return us;
}

// A unit cube of eight points and six outward quadrangles.
ObjectPtr Cube() {
  // Coordinates run from -1 to 1, so each side is 2 long and the enclosed volume is 8.
  return MakeMesh({{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}, {-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
                  {}, {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1}, {2, 6, 7, 3}, {1, 5, 6, 2}, {0, 3, 7, 4}});
}

// ---------------------------------------------------------------- bounds

TEST(MeshBoundsTest, CountsAreHeldAgainstTheBoundIn64Bits) {
  // Counts this large make the sums pass 32 bits, so the cases fail if the arithmetic is narrowed
  // anywhere.
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    int64_t e, t, q;
    bool fits;
  };
  // Triangulation: edges + quadrangles below the bound, triangles + 2 quadrangles within it.
  for (const Case& c : {Case{0, 1000000000, 0, true}, Case{0, 0, 500000000, true}, Case{0, 1, 500000000, false},
                        Case{999999998, 0, 1, true}, Case{999999999, 0, 1, false},
                        Case{0, 1000000000, 1000000000, false}, Case{0, kMax, kMax, false},
                        Case{0, 0, 1073741824, false}}) {
    // 500000000 quadrangles make exactly 1000000000 triangles and fit, and one old triangle more
    // does not. The edge sum must stay below the bound: 999999998 + 1 passes, 999999999 + 1 is
    // refused.
    EXPECT_EQ(TriangulateFits(c.e, c.t, c.q), c.fits) << c.e << " " << c.t << " " << c.q;
  }
  // Separation: 3T + 4Q; 4 x 536870912 wraps to a negative long in 32 bits.
  for (const Case& c : {Case{0, 333333333, 0, true}, Case{0, 0, 250000000, true}, Case{0, 0, 250000001, false},
                        Case{0, 333333332, 1, true}, Case{0, 0, 536870912, false},
                        Case{0, 1000000000, 1000000000, false}, Case{0, kMax, kMax, false}}) {
    // 3 x 333333332 + 4 x 1 is exactly 1000000000 and still fits, while 4 x 250000001 is
    // 1000000004 and does not.
    EXPECT_EQ(SeparateFits(c.t, c.q), c.fits) << c.t << " " << c.q;
  }
  // Triangles must stay below the bound, but quadrangles may reach it, hence the different limits
  // in these three lines.
  EXPECT_TRUE(CleanFits(999999999, 1000000000));
  EXPECT_FALSE(CleanFits(1000000000, 0));
  EXPECT_FALSE(CleanFits(0, 1000000001));
  const int64_t fit[4] = {1000000000, 1, 1, 1};
  // One sum over the bound is enough to refuse, here the last, so all four have to be looked at.
  const int64_t over[4] = {1, 1, 1, 1000000001};
  // The sum is 4294967294, which would read as -2 in 32 bits and seem to fit.
  const int64_t wrapped[4] = {kMax + kMax, 0, 0, 0};
  EXPECT_TRUE(ConnectFits(fit));
  EXPECT_FALSE(ConnectFits(over));
  EXPECT_FALSE(ConnectFits(wrapped));
}

TEST(MeshBoundsTest, SphereCountsRaiseSmallAndOddSegmentCountsAndRefuseHugeOnes) {
  struct Case {
    int32_t segments;
    bool fits;
    int32_t built, points, edges, triangles, quadrangles;
  };
  // 31622 is the largest count that fits: its edges are 31622 x 31621 = 999919262. 31623 is raised
  // to 31624, and 31624 x 31623 = 1000045752 passes the bound.
  for (const Case& c : {Case{-5, true, 4, 6, 12, 8, 0}, Case{1, true, 4, 6, 12, 8, 0}, Case{3, true, 4, 6, 12, 8, 0},
                        Case{7, true, 8, 26, 56, 16, 16}, Case{8, true, 8, 26, 56, 16, 16},
                        Case{31622, true, 31622, 499943822, 999919262, 63244, 499912198},
                        Case{31623, false, 0, 0, 0, 0, 0}, Case{std::numeric_limits<int32_t>::max(), false, 0, 0, 0, 0, 0}}) {
    MeshCounts counts;
    ASSERT_EQ(SphereMeshCounts(c.segments, &counts), c.fits) << c.segments;
    // A refused request fills in no counts, so there is nothing more to compare.
    if (!c.fits) continue;
    EXPECT_EQ(counts.segments, c.built);
    EXPECT_EQ(counts.points, c.points);
    EXPECT_EQ(counts.edges, c.edges);
    EXPECT_EQ(counts.triangles, c.triangles);
    EXPECT_EQ(counts.quadrangles, c.quadrangles);
  }
}

// ---------------------------------------------------------------- sphere

TEST(SphereMeshTest, SevenSegmentsBuildTheClosedEightSegmentSphere) {
  testing::RegisterPolygonTestTypes();
  const Vector centre(10, 20, 30);
  // 7 segments are raised to 8. A centre with three different coordinates would show up an axis
  // that was mixed up or left out.
  ObjectPtr sphere(MakeSphereMesh(7, 50.0f, centre));
  ASSERT_NE(sphere, nullptr);
  EXPECT_STREQ(sphere->GetName(), "-");
  EXPECT_EQ(sphere->GetPointCount(), 26);
  EXPECT_EQ(sphere->GetEdgeCount(), 56);
  EXPECT_EQ(sphere->GetTriangleCount(), 16);
  EXPECT_EQ(sphere->GetQuadrangleCount(), 16);
  EXPECT_TRUE(testing::IsClosedAndConsistent(sphere.get()));
  // Bottom cap triangles come first in each pair, top cap triangles second.
  const Polygons polygons = PolygonsOf(sphere.get());
  // PolygonsOf lists triangles before quadrangles, so the first 16 entries are the two caps. Even
  // entries must touch point 0, the bottom pole, and odd ones point 1, the top pole.
  for (int32_t i = 0; i < 16; ++i) {
    const auto& t = polygons[i];
    const int32_t pole = i % 2 == 0 ? 0 : 1;
    EXPECT_TRUE(t[0] == pole || t[1] == pole || t[2] == pole) << i;
  }
  for (int32_t i = 0; i < 26; ++i) {
    const Vector& p = sphere->GetPoints()[i];
    // The distance to the centre is compared with a tolerance, since ring points carry rounding
    // from single precision.
    EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y, p.z - centre.z), 50.0, 1e-3) << i;
  }
  // The poles lie exactly one radius below and above the centre: 20 - 50 = -30 and 20 + 50 = 70.
  EXPECT_EQ(sphere->GetPoints()[0].y, -30.0f);
  EXPECT_EQ(sphere->GetPoints()[1].y, 70.0f);
  // Every edge is a side of some polygon and appears once.
  const auto sides = testing::DirectedSides(sphere.get());
  std::set<std::pair<int32_t, int32_t>> edges;
  for (const auto& e : EdgesOf(sphere.get())) {
    EXPECT_LT(e.first, e.second);
    // An edge is stored smaller index first, while the polygon may run along it either way, so
    // both directions are looked up.
    EXPECT_TRUE(sides.count(e) || sides.count({e.second, e.first}));
    edges.insert(e);
  }
  // The edge count was 56 above, so 56 different pairs mean that no edge is stored twice.
  EXPECT_EQ(edges.size(), 56u);
  // UV-mapped, cyclic in x, smoothed without limit.
  auto* uv = dynamic_cast<UVTag*>(sphere->GetTag(TAG_UV));
  ASSERT_NE(uv, nullptr);
  EXPECT_EQ(uv->GetCount(), 26);
  EXPECT_EQ(uv->xCyclic, 1);
  EXPECT_EQ(static_cast<UVCoord*>(uv->GetData())[0].v, 1.0f);
  ASSERT_NE(sphere->GetTag(TAG_SMOOTHING), nullptr);
  EXPECT_EQ(*static_cast<float*>(sphere->GetTag(TAG_SMOOTHING)->GetData()), 0.0f);
  // The closed and consistent check only shows that neighbours agree, which a sphere turned inside
  // out would pass as well. The sign of the volume settles the direction.
  EXPECT_GT(testing::EnclosedVolume(sphere.get()), 0.0) << "faces point outward";
}

TEST(SphereMeshTest, TooFewSegmentsGiveTheFourSegmentSphere) {
  testing::RegisterPolygonTestTypes();
  // Each of these is raised to 4, giving h = 2: 4 x 1 + 2 = 6 points, 12 edges, 8 triangles and no
  // quadrangles, which is an octahedron.
  for (int32_t segments : {-3, 0, 1, 2}) {
    ObjectPtr sphere(MakeSphereMesh(segments, 1.0f, Vector()));
    ASSERT_NE(sphere, nullptr) << segments;
    EXPECT_EQ(sphere->GetPointCount(), 6);
    EXPECT_EQ(sphere->GetEdgeCount(), 12);
    EXPECT_EQ(sphere->GetTriangleCount(), 8);
    EXPECT_EQ(sphere->GetQuadrangleCount(), 0);
    EXPECT_TRUE(testing::IsClosedAndConsistent(sphere.get())) << segments;
  }
  // 40000 x 39999 edges are about 1.6 billion, so the count check refuses the sphere.
  EXPECT_EQ(MakeSphereMesh(40000, 1.0f, Vector()), nullptr);
}

TEST(SphereMeshTest, FailedAllocationsLeaveNothingBehind) {
  testing::RegisterPolygonTestTypes();
  const test::FailureRuns runs = test::FailEachAllocation(
      [] { return ObjectPtr(MakeSphereMesh(6, 1.0f, Vector())); },
      [](int32_t, const ObjectPtr& sphere) { return sphere != nullptr; }, {.sameBlocks = true});
  EXPECT_TRUE(runs.succeeded);
  // A minimum of failed runs is demanded, because a run in which no allocation failed would prove
  // nothing.
  EXPECT_GE(runs.failed, 5);
}

// ---------------------------------------------------------------- triangulation

TEST(TriangulateTest, QuadranglesBecomeTwoTrianglesAndADiagonal) {
  ObjectPtr mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}}, {{1, 4, 2}}, {{0, 1, 2, 3}});
  // The mesh gets a single edge, not one for each side, so that the test shows old edges kept in
  // front and only the diagonal added behind them.
  mesh->GetTag(TAG_EDGE)->Resize(1, 0, nullptr);
  mesh->GetEdges()[0] = Edge{1, 4};
  ASSERT_EQ(TriangulatePolygons(mesh.get()), 1);
  // The old triangle stays first; (0, 1, 2, 3) follows as (0, 1, 2) and (0, 2, 3), split along
  // 0-2.
  EXPECT_EQ(PolygonsOf(mesh.get()), (Polygons{{1, 4, 2}, {0, 1, 2}, {0, 2, 3}}));
  EXPECT_EQ(EdgesOf(mesh.get()), (Pairs{{1, 4}, {0, 2}}));
  EXPECT_EQ(mesh->GetQuadrangleCount(), 0);
  EXPECT_EQ(mesh->GetPointCount(), 5);

  // Without quadrangles nothing changes, not even the tags.
  Tag* triangles = mesh->GetTag(TAG_TRIANGLE);
  EXPECT_EQ(TriangulatePolygons(mesh.get()), 1);
  // The same tag address shows that the tag was not replaced by an equal copy, which comparing the
  // contents could not tell.
  EXPECT_EQ(mesh->GetTag(TAG_TRIANGLE), triangles);
}

// Uncleaned meshes: a diagonal that is already an edge, or the diagonal of
// an earlier quadrangle, is not recorded again; edges stay the sides, each once.
TEST(TriangulateTest, ADiagonalAlreadyRecordedIsNotRecordedAgain) {
  // Diagonals run from the first to the third corner. Triangle (0, 4, 2) already has the side 0-2,
  // and (2, 1, 0, 3) and (2, 4, 0, 5) repeat that diagonal from the other end. In (0, 1, 0, 3) it
  // shrinks to (0, 0), which is still recorded once.
  const std::vector<Vector> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {0, 2, 0}};
  struct Case {
    const char* what;
    std::vector<Triangle> triangles;
    std::vector<Quadrangle> quadrangles;
    Pairs diagonals;  // appended after the old edges
  } cases[] = {
      {"a triangle's side", {{0, 4, 2}}, {{0, 1, 2, 3}}, {}},
      {"the same quadrangle turned round", {}, {{0, 1, 2, 3}, {2, 1, 0, 3}}, {{0, 2}}},
      {"two quadrangles on one diagonal", {}, {{0, 1, 2, 3}, {2, 4, 0, 5}}, {{0, 2}}},
      {"a repeated corner on the diagonal", {}, {{0, 1, 0, 3}, {1, 2, 3, 0}}, {{0, 0}, {1, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ObjectPtr mesh = MakeMesh(points, c.triangles, c.quadrangles);
    // Every side has to be recorded beforehand, or the function could not find a diagonal that is
    // already a triangle's side.
    ASSERT_EQ(BuildEdges(mesh.get()), 1);
    Pairs expected = EdgesOf(mesh.get());
    expected.insert(expected.end(), c.diagonals.begin(), c.diagonals.end());
    ASSERT_EQ(TriangulatePolygons(mesh.get()), 1);
    EXPECT_EQ(EdgesOf(mesh.get()), expected);
    Pairs built = EdgesOf(mesh.get());
    // The diagonals were appended at the end, so the list is sorted before it is compared with
    // edges built afresh from the triangles. Equality shows that no side is lacking and none is
    // doubled.
    std::sort(built.begin(), built.end());
    ASSERT_EQ(BuildEdges(mesh.get()), 1);
    EXPECT_EQ(built, EdgesOf(mesh.get()));
  }
}

// ---------------------------------------------------------------- cleaning

TEST(CleanPolygonsTest, DegenerateAndDuplicatePolygonsGo) {
  // Points 0, 1, 4 and 5 lie on the x axis at 0, 1, 2 and 3, so any polygon made of these alone
  // has no area. Index 9 names no point.
  const std::vector<Vector> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}};
  struct Case {
    const char* what;
    std::vector<Triangle> triangles;
    std::vector<Quadrangle> quadrangles;
    // Which of several equal polygons survives is left to the sort: then
    // only the number of survivors is certain.
    bool anyOfARun;
    Polygons expected;
  };
  const Case cases[] = {
      {"opposite orientations", {{1, 2, 3}, {3, 2, 1}}, {}, true, {{1, 2, 3}}},
      {"same corners rotated", {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}}, {}, true, {{0, 1, 2}}},
      {"a doubled corner leaves the sound triangle", {}, {{0, 1, 2, 2}}, false, {{0, 1, 2}}},
      {"four points on a line", {}, {{0, 1, 4, 5}}, false, {}},
      {"a flat triangle and one with a doubled corner", {{0, 1, 4}, {2, 2, 3}, {0, 1, 2}}, {}, false, {{0, 1, 2}}},
      {"a quadrangle folded back leaves one of its equal halves", {}, {{0, 1, 2, 1}}, true, {{0, 1, 2}}},
      {"duplicate quadrangles from any corner", {}, {{0, 1, 2, 3}, {2, 3, 0, 1}, {3, 2, 1, 0}}, true,
       {{0, 1, 2, 3}}},
      {"a corner the object lacks", {{0, 1, 9}, {0, 1, 2}}, {}, false, {{0, 1, 2}}},
  };
  // A quadrangle that fails is judged by its halves: (0, 1, 2, 2) splits into (0, 1, 2), which
  // stays, and (0, 2, 2), which goes. (0, 1, 2, 1) gives (0, 1, 2) and (0, 2, 1), two triangles on
  // the same points, so one is left.
  for (const Case& c : cases) {
    ObjectPtr mesh = MakeMesh(points, c.triangles, c.quadrangles);
    ASSERT_EQ(CleanPolygons(mesh.get()), 1) << c.what;
    const Polygons got = PolygonsOf(mesh.get());
    if (c.anyOfARun) {
      ASSERT_EQ(got.size(), c.expected.size()) << c.what;
      std::vector<int32_t> sorted = got[0];
      // Equal polygons may differ in starting corner and direction, so only the set of corners can
      // be compared when the survivor is open.
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(sorted, c.expected[0]) << c.what;
    } else {
      // Nothing is left to the sort here, so corner order and polygon order must match exactly.
      EXPECT_EQ(got, c.expected) << c.what;
    }
  }
}

// Without the area test a polygon goes only for a repeated corner or one the
// object lacks, and doubles still go: the verdict is the same whatever the
// rounding of the points.
TEST(CleanPolygonsTest, RepeatedCornersGoFacesWithoutAreaStay) {
  // The same points as in the test before, with 0, 1, 4 and 5 on one line, so that results with
  // and without the area test can be set side by side.
  const std::vector<Vector> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}};
  const struct {
    const char* what;
    std::vector<Triangle> triangles;
    std::vector<Quadrangle> quadrangles;
    Polygons expected;
  } cases[] = {
      {"a flat triangle stays, one with a doubled corner goes", {{0, 1, 4}, {2, 2, 3}, {0, 1, 2}}, {},
       {{0, 1, 2}, {0, 1, 4}}},
      {"four points on a line stay a quadrangle", {}, {{0, 1, 4, 5}}, {{0, 1, 4, 5}}},
      {"a doubled corner leaves the flat triangle", {}, {{0, 4, 5, 5}}, {{0, 4, 5}}},
      {"a flat triangle twice", {{0, 1, 4}, {4, 1, 0}}, {}, {{0, 1, 4}}},
      {"a corner the object lacks", {{0, 1, 9}, {0, 1, 4}}, {}, {{0, 1, 4}}},
  };
  for (const auto& c : cases) {
    ObjectPtr mesh = MakeMesh(points, c.triangles, c.quadrangles);
    // (0, 4, 5, 5) has a repeated corner and is split: (0, 5, 5) goes, but (0, 4, 5) stays
    // although it is flat. CleanPolygons would drop both.
    ASSERT_EQ(CleanRepeatedPolygons(mesh.get()), 1) << c.what;
    // Which of equal polygons survives is left to the sort: corners compared sorted.
    Polygons got = PolygonsOf(mesh.get());
    for (auto& polygon : got) std::sort(polygon.begin(), polygon.end());
    // The polygons themselves are not sorted here, so their order is checked too: (0, 1, 2) is
    // expected ahead of (0, 1, 4) although it came later in the input.
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST(CleanPolygonsTest, NothingToRemoveKeepsOrderAndTags) {
  // The triangles are deliberately out of sorted order, so a rewrite in sorted order would be
  // noticed. Two of them are halves of the quadrangle on the same corners, and still neither
  // counts as its duplicate.
  ObjectPtr mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}},
                            {{2, 3, 0}, {0, 1, 2}, {4, 2, 1}}, {{0, 1, 2, 3}});
  Tag* triangles = mesh->GetTag(TAG_TRIANGLE);
  ASSERT_EQ(CleanPolygons(mesh.get()), 1);
  EXPECT_EQ(mesh->GetTag(TAG_TRIANGLE), triangles);
  EXPECT_EQ(PolygonsOf(mesh.get()), (Polygons{{2, 3, 0}, {0, 1, 2}, {4, 2, 1}, {0, 1, 2, 3}}));
}

TEST(CleanPolygonsTest, SurvivorsKeepTheirOrientation) {
  // Triangle (0, 0, 1) is there to be removed, so that the triangles really are rewritten and the
  // survivor's corner order is put to the test.
  ObjectPtr mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                            {{2, 1, 0}, {0, 0, 1}}, {{3, 2, 1, 0}, {1, 0, 3, 2}});
  ASSERT_EQ(CleanPolygons(mesh.get()), 1);
  const Polygons got = PolygonsOf(mesh.get());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (std::vector<int32_t>{2, 1, 0}));
  // Both quadrangles run the same way round; whichever survives keeps it.
  EXPECT_TRUE(got[1] == (std::vector<int32_t>{3, 2, 1, 0}) || got[1] == (std::vector<int32_t>{1, 0, 3, 2}));
}

// ---------------------------------------------------------------- points

TEST(MeshPointsTest, UnusedPointsGoWithTheirEdgesAndTagsFollow) {
  // No polygon uses points 1 and 4. Point 1 also carries an edge to point 3, which must go with it
  // although point 3 stays.
  ObjectPtr mesh = MakeMesh({{0, 0, 0}, {9, 9, 9}, {1, 0, 0}, {0, 1, 0}, {8, 8, 8}}, {{0, 2, 3}});
  mesh->GetTag(TAG_EDGE)->Resize(3, 0, nullptr);
  mesh->GetEdges()[0] = Edge{0, 2};
  mesh->GetEdges()[1] = Edge{1, 3};
  mesh->GetEdges()[2] = Edge{2, 3};
  AddIndexUV(mesh.get());
  ASSERT_EQ(DeleteUnusedPoints(mesh.get()), 1);
  ASSERT_EQ(mesh->GetPointCount(), 3);
  EXPECT_EQ(mesh->GetPoints()[1].x, 1.0f);
  EXPECT_EQ(PolygonsOf(mesh.get()), (Polygons{{0, 1, 2}}));
  // Old points 0, 2 and 3 are now 0, 1 and 2, so edges (0, 2) and (2, 3) read (0, 1) and (1, 2).
  EXPECT_EQ(EdgesOf(mesh.get()), (Pairs{{0, 1}, {1, 2}}));
  // The values are the old point numbers and show that UV entries moved along with their points.
  EXPECT_EQ(USOf(mesh.get()), (std::vector<float>{0, 2, 3}));
  EXPECT_EQ(dynamic_cast<UVTag*>(mesh->GetTag(TAG_UV))->yCyclic, 1);

  // Nothing unused: nothing changes.
  const std::string before = testing::TagSnapshot(mesh.get());
  ASSERT_EQ(DeleteUnusedPoints(mesh.get()), 1);
  EXPECT_EQ(testing::TagSnapshot(mesh.get()), before);
}

TEST(MeshPointsTest, OnlyExactlyEqualPointsMerge) {
  // Points 1 and 3 are equal, and so are 2 and 4. Point 5 differs from point 0 only by 1e-7 in z,
  // which shows that no tolerance is applied.
  ObjectPtr mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0.0000001f}, {1, 1, 1}},
                            {{0, 1, 2}, {3, 4, 5}}, {{0, 3, 4, 6}});
  AddIndexUV(mesh.get());
  ASSERT_EQ(OptimisePoints(mesh.get()), 1);
  ASSERT_EQ(mesh->GetPointCount(), 5);
  // Fetched only after the merge, because the point tag has been replaced by then.
  const Vector* p = mesh->GetPoints();
  // Survivors keep their old order; each triangle now names the survivor of its point.
  EXPECT_EQ(USOf(mesh.get()).size(), 5u);
  const Polygons polygons = PolygonsOf(mesh.get());
  ASSERT_EQ(polygons.size(), 3u);
  EXPECT_EQ(polygons[0][1], polygons[1][0]) << "the two (1, 0, 0) points are one";
  EXPECT_EQ(polygons[0][2], polygons[1][1]) << "the two (1, 1, 0) points are one";
  EXPECT_NE(polygons[0][0], polygons[1][2]) << "points 1e-7 apart stay apart";
  // Point 6 becomes 4 whichever duplicates survive, because four survivors always come before it:
  // point 0, one of 1 and 3, one of 2 and 4, and point 5.
  EXPECT_EQ(polygons[2], (std::vector<int32_t>{polygons[0][0], polygons[0][1], polygons[0][2], 4}))
      << "the quadrangle keeps its corners though two became equal";
  for (const auto& polygon : polygons) {
    for (int32_t corner : polygon) EXPECT_LT(corner, 5);
  }
  // Old points 5 and 6 come after all the duplicates, so their new numbers 3 and 4 do not depend
  // on the sort.
  EXPECT_EQ(p[4].z, 1.0f);
  EXPECT_EQ(p[3].z, 0.0000001f);
  // The UV of a survivor is the one of the point it was.
  for (int32_t i = 0; i < 5; ++i) {
    const float u = USOf(mesh.get())[i];
    // Each u is the old point number and so tells which z to expect: 5 and 6 have their own, all
    // the others lie at 0.
    EXPECT_EQ(p[i].z, (u == 5.0f ? 0.0000001f : u == 6.0f ? 1.0f : 0.0f)) << i;
  }
}

// ---------------------------------------------------------------- alignment

TEST(AlignNormalsTest, NeighboursTurnToTheFirstPolygon) {
  struct Case {
    const char* what;
    std::vector<Triangle> triangles;
    std::vector<Quadrangle> quadrangles;
    Polygons expected;
  };
  // Two polygons agree when they run along their shared side in opposite directions. (0, 1, 2) and
  // (1, 2, 3) both run from 1 to 2, so the second is reversed to (3, 2, 1). A side with three
  // polygons has no clear pair and passes no orientation on.
  const Case cases[] = {
      {"two triangles on one side", {{0, 1, 2}, {1, 2, 3}}, {}, {{0, 1, 2}, {3, 2, 1}}},
      {"already consistent", {{0, 1, 2}, {2, 1, 3}}, {}, {{0, 1, 2}, {2, 1, 3}}},
      {"a quadrangle turns to (a, d, c, b)", {{0, 1, 2}}, {{1, 2, 4, 3}}, {{0, 1, 2}, {1, 3, 4, 2}}},
      {"three triangles on one side carry nothing", {{0, 1, 2}, {1, 2, 3}, {1, 2, 4}}, {},
       {{0, 1, 2}, {1, 2, 3}, {1, 2, 4}}},
      {"separate patches each keep their seed", {{0, 1, 2}, {5, 6, 7}, {6, 7, 8}}, {},
       {{0, 1, 2}, {5, 6, 7}, {8, 7, 6}}},
  };
  for (const Case& c : cases) {
    // All points keep their default value, because orientation between neighbours is read from the
    // corner indices and not from positions.
    std::vector<Vector> points(9);
    ObjectPtr mesh = MakeMesh(points, c.triangles, c.quadrangles);
    ASSERT_EQ(AlignPolygonNormals(mesh.get(), 0), 1) << c.what;
    EXPECT_EQ(PolygonsOf(mesh.get()), c.expected) << c.what;
  }
}

TEST(AlignNormalsTest, ALongStripEndsConsistentWithoutDeepRecursion) {
  // The strip is one connected patch 200000 triangles long, so a walk that recursed once per
  // neighbour would need that many stack frames.
  constexpr int32_t kTriangles = 200000;
  std::vector<Vector> points(kTriangles + 2);
  std::vector<Triangle> triangles;
  for (int32_t i = 0; i < kTriangles; ++i) {
    points[i] = Vector(float(i / 2), float(i % 2), 0);
    triangles.push_back(Triangle{i, i + 1, i + 2});  // each one the other way round than its neighbours
  }
  ObjectPtr mesh = MakeMesh(points, triangles);
  // Checks the input first: if the strip were consistent from the start, the test would pass
  // without any work done.
  ASSERT_FALSE(testing::IsConsistent(mesh.get()));
  ASSERT_EQ(AlignPolygonNormals(mesh.get(), 0), 1);
  EXPECT_TRUE(testing::IsConsistent(mesh.get()));
  EXPECT_EQ(PolygonsOf(mesh.get())[0], (std::vector<int32_t>{0, 1, 2})) << "the seed keeps its orientation";
}

// The work per polygon stays the same as meshes grow: a soup of separate
// triangles (three points each, as meshes from STL files are) is not searched
// for pending polygons once per piece, and a grid whose patch runs far deeper
// than the recursion drains its pending polygons without going round the mesh.
TEST(AlignNormalsTest, WorkPerPolygonStaysFlatForManyPiecesAndDeepPatches) {
  // No two triangles share a point, so each is a patch of its own and the function has to find a
  // new seed for every one.
  auto soup = [](int32_t n) {
    std::vector<Vector> points(size_t(3) * n);
    std::vector<Triangle> triangles;
    for (int32_t i = 0; i < n; ++i) {
      points[3 * i] = Vector(float(i), 0, 0);
      points[3 * i + 1] = Vector(float(i), 1, 0);
      points[3 * i + 2] = Vector(float(i), 0, 1);
      triangles.push_back(i % 2 ? Triangle{3 * i, 3 * i + 1, 3 * i + 2} : Triangle{3 * i + 2, 3 * i + 1, 3 * i});
    }
    return MakeMesh(points, triangles);
  };
  // Quadrangles of a side x side grid, every other one turned the wrong way.
  auto grid = [](int32_t side) {
    std::vector<Vector> points(size_t(side + 1) * (side + 1));
    std::vector<Quadrangle> quadrangles;
    for (int32_t y = 0; y < side; ++y) {
      for (int32_t x = 0; x < side; ++x) {
        // Corners go round one cell: a and b in row y, c and d in the row above, which starts side
        // + 1 points later. For side = 200 the first cell is 0, 1, 202, 201.
        const int32_t a = y * (side + 1) + x, b = a + 1, c = b + side + 1, d = a + side + 1;
        quadrangles.push_back((x + y) % 2 ? Quadrangle{a, b, c, d} : Quadrangle{a, d, c, b});
      }
    }
    return MakeMesh(points, {}, quadrangles);
  };
  struct Case {
    const char* what;
    ObjectPtr small;
    ObjectPtr large;
  };
  // The large soup has 32 times the triangles of the small one, the large grid 250000 quadrangles
  // against 40000.
  Case cases[] = {{"triangle soup", soup(2000), soup(64000)}, {"grid", grid(200), grid(500)}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    double perPolygon[2] = {};
    SceneObject* meshes[2] = {c.small.get(), c.large.get()};
    for (int32_t i = 0; i < 2; ++i) {
      int64_t steps = 0;
      ASSERT_EQ(AlignMeshNormals(meshes[i], &steps), 1);
      EXPECT_TRUE(testing::IsConsistent(meshes[i]));
      // Dividing by the polygon count makes the two sizes comparable; steps is counted by the
      // function itself, so the result does not depend on the machine's speed.
      perPolygon[i] = double(steps) / (meshes[i]->GetTriangleCount() + meshes[i]->GetQuadrangleCount());
    }
    EXPECT_LT(perPolygon[1], 4.0);
    // Work growing with the square of the size would raise this figure about 32 times for the
    // soup, so a margin of a tenth tells the two apart clearly.
    EXPECT_LT(perPolygon[1], perPolygon[0] * 1.1) << perPolygon[0] << " per polygon in the small one";
  }
}

TEST(AlignNormalsTest, RecursesIntoChildrenOnlyWithTheFlag) {
  // In both meshes the two triangles run along side 1-2 in the same direction, so each needs
  // turning and shows whether the function reached it.
  ObjectPtr parent = MakeMesh(std::vector<Vector>(4), {{0, 1, 2}, {1, 2, 3}});
  ObjectPtr child = MakeMesh(std::vector<Vector>(4), {{0, 1, 2}, {1, 2, 3}});
  // The pointer gives the child up, since it hangs below the parent from the next line on.
  SceneObject* below = child.release();
  below->InsertUnder(parent.get());
  // With the flag off the call still succeeds, but the child must be as inconsistent as before.
  ASSERT_EQ(AlignPolygonNormals(parent.get(), 0), 1);
  EXPECT_FALSE(testing::IsConsistent(below));
  ASSERT_EQ(AlignPolygonNormals(parent.get(), 1), 1);
  EXPECT_TRUE(testing::IsConsistent(below));
}

// ---------------------------------------------------------------- separation

TEST(SeparatePolygonsTest, EveryPolygonGetsItsOwnPointsEdgesAndUV) {
  ObjectPtr cube = Cube();
  AddIndexUV(cube.get());
  ASSERT_EQ(SeparatePolygons(cube.get()), 1);
  // Six quadrangles with four corners each make 24 points and 24 edges; nothing is shared any
  // more.
  EXPECT_EQ(cube->GetPointCount(), 24);
  EXPECT_EQ(cube->GetEdgeCount(), 24);
  const Polygons polygons = PolygonsOf(cube.get());
  ASSERT_EQ(polygons.size(), 6u);
  for (int32_t i = 0; i < 6; ++i) {
    // New points are handed out polygon by polygon in corner order, so polygon i holds the numbers
    // from 4i to 4i + 3.
    EXPECT_EQ(polygons[i], (std::vector<int32_t>{4 * i, 4 * i + 1, 4 * i + 2, 4 * i + 3}));
  }
  // Quadrangle (4, 7, 6, 5) is the second: its corners are points 4..7 now.
  EXPECT_EQ(cube->GetPoints()[5].x, -1.0f);
  EXPECT_EQ(cube->GetPoints()[5].z, 1.0f);
  // New point 5 is the second corner of (4, 7, 6, 5), which was point 7 at (-1, 1, 1).
  EXPECT_EQ(USOf(cube.get())[5], 7.0f);
  EXPECT_EQ(dynamic_cast<UVTag*>(cube->GetTag(TAG_UV))->yCyclic, 1);
  EXPECT_EQ(cube->GetTag(TAG_UV)->GetCount(), 24);
  const auto edges = EdgesOf(cube.get());
  const Pairs firstSides(edges.begin(), edges.begin() + 4);
  // The closing side runs from 3 to 0 but is stored smaller index first, as (0, 3).
  EXPECT_EQ(firstSides, (Pairs{{0, 1}, {1, 2}, {2, 3}, {0, 3}}));
  // The same volume as before shows that neither positions nor orientation were disturbed by the
  // new numbering.
  EXPECT_NEAR(testing::EnclosedVolume(cube.get()), 8.0, 1e-6);

  ObjectPtr triangles = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}},
                                 {{0, 1, 3, 2}});
  // Triangles are numbered before quadrangles: the first takes points 0 to 2, the second 3 to 5
  // and the quadrangle 6 to 9.
  ASSERT_EQ(SeparatePolygons(triangles.get()), 1);
  EXPECT_EQ(PolygonsOf(triangles.get()), (Polygons{{0, 1, 2}, {3, 4, 5}, {6, 7, 8, 9}}));
  EXPECT_EQ(EdgesOf(triangles.get())[2], (std::pair<int32_t, int32_t>{0, 2}));
  // New point 5 is the last corner of (2, 1, 3), so it must lie where point 3 was, at (1, 1, 0).
  EXPECT_EQ(triangles->GetPoints()[5].x, 1.0f);
  EXPECT_EQ(triangles->GetPoints()[5].y, 1.0f);
}

// ---------------------------------------------------------------- connect

TEST(ConnectObjectsTest, ChildrenJoinInTheActiveObjectsFrame) {
  Document document;
  SceneObject* parent = MakeMesh({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{0, 1, 2}}).release();
  SceneObject* child = MakeMesh({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}}, {{0, 1, 2}}, {{0, 1, 2, 3}}).release();
  auto* group = new (1) GroupObject();
  ASSERT_NE(group, nullptr);
  document.InsertObject(parent, nullptr, nullptr, 0);
  child->InsertUnder(parent);
  // The group is no polygon object, so it must be passed over without adding points or stopping
  // the join.
  group->InsertUnder(parent);
  child->SetPosition(10, 0, 0);
  child->SetScale(2, 2, 2);
  // This offset belongs to the active object itself. It must turn up in the joined object's
  // position and not in its points, or it would count twice.
  parent->SetPosition(100, 0, 0);
  document.SetActiveObject(parent);

  ASSERT_EQ(ConnectObjects(&document), 1);
  SceneObject* joined = document.GetActiveObject();
  ASSERT_NE(joined, nullptr);
  ASSERT_NE(joined, parent);
  EXPECT_EQ(parent->GetNext(), joined) << "inserted after the active object";
  EXPECT_STRNE(joined->GetName(), parent->GetName());
  EXPECT_EQ(joined->GetPosition().x, 100.0f) << "placed like the active object";
  ASSERT_EQ(joined->GetPointCount(), 7);
  const std::vector<Vector> expected = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {12, 0, 0}, {10, 2, 0}, {10, 0, 2}, {12, 2, 2}};
  // Exact comparison is fine here because every product and sum is a small whole number, which a
  // float holds without rounding.
  for (int32_t i = 0; i < 7; ++i) {
    EXPECT_EQ(joined->GetPoints()[i].x, expected[i].x) << i;
    EXPECT_EQ(joined->GetPoints()[i].y, expected[i].y) << i;
    EXPECT_EQ(joined->GetPoints()[i].z, expected[i].z) << i;
  }
  // The child's indices rise by the parent's 3 points. Its triangle and quadrangle both start at
  // 3, since they share the child's points.
  EXPECT_EQ(PolygonsOf(joined), (Polygons{{0, 1, 2}, {3, 4, 5}, {3, 4, 5, 6}}));
  EXPECT_EQ(parent->GetPointCount(), 3) << "the sources stay";
  EXPECT_EQ(child->GetUp(), parent);

  // One undo step removes it again.
  document.GetUndoBuffer()->Undo();
  EXPECT_EQ(parent->GetNext(), nullptr);
  EXPECT_EQ(document.GetFirstObject(), parent);

  // Without an active object nothing happens.
  document.ClearActive(1, 0, 0, nullptr);
  EXPECT_EQ(ConnectObjects(&document), 0);
  EXPECT_EQ(ConnectObjects(nullptr), 0);
}

TEST(ConnectObjectsTest, AFailedAllocationLeavesTheDocumentAsItWas) {
  Document document;
  SceneObject* parent = Cube().release();
  document.InsertObject(parent, nullptr, nullptr, 0);
  Cube().release()->InsertUnder(parent);
  // Only the parent gets a UV tag, so the entries for the child's points in the joined object have
  // no source.
  AddIndexUV(parent);
  document.SetActiveObject(parent);
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { return ConnectObjects(&document); },
      [&](int32_t n, int32_t result) {
        if (result) return true;
        // After a failure there must be no new sibling, no change of selection and no undo step.
        // This also lets the next run start from the same document.
        EXPECT_EQ(parent->GetNext(), nullptr) << n;
        EXPECT_EQ(document.GetActiveObject(), parent) << n;
        EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0) << n;
        return false;
      },
      {.sameBlocks = true});
  EXPECT_TRUE(runs.succeeded);
  EXPECT_GE(runs.failed, 3);
  ASSERT_NE(parent->GetNext(), nullptr);
  // Eight points come from each of the two cubes.
  EXPECT_EQ(parent->GetNext()->GetPointCount(), 16);
  Tag* uv = parent->GetNext()->GetTag(TAG_UV);
  ASSERT_NE(uv, nullptr) << "shown tags are copied";
  EXPECT_EQ(uv->GetCount(), 16) << "the copied UV tag follows the new points";
  // The first 8 entries are the parent's own and end with u = 7; from entry 8 on the points are
  // the child's, and there u is 0.
  EXPECT_EQ(static_cast<UVCoord*>(uv->GetData())[7].u, 7.0f);
  EXPECT_EQ(static_cast<UVCoord*>(uv->GetData())[8].u, 0.0f);
}

// ---------------------------------------------------------------- failures and odd input

using MeshFunction = std::function<int32_t(SceneObject*)>;

// Gives the functions one common shape, so that the failure tests can loop over them and name the
// one that went wrong.
struct NamedFunction {
  const char* name;
  MeshFunction run;
};

const NamedFunction kFunctions[] = {
    {"TriangulatePolygons", TriangulatePolygons},
    {"DeleteUnusedPoints", DeleteUnusedPoints},
    {"OptimisePoints", OptimisePoints},
    {"CleanPolygons", CleanPolygons},
    {"SeparatePolygons", SeparatePolygons},
    {"AlignPolygonNormals", [](SceneObject* o) { return AlignPolygonNormals(o, 0); }},
};

// Something for every function to change: a spare point, a doubled point, a
// duplicate and a flipped polygon, UV coordinates that follow the points.
ObjectPtr WorkMesh() {
  // Point 5 repeats point 1, and (2, 1, 0) is (0, 1, 2) turned over. Once points 1 and 5 are
  // merged, (0, 5, 2) lies on the same corners too.
  ObjectPtr mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}, {1, 0, 0}},
                            {{0, 1, 2}, {2, 1, 0}, {0, 5, 2}}, {{0, 2, 3, 4}, {0, 1, 2, 3}});
  mesh->GetTag(TAG_EDGE)->Resize(2, 0, nullptr);
  mesh->GetEdges()[0] = Edge{0, 1};
  mesh->GetEdges()[1] = Edge{1, 2};
  AddIndexUV(mesh.get());
  // A second tag with one entry per point, so that a failure can also strike between two tags that
  // follow the points.
  mesh->MakeTag(TAG_UVW, 6, nullptr);
  return mesh;
}

TEST(MeshFailureTest, AFailedAllocationAtAnyStepLeavesTheObjectAsItWas) {
  for (const NamedFunction& f : kFunctions) {
    SCOPED_TRACE(f.name);
    ObjectPtr mesh;
    std::string before;
    const test::FailureRuns runs = test::FailEachAllocation(
        [&] {
          // Built anew for each run, and the snapshot is taken before the function starts, so one
          // run cannot affect the next.
          mesh = WorkMesh();
          before = testing::TagSnapshot(mesh.get());
        },
        [&] { return f.run(mesh.get()); },
        [&](int32_t n, int32_t result) {
          if (result) {
            EXPECT_NE(testing::TagSnapshot(mesh.get()), before) << "changed nothing";
            return true;
          }
          // The snapshot covers tag order, flags, counts and element bytes, so a tag changed
          // halfway would show.
          EXPECT_EQ(testing::TagSnapshot(mesh.get()), before) << "failing at allocation " << n;
          return false;
        },
        {.sameBlocks = true});
    EXPECT_TRUE(runs.succeeded);
    EXPECT_GE(runs.failed, 1);
  }
}

TEST(MeshFailureTest, EmptyObjectsNaNPointsAndOtherTypesCrashNothing) {
  testing::RegisterPolygonTestTypes();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const NamedFunction& f : kFunctions) {
    ObjectPtr empty(CreatePolygonObject("Empty", 0, 0, 0, 0));
    // Zero points, edges and polygons count as success, not as an error.
    EXPECT_EQ(f.run(empty.get()), 1) << f.name;
    EXPECT_EQ(empty->GetPointCount(), 0) << f.name;

    // Each coordinate is NaN in some point, so comparisons and area sums meet it on every axis.
    // Only success is asked for, not a particular shape.
    ObjectPtr odd = MakeMesh({{nan, 0, 0}, {nan, 0, 0}, {1, nan, 0}, {0, 0, nan}}, {{0, 1, 2}, {1, 2, 3}},
                             {{0, 1, 2, 3}});
    EXPECT_EQ(f.run(odd.get()), 1) << f.name;

    GroupObject* group = new (1) GroupObject();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(f.run(group), 1) << f.name;
    // The group had no tags to begin with and must not have been given any.
    EXPECT_EQ(group->GetFirstTag(), nullptr) << f.name;
    // Held by a plain pointer and belonging to no document, so the test deletes it itself.
    group->Delete(1);
  }
  // NaN never equals itself, so such points are never merged.
  ObjectPtr odd = MakeMesh({{nan, 0, 0}, {nan, 0, 0}, {1, 1, 1}}, {{0, 1, 2}});
  ASSERT_EQ(OptimisePoints(odd.get()), 1);
  // The first two points have the same coordinates, yet comparing their NaN x values gives false,
  // so each starts a run of its own and all three stay.
  EXPECT_EQ(odd->GetPointCount(), 3);
}

}  // namespace mesh_utilities_test
}  // namespace
}  // namespace vorlan
