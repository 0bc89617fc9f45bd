// Whole pictures of a scene of many meshes: the meshes prepared by the
// building thread alone and by the threads of four workers, with every
// deferred mesh record made before tracing, and with every quadrangle split at
// build, give the same picture, byte for byte.
#include <gtest/gtest.h>

#include <vector>

#include "objects/sphere_object.h"
#include "render/prepare/mesh_preparation.h"
#include "render/prepare/mesh_records.h"
#include "render/trace/render_worker.h"
#include "render/trace/grid_picture_fixture.h"

namespace vorlan {
namespace {
namespace object_preparation_picture_test {

// A 16 x 16 grid of smoothed, reflecting sphere meshes of several sizes on a
// floor, lit with hard shadows, seen from above one corner; far more faces
// than one preparation task takes. bend moves every mesh point a little, so
// that most quadrangles are not flat.
class SphereMeshGridFixture : public testing::GridPictureFixture {
 protected:
  void AddGrid(const Vector& colour, int32_t subdivisions, bool bend) {
    StandardMaterial* material = AddReflectingMaterial(colour);
    ASSERT_NE(material, nullptr);
    for (int32_t i = 0; i < 16; ++i) {
      for (int32_t k = 0; k < 16; ++k) {
        auto* sphere = static_cast<SphereObject*>(AllocObject(OBJECT_SPHERE));
        ASSERT_NE(sphere, nullptr);
        sphere->data.radius = 30.0f + 15.0f * float((i * 5 + k) % 4);
        sphere->SetPosition(-800.0f + 100.0f * float(i), 0.0f, 200.0f + 100.0f * float(k));
        ASSERT_TRUE(sphere->SetTextureMaterial(material));
        SceneObject* mesh = sphere->MakePolygonObject(nullptr, subdivisions, nullptr);
        ASSERT_NE(mesh, nullptr);
        sphere->Delete(1);
        if (bend) Bend(mesh);
        Add(mesh);
      }
    }
    FinishScene(-700.0f);
  }
  static void Bend(SceneObject* mesh) {
    Vector* points = mesh->GetPoints();
    for (int32_t p = 0; p < mesh->GetPointCount(); ++p) {
      points[p].x += 0.8f * float(p * 7 % 5 - 2);
      points[p].y += 0.8f * float(p * 3 % 5 - 2);
      points[p].z += 0.8f * float(p % 3 - 1);
    }
    mesh->Update();
  }
};

class MeshGridPictureTest : public SphereMeshGridFixture {
 protected:
  void SetUp() override {
    SphereMeshGridFixture::SetUp();
    AddGrid(Vector(0.2f, 0.5f, 0.8f), 48, false);
  }
};

TEST_F(MeshGridPictureTest, PicturesAreIdenticalWhoeverPreparesTheMeshes) {
  int64_t faces = 0;
  for (const RenderObject* o : Records()) faces += int64_t(o->triangleCount) + o->quadrangleCount;
  // Enough tasks for every one of four threads.
  ASSERT_GT(faces, 4 * PreparationThreads{}.facesPerTask);

  const std::vector<uint8_t> one = Render(1);
  EXPECT_GT(CountShades(one), 25);
  EXPECT_EQ(Render(4), one);
}

// One worker that makes the records of every out-of-view mesh before it
// traces, as if nothing had been deferred.
class EagerRecordsWorker : public RenderWorker {
 public:
  int32_t Main() override {
    RenderSceneData& scene = context.scene;
    for (int32_t i = 0; i < scene.objectCount; ++i) {
      RenderObject& o = scene.objects[i];
      if (!o.recordsDeferred) continue;
      ++deferred;
      if (!MakeDeferredMeshRecords(scene.pool, context.elementTable, &o)) failed = true;
    }
    return RenderWorker::Main();
  }
  static inline int32_t deferred = 0;
  static inline bool failed = false;
};

RenderWorker* MakeEagerRecordsWorker() { return new EagerRecordsWorker; }

TEST_F(MeshGridPictureTest, DeferredMeshRecordsGiveThePictureOfRecordsMadeAhead) {
  EagerRecordsWorker::deferred = 0;
  const std::vector<uint8_t> ahead = Render(1, &MakeEagerRecordsWorker);
  ASSERT_FALSE(EagerRecordsWorker::failed);
  // Meshes beside and behind the view, some of them in reflections.
  EXPECT_GT(EagerRecordsWorker::deferred, 10);
  EXPECT_EQ(Render(1), ahead);
  EXPECT_EQ(Render(4), ahead);
}

// Bent quadrangles: the split of a mesh out of view gives fewer faces than it
// holds indices for.
class BentMeshGridPictureTest : public SphereMeshGridFixture {
 protected:
  void SetUp() override {
    SphereMeshGridFixture::SetUp();
    AddGrid(Vector(0.8f, 0.5f, 0.2f), 16, true);
  }
};

// Counts the meshes whose split waits when tracing starts, and after it.
class SplitCountingWorker : public RenderWorker {
 public:
  int32_t Main() override {
    waiting = Waiting();
    const int32_t result = RenderWorker::Main();
    stillWaiting = Waiting();
    return result;
  }
  int32_t Waiting() const {
    int32_t n = 0;
    for (int32_t i = 0; i < context.scene.objectCount; ++i) n += context.scene.objects[i].splitDeferred;
    return n;
  }
  static inline int32_t waiting = 0;
  static inline int32_t stillWaiting = 0;
};

RenderWorker* MakeSplitCountingWorker() { return new SplitCountingWorker; }

// Splits every mesh at build.
class EagerSplitWorker : public RenderWorker {
 public:
  EagerSplitWorker() { context.eagerSplits = true; }
};

RenderWorker* MakeEagerSplitWorker() { return new EagerSplitWorker; }

TEST_F(BentMeshGridPictureTest, SplitsThatWaitGiveThePictureOfSplitsAtBuild) {
  const std::vector<uint8_t> atBuild = Render(1, &MakeEagerSplitWorker);
  EXPECT_GT(CountShades(atBuild), 25);
  EXPECT_EQ(Render(1, &MakeSplitCountingWorker), atBuild);
  // Meshes beside and behind the view wait; the reflections reach some.
  EXPECT_GT(SplitCountingWorker::waiting, 10);
  EXPECT_LT(SplitCountingWorker::stillWaiting, SplitCountingWorker::waiting);
  EXPECT_EQ(Render(4), atBuild);
  EagerRecordsWorker::failed = false;
  EXPECT_EQ(Render(1, &MakeEagerRecordsWorker), atBuild);
  EXPECT_FALSE(EagerRecordsWorker::failed);
}

// Shadow maps draw the faces of meshes out of view as well: those are split at
// build.
TEST_F(BentMeshGridPictureTest, ShadowMapsSeeTheSplitsOfMeshesOutOfView) {
  ASSERT_EQ(frame.ConvertLights(), 1);
  ASSERT_GT(frame.lightCount, 0);
  for (int32_t k = 0; k < frame.lightCount; ++k) frame.lights[k].shadowType = 1;
  const std::vector<uint8_t> atBuild = Render(1, &MakeEagerSplitWorker);
  SplitCountingWorker::waiting = -1;
  EXPECT_EQ(Render(1, &MakeSplitCountingWorker), atBuild);
  EXPECT_EQ(SplitCountingWorker::waiting, 0);
  EXPECT_EQ(Render(4), atBuild);
}

}  // namespace object_preparation_picture_test
}  // namespace
}  // namespace vorlan
