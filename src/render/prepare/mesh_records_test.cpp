#include "render/prepare/mesh_records.h"

#include <gtest/gtest.h>

#include <vector>

#include "alloc_failure.h"
#include "platform/os/memory.h"
#include "render/prepare/prepare_blocks.h"
#include "render/prepare/prepare_test_support.h"
#include "render/prepare/record_block.h"

namespace vorlan {
namespace {
namespace mesh_records_test {

// Camera space is screen space scaled by 10 around (320, 240), y downward.
SampleBox Flat(const Vector& p0, const Vector& p1, const Vector& p2) {
  auto toScreen = [](const Vector& p) { return Vector(320.0f + 10.0f * p.x, 240.0f - 10.0f * p.y, p.z); };
  return TriangleSampleBox(p0, p1, p2, 1, toScreen);
}

using MeshRecordsTest = testing::PoolTest;

TEST_F(MeshRecordsTest, FacesOutOfViewBehindOrWithoutNormalGetMinusOne) {
  testing::TestMesh m;
  m.points = {{0, 0, 1},  {1, 0, 1},  {0, 1, 1},      // 0-2: in view, lines 230..240
              {0, 0, -1}, {1, 0, -2}, {0, 1, -3},     // 3-5: behind the camera
              {5, 5, 1},  {6, 6, 1},  {7, 7, 1},      // 6-8: no area
              {50, 0, 1}, {51, 0, 1}, {50, 1, 1},     // 9-11: right of the region
              {0, -5, 1}, {2, -5, 1}, {2, -3.05f, 1}, {0, -3.05f, 1}};  // 12-15: lines 271..290
  m.triangles = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}};
  m.quadrangles = {{12, 13, 14, 15}};
  RenderObject o = m.AsObject();
  RecordBlock records(pool);
  ASSERT_EQ(MakePlaneRecords(records, &o), 1);
  std::vector<int32_t> screen(MeshScreenWords(o), 99);
  const SampleRegion region{0, 0, 639, 479};
  ASSERT_TRUE(FillMeshScreenRecord(o, m.points.data(), 1, region, Flat, screen.data()));
  // The faces' ranges, then the one run's.
  const std::vector<int32_t> expected = {230, 290, 230, 240, -1, -1, -1, -1, -1, -1, 271, 290, 230, 290};
  EXPECT_EQ(screen, expected);

  // Nothing in view: the object keeps -1.
  o.triangleCount = 3;
  o.triangles = m.triangles.data() + 1;
  o.trianglePlanes += kTrianglePlaneReals;
  o.quadrangleCount = 0;
  EXPECT_FALSE(FillMeshScreenRecord(o, m.points.data(), 1, region, Flat, screen.data()));
  EXPECT_EQ(screen[0], -1);
}

TEST_F(MeshRecordsTest, SmoothNormalsPerCornerAndOverUvwPoints) {
  testing::TestMesh cube = testing::Cube();
  // UVW points of a cube flattened in z: its z faces keep their normals,
  // the side faces lose theirs.
  std::vector<Vector> uvw;
  for (const Vector& p : cube.points) uvw.emplace_back(p.x, p.y, 0.0f);
  RenderObject o = cube.AsObject();
  o.smooth = 1;
  o.smoothingAngle = 0.5f;
  o.uvwData = uvw.data();
  RecordBlock records(pool);
  ASSERT_EQ(MakePlaneRecords(records, &o), 1);
  ASSERT_EQ(MakeSmoothNormals(records, &o), 1);
  ASSERT_TRUE(o.smoothNormals && o.uvwSmoothNormals);
  EXPECT_EQ(o.smoothNormals[2], 32000);     // +z face, corner 0
  EXPECT_EQ(o.uvwSmoothNormals[2], 32000);
  EXPECT_EQ(o.smoothNormals[8 * 3], 32000);  // +x face, corner 0
  EXPECT_EQ(o.uvwSmoothNormals[8 * 3], 0);

  RenderObject failing;
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] {
        failing = cube.AsObject();
        failing.smooth = 1;
        failing.smoothingAngle = 0.5f;
        failing.uvwData = uvw.data();
      },
      [&] { return MakePlaneRecords(records, &failing) && MakeSmoothNormals(records, &failing); },
      [](int32_t n, bool ok) {
        EXPECT_EQ(MemGetTagUsage(kPrepareBlockTag).blocks, 0) << "failure " << n;
        return ok;
      });
  EXPECT_TRUE(runs.succeeded);
  // Plane records, the corner block and normals of the points, the UVW face
  // normals, the corner block and normals of the UVW points.
  EXPECT_GE(runs.failed, 6);
}

}  // namespace mesh_records_test
}  // namespace
}  // namespace vorlan
