/*
 * Checks normal interpolation and UVW mapping on one square quadrangle whose numbers can be worked
 * out by hand. The fixture builds a hit at a chosen x, y and passes it to InterpolateNormal, while
 * the UVW test hands the same mesh straight to MapToUVW.
 */
#include "render/shade/surface_geometry.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/convert/render_object.h"
#include "render/intersect/hit_record.h"
#include "render/intersect/ray_test_scene.h"

namespace vorlan {
namespace {
namespace surface_geometry_test {

// The square 0..2 in the plane z = 0 as one quadrangle (element 1), with
// packed per-point normals.
struct SquareFixture {
  SquareFixture() {
    mesh = &scene.AddMesh({Vector(0, 0, 0), Vector(2, 0, 0), Vector(2, 2, 0), Vector(0, 2, 0)}, {}, {{0, 1, 2, 3}});
    scene.Finish(1, false);
    for (int32_t k = 0; k < 4; ++k) SetNormal(k, 0, 0, 32000);
    // The mesh points into the fixture's own array, so a fixture must not be copied or moved while
    // its mesh is in use. With a single quadrangle and no triangles, corner slots 0..3 equal point
    // indices 0..3, so four normals serve either way of indexing.
    mesh->smoothNormals = packed;
  }
  void SetNormal(int32_t point, int16_t x, int16_t y, int16_t z) {
    packed[3 * point] = x, packed[3 * point + 1] = y, packed[3 * point + 2] = z;
  }
  Vector NormalAt(float x, float y, int32_t* second) {
    HitRecord hit;
    hit.object = mesh;
    hit.element = mesh->firstQuadrangleIndex;
    hit.point.Set(x, y, 0);
    hit.normal.Set(0, 0, 1);
    Vector n;
    return InterpolateNormal(n, &hit, second);
  }
  testing::RayTestScene scene;
  RenderObject* mesh = nullptr;
  int16_t packed[12] = {};
};

TEST(SurfaceGeometry, QuadrangleNormalsComeFromTheSubTriangleOfTheHit) {
  SquareFixture square;
  square.SetNormal(3, 0, 19200, 25600);  // only corner 3 differs
  const struct {
    float x, y;
    int32_t second;
    bool tilted;
  } cases[] = {{1.5f, 0.5f, 0, false}, {1.0f, 1.0f, 0, false}, {0.5f, 1.5f, 1, true}, {0.1f, 1.9f, 1, true}};
  for (const auto& c : cases) {
    int32_t second = -1;
    const Vector n = square.NormalAt(c.x, c.y, &second);
    EXPECT_EQ(second, c.second) << c.x << "," << c.y;
    EXPECT_EQ(n.y > 0.01f, c.tilted) << c.x << "," << c.y;
    EXPECT_NEAR(Vector::Length(n), 1.0f, 1e-5f);
  }
}

TEST(SurfaceGeometry, FlatObjectsAndVanishingNormalsGiveTheGeometricNormal) {
  SquareFixture square;
  square.SetNormal(0, 0, 0, 32000);
  square.SetNormal(1, 0, 0, -32000);
  int32_t second = 0;
  // Midway between opposite corner normals the sum vanishes.
  Vector n = square.NormalAt(1.0f, 0.0f, &second);
  EXPECT_EQ(n.z, 1.0f);
  square.mesh->smoothNormals = nullptr;
  // This normal would tilt the result towards x if the packed array were still read.
  square.SetNormal(2, 32000, 0, 0);
  n = square.NormalAt(1.5f, 0.5f, &second);
  EXPECT_EQ(n.x, 0.0f);
  EXPECT_EQ(n.z, 1.0f);
}

TEST(SurfaceGeometry, UvwPointAndNormal) {
  SquareFixture square;
  std::vector<Vector> uvw = {Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0)};
  square.mesh->uvwData = uvw.data();
  Vector point, normal;
  // The weights of corners 0, 1 and 2 are 0.25, 0.5 and 0.25 here, so u = 0.5 + 0.25 = 0.75 and v
  // = 0.25.
  MapToUVW(square.mesh->firstQuadrangleIndex, Vector(1.5f, 0.5f, 0), square.mesh, &point, &normal);
  EXPECT_NEAR(point.x, 0.75f, 1e-6f);
  EXPECT_NEAR(point.y, 0.25f, 1e-6f);
  EXPECT_NEAR(normal.z, 1.0f, 1e-6f);
  // Collinear UVW corners: no normal, unless the object is smooth.
  uvw = {Vector(0, 0, 0), Vector(1, 0, 0), Vector(2, 0, 0), Vector(3, 0, 0)};
  MapToUVW(square.mesh->firstQuadrangleIndex, Vector(1.5f, 0.5f, 0), square.mesh, &point, &normal);
  EXPECT_EQ(Vector::Length(normal), 0.0f);
  int16_t uvwNormals[12] = {0, 32000, 0, 0, 32000, 0, 0, 32000, 0, 0, 32000, 0};
  square.mesh->uvwSmoothNormals = uvwNormals;
  square.mesh->smooth = 1;
  // The zero cross product is now replaced by the blended packed normals, which all point along y.
  MapToUVW(square.mesh->firstQuadrangleIndex, Vector(1.5f, 0.5f, 0), square.mesh, &point, &normal);
  EXPECT_NEAR(normal.y, 1.0f, 1e-6f);
}

}  // namespace surface_geometry_test
}  // namespace
}  // namespace vorlan
