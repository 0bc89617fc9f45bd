// Render lights, lens lights and the environment of a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "objects/enviroment_object.h"
#include "objects/light_object.h"
#include "alloc_failure.h"
#include "platform/os/memory.h"
#include "render/convert/conversion_stages.h"
#include "render/convert/convert_test_support.h"
#include "render/convert/render_light.h"
#include "render/convert/texture_layer.h"
#include "render/render_log_record.h"
#include "render/render_test_support.h"
#include "scene/builtin_type_table.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan {
namespace {
namespace light_conversion_test {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The memory tag of light objects, used to see whether the temporary sun is still allocated.
constexpr int32_t kLightTag = BuiltinMemoryTag<TYPE_OBJECT, OBJECT_LIGHT>();

class LightConversionTest : public testing::ConvertFixture {
 protected:
  // The pointer leads into the light object itself, so it is of no use once the document's
  // contents are freed.
  LightData* AddLight(SceneObject* parent = nullptr) {
    return &static_cast<LightObject*>(AddType(OBJECT_LIGHT, parent, "Light"))->data;
  }
  EnviromentInfo* AddEnvironment() {
    // The object is remembered as well, because visibility and display tags belong to it and not
    // to its info.
    environment = static_cast<EnviromentObject*>(AddType(OBJECT_ENVIROMENT, nullptr, "Environment"));
    return &environment->info;
  }
  // Converts and checks that every counted record was filled.
  int32_t ConvertLights() {
    const int32_t result = frame.ConvertLights();
    // Also holds for failed runs: the totals are cut back to the indices, or both are zero when
    // the tables could not be allocated.
    EXPECT_EQ(frame.lightIndex, frame.lightCount);
    EXPECT_EQ(frame.lensIndex, frame.lensLightCount);
    return result;
  }

  EnviromentObject* environment = nullptr;
};

TEST_F(LightConversionTest, LightsAreTakenByWhatTheyShow) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*change)(LightData*);
    int32_t renderLights;
    int32_t lensLights;
  } cases[] = {
      {"default light", [](LightData*) {}, 1, 0},
      {"no radiation, lens glow only",
       [](LightData* d) {
         // With nolight set the light does not illuminate, yet its glow still earns a lens record.
         d->nolight = 1;
         d->glow_preset = 1;
       },
       0, 1},
      {"no radiation, no lens preset", [](LightData* d) { d->nolight = 1; }, 0, 0},
      {"reflex preset on a lit light", [](LightData* d) { d->reflex_preset = 2; }, 1, 1},
      {"glow preset without glow strength",
       [](LightData* d) {
         d->glow_preset = 1;
         d->glow_strength = 0.0f;
       },
       1, 0},
      {"dark light with a lens preset",
       [](LightData* d) {
         // Here nolight is not set, so strength 0 removes the lens record along with the render
         // record.
         d->strength = 0.0f;
         d->glow_preset = 1;
       },
       0, 0},
      {"visible light at strength 0",
       [](LightData* d) {
         d->strength = 0.0f;
         d->decay = VISIBLE_LIGHT_CONSTANT;
       },
       0, 0},
      {"visible light at strength 0 with dust",
       [](LightData* d) {
         d->strength = 0.0f;
         d->decay = VISIBLE_LIGHT_CONSTANT;
         // Differs from the case before only in the dust, which alone brings the render record
         // back.
         d->dust = 0.2f;
       },
       1, 0},
      {"visible light of a negative colour",
       [](LightData* d) {
         // Leaves the visible volume as the only possible reason for a record, and the negative
         // red then rules that out too.
         d->nolight = 1;
         d->decay = VISIBLE_LIGHT_Z_DECREASING;
         d->color = Vector(-1, 1, 1);
       },
       0, 0},
      {"visible light only",
       [](LightData* d) {
         d->nolight = 1;
         d->decay = VISIBLE_LIGHT_XYZ_DECREASING;
       },
       1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the scene so that each case counts exactly one light.
    document.FreeContents();
    c.change(AddLight());
    ASSERT_EQ(ConvertLights(), 1);
    EXPECT_EQ(frame.lightCount, c.renderLights);
    EXPECT_EQ(frame.lensLightCount, c.lensLights);
  }
}

TEST_F(LightConversionTest, HiddenLightsGiveNothingAndChildrenInheritTheDisplay) {
  AddDisplayTag(AddType(OBJECT_LIGHT), 1);
  SceneObject* faded = AddType(OBJECT_LIGHT);
  static_cast<LightObject*>(faded)->data.glow_preset = 1;
  // The glow preset would give a lens record, so the expected lens total of 0 shows that
  // visibility is tested first.
  faded->visibility = 0.0f;
  SceneObject* group = AddType(OBJECT_FLOOR);
  // The group is hidden. Its first child takes over that state, while the second overrides it with
  // a display tag of 0, which leaves one of the four lights.
  AddDisplayTag(group, 1);
  AddType(OBJECT_LIGHT, group);
  AddDisplayTag(AddType(OBJECT_LIGHT, group), 0);
  ASSERT_EQ(ConvertLights(), 1);
  EXPECT_EQ(frame.lightCount, 1) << "only the child with a display tag of its own";
  EXPECT_EQ(frame.lensLightCount, 0);
}

TEST_F(LightConversionTest, RecordsCarryTheLightValuesOnOrthonormalAxes) {
  SceneObject* parent = AddType(OBJECT_FLOOR);
  parent->SetPosition(100, 0, 0);
  parent->SetScale(2, 2, 2);
  LightData* d = AddLight(parent);
  SceneObject* light = parent->GetDown();
  light->SetPosition(0, 10, 0);
  light->SetRotation(0.5f, 0.3f, 0.0f);
  // The uneven scale, on top of the parent's factor of 2, must vanish from the axes of the record.
  light->SetScale(3, 1, 5);
  d->color = Vector(1.0f, 0.5f, 0.25f);
  d->strength = 2.0f;
  d->brightness = 0.5f;
  d->decay = VISIBLE_LIGHT_XY_DECREASING;
  d->spot = 1;
  d->shadowmap = SHD_SOFT;
  d->mapsize = 3;
  d->rad = Vector(10, 20, 30);
  d->reflex_preset = 2;
  d->use_light_parameters = 0;
  ASSERT_EQ(ConvertLights(), 1);
  ASSERT_EQ(frame.lightCount, 1);
  const RenderLight& r = frame.lights[0];
  // Green 0.5 times strength 2.
  EXPECT_FLOAT_EQ(r.colour.y, 1.0f);
  // The visible colour also takes the brightness: 1.0 * 2 * 0.5 = 1.0 for red and 0.25 * 2 * 0.5 =
  // 0.25 for blue.
  EXPECT_FLOAT_EQ(r.visibleColour.x, 1.0f);
  EXPECT_FLOAT_EQ(r.visibleColour.z, 0.25f);
  EXPECT_EQ(r.visibleMode, VISIBLE_LIGHT_XY_DECREASING);
  EXPECT_FLOAT_EQ(r.visibleRadii.z, 30.0f);
  EXPECT_EQ(r.spot, 1);
  EXPECT_EQ(r.shadowType, SHD_SOFT);
  EXPECT_EQ(r.mapSize, 3);
  EXPECT_EQ(r.sceneLight, 1);

  Matrix global;
  light->GetGlobalMatrix(global);
  // Position still follows the parent's scale, although the axes do not.
  EXPECT_NEAR(r.matrix.offset.y, global.offset.y, 1e-4f);
  EXPECT_NEAR(r.matrix.offset.x, 100.0f, 1e-4f);
  const Vector axes[3] = {r.matrix.v1, r.matrix.v2, r.matrix.v3};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(Vector::Length(axes[i]), 1.0f, 1e-6f);
    // Tests each pair of axes once for a right angle.
    for (int32_t k = i + 1; k < 3; ++k) EXPECT_NEAR(VectorDot(axes[i], axes[k]), 0.0f, 1e-6f);
  }
  Vector direction;
  // The global axis carries the scale, so it is normalized before the comparison.
  Vector::Normalized(direction, global.v3);
  EXPECT_NEAR(VectorDot(direction, r.matrix.v3), 1.0f, 1e-6f) << "the light keeps its direction";

  ASSERT_EQ(frame.lensLightCount, 1);
  const LensLight& lens = frame.lensLights[0];
  // The light's own colour and strength would also give 1.0 for green, but only because 0.5 * 2
  // happens to match white.
  EXPECT_FLOAT_EQ(lens.colour.y, 1.0f) << "white without the light's parameters";
  EXPECT_EQ(lens.useLightParameters, 0);
  EXPECT_EQ(lens.elementCount, 14) << "the default reflexes";
  EXPECT_EQ(lens.glowCount, 0);
}

TEST_F(LightConversionTest, EnvironmentGivesAmbientAndFogScaledByItsVisibility) {
  EnviromentInfo* info = AddEnvironment();
  info->diffuse_strength = 0.4f;
  info->fog_active = 1;
  info->fog_color = Vector(0.5f, 0.5f, 1.0f);
  info->fog_strength = 0.5f;
  environment->visibility = 0.5f;
  ASSERT_EQ(ConvertLights(), 1);
  EXPECT_FLOAT_EQ(frame.ambient.x, 0.2f);
  EXPECT_FLOAT_EQ(frame.ambient.z, 0.2f);
  // The default distance of 10000 is divided by 0.5 + 0.001.
  EXPECT_FLOAT_EQ(frame.fogDistance, 10000.0f / 0.501f);
  // Blue is 1.0 * 0.5 from the fog strength. Visibility does not scale the fog colour, or this
  // would be 0.25.
  EXPECT_FLOAT_EQ(frame.fogColour.z, 0.5f);
  EXPECT_EQ(frame.fogOn, 1);

  // Hidden in renders: the default values, still scaled by its visibility.
  AddDisplayTag(environment, 1);
  // A changed distance on the hidden environment must have no effect, so the expected fog distance
  // below still starts from 10000.
  info->distance = 500.0f;
  ASSERT_EQ(ConvertLights(), 1);
  EXPECT_FLOAT_EQ(frame.ambient.x, 0.0f);
  EXPECT_EQ(frame.fogOn, 0);
  EXPECT_FLOAT_EQ(frame.fogDistance, 10000.0f / 0.501f);

  // Without an environment object nothing is scaled.
  document.FreeContents();
  ASSERT_EQ(ConvertLights(), 1);
  // The exact default, without even the 0.001 in the divisor.
  EXPECT_FLOAT_EQ(frame.fogDistance, 10000.0f);
  EXPECT_FLOAT_EQ(frame.fogColour.x, 1.0f);
}

TEST_F(LightConversionTest, TheSunAddsOneLightAndIsAlwaysFreed) {
  AddLight();
  AddEnvironment()->sun_active = 1;
  // Taken after the lamp was added, so an equal block count afterwards means the sun's block has
  // been released.
  const MemUsage before = MemGetTagUsage(kLightTag);
  ASSERT_EQ(ConvertLights(), 1);
  ASSERT_EQ(frame.lightCount, 2);
  // The document's lamp comes first in the table and the sun after it.
  EXPECT_EQ(frame.lights[0].sceneLight, 1);
  EXPECT_EQ(frame.lights[1].sceneLight, 0);
  EXPECT_EQ(frame.lights[1].parallel, 1);
  EXPECT_EQ(frame.lensLightCount, 0);
  EXPECT_EQ(MemGetTagUsage(kLightTag).blocks, before.blocks);

  // Every allocation in turn fails: no crash, and the sun is gone each time. A
  // sun that cannot be made leaves the frame with the lamp alone.
  const test::FailureRuns runs = test::FailEachAllocation(
      [&] { return ConvertLights(); },
      [&](int32_t n, int32_t result) {
        EXPECT_EQ(MemGetTagUsage(kLightTag).blocks, before.blocks) << n;
        // Only a run with both lights counts as complete; the other results come from runs in
        // which some allocation failed.
        if (result == 1 && frame.lightCount == 2) return true;
        if (result == 1) {
          EXPECT_EQ(frame.lightCount, 1) << n;
          // The first half of the condition keeps an empty table from being read when the check
          // above has already failed.
          EXPECT_TRUE(frame.lightCount < 1 || frame.lights[0].sceneLight == 1) << n;
        } else {
          EXPECT_EQ(result, 0) << n;
        }
        return false;
      });
  EXPECT_TRUE(runs.succeeded);
  // Makes sure that at least one failure was really provoked.
  EXPECT_GE(runs.failed, 1);
  EXPECT_EQ(frame.lightCount, 2);
}

TEST_F(LightConversionTest, BadValuesAreCopiedWithoutHarm) {
  LightData* d = AddLight();
  // The NaN must come through as NaN, and 1e30 * 1e38 exceeds the float range and becomes
  // infinity.
  d->color = Vector(kNaN, 1e30f, -1e30f);
  d->strength = 1e38f;
  d->angle = kNaN;
  d->glow_preset = 5;
  d->reflex_preset = 3;
  // Far more than the record stores; the count is cut to 40.
  d->reflex_count = 1000;
  for (LensGlow& disc : d->glows) disc.type = 0;
  for (LensBeam& beam : d->beams) beam.type = 0;
  d->beams[0].type = 1;
  d->beams[0].beams = 999;
  // Neither this disc type nor the ring type below has a sprite of its own, yet each still takes
  // an element.
  d->glows[0].type = 9;
  d->ring_type = 7;
  SceneObject* light = document.GetFirstObject();
  // A zero scale leaves axes without a direction, which leads to the identity fallback in
  // OrthonormalizeAxes.
  light->SetScale(0, 0, 0);
  TextureTagData* tag = light->AddTextureTag();
  ASSERT_NE(tag, nullptr);
  tag->rotationMatrix.v1 = Vector(kNaN, kNaN, kNaN);
  tag->len_x = kNaN;
  tag->projection = -4;

  ASSERT_EQ(ConvertLights(), 1);
  ASSERT_EQ(frame.lightCount, 1);
  const RenderLight& r = frame.lights[0];
  EXPECT_TRUE(std::isnan(r.colour.x));
  EXPECT_TRUE(std::isinf(r.colour.y));
  EXPECT_FLOAT_EQ(r.matrix.v1.x, 1.0f) << "a zero scale gives the identity axes";
  ASSERT_EQ(r.layerCount, 1);
  // The out-of-range projection of -4 ends up as the spherical one.
  EXPECT_EQ(r.layers[0].projection, PROJECTION_SPHERICAL);
  ASSERT_EQ(frame.lensLightCount, 1);
  const LensLight& lens = frame.lensLights[0];
  ASSERT_EQ(lens.glowCount, 1);
  EXPECT_EQ(lens.glows[0].beamCount, 999);
  EXPECT_EQ(lens.elementCount, 40 + 1 + 1) << "forty reflexes, the disc of type 9 and the ring";
  // The glow elements follow the reflexes, so the disc sits at index 40 and the ring at 41.
  EXPECT_EQ(lens.elements[40].kind, 0);
  EXPECT_EQ(lens.elements[41].kind, 0);
}

TEST_F(LightConversionTest, FramesConvertTheirLightsThroughTheStageTable) {
  // Static, because the stage below is a lambda without captures and has no other way to hand its
  // values back.
  static int32_t lightsSeen = -1;
  static float ambientSeen = -1.0f;
  testing::StagesScope scope(RenderStageFunctions{
      .renderPicture = [](const char*, RenderParams*, DialogWindow*, Bitmap*, RenderProgress*, RenderFrame* f,
                          Thread*) {
        // The picture stage sees the frame after conversion, so reading here shows that the light
        // stage ran first.
        lightsSeen = f->lightCount;
        ambientSeen = f->ambient.y;
        return int32_t(RENDER_FINISHED);
      },
  });
  RegisterConversionStages();
  AddLight();
  AddLight()->decay = VISIBLE_LIGHT_CONSTANT;
  AddEnvironment()->diffuse_strength = 0.25f;
  RenderFrame renderFrame;
  EXPECT_EQ(renderFrame.Render(&document, nullptr, settings, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 1, 0,
                               -1, -1, -1, -1, -1, -1, 0.0f, 0.0f),
            RENDER_FINISHED);
  // The second light also shows a visible volume, but illuminating and showing share one record,
  // so the total is 2 and not 3.
  EXPECT_EQ(lightsSeen, 2);
  EXPECT_FLOAT_EQ(ambientSeen, 0.25f);
}

}  // namespace light_conversion_test
}  // namespace
}  // namespace vorlan
