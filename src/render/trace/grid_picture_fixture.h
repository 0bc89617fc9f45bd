#pragma once
// Test support: small raytraced pictures of grids of reflecting objects on a
// floor under a light with hard shadows, seen from above one corner, for
// tests that render one scene two ways and compare the bytes.
#include <gtest/gtest.h>

#include <vector>

#include "materials/standard_material.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/thread.h"
#include "render/convert/convert_test_support.h"
#include "render/render_log_record.h"
#include "render/render_test_support.h"
#include "render/shade/illumination.h"
#include "render/trace/render_picture.h"
#include "scene/builtin_types.h"
#include "scene/element_factories.h"
#include "scene/light_data.h"

namespace vorlan::testing {

class GridPictureFixture : public ConvertFixture {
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
  }

  StandardMaterial* AddReflectingMaterial(const Vector& colour) {
    auto* material = new (BuiltinMemoryTag<TYPE_MATERIAL, MATERIAL_STANDARD>()) StandardMaterial();
    EXPECT_NE(material, nullptr);
    if (!material) return nullptr;
    material->color.col = colour;
    material->used[CHANNEL_REFLECTION] = 1;
    material->reflection.col = Vector(0.3f, 0.3f, 0.3f);
    document.InsertMaterial(material, nullptr, 0);
    return material;
  }

  // Floor, light and camera; the camera stands at cameraX, above and before
  // the grid, looking down its rows.
  void FinishScene(float cameraX) {
    AddType(OBJECT_FLOOR)->SetPosition(0.0f, -90.0f, 0.0f);
    SceneObject* light = AddType(OBJECT_LIGHT);
    light->SetPosition(500.0f, 1500.0f, -500.0f);
    static_cast<LightData*>(light->GetData())->shadowmap = SHD_HARD;
    ASSERT_EQ(Convert(), 1);
    FillRenderParams(&frame.params, settings, 1, 0, -1, 0, 0, 0, 0, 0, 0.0f, 0.0f);
    frame.params.glow = 0;
    MatrixTranslation(frame.camera, Vector(cameraX, 250.0f, -300.0f));
    frame.firstMaterial = document.GetFirstMaterial();
  }

  std::vector<uint8_t> Render(int32_t processors, RenderWorker* (*make)() = nullptr) {
    output.Clear(0, 0, 0);
    PictureWorkers workers;
    workers.processors = processors;
    workers.make = make;
    RenderParams params = frame.params;
    EXPECT_EQ(RenderPictureOn(workers, "", &params, nullptr, &output, nullptr, &frame, &stop), RENDER_FINISHED);
    return std::vector<uint8_t>(output.pixels, output.pixels + size_t(output.rowBytes) * output.height);
  }

  // Distinct colours at 5 bits a component: a picture worth comparing has
  // lit and shadowed objects and their reflections, not one flat shade.
  static int32_t CountShades(const std::vector<uint8_t>& pixels) {
    std::vector<bool> seen(1 << 15, false);
    int32_t distinct = 0;
    for (size_t p = 0; p + 2 < pixels.size(); p += 3) {
      const int32_t key = (pixels[p] >> 3) << 10 | (pixels[p + 1] >> 3) << 5 | pixels[p + 2] >> 3;
      if (!seen[size_t(key)]) seen[size_t(key)] = true, ++distinct;
    }
    return distinct;
  }

  Bitmap output;
  StopSwitch stop;
};

}  // namespace vorlan::testing
