#include "render/prepare/mesh_faces.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "alloc_failure.h"
#include "platform/os/memory.h"
#include "render/convert/render_object.h"
#include "render/prepare/prepare_test_support.h"

namespace vorlan {
namespace {
namespace mesh_faces_test {

// The unit square in z = 0 with P3 lifted by h.
QuadrangleFate Lifted(float h) {
  return ClassifyQuadrangle({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, h});
}

TEST(QuadrangleSplitTest, FatesOfPlanarBentAndDegenerateQuadrangles) {
  // A lift of h gives the triangles' normals a cosine of 1 / sqrt(1 + 2 h^2),
  // about 1 - h^2: the test's 5e-7 lies between h = 0.0006 and 0.0008.
  EXPECT_EQ(Lifted(0.0f), QUAD_KEPT);
  EXPECT_EQ(Lifted(0.0006f), QUAD_KEPT);
  EXPECT_EQ(Lifted(0.0008f), QUAD_TWO_TRIANGLES);
  EXPECT_EQ(Lifted(0.5f), QUAD_TWO_TRIANGLES);
  const Vector a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0);
  EXPECT_EQ(ClassifyQuadrangle(a, a, c, d), QUAD_TRIANGLE_023);
  EXPECT_EQ(ClassifyQuadrangle(a, b, c, a), QUAD_TRIANGLE_012);
  EXPECT_EQ(ClassifyQuadrangle(a, b, Vector(2, 0, 0), Vector(3, 0, 0)), QUAD_DROPPED);
  EXPECT_EQ(ClassifyQuadrangle(a, a, a, a), QUAD_DROPPED);
}

// The decision as written before its shortcuts: roots and a division always.
QuadrangleFate ClassifiedWithRoots(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3) {
  auto difference = [](const Vector& a, const Vector& b) {
    return std::array<double, 3>{double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z};
  };
  auto cross = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  const auto e1 = difference(p1, p0), e2 = difference(p2, p0), e3 = difference(p3, p0);
  const auto a = cross(e1, e2), b = cross(e2, e3);
  const bool aZero = a[0] == 0 && a[1] == 0 && a[2] == 0, bZero = b[0] == 0 && b[1] == 0 && b[2] == 0;
  if (aZero || bZero) return aZero && bZero ? QUAD_DROPPED : aZero ? QUAD_TRIANGLE_023 : QUAD_TRIANGLE_012;
  const double lengths = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) * std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  const double cosine = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / lengths;
  return std::fabs(cosine - 1.0) <= 5e-7 ? QUAD_KEPT : QUAD_TWO_TRIANGLES;
}

// The shortcuts for clearly flat and clearly bent quadrangles decide as the
// roots do: lifts swept across both shortcut bounds and the tolerance, at
// several sizes and places (far from the origin the corners round), folds
// past 90 degrees, tiny and huge quadrangles.
TEST(QuadrangleSplitTest, ShortcutsDecideAsTheRoots) {
  int32_t kept = 0, split = 0;
  for (const float scale : {1e-30f, 1e-3f, 1.0f, 40.0f, 1e6f, 1e18f}) {
    for (const float offset : {0.0f, 3.0f, 1000.0f}) {
      for (float h = 0.0f; h < 0.0012f; h += 0.000003f) {
        const Vector p0(offset, offset, offset), p1(offset + scale, offset, offset),
            p2(offset + scale, offset + scale, offset), p3(offset, offset + scale, offset + h * scale);
        const QuadrangleFate fate = ClassifyQuadrangle(p0, p1, p2, p3);
        ASSERT_EQ(fate, ClassifiedWithRoots(p0, p1, p2, p3)) << scale << " " << offset << " " << h;
        (fate == QUAD_KEPT ? kept : split) += 1;
      }
    }
  }
  EXPECT_GT(kept, 1000);
  EXPECT_GT(split, 1000);
  // Folded back on itself and bent the other way.
  for (const float z : {-3.0f, -1.0f, -0.001f, 0.001f}) {
    const Vector p0(0, 0, 0), p1(1, 0, 0), p2(1, 1, 0), p3(2, -1, z);
    EXPECT_EQ(ClassifyQuadrangle(p0, p1, p2, p3), ClassifiedWithRoots(p0, p1, p2, p3)) << z;
  }
}

using SplitTest = testing::PoolTest;

TEST_F(SplitTest, NewTrianglesComeFirstThenEarlierTrianglesThenKeptQuadrangles) {
  testing::TestMesh m;
  m.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {5, 5, 5}};
  m.triangles = {{5, 0, 1}};
  m.quadrangles = {{0, 1, 2, 3},   // planar: kept
                   {0, 1, 2, 4},   // bent: two triangles
                   {0, 0, 2, 3},   // P0 = P1: (P0, P2, P3)
                   {3, 2, 1, 0},   // planar: kept
                   {0, 1, 1, 0}};  // no area: dropped
  RenderObject o = m.AsObject();
  uint8_t fates[5];
  ASSERT_EQ(SplitMeshQuadrangles(pool, &o, fates), 1);
  ASSERT_EQ(o.triangleCount, 4);
  ASSERT_EQ(o.quadrangleCount, 2);
  const int32_t triangles[4][3] = {{0, 1, 2}, {0, 2, 4}, {0, 2, 3}, {5, 0, 1}};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(o.triangles[i].a, triangles[i][0]);
    EXPECT_EQ(o.triangles[i].b, triangles[i][1]);
    EXPECT_EQ(o.triangles[i].c, triangles[i][2]);
  }
  EXPECT_EQ(o.quadrangles[0].d, 3);
  EXPECT_EQ(o.quadrangles[1].a, 3);
  EXPECT_NE(o.triangles, m.triangles.data());
}

TEST_F(SplitTest, UnchangedMeshesKeepTheirArraysAndFailuresLeaveTheMesh) {
  testing::TestMesh cube = testing::Cube();
  RenderObject o = cube.AsObject();
  uint8_t fates[6];
  ASSERT_EQ(SplitMeshQuadrangles(pool, &o, fates), 1);
  EXPECT_EQ(o.quadrangles, cube.quadrangles.data());

  cube.points[7].z = 2.0f;  // bends three faces
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { o = cube.AsObject(); }, [&] { return SplitMeshQuadrangles(pool, &o, fates); },
      [&](int32_t n, int32_t split) {
        if (split == 1) return true;
        EXPECT_EQ(split, 0) << n;
        EXPECT_EQ(o.quadrangles, cube.quadrangles.data()) << n;
        EXPECT_EQ(o.quadrangleCount, 6) << n;
        EXPECT_EQ(o.triangleCount, 0) << n;
        return false;
      });
  EXPECT_TRUE(runs.succeeded);
  EXPECT_GE(runs.failed, 2);

  // Every face dropped: no faces left.
  testing::TestMesh flat;
  flat.points = {{0, 0, 0}, {1, 1, 1}};
  flat.quadrangles = {{0, 1, 0, 1}, {1, 1, 1, 1}};
  o = flat.AsObject();
  ASSERT_EQ(SplitMeshQuadrangles(pool, &o, fates), 1);
  EXPECT_EQ(o.triangleCount + o.quadrangleCount, 0);
}

TEST(ElementTableTest, OneEntryPerFaceOrObjectAndFacelessMeshesOnlyCount) {
  testing::TestMesh m;
  m.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  m.triangles = {{0, 1, 2}, {1, 3, 2}};
  m.quadrangles = {{0, 1, 3, 2}};
  RenderObject objects[4] = {};
  objects[0].kind = RENDER_PLANE;
  objects[1] = m.AsObject();
  objects[2].kind = RENDER_MESH;  // faceless
  objects[3].kind = RENDER_SPHERE;
  ASSERT_EQ(ElementTableSize(objects, 4), 7);
  EXPECT_EQ(ElementEntries(objects[1]), 3);
  EXPECT_EQ(ElementEntries(objects[2]), 0);
  // Two runs of objects, the second going on where the first ended; the
  // entries past them are left as they were.
  std::vector<RenderObject*> table(7, &objects[2]);
  ASSERT_EQ(FillElementEntries(table.data(), 1, objects, 0, 2), 5);
  ASSERT_EQ(FillElementEntries(table.data(), 5, objects, 2, 4), 6);
  const std::vector<RenderObject*> expected = {&objects[2], &objects[0], &objects[1], &objects[1],
                                               &objects[1], &objects[3], &objects[2]};
  EXPECT_EQ(table, expected);
}

}  // namespace mesh_faces_test
}  // namespace
}  // namespace vorlan
