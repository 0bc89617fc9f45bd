/*
 * Checks the hook table from the caller's side: what unset hooks answer, and that setting one hook
 * changes neither the others nor its own default. The table is shared by the whole process, so
 * each test depends on a reset having cleared it.
 */
#include "materials/shading/render_services.h"

#include <gtest/gtest.h>

#include "materials/shading/preview_scene_description.h"
#include "materials/shading/shading_record.h"
#include "materials/standard_material.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace render_services_test {

using test::ExpectVectorNear;

void RedLight(ShadingRecord*, Vector* color, const Vector*, int32_t) { *color = Vector(1, 0, 0); }

TEST(RenderServices, DefaultsAnswerLikeARecordWithoutLighting) {
  ResetRenderServices();
  const RenderServices& s = GetRenderServices();
  // The outputs start at 5, so a default that wrote nothing would fail the checks.
  ShadingRecord record;
  Vector diffuse(5, 5, 5), specular(5, 5, 5), light, point;
  s.ComputeIllumination.Call(&record, &diffuse, &specular, 8.0f);
  ExpectVectorNear(diffuse, 1, 1, 1);
  ExpectVectorNear(specular, 0, 0, 0);
  diffuse = specular = Vector(5, 5, 5);
  s.ComputeIlluminationAt.Call(&record, &diffuse, &specular, 8.0f, &point, &point, &point, &point, 1);
  ExpectVectorNear(diffuse, 1, 1, 1);
  ExpectVectorNear(specular, 0, 0, 0);
  s.ComputeLightAt.Call(&record, &light, &point, 1);
  ExpectVectorNear(light, 1, 1, 1);
  EXPECT_EQ(s.TessellateSphere.Call(nullptr, 0, 0, 0, 100, 60), 0);
  PreviewSceneDescription scene;
  EXPECT_EQ(s.RenderPreviewDescription.Call(&scene, nullptr, nullptr), 0);

  // A material shading without a renderer gets white light, not a crash.
  StandardMaterial material;
  material.color.col = Vector(0.2f, 0.4f, 0.6f);
  record.lighting = 1;
  record.ambient = Vector(0.5f, 0.5f, 0.5f);
  material.Shade(&record);
  // White diffuse light 1 plus ambient 0.5 scales the colour by 1.5: 0.2 becomes 0.3, 0.4 becomes
  // 0.6 and 0.6 becomes 0.9.
  ExpectVectorNear(record.color, 0.3f, 0.6f, 0.9f);
}

TEST(RenderServices, SettingOneHookLeavesTheOthersAlone) {
  // Set answers the function installed before; a built-in default counts as none, hence null.
  EXPECT_EQ(GetRenderServices().ComputeLightAt.Set(&RedLight), nullptr);
  ShadingRecord record;
  Vector light, point, diffuse, specular;
  GetRenderServices().ComputeLightAt.Call(&record, &light, &point, 0);
  ExpectVectorNear(light, 1, 0, 0);
  GetRenderServices().ComputeIllumination.Call(&record, &diffuse, &specular, 0.0f);
  ExpectVectorNear(diffuse, 1, 1, 1);  // left as it was
  // Also keeps RedLight from leaking into later tests.
  ResetRenderServices();
  GetRenderServices().ComputeLightAt.Call(&record, &light, &point, 0);
  ExpectVectorNear(light, 1, 1, 1);
}

}  // namespace render_services_test
}  // namespace
}  // namespace vorlan
