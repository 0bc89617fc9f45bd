/*
 * Checks sphere meshes for several segment counts against hand-computed sizes, then verifies the
 * shape from the arrays alone: closed surface, matching edges, points at the radius, UV and
 * smoothing tags. A second test covers a count too large to build.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "geometry/mesh/mesh_utilities.h"
#include "geometry/polygon/polygon_test_support.h"
#include "platform/math/vector.h"
#include "scene/tags/tag.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {
namespace {
namespace sphere_mesh_test {

using Side = std::pair<int32_t, int32_t>;

// Ordering the pair gives a side one key whichever way a face walks it: 5, 2 and 2, 5 both become
// 2, 5.
Side SideOf(int32_t a, int32_t b) {
  return {std::min(a, b), std::max(a, b)};
}

TEST(SphereMeshTest, CountsFollowTheEvenSegmentCountAndTheMeshIsClosed) {
  testing::RegisterPolygonTestTypes();
  struct Case {
    int32_t segments;
    int32_t points, edges, triangles, quadrangles;
  };
  // For 32 segments there are 16 steps and 15 rings: 2 + 15 * 32 = 482 points, 32 * 16 + 15 * 32 =
  // 992 edges, 2 * 32 = 64 triangles and 14 * 32 = 448 quadrangles. 7 is raised to 8, while 1 and
  // -3 become 4, which gives an octahedron.
  for (const Case& c : {Case{32, 482, 992, 64, 448}, Case{7, 26, 56, 16, 16}, Case{6, 14, 30, 12, 6},
                        Case{1, 6, 12, 8, 0}, Case{-3, 6, 12, 8, 0}}) {
    testing::ObjectPtr mesh(MakeSphereMesh(c.segments, 2.5f, Vector(1.0f, -2.0f, 3.0f)));
    ASSERT_NE(mesh, nullptr) << c.segments;
    // The counts are asserted, not just expected, since the loops below index the arrays by them
    // and must not run past the end.
    ASSERT_EQ(mesh->GetPointCount(), c.points) << c.segments;
    ASSERT_EQ(mesh->GetEdgeCount(), c.edges) << c.segments;
    ASSERT_EQ(mesh->GetTriangleCount(), c.triangles) << c.segments;
    ASSERT_EQ(mesh->GetQuadrangleCount(), c.quadrangles) << c.segments;
    EXPECT_STREQ(mesh->GetName(), "-");
    // Euler's formula of a sphere.
    EXPECT_EQ(c.points - c.edges + c.triangles + c.quadrangles, 2) << c.segments;

    // Every side of a face belongs to exactly two faces, and the edges are the sides.
    std::map<Side, int32_t> sides;
    for (int32_t i = 0; i < c.triangles; ++i) {
      const Triangle& t = mesh->GetTriangles()[i];
      for (const Side& s : {SideOf(t.a, t.b), SideOf(t.b, t.c), SideOf(t.c, t.a)}) ++sides[s];
    }
    for (int32_t i = 0; i < c.quadrangles; ++i) {
      const Quadrangle& q = mesh->GetQuadrangles()[i];
      for (const Side& s : {SideOf(q.a, q.b), SideOf(q.b, q.c), SideOf(q.c, q.d), SideOf(q.d, q.a)}) ++sides[s];
    }
    EXPECT_EQ(int32_t(sides.size()), c.edges) << c.segments;
    for (const auto& [side, count] : sides) {
      EXPECT_EQ(count, 2) << c.segments << ": " << side.first << "-" << side.second;
      EXPECT_LT(side.second, c.points);
    }
    for (int32_t i = 0; i < c.edges; ++i) {
      const Edge& e = mesh->GetEdges()[i];
      // Edges have to be stored smaller index first, even where the builder passes them the other
      // way round, as at the top pole with its index 1.
      EXPECT_LT(e.a, e.b);
      EXPECT_EQ(sides.count(SideOf(e.a, e.b)), 1u) << c.segments << " edge " << i;
    }

    // Every point at the radius from the centre; poles first, bottom then top.
    for (int32_t i = 0; i < c.points; ++i) {
      const Vector& p = mesh->GetPoints()[i];
      const double d = std::hypot(p.x - 1.0, p.y + 2.0, p.z - 3.0);
      EXPECT_NEAR(d, 2.5, 1e-4) << c.segments << " point " << i;
    }
    // The centre's y is -2, so the poles lie at -2 - 2.5 and -2 + 2.5.
    EXPECT_FLOAT_EQ(mesh->GetPoints()[0].y, -4.5f);
    EXPECT_FLOAT_EQ(mesh->GetPoints()[1].y, 0.5f);

    auto* uv = static_cast<UVTag*>(mesh->GetTag(TAG_UV));
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(uv->GetCount(), c.points);
    EXPECT_EQ(uv->xCyclic, 1);
    ASSERT_NE(mesh->GetTag(TAG_SMOOTHING), nullptr);
    EXPECT_EQ(*static_cast<float*>(mesh->GetTagData(TAG_SMOOTHING, 0)), 0.0f);
  }
}

TEST(SphereMeshTest, CountsBeyondTheElementBoundGiveNull) {
  testing::RegisterPolygonTestTypes();
  // 50000 segments would need 2 + 24999 * 50000 = 1249950002 points, above the limit of 1000000000
  // elements.
  EXPECT_EQ(MakeSphereMesh(50000, 1.0f, Vector()), nullptr);
}

}  // namespace sphere_mesh_test
}  // namespace
}  // namespace vorlan
