/*
 * Checks the texture coordinates the projections give, using points whose u and v can be worked
 * out by hand. The fixture holds one document and one set of projection data; a test changes
 * fields of that data, builds a small mesh and reads the result through MakeUVTag or from the tag
 * GenerateUVTag leaves on the mesh. The cubic test and the spherical round trip call PointUV
 * directly and so run ShiftOffsets themselves. Allocations are also made to fail, to show that old
 * tags stay and blocks are given back. UVW tags and point normals are covered last.
 */
#include "materials/uv_generation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "alloc_failure.h"
#include "materials/mesh_test_scene.h"
#include "objects/view_projection.h"
#include "platform/os/memory.h"
#include "scene/object_type_ids.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {
namespace {
namespace uv_generation_test {

using testing::AddMesh;

struct UV {
  float u, v;
};

class UVGenerationTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::RegisterMeshTypes(); }

  // The coordinates MakeUVTag gives the mesh's points; the projection covers
  // -100 .. 100 around the origin unless the test moves it.
  std::vector<UV> Coordinates(SceneObject* mesh, const Matrix& owner = Matrix()) {
    UVTag* tag = MakeUVTag(mesh, &data, owner);
    EXPECT_NE(tag, nullptr);
    std::vector<UV> out;
    // EXPECT_NE does not stop the helper, so null must be caught here; the empty result then fails
    // the size check in ExpectCoordinates.
    if (!tag) return out;
    EXPECT_EQ(tag->GetCount(), mesh->GetPointCount());
    auto* uv = static_cast<UVCoord*>(tag->GetData());
    for (int32_t i = 0; i < tag->GetCount(); ++i) out.push_back({uv[i].u, uv[i].v});
    // The tag is inserted in no object, so it is deleted here, once its values are copied out.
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
  // With the default data u = (x / 100 + 1) / 2 and v = (1 - y / 100) / 2, so x = 50 gives 0.75.
  // Depth plays no part: z = 55 still lands in the middle.
  SceneObject* mesh = AddMesh(&document, "Plane", {{-100, 100, 0}, {100, -100, 0}, {0, 0, 55}, {50, 0, 0}});
  ExpectCoordinates(Coordinates(mesh), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0.75f, 0.5f}}, "flat");

  // Offsets shift the picture and lengths repeat it.
  data.off_x = 0.25f;
  // Half the length doubles the coordinates around the middle, v = 0 .. 1 becoming -1 .. 1. The
  // offset is subtracted, so u = 0 becomes -0.25.
  data.len_y = 0.5f;
  ExpectCoordinates(Coordinates(mesh), {{-0.25f, -1}, {0.75f, 1}, {0.25f, 0}, {0.5f, 0}}, "offset and length");
}

TEST_F(UVGenerationTest, ThePlacementOfObjectAndHolderCounts) {
  data.projection = PROJECTION_FLAT;
  data.SetPosition(10, 0, 0);
  data.SetScale(10, 20, 1);
  // In the projection's frame x = 0 is (0 - 10) / 10 = -1, the left edge, and y = 20 is 20 / 20 =
  // 1, the top edge. When the object alone moves to 100, the same point is at (100 - 10) / 10 = 9,
  // which gives u = (9 + 1) / 2 = 5.
  SceneObject* mesh = AddMesh(&document, "Plane", {{0, 20, 0}, {20, -20, 0}});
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
  // (1, -1) is the lower right corner in projection space; taken out through the data's own
  // matrix, it must come back as u = v = 1 whatever the rotation.
  MatrixMulVector(corner, m, Vector(1, -1, 0));
  mesh->SetPosition(0, 0, 0);
  mesh->GetPoints()[0] = corner;
  const std::vector<UV> turned = Coordinates(mesh);
  ASSERT_FALSE(turned.empty());
  // Only point 0 was placed for this check; point 1 still has its old position.
  EXPECT_NEAR(turned[0].u, 1, 1e-5);
  EXPECT_NEAR(turned[0].v, 1, 1e-5);
}

TEST_F(UVGenerationTest, SphericalCylindricalAndShrinkWrapGoAroundTheYAxis) {
  SceneObject* mesh =
      AddMesh(&document, "Ball", {{50, 0, 0}, {0, 0, 50}, {-50, 0, 0}, {0, 0, -50}, {0, 80, 0}, {0, -80, 0}});
  data.projection = PROJECTION_SPHERICAL;
  // u starts at +x and gains 0.25 per quarter turn towards +z. A pole has no longitude; 0 is
  // expected there.
  ExpectCoordinates(Coordinates(mesh), {{0, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.5f}, {0.75f, 0.5f}, {0, 0}, {0, 1}},
                    "spherical");
  data.projection = PROJECTION_CYLINDRICAL;
  // Height counts linearly here: y = 80 against a half height of 100 gives v = (1 - 0.8) / 2 =
  // 0.1.
  ExpectCoordinates(Coordinates(mesh), {{0, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.5f}, {0.75f, 0.5f}, {0, 0.1f}, {0, 0.9f}},
                    "cylindrical");
  data.projection = PROJECTION_SHRINK_WRAP;
  // The object is laid out as a disc around (0.5, 0.5): the top pole at its centre, the equator at
  // radius 0.25, the bottom pole at radius 0.5, where angle 0 gives (1, 0.5).
  ExpectCoordinates(Coordinates(mesh),
                    {{0.75f, 0.5f}, {0.5f, 0.75f}, {0.25f, 0.5f}, {0.5f, 0.25f}, {0.5f, 0.5f}, {1, 0.5f}},
                    "shrink-wrap");
}

TEST_F(UVGenerationTest, SpatialSlantsByDepthAndUVMappingGivesZero) {
  SceneObject* mesh = AddMesh(&document, "Deep", {{0, 0, 0}, {0, 0, 80}});
  // One unit along the slanted axis brings -30 in x and 40 in y. Taking that out of (0, 0, 80)
  // leaves (30, -40), hence u = (0.3 + 1) / 2 = 0.65 and v = (1 + 0.4) / 2 = 0.7.
  data.projection = PROJECTION_SPATIAL;
  // The third axis becomes (-30, 40, 80): a depth of 80 is one unit along it.
  ExpectCoordinates(Coordinates(mesh), {{0.5f, 0.5f}, {0.65f, 0.7f}}, "spatial");
  data.projection = PROJECTION_UV;
  ExpectCoordinates(Coordinates(mesh), {{0, 0}, {0, 0}}, "uv mapping");
}

TEST_F(UVGenerationTest, CubicPicksTheFaceByTheDominantNormal) {
  TextureTagData shifted;
  shifted.projection = PROJECTION_CUBIC;
  // PointUV takes offsets that are already shifted, so a direct caller has to do this first.
  ShiftOffsets(&shifted);
  // The coordinates differ so that the chosen face shows in the result: z = -1 gives 0 or 1 and x
  // = 0.5 gives 0.75 or 0.25, depending on the mirroring.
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
    PointUV(Matrix(), point, c.normal, shifted, nullptr, Matrix(), &got.u, &got.v);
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
  // The last refused case left a length of 0 behind; without this reset the runs below would be
  // refused for that and not for lack of memory.
  data = TextureTagData();
  data.projection = PROJECTION_CUBIC;
  const MemUsage before = MemGetTotalUsage();
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { return MakeUVTag(mesh, &data, Matrix()); },
      [](int32_t, UVTag* tag) {
        if (!tag) return false;
        tag->Delete(1);
        return true;
      },
      {.sameBlocks = true});
  EXPECT_TRUE(runs.succeeded);
  EXPECT_GE(runs.failed, 1);
  EXPECT_EQ(MemGetTotalUsage().blocks, before.blocks);
}

// The coordinates of the mesh's UV tag.
std::vector<UV> TagCoordinates(SceneObject* mesh) {
  std::vector<UV> out;
  auto* tag = static_cast<UVTag*>(mesh->GetTag(TAG_UV));
  if (!tag) return out;
  auto* uv = static_cast<UVCoord*>(tag->GetData());
  for (int32_t i = 0; i < tag->GetCount(); ++i) out.push_back({uv[i].u, uv[i].v});
  return out;
}

TEST_F(UVGenerationTest, GenerateStoresWhatMakeComputesAndKeepsTheOldTagOnFailure) {
  data.projection = PROJECTION_FLAT;
  SceneObject* mesh = AddMesh(&document, "Plane", {{-100, 100, 0}, {100, -100, 0}, {0, 0, 55}});
  ASSERT_EQ(GenerateUVTag(mesh, &data, Matrix(), nullptr), 1);
  ExpectCoordinates(TagCoordinates(mesh), {{0, 0}, {1, 1}, {0.5f, 0.5f}}, "generated");
  ExpectCoordinates(TagCoordinates(mesh), Coordinates(mesh), "as MakeUVTag");

  // A second run replaces the tag; a failing one keeps it with its values.
  data.off_x = 0.5f;
  const MemUsage before = MemGetTotalUsage();
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { return GenerateUVTag(mesh, &data, Matrix(), nullptr); },
      [&](int32_t n, int32_t result) {
        if (result == 1) return true;
        EXPECT_EQ(result, 0) << n;
        // The changed offset tells old values from new ones: u of the first point is 0 in the kept
        // tag and -0.5 in its replacement.
        ExpectCoordinates(TagCoordinates(mesh), {{0, 0}, {1, 1}, {0.5f, 0.5f}}, "after a failure");
        EXPECT_EQ(MemGetTotalUsage().blocks, before.blocks) << n;
        return false;
      });
  ASSERT_TRUE(runs.succeeded);
  // At least two allocations must have failed in turn, so that a failure after the first
  // successful one is covered as well.
  EXPECT_GE(runs.failed, 2);
  ExpectCoordinates(TagCoordinates(mesh), {{-0.5f, 0}, {0.5f, 1}, {0, 0.5f}}, "replaced");
  int32_t tags = 0;
  for (Tag* t = mesh->GetFirstTag(); t; t = t->GetNext()) tags += t->GetType() == TAG_UV;
  EXPECT_EQ(tags, 1);

  // Refusals change nothing.
  TextureTagData refused[3];
  refused[0].projection = PROJECTION_UV;
  refused[1].len_x = 0;
  refused[2].len_y = 0;
  for (const TextureTagData& r : refused) EXPECT_EQ(GenerateUVTag(mesh, &r, Matrix(), nullptr), 0);
  EXPECT_EQ(GenerateUVTag(nullptr, &data, Matrix(), nullptr), 0);
  EXPECT_EQ(GenerateUVTag(mesh, nullptr, Matrix(), nullptr), 0);
  ExpectCoordinates(TagCoordinates(mesh), {{-0.5f, 0}, {0.5f, 1}, {0, 0.5f}}, "after refusals");
}

// An object without points of its own, as a light or a spline stands here.
class PointlessThing : public SceneObject {
 public:
  int32_t GetType() override { return OBJECT_LIGHT; }
};

TEST_F(UVGenerationTest, GenerateLeavesOtherObjectsAlone) {
  auto* light = new (4751) PointlessThing();
  testing::Place(&document, light, nullptr);
  // A result of 1 can mean that there was nothing to do, so the missing tag is checked separately.
  EXPECT_EQ(GenerateUVTag(light, &data, Matrix(), nullptr), 1);
  EXPECT_EQ(light->GetTag(TAG_UV), nullptr);
}

TEST_F(UVGenerationTest, FrontalMapsTheViewsFrame) {
  // A parallel view down -z onto the xy plane: 201 x 101 pixels, one pixel per unit.
  ViewProjection view;
  Matrix camera;
  camera.offset = Vector(0, 0, -500);
  view.SetCameraMatrix(camera);
  view.projection = 1;
  // The bounds are inclusive, 0 .. 200 being 201 pixels, which puts the centre at 100.5: x =
  // -100.5 lands on 0 and x = 100.5 on 201, the full width. The negative y scale makes y = 50.5
  // the top edge.
  view.SetViewRect(0, 0, 200, 100);
  view.centre = Vector(100.5f, 50.5f, 0);
  view.scale = Vector(1, -1, 0);
  data.projection = PROJECTION_FRONTAL;
  SceneObject* mesh = AddMesh(&document, "Face", {{-100.5f, 50.5f, 0}, {100.5f, -50.5f, 0}, {0, 0, 0}});
  ASSERT_EQ(GenerateUVTag(mesh, &data, Matrix(), &view), 1);
  ExpectCoordinates(TagCoordinates(mesh), {{0, 0}, {1, 1}, {0.5f, 0.5f}}, "frontal");
  // Offsets are the tag's own, not shifted.
  data.off_x = 0.5f;
  data.len_y = 0.5f;
  ASSERT_EQ(GenerateUVTag(mesh, &data, Matrix(), &view), 1);
  ExpectCoordinates(TagCoordinates(mesh), {{-0.5f, -1}, {0.5f, 1}, {0, 0}}, "frontal with offset and length");
}

TEST_F(UVGenerationTest, SphericalCoordinatesTurnBackIntoTheDirection) {
  TextureTagData shifted;
  shifted.projection = PROJECTION_SPHERICAL;
  ShiftOffsets(&shifted);
  // The fixed seed repeats the same directions in each run; normalized Gaussian triples spread
  // evenly over the sphere.
  std::mt19937 random(51);
  std::normal_distribution<float> gauss;
  const double pi = 3.14159265358979323846;
  for (int32_t i = 0; i < 1000; ++i) {
    Vector d(gauss(random), gauss(random), gauss(random));
    Vector::Normalized(d, d);
    float u = 0, v = 0;
    PointUV(Matrix(), d, Vector(), shifted, nullptr, Matrix(), &u, &v);
    // v runs from the top (0) to the bottom (1), u once round from +x towards +z.
    const double latitude = (0.5 - v) * pi;
    const double longitude = 2.0 * pi * u;
    // Comparing directions and not u itself avoids the seam, where u jumps between 0 and 1, and
    // the poles, where u has no meaning.
    const Vector back(float(std::cos(latitude) * std::cos(longitude)), float(std::sin(latitude)),
                      float(std::cos(latitude) * std::sin(longitude)));
    ASSERT_NEAR(back.x, d.x, 1e-4) << i;
    ASSERT_NEAR(back.y, d.y, 1e-4) << i;
    ASSERT_NEAR(back.z, d.z, 1e-4) << i;
  }
}

TEST_F(UVGenerationTest, BadPlacementsGiveFiniteCoordinates) {
  SceneObject* mesh = AddMesh(&document, "Tri", {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}});
  const float nan = std::nanf("");
  const float huge = 3e38f;
  for (int32_t projection = PROJECTION_SPHERICAL; projection <= PROJECTION_SHRINK_WRAP; ++projection) {
    TextureTagData cases[5];
    cases[0].SetScale(0, 0, 0);
    cases[1].SetPosition(nan, 0, 0);
    cases[2].SetScale(huge, huge, huge);
    cases[3].off_x = huge;
    cases[3].len_y = 1e-38f;
    // A NaN compares unequal to 0, so it passes the zero-length refusal and has to be dealt with
    // during the mapping.
    cases[4].len_x = nan;
    for (TextureTagData& c : cases) {
      c.projection = projection;
      // GenerateUVTag answers 0 for this projection, so the check for 1 below would fail.
      if (projection == PROJECTION_UV) continue;
      ViewProjection view;
      ASSERT_EQ(GenerateUVTag(mesh, &c, Matrix(), &view), 1) << projection;
      for (const UV& uv : TagCoordinates(mesh)) {
        EXPECT_TRUE(std::isfinite(uv.u) && std::isfinite(uv.v)) << projection;
      }
    }
  }
}

TEST_F(UVGenerationTest, UVWTagHoldsThePointsOfThePolygonForm) {
  SceneObject* mesh = AddMesh(&document, "Tri", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  ASSERT_EQ(GenerateUVWTag(mesh), 1);
  Tag* tag = mesh->GetTag(TAG_UVW);
  ASSERT_NE(tag, nullptr);
  ASSERT_EQ(tag->GetCount(), 3);
  const auto* stored = static_cast<const Vector*>(tag->GetData());
  EXPECT_EQ(stored[2].z, 9.0f);
  // A second run follows moved points and keeps one tag.
  mesh->GetPoints()[2].z = 10;
  ASSERT_EQ(GenerateUVWTag(mesh), 1);
  EXPECT_EQ(static_cast<const Vector*>(mesh->GetTag(TAG_UVW)->GetData())[2].z, 10.0f);
  EXPECT_EQ(mesh->GetTag(TAG_UVW, 1), nullptr);
  // Makes the next call run out of memory; the countdown is set back to 0 right after it so that
  // nothing later fails.
  SetAllocFailureCountdown(1);
  EXPECT_EQ(GenerateUVWTag(mesh), 0);
  SetAllocFailureCountdown(0);
  EXPECT_NE(mesh->GetTag(TAG_UVW), nullptr);
}

TEST_F(UVGenerationTest, PointNormalsAverageTheFacesAndSkipBadIndexes) {
  // Two faces of a box meeting along an edge, and a point on no face.
  const Vector points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 1}, {9, 9, 9}};
  // The third quadrangle names point 99 and the first triangle point -1, so both must be skipped.
  // The triangle {4, 4, 4} names a real point but has no area, and point 4 keeps (1, 0, 0) from
  // its quadrangle.
  const Quadrangle quads[] = {{0, 3, 2, 1}, {1, 2, 5, 4}, {0, 1, 2, 99}};
  const Triangle triangles[] = {{0, -1, 2}, {4, 4, 4}};
  Vector* normals = ComputePointNormals(points, 7, triangles, 2, quads, 3);
  ASSERT_NE(normals, nullptr);
  // Points 1 and 2 lie on the shared edge: the mean of (0, 0, -1) and (1, 0, 0), normalized, has
  // components of size sqrt(0.5).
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

}  // namespace uv_generation_test
}  // namespace
}  // namespace vorlan
