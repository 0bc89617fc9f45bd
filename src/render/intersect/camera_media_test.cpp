/*
 * Checks how the walk for the media around the camera fills the context's medium stack, by placing
 * layered spheres round the origin and reading the entries back. The fixture holds the materials
 * and the projection; each test builds its own scene, calls Finish on it and then Walk, which
 * lends the context a stack and the projection. Entries are expected from the innermost medium
 * outwards.
 */
#include <gtest/gtest.h>

#include "render/camera/central_projection.h"
#include "render/convert/texture_layer.h"
#include "render/intersect/ray_test_scene.h"
#include "scene/material.h"

namespace vorlan {
namespace {
namespace camera_media_test {

using testing::RayTestScene;

class CameraMediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The two flagged materials must leave entries on the stack; plain gets neither flag, so a
    // sphere of it must leave none.
    volume.renderFlags = 1 << 29;
    fog.renderFlags = 1 << 30;
    ProjectionSetup setup;
    setup.focal = 36.0f;
    setup.width = 64;
    setup.height = 48;
    setup.x2 = 63;
    setup.y2 = 47;
    projection.Setup(setup);
    Ray ray;
    projection.ScreenToRay(0, 0, &ray, nullptr);
    back = Vector(float(-ray.direction.x), float(-ray.direction.y), float(-ray.direction.z));
  }

  // A sphere whose one layer has the material.
  RenderObject& AddLayered(RayTestScene& scene, const Vector& centre, float radius, RenderMaterial* material) {
    RenderObject& sphere = scene.AddSphere(centre, radius);
    auto* layer = static_cast<TextureLayer*>(PoolAlloc(scene.Pool(), int32_t(sizeof(TextureLayer)), true));
    layer->material = material;
    sphere.layers = layer;
    sphere.layerCount = 1;
    sphere.layerOwner = &sphere;
    return sphere;
  }

  void Walk(RayTestScene& scene, int32_t capacity) {
    RenderContext& context = scene.Context();
    context.media.capacity = capacity;
    context.media.entries =
        static_cast<MediumEntry*>(PoolAlloc(scene.Pool(), capacity * int32_t(sizeof(MediumEntry)), true));
    // The context borrows the fixture's projection for this one call and gives it up again.
    context.projection = &projection;
    context.FindCameraMedia();
    context.projection = nullptr;
  }

  RenderMaterial volume, fog, plain;
  PerspectiveProjection projection;
  Vector back;  // from the camera away from sample (0, 0)
};

TEST_F(CameraMediaTest, MediaAroundTheCameraAreEnteredAndThoseCrossedTwiceLeft) {
  RayTestScene scene;
  RenderObject& around = AddLayered(scene, Vector(0, 0, 0), 5, &volume);
  AddLayered(scene, Vector(0, 0, 0), 8, &plain);
  // With radius 2 and its centre 20 along back, it is met at 18 and again at 22, between the
  // shells of radius 8 and 50, so entering and leaving cancel out.
  AddLayered(scene, Vector(20 * back.x, 20 * back.y, 20 * back.z), 2, &fog);  // passed through
  RenderObject& outer = AddLayered(scene, Vector(0, 0, 0), 50, &fog);
  scene.Finish(1, false);
  Walk(scene, MediumStack::kStartCapacity);
  RenderContext& context = scene.Context();
  ASSERT_EQ(context.media.depth, 2);
  EXPECT_EQ(context.media.entries[0].owner, &around);
  EXPECT_EQ(context.media.entries[0].material, &volume);
  EXPECT_EQ(context.media.entries[1].owner, &outer);
  EXPECT_EQ(context.failed, 0);
}

TEST_F(CameraMediaTest, AFullStackGrowsKeepingItsEntries) {
  RayTestScene scene;
  for (int32_t k = 1; k <= 5; ++k) AddLayered(scene, Vector(0, 0, 0), float(k), &volume);
  scene.Finish(1, false);
  // Two slots for five nested spheres force the stack to grow during the walk. Object k has radius
  // k + 1, so entry k must name object k from the inside out.
  Walk(scene, 2);
  RenderContext& context = scene.Context();
  ASSERT_EQ(context.media.depth, 5);
  EXPECT_GE(context.media.capacity, 6);
  for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(context.media.entries[k].owner, &scene.Object(k));
}

}  // namespace camera_media_test
}  // namespace
}  // namespace vorlan
