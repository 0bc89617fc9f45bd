/*
 * Checks that polygon objects are created, resized and given edges as the header promises, and
 * that the append cursors advance. Most meshes come from MakeMesh and are held by ObjectPtr. Edge
 * building is tested on small meshes with known answers, then on random ones against a set of
 * sides built separately. TagTypes and EdgesOf turn tags and edges into vectors, so that order is
 * compared as well as content.
 */
#include "geometry/polygon/polygon_creation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>

#include "geometry/mesh/mesh_append.h"
#include "geometry/polygon/polygon_test_support.h"
#include "platform/os/memory.h"
#include "scene/tags/tag.h"

namespace vorlan {
namespace {
namespace polygon_creation_test {

using testing::MakeMesh;
using testing::ObjectPtr;

// Follows the object's tag list from its first tag, so the result shows the list order.
std::vector<int32_t> TagTypes(SceneObject* object) {
  std::vector<int32_t> types;
  for (Tag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) types.push_back(tag->GetType());
  return types;
}

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// Keeps the stored order and the order within each pair, so an unsorted or reversed edge fails the
// comparison.
Pairs EdgesOf(SceneObject* object) {
  Pairs edges;
  for (int32_t i = 0; i < object->GetEdgeCount(); ++i) edges.emplace_back(object->GetEdges()[i].a, object->GetEdges()[i].b);
  return edges;
}

TEST(PolygonCreationTest, EmptyObjectHasFourEmptyGeometryTags) {
  testing::RegisterPolygonTestTypes();
  ObjectPtr empty(CreatePolygonObject("Empty", 0, 0, 0, 0));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetType(), OBJECT_POLYGON);
  EXPECT_STREQ(empty->GetName(), "Empty");
  EXPECT_EQ(empty->GetDocument(), nullptr);
  EXPECT_EQ(TagTypes(empty.get()), (std::vector<int32_t>{TAG_QUADRANGLE, TAG_TRIANGLE, TAG_EDGE, TAG_POINT}));
  for (Tag* tag = empty->GetFirstTag(); tag; tag = tag->GetNext()) EXPECT_EQ(tag->GetCount(), 0);

  // Four different counts reveal any mix-up between the tags.
  ObjectPtr sized(CreatePolygonObject("A name that is much longer than thirty-one characters", 3, 2, 1, 4));
  ASSERT_NE(sized, nullptr);
  EXPECT_EQ(std::string(sized->GetName()).size(), 31u);
  EXPECT_EQ(sized->GetPointCount(), 3);
  EXPECT_EQ(sized->GetEdgeCount(), 2);
  EXPECT_EQ(sized->GetTriangleCount(), 1);
  EXPECT_EQ(sized->GetQuadrangleCount(), 4);
  // The last field of the last quadrangle stands for the zero fill of the whole array.
  EXPECT_EQ(sized->GetQuadrangles()[3].d, 0);
}

TEST(PolygonCreationTest, CountsOutOfRangeGiveNullAndLeaveNothing) {
  testing::RegisterPolygonTestTypes();
  // The block count is compared at the end, so an object or tag left behind by a failed creation
  // shows up.
  const int64_t before = MemGetTotalUsage().blocks;
  for (int32_t bad : {-1, 1000000001}) {
    // The bad count is tried in the first and last position, which shows that the check covers
    // both ends of the list.
    EXPECT_EQ(CreatePolygonObject("x", bad, 0, 0, 0), nullptr) << bad;
    EXPECT_EQ(CreatePolygonObject("x", 0, 0, 0, bad), nullptr) << bad;
  }
  // Within the bound but beyond memory: the half-built object goes again.
  EXPECT_EQ(CreatePolygonObject("x", 1, 1, 1, 1000000000), nullptr);
  EXPECT_EQ(MemGetTotalUsage().blocks, before);
}

TEST(PolygonCreationTest, ResizeKeepsLeadingElementsAndMovesOtherTags) {
  ObjectPtr mesh = MakeMesh({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 1}}, {{0, 1, 2}});
  // A tag with one element per point, to show that the other tags follow the new point count.
  ASSERT_NE(mesh->MakeTag(TAG_UV, 4, nullptr), nullptr);
  // With -1 everywhere nothing may change, and the call still succeeds.
  EXPECT_EQ(ResizePolygonObject(mesh.get(), -1, -1, -1, -1), 1);
  EXPECT_EQ(mesh->GetPointCount(), 4);
  EXPECT_EQ(mesh->GetTriangleCount(), 1);

  // Points grow from 4 to 6 and triangles from 1 to 3, so old elements sit in front and new zero
  // ones behind.
  ASSERT_EQ(ResizePolygonObject(mesh.get(), 6, -1, 3, -1), 1);
  ASSERT_EQ(mesh->GetPointCount(), 6);
  EXPECT_EQ(mesh->GetPoints()[3].x, 1.0f);
  EXPECT_EQ(mesh->GetPoints()[2].z, 9.0f);
  EXPECT_EQ(mesh->GetPoints()[5].y, 0.0f);
  EXPECT_EQ(mesh->GetTag(TAG_UV)->GetCount(), 6);
  EXPECT_EQ(mesh->GetTriangles()[0].c, 2);
  EXPECT_EQ(mesh->GetTriangles()[2].a, 0);

  // One above the resize limit, and then a negative count other than the -1 that keeps it; both
  // must leave the six points alone.
  EXPECT_EQ(ResizePolygonObject(mesh.get(), 1000000000, -1, -1, -1), 0);
  EXPECT_EQ(ResizePolygonObject(mesh.get(), -2, -1, -1, -1), 0);
  EXPECT_EQ(mesh->GetPointCount(), 6);

  // A missing tag is made only for a count other than 0.
  mesh->KillTag(TAG_EDGE, 0);
  EXPECT_EQ(ResizePolygonObject(mesh.get(), -1, 0, -1, -1), 1);
  EXPECT_EQ(mesh->GetTag(TAG_EDGE), nullptr);
  EXPECT_EQ(ResizePolygonObject(mesh.get(), -1, 2, -1, -1), 1);
  EXPECT_EQ(mesh->GetEdgeCount(), 2);
}

TEST(PolygonCreationTest, BuildEdgesGivesUniqueSortedSides) {
  ObjectPtr two = MakeMesh({{}, {}, {}, {}}, {{0, 1, 2}, {2, 1, 3}});
  // Gives the tag one edge beforehand, which must not survive among the built ones.
  two->GetTag(TAG_EDGE)->Resize(1, 0, nullptr);
  ASSERT_EQ(BuildEdges(two.get()), 1);
  EXPECT_EQ(EdgesOf(two.get()), (Pairs{{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}}));

  // A cube of six quadrangles has twelve edges.
  ObjectPtr cube = MakeMesh(std::vector<Vector>(8), {},
                            {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}});
  // Six faces have 24 sides, and each side belongs to two faces.
  ASSERT_EQ(BuildEdges(cube.get()), 1);
  const auto edges = EdgesOf(cube.get());
  ASSERT_EQ(edges.size(), 12u);
  // Point 0 meets three edges, and sorting puts them first.
  EXPECT_EQ(Pairs(edges.begin(), edges.begin() + 3),
            (Pairs{{0, 1}, {0, 3}, {0, 4}}));

  // Without faces the edge tag stays as it was.
  ObjectPtr bare = MakeMesh({{}, {}}, {});
  Edge* cursor = nullptr;
  ASSERT_EQ(ResizePolygonObject(bare.get(), -1, 1, -1, -1), 1);
  cursor = bare->GetEdges();
  // Stored as (0, 1), because AppendEdge swaps the indices into ascending order.
  AppendEdge(cursor, 1, 0);
  EXPECT_EQ(BuildEdges(bare.get()), 1);
  EXPECT_EQ(EdgesOf(bare.get()), (Pairs{{0, 1}}));
}

// The edges equal the set of polygon sides built here independently.
TEST(PolygonCreationTest, BuildEdgesOfRandomMeshesEqualsTheSetOfSides) {
  // The fixed seed starts every run from the same generator state, and the round number in the
  // message tells which mesh failed.
  std::mt19937 random(34);
  for (int32_t round = 0; round < 20; ++round) {
    const int32_t points = 3 + int32_t(random() % 30);
    std::uniform_int_distribution<int32_t> index(0, points - 1);
    // Between 0 and 39 faces of each kind, so a mesh may lack triangles, quadrangles or both.
    std::vector<Triangle> triangles(random() % 40);
    std::vector<Quadrangle> quadrangles(random() % 40);
    std::set<std::pair<int32_t, int32_t>> sides;
    auto side = [&sides](int32_t a, int32_t b) { sides.emplace(std::min(a, b), std::max(a, b)); };
    for (Triangle& t : triangles) {
      // Indices may repeat within a face, giving sides such as (4, 4). The expected set holds them
      // too, so BuildEdges must keep them.
      t = Triangle{index(random), index(random), index(random)};
      side(t.a, t.b), side(t.b, t.c), side(t.c, t.a);
    }
    for (Quadrangle& q : quadrangles) {
      q = Quadrangle{index(random), index(random), index(random), index(random)};
      side(q.a, q.b), side(q.b, q.c), side(q.c, q.d), side(q.d, q.a);
    }
    ObjectPtr mesh = MakeMesh(std::vector<Vector>(size_t(points)), triangles, quadrangles);
    ASSERT_EQ(BuildEdges(mesh.get()), 1);
    // Without faces BuildEdges leaves the edge tag alone, so there is no list of sides to compare.
    if (sides.empty()) continue;
    // A std::set of pairs iterates by first and then second member, the same order BuildEdges
    // sorts by.
    EXPECT_EQ(EdgesOf(mesh.get()), Pairs(sides.begin(), sides.end())) << round;
  }
}

TEST(MeshAppendTest, CursorsWriteInOrder) {
  Edge edges[2];
  Triangle triangles[1];
  Quadrangle quadrangles[1];
  Edge* e = edges;
  Triangle* t = triangles;
  Quadrangle* q = quadrangles;
  // An edge is reordered to (3, 7), while triangles and quadrangles keep the order given, which
  // sets the way they face.
  AppendEdge(e, 7, 3);
  AppendEdge(e, 1, 2);
  AppendTriangle(t, 3, 1, 2);
  AppendQuadrangle(q, 4, 3, 2, 1);
  EXPECT_EQ(e, edges + 2);
  EXPECT_EQ(edges[0].a, 3);
  EXPECT_EQ(edges[0].b, 7);
  EXPECT_EQ(t, triangles + 1);
  EXPECT_EQ(triangles[0].a, 3);
  EXPECT_EQ(q, quadrangles + 1);
  EXPECT_EQ(quadrangles[0].d, 1);
}

}  // namespace polygon_creation_test
}  // namespace
}  // namespace vorlan
