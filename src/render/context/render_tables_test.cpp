// The table preparation of a render context: quick modes, plane and light
// order, focus and sampling limits, default materials.
#include <gtest/gtest.h>

#include <vector>

#include "render/context/render_context.h"
#include "render/context/render_tables.h"
#include "render/convert/render_light.h"
#include "render/convert/render_object.h"
#include "render/convert/texture_layer.h"
#include "render/materials/material_test_support.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan {
namespace {
namespace render_tables_test {

using testing::ScriptedMaterial;

// The owner pointers refer to slots, and the exchanges change what each slot holds, so this test
// checks both the order of the records and that each owner was pointed at its record's new slot.
TEST(RenderTablesTest, PlanesComeFirstAndLayerOwnersFollowTheirRecords) {
  // Kinds in conversion order; each record named by centre.x, each owned by
  // the record given (-1 none).
  const uint8_t kinds[] = {RENDER_MESH, RENDER_PLANE, RENDER_SPHERE, RENDER_PLANE, RENDER_MESH, RENDER_PLANE};
  // Covers records owning themselves (0 and 3), a mesh owned by a plane (4 by 3), a shared owner
  // and records without one.
  const int32_t owners[] = {0, -1, 0, 3, 3, -1};
  std::vector<RenderObject> objects(6);
  RenderSceneData scene;
  scene.objects = objects.data();
  scene.objectCount = 6;
  for (int32_t k = 0; k < 6; ++k) {
    objects[size_t(k)] = RenderObject{};
    objects[size_t(k)].kind = kinds[k];
    objects[size_t(k)].centre.x = float(k);
    // The vector is not resized after this, so the addresses stay within the table that
    // SortPlanesFirst measures against.
    objects[size_t(k)].layerOwner = owners[k] >= 0 ? &objects[size_t(owners[k])] : nullptr;
  }
  SortPlanesFirst(&scene);
  std::vector<int32_t> order;
  for (const RenderObject& o : objects) order.push_back(int32_t(o.centre.x));
  // Slots 0 and 5 are exchanged first, then 2 and 3. A stable sort would have given 1, 3, 5, 0, 2,
  // 4.
  EXPECT_EQ(order, (std::vector<int32_t>{5, 1, 3, 2, 4, 0})) << "exchanged, not stably sorted";
  for (const RenderObject& o : objects) {
    const int32_t k = int32_t(o.centre.x);
    if (owners[k] < 0) {
      EXPECT_EQ(o.layerOwner, nullptr) << k;
    } else {
      ASSERT_NE(o.layerOwner, nullptr) << k;
      // The owner is identified by the number it carries, not by its slot: record 4 sits in slot 4
      // and must point at slot 2, where record 3 now is.
      EXPECT_EQ(int32_t(o.layerOwner->centre.x), owners[k]) << k;
    }
  }

  // A scene without a table must pass through untouched.
  RenderSceneData empty;
  SortPlanesFirst(&empty);
  EXPECT_EQ(empty.objects, nullptr);
}

// Each case gives the lights in input order with the expected size and start of the ranges. The
// loop then checks the group of each light by its index, without fixing the order inside a group.
TEST(RenderTablesTest, LightsFallIntoThreeGroups) {
  struct Light {
    Vector colour;
    uint8_t visibleMode;
  };
  const Vector white(1, 1, 1), dark;
  // In the mixed case four lights are white, two of them without visible light. The visible range
  // therefore starts at 2 and holds 6 - 2 = 4 lights, the two dark ones included.
  const struct {
    const char* name;
    std::vector<Light> lights;
    int32_t illuminating;
    int32_t firstVisible;  // -1 none
    int32_t visible;
  } cases[] = {
      {"mixed", {{dark, 1}, {white, 2}, {white, 0}, {white, 0}, {dark, 4}, {white, 3}}, 4, 2, 4},
      {"visible only", {{dark, 1}, {dark, 2}, {dark, 3}}, 0, 0, 3},
      {"illuminating only", {{white, 0}, {white, 0}}, 2, -1, 0},
      {"one negative zero colour", {{Vector(-0.0f, 0, 0), 1}, {Vector(0, 0, 1e-30f), 0}}, 1, 1, 1},
      {"none", {}, 0, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RenderLight> lights(c.lights.size());
    for (size_t k = 0; k < lights.size(); ++k) {
      lights[k] = RenderLight{};
      lights[k].colour = c.lights[k].colour;
      lights[k].visibleMode = c.lights[k].visibleMode;
      lights[k].rate = float(k);
    }
    RenderSceneData scene;
    // The empty case passes a null table, so both range starts must come back null.
    scene.lights = lights.empty() ? nullptr : lights.data();
    scene.lightCount = int32_t(lights.size());
    PartitionLights(&scene);
    EXPECT_EQ(scene.illuminatingCount, c.illuminating);
    EXPECT_EQ(scene.firstIlluminating, c.illuminating > 0 ? lights.data() : nullptr);
    EXPECT_EQ(scene.visibleCount, c.visible);
    EXPECT_EQ(scene.firstVisible, c.firstVisible >= 0 ? lights.data() + c.firstVisible : nullptr);
    // Without a visible range, all illuminating lights are plain, so the boundary falls at the end
    // of their group.
    const int32_t plain = c.firstVisible >= 0 ? c.firstVisible : c.illuminating;
    for (size_t k = 0; k < lights.size(); ++k) {
      const bool lit = lights[k].colour.x != 0.0f || lights[k].colour.y != 0.0f || lights[k].colour.z != 0.0f;
      // Checks both directions at once: lit lights lie before the boundary and dark ones at or
      // after it.
      EXPECT_EQ(lit, int32_t(k) < c.illuminating) << k;
      // Dark lights are left out because they belong to the visible range whatever their mode.
      if (lit) {
        EXPECT_EQ(lights[k].visibleMode != 0, int32_t(k) >= plain) << k;
      }
    }
  }
}

TEST(RenderTablesTest, FocusAndSamplingStayWithinBounds) {
  // Each size limit needs both sides above it: 3000 by 1000 falls back to the general limit of 10,
  // and 5000 by 4096 gets 8 because 4096 is not above 4096. Antialiasing 0 forces one sample, and
  // mode 4 drops to 3 only when fields are on.
  const struct {
    int32_t width, height, oversampling, antialiasing, fields;
    int32_t wantOversampling, wantAntialiasing;
  } cases[] = {
      {5000, 5000, 16, 1, 0, 4, 1},  {3000, 3000, 16, 1, 0, 8, 1}, {3000, 1000, 16, 1, 0, 10, 1},
      {640, 480, 16, 0, 0, 1, 0},    {640, 480, 3, 4, 1, 3, 3},    {640, 480, 3, 4, 0, 3, 4},
      {5000, 4096, 16, 2, 0, 8, 2},
  };
  for (const auto& c : cases) {
    // Writes the size as one number, so 5000 by 4096 shows as 500004096.
    SCOPED_TRACE(c.width * 100000 + c.height);
    RenderSceneData scene;
    RenderParams p;
    p.width = c.width;
    p.height = c.height;
    p.oversampling = c.oversampling;
    p.antialiasing = c.antialiasing;
    p.fields = c.fields;
    ClampFocusAndSampling(&scene, &p);
    EXPECT_EQ(p.oversampling, c.wantOversampling);
    EXPECT_EQ(p.antialiasing, c.wantAntialiasing);
  }
  RenderSceneData scene;
  scene.frontFocus = 100.0f;
  scene.sharpFocus = 100.0f;
  // The rear distance starts in front of the sharp one, so it has to be moved as well.
  scene.rearFocus = 50.0f;
  RenderParams p;
  ClampFocusAndSampling(&scene, &p);
  EXPECT_FLOAT_EQ(scene.sharpFocus, 100.001f);
  // Measured from the corrected sharp distance of 100.001, not from the front one.
  EXPECT_FLOAT_EQ(scene.rearFocus, 100.002f);
}

TEST(RenderTablesTest, SurfaceModesRenderWithoutTheRaytracersExtras) {
  // Mode 1 gives antialiasing 4 with light on, mode 2 needs noLight for the same value, and mode 2
  // with light gives 2.
  const struct {
    int32_t mode, noLight, antialiasing;
  } cases[] = {{1, 0, 4}, {2, 1, 4}, {2, 0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode * 10 + c.noLight);
    RenderParams p;
    p.surfaceMode = c.mode;
    p.noLight = c.noLight;
    p.oversampling = 8;
    // Each switch starts at 1, so a zero afterwards can only come from the call.
    p.reflectionMode = p.transparencyMode = p.textures = p.lensEffects = p.glow = 1;
    p.objectMotionBlur = p.depthOfField = p.fields = 1;
    p.rayDepth = 6;
    ApplyPreviewQuality(&p);
    EXPECT_EQ(p.antialiasing, c.antialiasing);
    EXPECT_EQ(p.oversampling, 4);
    EXPECT_EQ(p.rayDepth, 1);
    for (int32_t off : {p.reflectionMode, p.transparencyMode, p.textures, p.lensEffects, p.glow, p.objectMotionBlur,
                        p.depthOfField, p.fields}) {
      EXPECT_EQ(off, 0);
    }
  }
  // Relies on surfaceMode being 0 in fresh parameters, where the function returns before it
  // writes.
  RenderParams raytracer;
  raytracer.rayDepth = 6;
  raytracer.textures = 1;
  ApplyPreviewQuality(&raytracer);
  EXPECT_EQ(raytracer.rayDepth, 6);
  EXPECT_EQ(raytracer.textures, 1);
}

// The three layers take the three paths: no material, a material with VOL_SURFACE and one without
// it.
TEST(RenderTablesTest, LayersGetTheDefaultMaterialOrLoseTheirProjection) {
  ScriptedMaterial projecting(VOL_SURFACE | VOL_COLOR), plain(VOL_COLOR);
  DefaultMaterial fallback;
  TextureLayer layers[3] = {};
  layers[1].material = &projecting;
  layers[2].material = &plain;
  // All layers start with a projection, so both keeping it and losing it can be seen.
  for (TextureLayer& l : layers) l.projection = PROJECTION_CUBIC;
  // On the second visit layer 0 already holds the fallback and goes through as an ordinary layer.
  for (int32_t visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    AssignDefaultMaterial(layers, 3, &fallback);
    EXPECT_EQ(layers[0].material, &fallback);
    EXPECT_EQ(layers[0].projection, kProjectionNone) << "the default material projects no texture";
    EXPECT_EQ(layers[1].material, &projecting);
    EXPECT_EQ(layers[1].projection, PROJECTION_CUBIC);
    EXPECT_EQ(layers[2].material, &plain);
    EXPECT_EQ(layers[2].projection, kProjectionNone);
  }
}

// Across the layer arrays of many records a material is asked for its flags
// once for each run of layers that share it, with the same results.
TEST(RenderTablesTest, TheMemoAsksEachRunsMaterialOnce) {
  // Counts the calls and passes the base class's answer on, so the results are those of a plain
  // ScriptedMaterial.
  struct Counted : ScriptedMaterial {
    using ScriptedMaterial::ScriptedMaterial;
    int32_t GetRenderFlags() override {
      ++asked;
      return ScriptedMaterial::GetRenderFlags();
    }
    int32_t asked = 0;
  };
  Counted projecting(VOL_SURFACE | VOL_COLOR), plain(VOL_COLOR);
  DefaultMaterial fallback;
  TextureLayer layers[6] = {};
  // The run of plain is cut by the two calls below, between layers 2 and 3, and projecting returns
  // after it as a run of its own.
  RenderMaterial* materials[6] = {&projecting, &projecting, &plain, &plain, &projecting, nullptr};
  for (int32_t k = 0; k < 6; ++k) {
    layers[k].material = materials[k];
    layers[k].projection = PROJECTION_CUBIC;
  }
  ProjectingMaterialMemo memo;
  AssignDefaultMaterial(layers, 3, &fallback, &memo);
  // Reusing the memo matters at layer 3: it still holds plain from layer 2, so the material is not
  // asked again.
  AssignDefaultMaterial(layers + 3, 3, &fallback, &memo);
  const int32_t expected[6] = {PROJECTION_CUBIC, PROJECTION_CUBIC, kProjectionNone,
                               kProjectionNone,  PROJECTION_CUBIC, kProjectionNone};
  for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(layers[k].projection, expected[k]) << "layer " << k;
  EXPECT_EQ(layers[5].material, &fallback);
  // Asked at layer 0 and again at layer 4, because the memo remembers only the last material.
  EXPECT_EQ(projecting.asked, 2);
  EXPECT_EQ(plain.asked, 1);
}

// Runs the whole preparation through a RenderContext twice, the second time with a higher
// threshold and without fog. The context points at the local arrays, so its changes are read from
// them directly.
TEST(RenderTablesTest, PrepareTablesWorksOnTheContextsOwnCopies) {
  TextureLayer objectLayers[1] = {}, lightLayers[1] = {}, skyLayers[1] = {};
  std::vector<RenderObject> objects(2);
  objects[0] = RenderObject{};
  objects[0].kind = RENDER_MESH;
  objects[0].layers = objectLayers;
  objects[0].layerCount = 1;
  objects[1] = RenderObject{};
  objects[1].kind = RENDER_PLANE;
  std::vector<RenderLight> lights(1);
  lights[0] = RenderLight{};
  lights[0].colour = Vector(1, 1, 1);
  lights[0].layers = lightLayers;
  lights[0].layerCount = 1;
  RenderObject sky{}, background{}, foreground{};
  sky.layers = skyLayers;
  sky.layerCount = 1;

  RenderContext context;
  context.scene.objects = objects.data();
  context.scene.objectCount = 2;
  context.scene.lights = lights.data();
  context.scene.lightCount = 1;
  context.scene.sky = &sky;
  context.scene.background = &background;
  context.scene.foreground = &foreground;
  context.scene.fogOn = 1;
  context.scene.time.Set(3, 2);
  context.params.threshold = 0.001f;
  context.params.antialiasing = 1;
  // Must come through as 3; with antialiasing at 0 instead of 1, ClampFocusAndSampling would make
  // it 1.
  context.params.oversampling = 3;
  context.PrepareTables();

  EXPECT_EQ(objects[0].kind, RENDER_PLANE);
  EXPECT_EQ(context.scene.illuminatingCount, 1);
  // The mesh has moved behind the plane by now, but its layer array stays where it was, so it can
  // be checked without looking for the record.
  EXPECT_EQ(objectLayers[0].material, &context.defaultMaterial);
  EXPECT_EQ(lightLayers[0].material, &context.defaultMaterial);
  EXPECT_EQ(skyLayers[0].material, &context.defaultMaterial);
  // A threshold of 0.001 is raised to 0.003, while the 0.25 of the second run stays.
  EXPECT_FLOAT_EQ(context.params.threshold, 0.003f);
  EXPECT_EQ(context.scene.sky, nullptr) << "fog hides the sky";
  EXPECT_EQ(context.scene.background, nullptr);
  EXPECT_EQ(context.scene.foreground, &foreground);
  // The time was set as 3 over 2, hence 1.5 seconds.
  EXPECT_FLOAT_EQ(context.scene.timeSeconds, 1.5f);
  EXPECT_EQ(context.params.oversampling, 3);

  context.params.threshold = 0.25f;
  context.scene.fogOn = 0;
  // The first run cleared this pointer, so it has to be set again before the sky can be seen to
  // survive without fog.
  context.scene.sky = &sky;
  context.PrepareTables();
  EXPECT_FLOAT_EQ(context.params.threshold, 0.25f);
  EXPECT_EQ(context.scene.sky, &sky);
}

}  // namespace render_tables_test
}  // namespace
}  // namespace vorlan
