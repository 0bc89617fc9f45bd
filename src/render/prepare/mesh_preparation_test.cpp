#include "render/prepare/mesh_preparation.h"

#include <gtest/gtest.h>

#include <vector>

#include "alloc_failure.h"
#include "platform/os/memory.h"
#include "render/prepare/material_preparation.h"
#include "render/prepare/mesh_records.h"
#include "render/prepare/prepare_blocks.h"
#include "render/prepare/prepare_test_support.h"

namespace vorlan {
namespace {
namespace mesh_preparation_test {

using testing::PinholeView;
using testing::PrepareScene;
using testing::TestMesh;

auto NoBreak = [] { return 0; };

class MeshPreparationTest : public testing::PoolTest {
 protected:
  RenderSceneData Scene() {
    RenderSceneData scene = s.Scene();
    scene.pool = pool;
    return scene;
  }
  PrepareScene s;
};

// Two points lifted by 1 in z in front of the camera: a square of two
// triangles and a quadrangle.
TestMesh SquareAt(float z) {
  TestMesh m;
  m.points = {{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}};
  m.triangles = {{0, 1, 2}};
  m.quadrangles = {{0, 1, 2, 3}};
  return m;
}

// A mesh's faces in order, each closed by -1 (triangle) or -2 (quadrangle).
std::vector<int32_t> FacesOf(const RenderObject& o) {
  std::vector<int32_t> faces;
  for (int32_t k = 0; k < o.triangleCount; ++k) {
    faces.insert(faces.end(), {o.triangles[k].a, o.triangles[k].b, o.triangles[k].c, -1});
  }
  for (int32_t k = 0; k < o.quadrangleCount; ++k) {
    const Quadrangle& q = o.quadrangles[k];
    faces.insert(faces.end(), {q.a, q.b, q.c, q.d, -2});
  }
  return faces;
}

TEST_F(MeshPreparationTest, OnlyMeshesWithADisplacementMaterialMove) {
  testing::ScriptedMaterial* bumpy = s.AddMaterial(RENDER_DISPLACEMENT);
  testing::ScriptedMaterial* plain = s.AddMaterial(0);
  TestMesh displaced = SquareAt(10), kept = SquareAt(10);
  std::vector<Vector> uvw = {{5, 5, 5}, {6, 5, 5}, {6, 6, 5}, {5, 6, 5}};
  s.objects.push_back(displaced.AsObject());
  s.objects.back().uvwData = uvw.data();
  s.objects.back().layers = s.AddLayers({0}, bumpy);
  s.objects.back().layerCount = 1;
  s.objects.push_back(kept.AsObject());
  s.objects.back().layers = s.AddLayers({0}, plain);
  s.objects.back().layerCount = 1;
  s.objects.back().centre = Vector(7, 7, 7);
  std::vector<std::vector<float>> calls;
  auto displace = [&](RenderObject*, const Vector& p, const Vector& n, const Vector& tp, const Vector& tn,
                      int32_t index, int32_t x, int32_t y) {
    calls.push_back({float(index), n.z, tp.x, tn.z, float(x), float(y)});
    return Vector(p.x, p.y, p.z + 2.0f * p.x);
  };
  RenderSceneData scene = Scene();
  ASSERT_EQ(DisplaceMeshesOf(scene, PinholeView(), displace, NoBreak), 1);
  ASSERT_EQ(calls.size(), 4u);
  // Point 1 at (1, 0, 10): the square faces +z, its UVW square as well; it
  // projects to 320 + 100 / 10.05.
  EXPECT_EQ(calls[1], (std::vector<float>{1, 1, 6, 1, 329, 240}));
  EXPECT_FLOAT_EQ(s.objects[0].centre.z, 11.0f);
  EXPECT_FLOAT_EQ(s.objects[0].halfSize.z, 1.0f);
  EXPECT_FLOAT_EQ(s.objects[1].centre.x, 7.0f);
  EXPECT_FLOAT_EQ(kept.points[1].z, 10.0f);

  // A missing normal block, or a stop, answers 0.
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { return DisplaceMeshesOf(scene, PinholeView(), displace, NoBreak); },
      [](int32_t n, int32_t displaced) {
        if (displaced == 1) return true;
        EXPECT_EQ(displaced, 0) << n;
        return false;
      });
  EXPECT_TRUE(runs.succeeded);
  EXPECT_GE(runs.failed, 2);
  EXPECT_EQ(DisplaceMeshesOf(scene, PinholeView(), displace, [] { return 1; }), 0);
}

// Helpers take part only where each task takes longer than waking them: the
// wake is measured once per process, so the decision is tested for given wakes.
TEST(PreparationThreadsTest, HelpersOnlyForTasksLongerThanTheirWake) {
  struct Case {
    int32_t meshes;
    int64_t wakeNanos;
    bool helpers;
  } cases[] = {
      {8, 0, false},  // 7,680 faces: one task
      {64, 0, true},  // 61,440 faces: eight tasks
      {64, 50'000, true},
      {64, 2'000'000, false},  // 80,000 faces a task to outlast the wake
      {1024, 50'000, true},
      {1024, 1'300'000, true},
      {1024, 40'000'000, false},  // a wake longer than all the faces take
      {10000, 40'000'000, true},
  };
  for (const Case& c : cases) {
    std::vector<RenderObject> objects(size_t(c.meshes));
    for (RenderObject& o : objects) {
      o.kind = RENDER_MESH;
      o.triangleCount = 448;
      o.quadrangleCount = 512;
    }
    RenderSceneData scene;
    scene.objects = objects.data();
    scene.objectCount = c.meshes;
    const PreparationThreads threads{8, FacesPerTaskForWake(c.wakeNanos)};
    EXPECT_GE(threads.facesPerTask, kLeastSharedFacesPerTask);
    EXPECT_GE(threads.facesPerTask * kPreparedFaceNanos, c.wakeNanos);
    EXPECT_EQ(PreparedOnHelpers(scene, threads), c.helpers) << c.meshes << " meshes, wake " << c.wakeNanos;
  }
  // One worker has no helpers to wake.
  EXPECT_EQ(PictureThreads(1, nullptr).count, 1);
  EXPECT_EQ(PictureThreads(1, nullptr).facesPerTask, PreparationThreads{}.facesPerTask);
}

TEST_F(MeshPreparationTest, SplitThenElementTableCountsFacelessMeshesWithoutEntries) {
  TestMesh bent = SquareAt(5);
  bent.points[3].z = 6.0f;
  TestMesh flat;  // every quadrangle without area: dropped
  flat.points = {{0, 0, 0}, {1, 1, 1}};
  flat.quadrangles = {{0, 1, 0, 1}};
  s.AddObject(RENDER_PLANE);
  s.objects.push_back(bent.AsObject());
  s.objects.push_back(flat.AsObject());
  s.AddObject(RENDER_SPHERE);
  RenderSceneData scene = Scene();
  ASSERT_EQ(SplitQuadranglesOf(scene, NoBreak), 1);
  EXPECT_EQ(s.objects[1].triangleCount, 3);
  EXPECT_EQ(s.objects[1].quadrangleCount, 0);
  EXPECT_EQ(s.objects[1].triangles[2].c, 2);  // the earlier triangle comes last
  EXPECT_EQ(s.objects[2].triangleCount + s.objects[2].quadrangleCount, 0);

  RenderObject** table = nullptr;
  ASSERT_EQ(AllocateElementTable(scene, &table), 1);
  int32_t first = 0, last = 0;
  ASSERT_EQ(PrepareObjectsOf(scene, PinholeView(), 0, &first, &last, NoBreak, {}, {}, false, table), 1);
  // 1 + plane + 3 faces + the faceless mesh + sphere = 7 slots.
  const std::vector<RenderObject*> expected = {nullptr,          &s.objects[0], &s.objects[1], &s.objects[1],
                                               &s.objects[1], &s.objects[3], nullptr};
  EXPECT_EQ(std::vector<RenderObject*>(table, table + 7), expected);

  SetAllocFailureCountdown(1);
  EXPECT_EQ(AllocateElementTable(scene, &table), 0);
  SetAllocFailureCountdown(0);
  EXPECT_EQ(SplitQuadranglesOf(scene, [] { return 1; }), 0);
}

TEST_F(MeshPreparationTest, SplitFailuresFreeTheFateBytes) {
  TestMesh bent = SquareAt(5);
  bent.points[3].z = 6.0f;
  s.objects.push_back(bent.AsObject());
  RenderSceneData scene = Scene();
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { return SplitQuadranglesOf(scene, NoBreak); },
      [](int32_t n, int32_t split) {
        if (split == 1) return true;
        EXPECT_EQ(split, 0) << n;
        EXPECT_EQ(MemGetTagUsage(kPrepareBlockTag).blocks, 0) << n;
        return false;
      });
  EXPECT_TRUE(runs.succeeded);
  EXPECT_GE(runs.failed, 2);
}

// Meshes of flat, bent and arealess quadrangles among spheres: every thread
// count and task size leaves each mesh with the faces one thread gives it.
TEST_F(MeshPreparationTest, ThreadsSplitTheSameQuadranglesAsOne) {
  std::vector<TestMesh> meshes(30);
  for (size_t i = 0; i < meshes.size(); ++i) {
    TestMesh& m = meshes[i];
    m.points = {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5 + 0.5f * float(i % 3)}, {2, 2, 2}};
    m.triangles.assign(i % 2, Triangle{0, 1, 4});
    for (size_t k = 0; k < i % 7; ++k) {
      // Flat, bent (unless the mesh is flat) and without area, in turn.
      m.quadrangles.push_back(k % 3 == 2 ? Quadrangle{0, 1, 0, 1} : Quadrangle{0, 1, 2, 3});
    }
  }
  std::vector<std::vector<int32_t>> single;
  for (const PreparationThreads threads : {PreparationThreads{1, 1}, PreparationThreads{4, 1},
                                           PreparationThreads{4, 7}, PreparationThreads{40, 3}}) {
    s.objects.clear();
    for (size_t i = 0; i < meshes.size(); ++i) {
      if (i % 5 == 4) s.AddObject(RENDER_SPHERE);
      s.objects.push_back(meshes[i].AsObject());
    }
    RenderSceneData scene = Scene();
    ASSERT_EQ(SplitQuadranglesOf(scene, NoBreak, threads), 1);
    EXPECT_EQ(MemGetTagUsage(kPrepareBlockTag).blocks, 0);
    std::vector<std::vector<int32_t>> faces;
    for (const RenderObject& o : s.objects) faces.push_back(FacesOf(o));
    if (single.empty()) {
      // The bent quadrangle of mesh 1 became two triangles before its own.
      EXPECT_EQ(faces[1], (std::vector<int32_t>{0, 1, 2, -1, 0, 2, 3, -1, 0, 1, 4, -1}));
      single = faces;
      continue;
    }
    EXPECT_EQ(faces, single) << threads.count << " threads, tasks of " << threads.facesPerTask;
  }
}

// Planes, spheres, meshes of several sizes and faceless meshes in a row: the
// same table for any number of threads and task sizes, each object's entries
// where the running count puts them, null at 0 and in the faceless meshes' slots;
// meshes left out get theirs with their deferred records, and the table is
// the same again.
TEST_F(MeshPreparationTest, ThreadsFillTheSameElementTable) {
  std::vector<TestMesh> meshes(24);
  for (size_t i = 0; i < meshes.size(); ++i) {
    TestMesh& m = meshes[i];
    m.points = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    m.triangles.assign(i % 5, Triangle{0, 1, 2});
    m.quadrangles.assign(i % 3 * 2, Quadrangle{0, 1, 2, 3});
  }
  for (const int32_t count : {0, 1, 2, 40}) {
    s.objects.clear();
    for (int32_t i = 0; i < count; ++i) {
      if (i % 4 == 1) {
        s.AddObject(i % 8 == 1 ? RENDER_PLANE : RENDER_SPHERE);
      } else {
        s.objects.push_back(meshes[size_t(i) % meshes.size()].AsObject());
      }
    }
    std::vector<RenderObject*> expected = {nullptr};
    int32_t faceless = 0;
    for (RenderObject& o : s.objects) {
      const int32_t entries = o.kind == RENDER_MESH ? o.triangleCount + o.quadrangleCount : 1;
      faceless += entries == 0;
      expected.insert(expected.end(), size_t(entries), &o);
    }
    expected.insert(expected.end(), size_t(faceless), nullptr);
    // Some meshes behind the camera: without trace they get their entries
    // with the others, with it those come with their deferred records.
    auto leftOut = [](const RenderObject& o) { return o.kind == RENDER_MESH && o.quadrangleCount % 4 == 2; };
    for (RenderObject& o : s.objects) {
      if (leftOut(o)) o.centre.z = -10.0f;
    }
    RenderSceneData scene = Scene();
    for (const PreparationThreads threads : {PreparationThreads{1, 1}, PreparationThreads{4, 1},
                                             PreparationThreads{4, 5}, PreparationThreads{40, 3}}) {
      RenderObject** table = nullptr;
      int32_t first = 0, last = 0;
      ASSERT_EQ(AllocateElementTable(scene, &table), 1);
      ASSERT_EQ(PrepareObjectsOf(scene, PinholeView(), 0, &first, &last, NoBreak, threads, {}, true, table), 1);
      EXPECT_EQ(std::vector<RenderObject*>(table, table + expected.size()), expected)
          << count << " objects, " << threads.count << " threads, tasks of " << threads.facesPerTask;

      ASSERT_EQ(AllocateElementTable(scene, &table), 1);
      ASSERT_EQ(PrepareObjectsOf(scene, PinholeView(), 1, &first, &last, NoBreak, threads, {}, true, table), 1);
      int32_t index = 1;
      for (RenderObject& o : s.objects) {
        const int32_t entries = o.kind == RENDER_MESH ? o.triangleCount + o.quadrangleCount : 1;
        if (leftOut(o) && entries > 0) {
          EXPECT_EQ(o.recordsDeferred, 1);
          ASSERT_EQ(MakeDeferredMeshRecords(pool, table, &o), 1);
        } else {
          for (int32_t e = index; e < index + entries; ++e) ASSERT_EQ(table[e], &o) << e;
        }
        index += entries;
      }
      EXPECT_EQ(std::vector<RenderObject*>(table, table + expected.size()), expected)
          << count << " objects, some left out, " << threads.count << " threads";
    }
  }
}

// Meshes behind the camera keep their quadrangles and hold the most indices
// their splits can give; the objects after them are numbered past those
// ranges, and a mesh split with its deferred records gets the faces a split at
// build gives, numbered from its first index, the rest of the table unchanged.
TEST_F(MeshPreparationTest, SplitsLeftOutWaitForTheirRecordsWithinTheirRanges) {
  TestMesh bent = SquareAt(5);  // a triangle and a bent quadrangle
  bent.points[3].z = 6.0f;
  bent.quadrangles.push_back({0, 1, 2, 3});
  TestMesh mixed = bent;  // bent, flat, without area
  mixed.triangles.clear();
  mixed.points.push_back({0, 1, 5});
  mixed.quadrangles = {{0, 1, 2, 3}, {0, 1, 2, 4}, {0, 1, 0, 1}};
  const ViewMapping view = PinholeView();
  auto behind = [&view](const RenderObject& o) { return !view.isBoxVisible(o.centre, o.halfSize); };
  // As split at build.
  TestMesh bentCopy = bent, mixedCopy = mixed;
  s.objects = {bentCopy.AsObject(), mixedCopy.AsObject()};
  RenderSceneData eagerScene = Scene();
  ASSERT_EQ(SplitQuadranglesOf(eagerScene, NoBreak), 1);
  const std::vector<int32_t> bentFaces = FacesOf(s.objects[0]), mixedFaces = FacesOf(s.objects[1]);
  ASSERT_EQ(bentFaces.size(), 20u);  // five triangles

  s.objects.clear();
  s.AddObject(RENDER_PLANE);
  s.objects.push_back(bent.AsObject());
  s.objects.push_back(bent.AsObject());
  s.objects.back().centre.z = 5.5f;  // in view
  s.AddObject(RENDER_SPHERE).centre.z = 20.0f;
  s.objects.push_back(mixed.AsObject());
  s.AddObject(RENDER_SPHERE).centre.z = 20.0f;
  s.objects[1].centre.z = s.objects[4].centre.z = -10.0f;
  RenderSceneData scene = Scene();
  ASSERT_EQ(SplitQuadranglesOf(scene, NoBreak, {}, behind), 1);
  EXPECT_EQ(FacesOf(s.objects[2]), bentFaces);
  EXPECT_EQ(std::vector<int32_t>({s.objects[1].quadrangleCount, s.objects[1].splitDeferred,
                                  s.objects[1].reservedElements, s.objects[4].quadrangleCount,
                                  s.objects[4].reservedElements, s.objects[2].splitDeferred,
                                  s.objects[2].reservedElements}),
            std::vector<int32_t>({2, 1, 5, 3, 6, 0, 0}));

  RenderObject** table = nullptr;
  ASSERT_EQ(AllocateElementTable(scene, &table), 1);
  int32_t first = kSampleBoxEmpty, last = -kSampleBoxEmpty;
  ASSERT_EQ(PrepareObjectsOf(scene, view, 1, &first, &last, NoBreak, {}, {}, false, table), 1);
  // Plane 1, the mesh behind 2 .. 6, the one in view 7 .. 11, sphere 12, the
  // mixed mesh 13 .. 18, sphere 19.
  std::vector<int32_t> firsts;
  for (const RenderObject& o : s.objects) firsts.push_back(o.firstTriangleIndex);
  EXPECT_EQ(firsts, (std::vector<int32_t>{1, 2, 7, 12, 13, 19}));
  EXPECT_EQ(table[1], &s.objects[0]);
  for (int32_t e = 7; e < 12; ++e) EXPECT_EQ(table[e], &s.objects[2]) << e;
  EXPECT_EQ(table[12], &s.objects[3]);
  EXPECT_EQ(table[19], &s.objects[5]);
  EXPECT_EQ(s.objects[1].recordsDeferred, 1);
  EXPECT_EQ(s.objects[1].trianglePlanes, nullptr);
  ASSERT_NE(scene.objectLines, nullptr);
  EXPECT_EQ(scene.objectLines[1].elements, 5);
  EXPECT_EQ(scene.lineRuns[0].elements, 19);

  ASSERT_EQ(MakeDeferredMeshRecords(pool, table, &s.objects[1]), 1);
  EXPECT_EQ(FacesOf(s.objects[1]), bentFaces);
  EXPECT_EQ(s.objects[1].firstQuadrangleIndex, 7);
  EXPECT_EQ(s.objects[1].splitDeferred, 0);
  EXPECT_NE(s.objects[1].trianglePlanes, nullptr);
  for (int32_t e = 2; e < 7; ++e) EXPECT_EQ(table[e], &s.objects[1]) << e;
  EXPECT_EQ(table[7], &s.objects[2]);

  // Without memory the split or the records fail and the mesh still waits;
  // no fate bytes stay behind.
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { return MakeDeferredMeshRecords(pool, table, &s.objects[4]); },
      [&](int32_t n, int32_t made) {
        EXPECT_EQ(MemGetTagUsage(kPrepareBlockTag).blocks, 0) << n;
        if (made == 1) return true;
        EXPECT_TRUE(MeshRecordsDeferred(s.objects[4])) << n;
        return false;
      });
  EXPECT_TRUE(runs.succeeded);
  EXPECT_GE(runs.failed, 2);
  EXPECT_EQ(FacesOf(s.objects[4]), mixedFaces);
  EXPECT_EQ(s.objects[4].firstQuadrangleIndex, 13 + s.objects[4].triangleCount);
  EXPECT_EQ(s.objects[4].testedFacesBytes, 4);
  EXPECT_EQ(table[13], &s.objects[4]);
  EXPECT_EQ(table[19], &s.objects[5]);
}

}  // namespace mesh_preparation_test
}  // namespace
}  // namespace vorlan
