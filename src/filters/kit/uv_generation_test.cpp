/*
 * Checks texture coordinates against values worked out by hand, along with placement, refusals and
 * failing memory. Several tests put a few points in a mesh, set the fixture's data and let
 * Coordinates run MakeUVTag; the cubic and normal tests call PointUV and ComputePointNormals
 * directly. In projection space the flat picture spans -1 to 1, with u = (x + 1) / 2 and v = (1 -
 * y) / 2, so v grows downwards.
 */
#include "filters/kit/uv_generation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "filters/kit/kit_test_support.h"
#include "platform/os/memory.h"
#include "scene/texture_tag_data.h"
#include "scene/uv_tag.h"

namespace vorlan {
namespace {

using testing::AddMesh;

struct UV {
  float u, v;
};

class UVGenerationTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::RegisterKitTypes(); }

  // The coordinates MakeUVTag gives the mesh's points; the projection covers
  // -100 .. 100 around the origin unless the test moves it.
  std::vector<UV> Coordinates(SceneObject* mesh, const Matrix& owner = Matrix()) {
    UVTag* tag = MakeUVTag(mesh, &data, owner);
    EXPECT_NE(tag, nullptr);
    std::vector<UV> out;
    if (!tag) return out;
    EXPECT_EQ(tag->GetCount(), mesh->GetPointCount());
    auto* uv = static_cast<UVCoord*>(tag->GetData());
    // Copied out before the Delete, because uv points into the tag's own data.
    for (int32_t i = 0; i < tag->GetCount(); ++i) out.push_back({uv[i].u, uv[i].v});
    tag->Delete(1);
    return out;
  }
  void ExpectCoordinates(const std::vector<UV>& got, const std::vector<UV>& expected, const char* what) {
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].u, expected[i].u, 1e-5) << what << " point " << i;
      EXPECT_NEAR(got[i].v, expected[i].v, 1e-5) << what << " point " << i;
    }
  }

  Document document;
  TextureTagData data;
};

TEST_F(UVGenerationTest, FlatProjectionMapsItsCornersToThePicturesCorners) {
  data.projection = PROJECTION_FLAT;
  SceneObject* mesh = AddMesh(&document, "Plane", {{-100, 100, 0}, {100, -100, 0}, {0, 0, 55}, {50, 0, 0}});
  // The depth of 55 plays no part: that point maps like the origin. For x = 50, u = 50 / 200 + 0.5
  // = 0.75.
  ExpectCoordinates(Coordinates(mesh), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0.75f, 0.5f}}, "flat");

  // Offsets shift the picture and lengths repeat it.
  data.off_x = 0.25f;
  // u loses the offset and v becomes v / 0.5 - 1: the last point goes from (0.75, 0.5) to (0.5,
  // 0).
  data.len_y = 0.5f;
  ExpectCoordinates(Coordinates(mesh), {{-0.25f, -1}, {0.75f, 1}, {0.25f, 0}, {0.5f, 0}}, "offset and length");
}

TEST_F(UVGenerationTest, ThePlacementOfObjectAndHolderCounts) {
  data.projection = PROJECTION_FLAT;
  data.SetPosition(10, 0, 0);
  data.SetScale(10, 20, 1);
  SceneObject* mesh = AddMesh(&document, "Plane", {{0, 20, 0}, {20, -20, 0}});
  // When only the object moves, its first point lies at (100 - 10) / 10 = 9 in projection space,
  // and (9 + 1) / 2 gives u = 5.
  mesh->SetPosition(100, 0, 0);
  // The holder sits where the object does: the projection moves along.
  Matrix owner;
  owner.offset = Vector(100, 0, 0);
  ExpectCoordinates(Coordinates(mesh, owner), {{0, 0}, {1, 1}}, "moved together");
  // The holder stays at the origin: the object's points lie right of the picture.
  ExpectCoordinates(Coordinates(mesh), {{5, 0}, {6, 1}}, "object moved alone");
  // A turned projection: its first axis points along y.
  data.SetPosition(0, 0, 0);
  data.SetScale(1, 1, 1);
  data.SetRotation(0, 0, 3.14159265f / 2);
  Matrix m;
  data.GetMatrix(m);
  Vector corner;
  // Takes the lower right corner out of projection space, so the test holds whichever way the
  // rotation turns.
  MatrixMulVector(corner, m, Vector(1, -1, 0));
  mesh->SetPosition(0, 0, 0);
  mesh->GetPoints()[0] = corner;
  const std::vector<UV> turned = Coordinates(mesh);
  ASSERT_FALSE(turned.empty());
  EXPECT_NEAR(turned[0].u, 1, 1e-5);
  EXPECT_NEAR(turned[0].v, 1, 1e-5);
}

TEST_F(UVGenerationTest, SphericalCylindricalAndShrinkWrapGoAroundTheYAxis) {
  SceneObject* mesh =
      AddMesh(&document, "Ball", {{50, 0, 0}, {0, 0, 50}, {-50, 0, 0}, {0, 0, -50}, {0, 80, 0}, {0, -80, 0}});
  data.projection = PROJECTION_SPHERICAL;
  // u runs around y from +x through +z in quarters; v runs from 0 at the top to 1 at the bottom,
  // and the poles take u 0.
  ExpectCoordinates(Coordinates(mesh), {{0, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.5f}, {0.75f, 0.5f}, {0, 0}, {0, 1}},
                    "spherical");
  data.projection = PROJECTION_CYLINDRICAL;
  ExpectCoordinates(Coordinates(mesh), {{0, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.5f}, {0.75f, 0.5f}, {0, 0.1f}, {0, 0.9f}},
                    "cylindrical");
  data.projection = PROJECTION_SHRINK_WRAP;
  // The top maps to the picture's centre: the distance from there is half the spherical v, so the
  // equator lies at 0.25 and the bottom at 0.5.
  ExpectCoordinates(Coordinates(mesh),
                    {{0.75f, 0.5f}, {0.5f, 0.75f}, {0.25f, 0.5f}, {0.5f, 0.25f}, {0.5f, 0.5f}, {1, 0.5f}},
                    "shrink-wrap");
}

TEST_F(UVGenerationTest, SpatialSlantsByDepthAndUVMappingGivesZero) {
  SceneObject* mesh = AddMesh(&document, "Deep", {{0, 0, 0}, {0, 0, 80}});
  // A depth of 80 leaves (30, -40) beside the slanted axis, so u = 0.5 + 30 / 200 = 0.65 and v =
  // 0.5 + 40 / 200 = 0.7.
  data.projection = PROJECTION_SPATIAL;
  // The third axis becomes (-30, 40, 80): a depth of 80 is one unit along it.
  ExpectCoordinates(Coordinates(mesh), {{0.5f, 0.5f}, {0.65f, 0.7f}}, "spatial");
  data.projection = PROJECTION_UV;
  ExpectCoordinates(Coordinates(mesh), {{0, 0}, {0, 0}}, "uv mapping");
}

TEST_F(UVGenerationTest, CubicPicksTheFaceByTheDominantNormal) {
  TextureTagData shifted;
  shifted.projection = PROJECTION_CUBIC;
  // PointUV reads offsets already shifted, so this comes before the cases.
  ShiftOffsets(&shifted);
  // A z of -1 gives 0 or 1 and a 0.5 gives 0.25 or 0.75, so each result tells which axis it came
  // from.
  const Vector point(0.5f, 0.5f, -1.0f);
  struct Case {
    Vector normal;
    UV expected;
  } cases[] = {
      {{1, 0, 0}, {0, 0.25f}},        // x: u from z
      {{-1, 0.5f, 0}, {1, 0.25f}},    // x, mirrored
      {{0, 1, 0}, {0.75f, 1}},        // y: v from z
      {{0, -1, 0}, {0.75f, 0}},       // y, mirrored
      {{0, 0, 1}, {0.25f, 0.25f}},    // z: u from x
      {{0, 0, -1}, {0.75f, 0.25f}},   // z, mirrored
      {{1, 1, 0}, {0.75f, 1}},        // x and y tie: y
      {{1, 1, 1}, {0.25f, 0.25f}},    // all equal: z
  };
  for (const Case& c : cases) {
    UV got;
    PointUV(Matrix(), point, c.normal, shifted, &got.u, &got.v);
    EXPECT_NEAR(got.u, c.expected.u, 1e-6) << c.normal.x << " " << c.normal.y << " " << c.normal.z;
    EXPECT_NEAR(got.v, c.expected.v, 1e-6) << c.normal.x << " " << c.normal.y << " " << c.normal.z;
  }
}

TEST_F(UVGenerationTest, RefusesFrontalZeroLengthsAndFailedAllocations) {
  SceneObject* mesh = AddMesh(&document, "Tri", {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}});
  struct Case {
    int32_t projection;
    float lenX, lenY;
  } refused[] = {{PROJECTION_FRONTAL, 1, 1}, {PROJECTION_FLAT, 0, 1}, {PROJECTION_SPHERICAL, 1, 0}};
  for (const Case& c : refused) {
    data.projection = c.projection;
    data.len_x = c.lenX;
    data.len_y = c.lenY;
    EXPECT_EQ(MakeUVTag(mesh, &data, Matrix()), nullptr) << c.projection;
  }
  EXPECT_EQ(MakeUVTag(nullptr, &data, Matrix()), nullptr);
  // Reset, as the loop left len_y at 0 and the tag would be refused for that instead.
  data = TextureTagData();
  data.projection = PROJECTION_CUBIC;
  const MemUsage before = MemGetTotalUsage();
  // Moves the failure to a later allocation each time. An attempt may still return a tag, and the
  // block count at the end checks that nothing stays behind.
  for (int32_t n = 1; n <= 4; ++n) {
    SetAllocFailureCountdown(n);
    UVTag* tag = MakeUVTag(mesh, &data, Matrix());
    SetAllocFailureCountdown(0);
    if (tag) tag->Delete(1);
  }
  EXPECT_EQ(MemGetTotalUsage().blocks, before.blocks);
}

TEST_F(UVGenerationTest, PointNormalsAverageTheFacesAndSkipBadIndexes) {
  // Two faces of a box meeting along an edge, and a point on no face.
  const Vector points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 1}, {9, 9, 9}};
  // Points 1 and 2 lie on both good faces: (0, 0, -1) plus (1, 0, 0), scaled to length 1, gives
  // (h, 0, -h) with h about 0.7071. Indexes 99 and -1 name no point, and {4, 4, 4} has no area, so
  // point 4 keeps (1, 0, 0).
  const Quadrangle quads[] = {{0, 3, 2, 1}, {1, 2, 5, 4}, {0, 1, 2, 99}};
  const Triangle triangles[] = {{0, -1, 2}, {4, 4, 4}};
  Vector* normals = ComputePointNormals(points, 7, triangles, 2, quads, 3);
  ASSERT_NE(normals, nullptr);
  const float h = std::sqrt(0.5f);
  const Vector expected[] = {{0, 0, -1}, {h, 0, -h}, {h, 0, -h}, {0, 0, -1}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}};
  for (int32_t i = 0; i < 7; ++i) {
    EXPECT_NEAR(normals[i].x, expected[i].x, 1e-6) << i;
    EXPECT_NEAR(normals[i].y, expected[i].y, 1e-6) << i;
    EXPECT_NEAR(normals[i].z, expected[i].z, 1e-6) << i;
  }
  MemFree(normals);
  EXPECT_EQ(ComputePointNormals(points, 0, nullptr, 0, nullptr, 0), nullptr);
}

}  // namespace
}  // namespace vorlan
