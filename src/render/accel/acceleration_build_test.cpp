// The acceleration structure as RenderContext::Build makes it over a converted
// scene, and queries of two workers over the prepared records.
#include <gtest/gtest.h>

#include "platform/os/thread.h"
#include "render/accel/grid_node.h"
#include "render/context/render_context.h"
#include "render/convert/convert_test_support.h"
#include "render/convert/render_light.h"
#include "render/intersect/hit_record.h"
#include "render/intersect/ray_queries.h"
#include "render/intersect/ray_test_scene.h"

namespace vorlan {
namespace {
namespace acceleration_build_test {

// Builds the acceleration structure over one sphere and one two-triangle mesh, then checks what
// rays find through it. SetUp converts the scene into the frame, and a test may change that frame
// before Init and Build. One test has a second context take over the first one's nodes and runs
// the same queries on both; the other expects no nodes when nothing asks for traced rays.
class AccelerationBuildTest : public testing::ConvertFixture {
 protected:
  void SetUp() override {
    ConvertFixture::SetUp();
    InitThreads();
    settings.width = 64;
    settings.height = 48;
    ASSERT_EQ(output.Init(64, 48, 24), 1);
    // The order counts: the test below takes object 0 as the sphere and object 1 as the mesh.
    AddSphere(10.0f)->SetPosition(0, 0, 100);
    AddMesh({{0, 0, 50}, {10, 0, 50}, {0, 10, 50}, {10, 10, 50}}, {{0, 1, 2}, {1, 3, 2}});
    ASSERT_EQ(Convert(), 1);
    FillRenderParams(&frame.params, settings, 1, 0, -1, 0, 0, 0, 0, 0, 0.0f, 0.0f);
    frame.params.shadowMode = 0;
    frame.camera = Matrix();
    ASSERT_EQ(frame.objectCount, 2);
  }
  // Contexts of one picture differ only in index and count; params, output, frame and sharedWord
  // are common to them.
  void Init(RenderContext* context, int32_t index, int32_t count) {
    context->Init(index, count, "", &frame.params, nullptr, &output, nullptr, &frame, &sharedWord);
  }

  Bitmap output;
  int32_t sharedWord = 0;
};

TEST_F(AccelerationBuildTest, TracedPicturesGetGridsThatBothWorkersQuery) {
  // A see-through sphere with refraction asks for traced rays.
  frame.objects[0].visibility = 0.5f;
  frame.params.transparencyMode = 2;
  frame.params.rayDepth = 4;
  RenderContext first, second;
  Init(&first, 0, 2);
  // Build answers 0 on success, unlike Convert and Release, which answer 1.
  ASSERT_EQ(first.Build(), 0);
  ASSERT_NE(first.gridNodes, nullptr);
  // Merging and dropping may thin the object boxes, so no exact count is expected.
  ASSERT_GE(first.gridNodeCount, 1);
  Init(&second, 1, 2);
  ASSERT_EQ(second.CopyFrom(&first), 0);
  EXPECT_EQ(second.gridNodes, first.gridNodes);

  RenderObject* sphere = &first.scene.objects[0];
  RenderObject* mesh = &first.scene.objects[1];
  // The copy goes first, so its query is the one that enters the nodes before the owner's.
  for (RenderContext* context : {&second, &first}) {
    Ray ray = testing::MakeRay(Vector(2, 2, 0), Vector(0, 0, 1));
    HitRecord hit;
    ASSERT_EQ(FindNearestHit(context, &ray, &hit, 0, 0, 0), 1);
    EXPECT_EQ(hit.object, mesh);
    // At (2, 2) x + y is 4, below 10, which lies in the first triangle.
    EXPECT_EQ(hit.element, mesh->firstTriangleIndex);
    EXPECT_NEAR(hit.point.z, 50.0, 1e-5);
    // Leaving the mesh's face, the ray meets the sphere.
    ray = testing::MakeRay(Vector(2, 2, 50), Vector(0, 0, 1));
    ASSERT_EQ(FindNearestHit(context, &ray, &hit, 0, mesh->firstTriangleIndex, 0), 1);
    EXPECT_EQ(hit.object, sphere);
    // The centre is at z = 100 and the ray passes 2² + 2² = 8 off its axis, so it enters at 100 -
    // √92, about 90.41.
    EXPECT_NEAR(hit.point.z, 90.0 + 10.0 - std::sqrt(100.0 - 8.0), 1e-4);
    // The see-through sphere lets half of a shadow ray through.
    RenderLight light{};
    light.matrix.offset = Vector(0, 0, 200);
    Vector colour(1, 1, 1);
    // The 140 units from z = 60 reach the light at 200; the mesh at 50 lies behind the start.
    TraceShadowRay(context, &light, Vector(0, 0, 60), Vector(0, 0, 1), 140, 0, &colour);
    EXPECT_NEAR(colour.x, 0.5f, 1e-6f);
  }
  // The copy points at the first context's nodes, so it is released before their owner.
  EXPECT_EQ(second.ReleaseCopy(), 1);
  EXPECT_EQ(first.Release(), 1);
}

TEST_F(AccelerationBuildTest, WithoutTracedRaysNoGridIsBuilt) {
  RenderContext context;
  Init(&context, 0, 1);
  ASSERT_EQ(context.Build(), 0);
  EXPECT_EQ(context.gridNodes, nullptr);
  EXPECT_EQ(context.gridNodeCount, 0);
  EXPECT_EQ(context.Release(), 1);
}

}  // namespace acceleration_build_test
}  // namespace
}  // namespace vorlan
