#include "geometry/mesh/sphere_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <map>

#include "geometry/primitives/primitive_test_support.h"
#include "scene/smoothing_tag.h"
#include "scene/uv_tag.h"

namespace vorlan {
namespace {

using testing::ObjectPtr;

// Every side of every face, counted per direction: a closed, consistently turned
// mesh has each side once in each direction.
std::map<std::pair<int32_t, int32_t>, int32_t> Sides(const SceneObject* mesh) {
  std::map<std::pair<int32_t, int32_t>, int32_t> sides;
  for (int32_t i = 0; i < mesh->GetTriangleCount(); ++i) {
    const Triangle& t = mesh->GetTriangles()[i];
    const int32_t v[3] = {t.a, t.b, t.c};
    for (int32_t k = 0; k < 3; ++k) ++sides[{v[k], v[(k + 1) % 3]}];
  }
  for (int32_t i = 0; i < mesh->GetQuadrangleCount(); ++i) {
    const Quadrangle& q = mesh->GetQuadrangles()[i];
    const int32_t v[4] = {q.a, q.b, q.c, q.d};
    for (int32_t k = 0; k < 4; ++k) ++sides[{v[k], v[(k + 1) % 4]}];
  }
  return sides;
}

TEST(SphereMesh, IsAClosedSphereOfTheRadiusWithRoundedUpSegments) {
  testing::RegisterPolygonTestTypes();
  const struct {
    int32_t segments;
    std::vector<int32_t> counts;
  } cases[] = {{7, {26, 56, 16, 16}}, {8, {26, 56, 16, 16}}, {1, {6, 12, 8, 0}}, {-3, {6, 12, 8, 0}}, {32, {482, 992, 64, 448}}};
  for (const auto& c : cases) {
    ObjectPtr sphere(MakeSphereMesh(c.segments, 50.0f, 10.0f, 20.0f, 30.0f));
    ASSERT_NE(sphere, nullptr) << c.segments;
    EXPECT_STREQ(sphere->GetName(), "-");
    EXPECT_EQ(testing::Counts(sphere.get()), c.counts) << c.segments;
    for (int32_t i = 0; i < sphere->GetPointCount(); ++i) {
      const Vector& p = sphere->GetPoints()[i];
      EXPECT_NEAR(std::sqrt((p.x - 10.0) * (p.x - 10.0) + (p.y - 20.0) * (p.y - 20.0) + (p.z - 30.0) * (p.z - 30.0)), 50.0, 1e-4);
    }
    EXPECT_EQ(sphere->GetPoints()[0].y, -30.0f);
    EXPECT_EQ(sphere->GetPoints()[1].y, 70.0f);
    for (const auto& [side, count] : Sides(sphere.get())) {
      EXPECT_EQ(count, 1) << c.segments;
      EXPECT_EQ(Sides(sphere.get()).count({side.second, side.first}), 1u) << c.segments;
    }
    // The edges are exactly the faces' sides.
    std::vector<std::pair<int32_t, int32_t>> edges = testing::EdgeList(sphere.get());
    std::sort(edges.begin(), edges.end());
    ASSERT_EQ(BuildEdges(sphere.get()), 1);
    EXPECT_EQ(edges, testing::EdgeList(sphere.get()));
    auto* uv = static_cast<UVTag*>(sphere->GetTag(TAG_UV));
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(uv->GetCount(), sphere->GetPointCount());
    EXPECT_EQ(uv->xCyclic, 1);
    ASSERT_NE(sphere->GetTag(TAG_SMOOTHING), nullptr);
  }
  // Counts beyond the element bound give nothing instead of wrapping.
  EXPECT_EQ(MakeSphereMesh(1000000, 1.0f, 0, 0, 0), nullptr);
}

}  // namespace
}  // namespace vorlan
