// Whole pictures of a scene of many meshes: the meshes prepared by the
// building thread alone and by the threads of four workers give the same
// picture, byte for byte.
#include <gtest/gtest.h>

#include <vector>

#include "materials/standard_material.h"
#include "objects/sphere_object.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/thread.h"
#include "render/convert/convert_test_support.h"
#include "render/prepare/mesh_preparation.h"
#include "render/render_log_record.h"
#include "render/render_test_support.h"
#include "render/shade/illumination.h"
#include "render/trace/render_picture.h"
#include "scene/builtin_types.h"
#include "scene/element_factories.h"
#include "scene/light_data.h"

namespace vorlan {
namespace {

// A 16 x 16 grid of smoothed, reflecting sphere meshes of several sizes on a
// floor, lit with hard shadows, seen from above one corner; far more faces
// than one preparation task takes.
class MeshGridPictureTest : public testing::ConvertFixture {
 protected:
  void SetUp() override {
    ConvertFixture::SetUp();
    InitThreads();
    InstallIlluminationServices();
    settings.width = 96;
    settings.height = 72;
    settings.renderMode = 3;
    settings.shadow = 2;
    settings.reflection = 2;
    settings.rayDepth = 4;
    ASSERT_EQ(output.Init(96, 72, 24), 1);
    auto* material = new (BuiltinMemoryTag<TYPE_MATERIAL, MATERIAL_STANDARD>()) StandardMaterial();
    ASSERT_NE(material, nullptr);
    material->color.col = Vector(0.2f, 0.5f, 0.8f);
    material->used[CHANNEL_REFLECTION] = 1;
    material->reflection.col = Vector(0.3f, 0.3f, 0.3f);
    document.InsertMaterial(material, nullptr, 0);
    for (int32_t i = 0; i < 16; ++i) {
      for (int32_t k = 0; k < 16; ++k) {
        auto* sphere = static_cast<SphereObject*>(AllocObject(OBJECT_SPHERE));
        ASSERT_NE(sphere, nullptr);
        sphere->data.radius = 30.0f + 15.0f * float((i * 5 + k) % 4);
        sphere->SetPosition(-800.0f + 100.0f * float(i), 0.0f, 200.0f + 100.0f * float(k));
        ASSERT_TRUE(sphere->SetTextureMaterial(material));
        SceneObject* mesh = sphere->MakePolygonObject(nullptr, 48, nullptr);
        ASSERT_NE(mesh, nullptr);
        sphere->Delete(1);
        Add(mesh);
      }
    }
    AddType(OBJECT_FLOOR)->SetPosition(0.0f, -90.0f, 0.0f);
    SceneObject* light = AddType(OBJECT_LIGHT);
    light->SetPosition(500.0f, 1500.0f, -500.0f);
    static_cast<LightData*>(light->GetData())->shadowmap = SHD_HARD;
    ASSERT_EQ(Convert(), 1);
    FillRenderParams(&frame.params, settings, 1, 0, -1, 0, 0, 0, 0, 0, 0.0f, 0.0f);
    frame.params.glow = 0;
    MatrixTranslation(frame.camera, Vector(-700.0f, 250.0f, -300.0f));
    frame.firstMaterial = document.GetFirstMaterial();
  }
  std::vector<uint8_t> Render(int32_t processors) {
    output.Clear(0, 0, 0);
    PictureWorkers workers;
    workers.processors = processors;
    RenderParams params = frame.params;
    EXPECT_EQ(RenderPictureOn(workers, "", &params, nullptr, &output, nullptr, &frame, &stop), RENDER_FINISHED);
    return std::vector<uint8_t>(output.pixels, output.pixels + size_t(output.rowBytes) * output.height);
  }

  Bitmap output;
  testing::StopSwitch stop;
};

TEST_F(MeshGridPictureTest, PicturesAreIdenticalWhoeverPreparesTheMeshes) {
  int64_t faces = 0;
  for (const RenderObject* o : Records()) faces += int64_t(o->triangleCount) + o->quadrangleCount;
  // Enough tasks for every one of four threads.
  ASSERT_GT(faces, 4 * PreparationThreads{}.facesPerTask);

  const std::vector<uint8_t> one = Render(1);
  std::vector<bool> seen(1 << 15, false);
  int32_t distinct = 0;
  for (size_t p = 0; p + 2 < one.size(); p += 3) {
    const int32_t key = (one[p] >> 3) << 10 | (one[p + 1] >> 3) << 5 | one[p + 2] >> 3;
    if (!seen[size_t(key)]) seen[size_t(key)] = true, ++distinct;
  }
  EXPECT_GT(distinct, 25);
  EXPECT_EQ(Render(4), one);
}

}  // namespace
}  // namespace vorlan
