#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

#include "alloc_failure.h"
#include "platform/math/matrix.h"
#include "platform/os/memory.h"
#include "render/camera/central_projection.h"
#include "render/prepare/material_preparation.h"
#include "render/prepare/mesh_faces.h"
#include "render/prepare/mesh_preparation.h"
#include "render/prepare/prepare_blocks.h"
#include "render/prepare/mesh_records.h"
#include "render/prepare/prepare_test_support.h"

namespace vorlan {
namespace {
namespace object_preparation_test {

using testing::PinholeView;
using testing::PrepareScene;
using testing::TestMesh;

auto NoBreak = [] { return 0; };

class ObjectPreparationTest : public testing::PoolTest {
 protected:
  // A mesh record with its box around the points.
  RenderObject& AddMesh(TestMesh& m) {
    RenderObject o = m.AsObject();
    Vector low = m.points[0], high = m.points[0];
    for (const Vector& p : m.points) {
      low = Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
      high = Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    o.centre = Vector((low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2);
    o.halfSize = Vector((high.x - low.x) / 2, (high.y - low.y) / 2, (high.z - low.z) / 2);
    s.objects.push_back(o);
    return s.objects.back();
  }
  RenderObject& AddSphere(Vector centre, float radius) {
    RenderObject& o = s.AddObject(RENDER_SPHERE);
    o.centre = centre;
    o.halfSize = Vector(radius, radius, radius);
    return o;
  }
  int32_t Prepare(int32_t trace, const ViewMapping& view = PinholeView(), const PreparationThreads& threads = {},
                  bool deferUnseen = false, RenderObject** table = nullptr) {
    RenderSceneData scene = s.Scene();
    scene.pool = pool;
    first = 2147483647;
    last = -2147483647;
    return PrepareObjectsOf(scene, view, trace, &first, &last, NoBreak, threads, {}, deferUnseen, table);
  }

  PrepareScene s;
  int32_t first = 0, last = 0;
};

// 40 triangles and 2 quadrangles at z = 10, lines 230..240.
TestMesh Strip(float z) {
  TestMesh m;
  for (int32_t i = 0; i < 42; ++i) {
    m.points.emplace_back(0.01f * i, 0.0f, z);
    m.points.emplace_back(0.01f * i, 1.0f, z);
  }
  for (int32_t i = 0; i < 40; ++i) m.triangles.push_back({2 * i, 2 * i + 2, 2 * i + 1});
  m.quadrangles = {{80, 82, 83, 81}, {0, 2, 3, 1}};
  return m;
}

TEST_F(ObjectPreparationTest, ElementIndicesRunThroughTrianglesThenQuadrangles) {
  TestMesh strip = Strip(10), empty;
  s.AddObject(RENDER_PLANE);
  AddMesh(strip);
  s.objects.push_back(empty.AsObject());  // faceless: no index
  AddSphere({0, 0, 50}, 1);
  ASSERT_EQ(Prepare(1), 1);
  EXPECT_EQ(s.objects[0].firstTriangleIndex, 1);
  EXPECT_EQ(s.objects[1].firstTriangleIndex, 2);
  EXPECT_EQ(s.objects[1].firstQuadrangleIndex, 42);
  EXPECT_EQ(s.objects[2].inView, 0);
  EXPECT_EQ(s.objects[3].firstTriangleIndex, 44);
  // 42 faces: two 32-bit words.
  EXPECT_EQ(s.objects[1].testedFacesBytes, 8);
  ASSERT_NE(s.objects[1].testedFaces[0], nullptr);
  EXPECT_EQ(s.objects[1].testedFaces[0][1], 0u);
  ASSERT_NE(s.objects[1].trianglePlanes, nullptr);
  EXPECT_FLOAT_EQ(s.objects[1].trianglePlanes[3], 10.0f);  // faces +z at z = 10
  ASSERT_NE(s.objects[1].screen, nullptr);
  EXPECT_EQ(s.objects[1].screen[0], 231);
  EXPECT_EQ(s.objects[1].screen[1], 240);
  // The sphere at z = 50 covers 240 +- 100 / 49.05 lines.
  EXPECT_EQ(first, 231);
  EXPECT_EQ(last, 242);
}

// Every worker's tested-face sets come from the preparation: per worker one
// run of sets, the meshes' sets apart, the first worker's cleared.
TEST_F(ObjectPreparationTest, EveryWorkerGetsItsOwnTestedFaceSets) {
  TestMesh strip = Strip(10), other = Strip(12);
  AddMesh(strip);
  AddSphere({0, 0, 50}, 1);
  AddMesh(other);
  ASSERT_EQ(Prepare(1, PinholeView(), PreparationThreads{3}), 1);
  const RenderObject& a = s.objects[0];
  const RenderObject& b = s.objects[2];
  ASSERT_EQ(a.testedFacesBytes, 8);
  for (int32_t w = 0; w < 3; ++w) {
    ASSERT_NE(a.testedFaces[w], nullptr);
    EXPECT_EQ(b.testedFaces[w], a.testedFaces[w] + 2) << w;
    for (int32_t v = 0; v < w; ++v) {
      EXPECT_TRUE(a.testedFaces[w] + 4 <= a.testedFaces[v] || a.testedFaces[v] + 4 <= a.testedFaces[w]) << w;
    }
  }
  EXPECT_EQ(a.testedFaces[0][0] | a.testedFaces[0][1] | b.testedFaces[0][0] | b.testedFaces[0][1], 0u);
  EXPECT_EQ(s.objects[1].testedFaces[0], nullptr);  // a sphere has none
}

// With trace the split of every mesh waits; the object step splits a mesh in
// view (within its range, before its records) and leaves one out of view for
// its first ray.
TEST_F(ObjectPreparationTest, TheObjectStepSplitsTheMeshesInViewWhoseSplitWaited) {
  TestMesh ahead, behind;
  for (TestMesh* m : {&ahead, &behind}) {
    const float z = m == &ahead ? 10.0f : -10.0f;
    m->points = {{0, 0, z}, {1, 0, z}, {1, 1, z + 0.5f}, {0, 1, z}};
    m->quadrangles = {{0, 1, 2, 3}};
  }
  AddMesh(ahead);
  AddMesh(behind);
  RenderSceneData scene = s.Scene();
  scene.pool = pool;
  ASSERT_EQ(SplitQuadranglesOf(scene, NoBreak, {}, [](const RenderObject&) { return true; }), 1);
  ASSERT_EQ(Prepare(1, PinholeView(), {}, true), 1);
  const RenderObject& a = s.objects[0];
  EXPECT_EQ(a.inView, 1);
  EXPECT_EQ(a.splitDeferred, 0);
  EXPECT_EQ(a.recordsDeferred, 0);
  EXPECT_EQ(a.triangleCount, 2);  // bent: two triangles
  EXPECT_EQ(a.quadrangleCount, 0);
  EXPECT_EQ(a.reservedElements, 2);
  EXPECT_NE(a.trianglePlanes, nullptr);
  const RenderObject& b = s.objects[1];
  EXPECT_EQ(b.inView, 0);
  EXPECT_EQ(b.splitDeferred, 1);
  EXPECT_EQ(b.recordsDeferred, 1);
  EXPECT_EQ(b.quadrangleCount, 1);
  EXPECT_EQ(b.firstTriangleIndex, a.firstTriangleIndex + 2);
}

TEST_F(ObjectPreparationTest, ASphereBehindThePerspectiveCameraHasNoScreenRecord) {
  AddSphere({0, 0, -20}, 2);
  ASSERT_EQ(Prepare(0), 1);
  EXPECT_EQ(s.objects[0].inView, 0);
  EXPECT_EQ(s.objects[0].screen, nullptr);
  EXPECT_EQ(first, 2147483647);
  ASSERT_EQ(Prepare(0, PinholeView(0)), 1);
  EXPECT_EQ(s.objects[0].inView, 1);
  ASSERT_NE(s.objects[0].screen, nullptr);
  EXPECT_NE(s.objects[0].screen[0], -1);
}

TEST_F(ObjectPreparationTest, WithoutTraceMeshesOutOfViewStayUntouched) {
  TestMesh behind = Strip(-10), ahead = Strip(10);
  AddMesh(behind);
  AddMesh(ahead);
  ASSERT_EQ(Prepare(0), 1);
  EXPECT_EQ(s.objects[0].trianglePlanes, nullptr);
  EXPECT_EQ(s.objects[0].testedFaces[0], nullptr);
  EXPECT_EQ(s.objects[0].screen, nullptr);
  EXPECT_NE(s.objects[1].trianglePlanes, nullptr);
  EXPECT_EQ(s.objects[1].testedFaces[0], nullptr);
  EXPECT_NE(s.objects[1].screen, nullptr);

  // With it, planes and bit sets but no screen record.
  s.objects[0] = behind.AsObject();
  s.objects[0].centre = Vector(0, 0, -10);
  ASSERT_EQ(Prepare(1), 1);
  EXPECT_NE(s.objects[0].trianglePlanes, nullptr);
  EXPECT_NE(s.objects[0].testedFaces[0], nullptr);
  EXPECT_EQ(s.objects[0].screen, nullptr);
}

// Each point is projected once for all its faces; the records are the ones
// bounding each triangle on its own gives, for faces in front of the camera
// plane, across it (clipped, or projected whole without clip) and with a
// point that is not a number.
TEST_F(ObjectPreparationTest, MeshScreenRecordsAreThoseOfEachTriangleBoundedAlone) {
  TestMesh across = testing::LatitudeSphere(5, 7, [](int32_t k) { return 1.0 + 0.1 * k; });
  for (Vector& p : across.points) p = Vector(p.x * 3.0f, p.y * 2.0f, p.z * 4.0f + 1.0f);
  TestMesh ahead = testing::LatitudeSphere(4, 6, [](int32_t) { return 1.0; });
  for (Vector& p : ahead.points) p.z += 6.0f;
  TestMesh broken;
  broken.points = {{0, 0, 3}, {1, 0, 3}, {std::nanf(""), 1, 3}, {0, 1, 3}, {0.5f, 2, 3}};
  broken.triangles = {{0, 1, 4}, {3, 1, 4}};
  broken.quadrangles = {{0, 1, 2, 3}};
  // Clipped, these start 4 lines lower than their corners projected whole.
  TestMesh sliver;
  sliver.points = {{0, 0, 1}, {0.001f, 0.004f, -1}, {-0.001f, 0.004f, -1}};
  sliver.triangles = {{0, 1, 2}};
  TestMesh sliverQuad;
  sliverQuad.points = {{0.001f, 0, 1}, {0.001f, 0.004f, -1}, {-0.001f, 0.004f, -1}, {-0.001f, 0, 1}};
  sliverQuad.quadrangles = {{0, 1, 2, 3}};
  for (const int32_t clip : {1, 0}) {
    s.objects.clear();
    for (TestMesh* m : {&across, &ahead, &broken, &sliver, &sliverQuad}) AddMesh(*m);
    const ViewMapping view = PinholeView(clip);
    ASSERT_EQ(Prepare(1, view), 1);
    for (const RenderObject& o : s.objects) {
      ASSERT_NE(o.screen, nullptr);
      std::vector<Vector> camera(o.points, o.points + o.pointCount);
      for (Vector& p : camera) p = view.worldToCamera(p);
      std::vector<int32_t> alone(size_t(MeshScreenWords(o)), -1);
      auto range = [&view](const Vector& p0, const Vector& p1, const Vector& p2) {
        return view.TriangleRange(p0, p1, p2);
      };
      FillMeshScreenRecord(o, camera.data(), view.clip, view.region, range, alone.data());
      EXPECT_EQ(std::vector<int32_t>(o.screen, o.screen + alone.size()), alone)
          << o.pointCount << " points, clip " << clip;
    }
  }
}

// The perspective projection's mesh points mapped through its inline steps
// give the camera points and screen records of its two virtual maps, bit for
// bit: points ahead of, on and behind the camera plane, far off the picture,
// infinite and not numbers, with and without clip.
TEST_F(ObjectPreparationTest, PerspectivePointsMapAsTheProjectionsOwnMaps) {
  Matrix turn, camera;
  MatrixMul(camera, MatrixTranslation(camera, Vector(0.3f, -0.7f, -4.0f)), MatrixRotY(turn, 0.4f));
  ProjectionSetup setup;
  setup.camera = camera;
  setup.focal = 35.0f;
  setup.width = 1280;
  setup.height = 960;
  setup.oversampling = 2;
  setup.x2 = 1279;
  setup.y2 = 959;
  PerspectiveProjection p;
  p.Setup(setup);

  TestMesh m = testing::LatitudeSphere(6, 9, [](int32_t k) { return 1.5 + 0.2 * k; });
  const float inf = std::numeric_limits<float>::infinity();
  const int32_t n = int32_t(m.points.size());
  for (const Vector extra : {Vector(0.3f, 0.2f, -4.0f), Vector(2e7f, -3e7f, 1.0f), Vector(0.1f, 0.1f, -30.0f),
                             Vector(std::nanf(""), 0.0f, 2.0f), Vector(inf, 1.0f, 0.0f), Vector(0.5f, -0.5f, -3.9f)}) {
    m.points.push_back(extra);
  }
  m.triangles.push_back({0, n, n + 1});
  m.triangles.push_back({1, n + 2, n + 3});
  m.quadrangles.push_back({2, n + 4, n + 5, n});
  m.quadrangles.push_back({n + 5, n + 2, 3, 4});
  for (const int32_t clip : {1, 0}) {
    ViewMapping calls = PinholeView(clip);
    calls.region = {0, 0, 1279, 959};
    calls.worldToCamera = [&p](const Vector& q) {
      Vector out;
      return p.WorldToCamera(out, q.x, q.y, q.z);
    };
    calls.cameraToScreen = [&p](const Vector& q) {
      Vector out;
      return p.CameraToScreen(out, q.x, q.y, q.z);
    };
    calls.isBoxVisible = [](const Vector&, const Vector&) { return 1; };
    ViewMapping inlined = calls;
    inlined.perspective = &p;
    std::vector<std::vector<int32_t>> records;
    std::vector<std::vector<uint32_t>> points;
    for (const ViewMapping* view : {&calls, &inlined}) {
      s.objects.clear();
      AddMesh(m);
      ASSERT_EQ(Prepare(1, *view), 1);
      const RenderObject& o = s.objects[0];
      ASSERT_TRUE(o.screen && o.cameraPoints);
      records.emplace_back(o.screen, o.screen + MeshScreenWords(o));
      points.emplace_back(size_t(o.pointCount) * 3);
      std::memcpy(points.back().data(), o.cameraPoints, points.back().size() * sizeof(uint32_t));
    }
    EXPECT_EQ(records[0], records[1]) << "clip " << clip;
    EXPECT_EQ(points[0], points[1]) << "clip " << clip;
    EXPECT_NE(records[0][0], -1);
  }
}

TEST_F(ObjectPreparationTest, TexturedLayersAndSmoothNormals) {
  testing::ScriptedMaterial* textured = s.AddMaterial(RENDER_TEXTURED);
  TestMesh cube = testing::Cube();
  for (Vector& p : cube.points) p.z += 10.0f;
  RenderObject& o = AddMesh(cube);
  o.smooth = 1;
  o.smoothingAngle = 100.0f * 3.14159265f / 180.0f;
  o.layers = s.AddLayers({0}, textured);
  o.layerCount = 1;
  ASSERT_EQ(Prepare(0), 1);
  EXPECT_EQ(s.objects[0].hasTextures, 1);
  ASSERT_NE(s.objects[0].smoothNormals, nullptr);
  EXPECT_EQ(std::abs(s.objects[0].smoothNormals[0]), 18475);
}

TEST_F(ObjectPreparationTest, DegenerateMeshesGiveZeroNormalsAndNoLines) {
  const float nan = std::nanf("");
  TestMesh point, broken;
  point.points = {{0, 0, 10}};
  point.triangles = {{0, 0, 0}};
  broken.points = {{nan, 0, 10}, {1, 0, 10}, {0, 1, 10}, {1, 1, 10}};
  broken.triangles = {{0, 1, 2}};
  broken.quadrangles = {{0, 1, 3, 2}};
  for (TestMesh* m : {&point, &broken}) {
    RenderObject& o = AddMesh(*m);
    o.centre = Vector(0, 0, 10);
    o.smooth = 1;
    o.smoothingAngle = m == &point ? 0.0f : 0.5f;
  }
  ASSERT_EQ(Prepare(1), 1);
  for (const RenderObject& o : s.objects) {
    ASSERT_NE(o.screen, nullptr);
    EXPECT_EQ(o.screen[0], -1);
    ASSERT_NE(o.smoothNormals, nullptr);
    const int32_t values = o.triangleCount == 1 && o.quadrangleCount == 0 ? 3 : 7 * 3;
    for (int32_t i = 0; i < values; ++i) EXPECT_EQ(o.smoothNormals[i], 0);
  }
  EXPECT_EQ(first, 2147483647);
}

TEST_F(ObjectPreparationTest, AllocationFailuresAnswerZeroAndFreeTheCameraPoints) {
  TestMesh cube = testing::Cube();
  for (Vector& p : cube.points) p.z += 10.0f;
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] {
        s.objects.clear();
        RenderObject& o = AddMesh(cube);
        o.smooth = 1;
        o.smoothingAngle = 0.5f;
        AddSphere({0, 0, 50}, 1);
      },
      [&] { return Prepare(1); },
      [](int32_t n, int32_t ok) {
        if (ok == 1) return true;
        EXPECT_EQ(ok, 0) << "failure " << n;
        EXPECT_EQ(MemGetTagUsage(kPrepareBlockTag).blocks, 0) << "failure " << n;
        return false;
      });
  EXPECT_TRUE(runs.succeeded);
  // The spheres' block, the tested-face sets, the task's block for all mesh
  // records, the temporary block for the projected points and again, larger,
  // for the corner lists.
  EXPECT_EQ(runs.failed, 5);
  RenderSceneData scene = s.Scene();
  scene.pool = pool;
  EXPECT_EQ(PrepareObjectsOf(scene, PinholeView(), 1, &first, &last, [] { return 1; }), 0);
}

// However many meshes a task holds, their records (planes, screen records,
// smooth normals over points, corners and UVW points) come from one pool
// block sized up front, and the tested-face sets of all meshes from one more.
// The thread's temporary block (projected points, per point sums, corner
// lists) is kept from mesh to mesh and only taken again when a mesh needs
// more; only the UVW points' two blocks of face normals come per mesh.
TEST_F(ObjectPreparationTest, ATaskTakesOnePoolBlockForAllItsMeshes) {
  std::deque<TestMesh> meshes;
  std::vector<Vector> uvw;
  for (int32_t count : {1, 25}) {
    int32_t uvwBlocks = 0;
    const test::FailureRuns runs = test::FailEachAllocation(
        [&] {
          s.objects.clear();
          meshes.clear();
          uvwBlocks = 0;
          for (int32_t i = 0; i < count; ++i) {
            TestMesh& m = meshes.emplace_back(testing::LatitudeSphere(4, 6, [](int32_t) { return 1.0; }));
            for (Vector& p : m.points) p.z += 10.0f;
            if (uvw.empty()) uvw = m.points;
            RenderObject& o = AddMesh(m);
            o.smooth = 1;
            o.smoothingAngle = i % 2 ? 0.5f : 0.0f;
            if (i % 3 == 0) {
              o.uvwData = uvw.data();
              uvwBlocks += 2;
            }
          }
        },
        [&] { return Prepare(1); }, [](int32_t, int32_t ok) { return ok == 1; });
    EXPECT_TRUE(runs.succeeded);
    // The task's block, the tested-face sets, the block of the objects' line
    // runs, the UVW blocks and the temporary block: taken for the projected
    // points, again for the larger sums and, with an angle, for the corner lists.
    const int32_t temporary = count == 1 ? 2 : 3;
    EXPECT_EQ(runs.failed, 3 + uvwBlocks + temporary) << count << " meshes";
  }
}

// Everything the preparation wrote, as bytes: per object its bytes and
// indices, screen record, plane records and smooth normals; then the lines.
std::vector<uint8_t> Prepared(const std::vector<RenderObject>& objects, int32_t first, int32_t last) {
  std::vector<uint8_t> bytes;
  auto add = [&bytes](const void* data, size_t size) {
    if (!data) size = 0;
    bytes.push_back(data ? 1 : 0);
    const auto* begin = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), begin, begin + size);
  };
  for (const RenderObject& o : objects) {
    const int32_t head[] = {o.inView, o.hasTextures, o.firstTriangleIndex, o.firstQuadrangleIndex,
                            o.testedFacesBytes};
    add(head, sizeof(head));
    const int64_t faces = int64_t(o.triangleCount) + o.quadrangleCount;
    add(o.screen, sizeof(int32_t) * size_t(o.kind == RENDER_MESH ? MeshScreenWords(o) : 4));
    add(o.trianglePlanes, sizeof(float) * size_t(o.triangleCount * kTrianglePlaneReals));
    add(o.quadranglePlanes, sizeof(float) * size_t(o.quadrangleCount * kQuadranglePlaneReals));
    const int64_t normals = o.smoothingAngle == 0.0f ? o.pointCount : o.triangleCount * 3 + o.quadrangleCount * 4;
    add(o.smoothNormals, sizeof(int16_t) * 3 * size_t(normals));
    add(o.uvwSmoothNormals, sizeof(int16_t) * 3 * size_t(normals));
    if (o.testedFaces[0]) {
      add(o.testedFaces[0], size_t(o.testedFacesBytes));
      EXPECT_EQ(o.testedFacesBytes, (faces + 31) / 32 * 4);
    }
  }
  add(&first, sizeof(first));
  add(&last, sizeof(last));
  return bytes;
}

// Meshes of many sizes in and out of view, smoothed per point, per corner and
// with UVW points, spheres and a faceless mesh between them: the same records
// and lines whether one thread prepares them or several share small tasks, and
// when the out-of-view meshes' planes and normals are made afterwards.
TEST_F(ObjectPreparationTest, ThreadsPrepareTheSameRecordsAsOne) {
  std::deque<TestMesh> meshes;
  std::vector<std::vector<Vector>> uvw;
  auto build = [&](int32_t count) {
    s.objects.clear();
    meshes.clear();
    uvw.clear();
    for (int32_t i = 0; i < count; ++i) {
      if (i % 7 == 3) {
        AddSphere(Vector(float(i % 5) - 2.0f, 0.0f, 20.0f - float(i % 9) * 4.0f), 1.0f + float(i % 3));
        continue;
      }
      if (i % 11 == 5) {
        RenderObject& none = AddMesh(meshes.emplace_back(testing::Cube()));
        none.triangleCount = none.quadrangleCount = 0;
        continue;
      }
      // Rings and segments grow with i; some lie behind the camera plane.
      TestMesh& m = meshes.emplace_back(
          testing::LatitudeSphere(3 + i % 6, 4 + i % 9, [i](int32_t k) { return 1.0 + 0.05 * ((k * 7 + i) % 5); }));
      const float z = i % 5 == 4 ? -8.0f : 6.0f + float(i % 13);
      for (Vector& p : m.points) p = Vector(p.x + float(i % 6) - 2.5f, p.y + float(i % 4) - 1.5f, p.z + z);
      RenderObject& o = AddMesh(m);
      o.smooth = uint8_t(i % 3 != 0);
      o.smoothingAngle = i % 2 ? 0.6f : 0.0f;
      if (i % 4 == 1) {
        std::vector<Vector>& texture = uvw.emplace_back(m.points);
        for (Vector& p : texture) p = Vector(p.y, p.x * 2.0f, p.z);
        o.uvwData = texture.data();
      }
    }
  };
  struct Case {
    int32_t objects, threads;
    int64_t facesPerTask;
  };
  // No objects; one; more threads than meshes; tasks of a few faces or of one
  // mesh each; more threads than the sixteen a picture may have.
  for (const Case c : {Case{0, 4, 1}, Case{1, 4, 1}, Case{3, 8, 1}, Case{60, 4, 1}, Case{60, 4, 200},
                       Case{60, 40, 50}, Case{60, 1, 50}}) {
    for (int32_t trace : {0, 1}) {
      build(c.objects);
      ASSERT_EQ(Prepare(trace), 1);
      const std::vector<uint8_t> one = Prepared(s.objects, first, last);
      build(c.objects);
      ASSERT_EQ(Prepare(trace, PinholeView(), {c.threads, c.facesPerTask}), 1);
      EXPECT_EQ(Prepared(s.objects, first, last), one)
          << c.objects << " objects, " << c.threads << " threads, trace " << trace;

      // The whole element table, against the entries the tasks write beside
      // the records and the deferred meshes' with theirs.
      build(c.objects);
      RenderSceneData scene = s.Scene();
      scene.pool = pool;
      const int64_t size = ElementTableSize(s.objects.data(), int32_t(s.objects.size()));
      // Every object's entries in order, the faceless meshes' nulls after them.
      std::vector<RenderObject*> whole(size_t(size), nullptr);
      FillElementEntries(whole.data(), 1, s.objects.data(), 0, int32_t(s.objects.size()));
      RenderObject** table = nullptr;
      ASSERT_EQ(AllocateElementTable(scene, &table), 1);
      RenderObject unwritten{};
      std::fill(table, table + size, &unwritten);
      ASSERT_EQ(Prepare(trace, PinholeView(), {c.threads, c.facesPerTask}, true, table), 1);
      int32_t deferred = 0;
      for (const RenderObject& o : s.objects) {
        // Only meshes out of view wait, and only when rays may reach them.
        EXPECT_EQ(o.recordsDeferred, trace && o.kind == RENDER_MESH && o.triangleCount + o.quadrangleCount > 0 &&
                                         !o.inView);
        if (!o.recordsDeferred) continue;
        ++deferred;
        EXPECT_EQ(o.trianglePlanes, nullptr);
        EXPECT_EQ(o.smoothNormals, nullptr);
      }
      if (trace && c.objects >= 60) {
        EXPECT_GT(deferred, 3);
      }
      ASSERT_EQ(MakeRecordsOfMeshesWithoutNode(s.objects.data(), int32_t(s.objects.size()), pool, table), 1);
      for (const RenderObject& o : s.objects) EXPECT_EQ(o.recordsDeferred, 0);
      EXPECT_EQ(std::vector<RenderObject*>(table, table + size), whole)
          << c.objects << " objects, " << c.threads << " threads, trace " << trace;
      EXPECT_EQ(Prepared(s.objects, first, last), one)
          << c.objects << " objects deferred, " << c.threads << " threads, trace " << trace;
    }
  }
}

// A deferred mesh whose records cannot be made keeps its flag, and the next
// try makes them.
TEST_F(ObjectPreparationTest, DeferredRecordsWithoutMemoryAreTriedAgain) {
  TestMesh behind = testing::LatitudeSphere(4, 6, [](int32_t) { return 1.0; });
  for (Vector& p : behind.points) p.z -= 10.0f;
  RenderObject& o = AddMesh(behind);
  o.smooth = 1;
  o.smoothingAngle = 0.5f;
  ASSERT_EQ(Prepare(1, PinholeView(), {}, true), 1);
  ASSERT_EQ(s.objects[0].recordsDeferred, 1);
  const test::FailureRuns runs = test::FailEachAllocation(
      [] {}, [&] { return MakeDeferredMeshRecords(pool, nullptr, &s.objects[0]); },
      [&](int32_t n, int32_t ok) {
        EXPECT_EQ(s.objects[0].recordsDeferred, ok ? 0 : 1) << "failure " << n;
        EXPECT_EQ(MemGetTagUsage(kPrepareBlockTag).blocks, 0) << "failure " << n;
        return ok == 1;
      });
  EXPECT_TRUE(runs.succeeded);
  EXPECT_GT(runs.failed, 0);
  EXPECT_NE(s.objects[0].quadranglePlanes, nullptr);
  EXPECT_NE(s.objects[0].smoothNormals, nullptr);
}

TEST_F(ObjectPreparationTest, AStopWhileThreadsPrepareAnswersZero) {
  std::deque<TestMesh> meshes;
  for (int32_t i = 0; i < 40; ++i) {
    TestMesh& m = meshes.emplace_back(testing::LatitudeSphere(6, 8, [](int32_t) { return 1.0; }));
    for (Vector& p : m.points) p.z += 10.0f;
    AddMesh(m);
  }
  RenderSceneData scene = s.Scene();
  scene.pool = pool;
  // Asked once before each object, then before each task the building thread
  // takes: the stop comes while the helpers run.
  int32_t asked = 0;
  auto stopLater = [&asked] { return ++asked > 40 ? 1 : 0; };
  EXPECT_EQ(PrepareObjectsOf(scene, PinholeView(), 1, &first, &last, stopLater, {4, 1}), 0);
}

}  // namespace object_preparation_test
}  // namespace
}  // namespace vorlan
