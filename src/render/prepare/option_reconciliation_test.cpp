/*
 * Checks how the render options, lights, object bytes and material flags change when one picture
 * is reconciled. Each case builds a one-object, one-material scene whose options all start
 * switched on, changes the few inputs it is about, runs the reconciliation and reads the results
 * back from the same fixture. Lights and option changes have to be in place before that run. The
 * return value is checked apart from the options, since it tells whether secondary rays are
 * traced.
 */
#include <gtest/gtest.h>

#include "render/prepare/material_preparation.h"
#include "render/prepare/prepare_test_support.h"

namespace vorlan {
namespace {
namespace option_reconciliation_test {

using testing::PrepareScene;

// Soft and Hard shadows, reflection and transparency of all kinds, depth 6.
RenderParams GenerousParams() {
  // Everything starts on and the picture is below both size limits, so a zero found afterwards was
  // put there by the reconciliation.
  RenderParams p;
  p.width = 640;
  p.height = 480;
  p.shadowMode = 2;
  p.reflectionMode = 2;
  p.transparencyMode = 2;
  p.rayDepth = 6;
  p.glow = 1;
  p.objectMotionBlur = 1;
  p.objectBlurStrength = 1.0f;
  p.volumetricLight = 1;
  p.surfaceFlag = 1;
  return p;
}

// One used material of that flag word on one object.
struct OneMaterialScene : PrepareScene {
  explicit OneMaterialScene(int32_t flags, float visibility = 1.0f) {
    material = AddMaterial(flags);
    material->usedInRender = 1;
    RenderObject& o = AddObject(RENDER_SPHERE, visibility);
    o.layers = AddLayers({0}, material);
    o.layerCount = 1;
    params = GenerousParams();
  }
  int32_t Reconcile(int32_t panoramic = 0) {
    // Built anew on each call, because it holds raw pointers and counts that a light added after
    // construction would leave stale. The changes land in the fixture's own arrays.
    RenderSceneData scene = Scene();
    return ReconcileOptionsOf(scene, &params, panoramic);
  }
  testing::ScriptedMaterial* material;
};

TEST(ReconcileOptionsTest, MatteScenesTraceOnlyForHardShadows) {
  OneMaterialScene matte(0);
  matte.AddLight({1, 1, 1}, 1);  // soft: no hard shadows left
  EXPECT_EQ(matte.Reconcile(), 0);
  EXPECT_EQ(matte.params.rayDepth, 1);
  EXPECT_EQ(matte.params.reflectionMode, 0);
  EXPECT_EQ(matte.params.transparencyMode, 0);
  EXPECT_EQ(matte.params.shadowMode, 1);

  OneMaterialScene hard(0);
  hard.AddLight({1, 1, 1}, 2);
  // The hard shadow alone gives the 1 here: with no material flags, reflection and transparency
  // are already 0.
  EXPECT_EQ(hard.Reconcile(), 1);
  EXPECT_EQ(hard.params.shadowMode, 2);

  // A black light has nothing to cast a hard shadow with.
  OneMaterialScene black(0);
  black.AddLight({0, 0, 0}, 2);
  EXPECT_EQ(black.Reconcile(), 0);
  EXPECT_EQ(black.lights[0].shadowType, 0);
}

TEST(ReconcileOptionsTest, SoftOnlyTurnsParallelLightsHardAndThenRemovesThem) {
  OneMaterialScene s(0);
  s.params.shadowMode = 1;
  s.AddLight({1, 1, 1}, 1, 1);
  s.AddLight({1, 1, 1}, 1, 1);
  s.params.volumetricLight = 0;
  s.lights[1].volumetric = 1;
  // Each parallel light goes from type 1 to 2, which exceeds the shadow mode of 1, so it ends at
  // 0.
  EXPECT_EQ(s.Reconcile(), 0);
  EXPECT_EQ(s.lights[0].shadowType, 0);
  EXPECT_EQ(s.lights[1].shadowType, 0);
  EXPECT_EQ(s.lights[1].volumetric, 0);
  EXPECT_EQ(s.params.shadowMode, 1);
}

TEST(ReconcileOptionsTest, WhatTheMaterialsAndObjectsUseStaysOn) {
  struct Case {
    int32_t flags;
    float visibility;
    int32_t reflection, transparency, glow, rayDepth;
    uint8_t seeThrough, shadowSeeThrough;
  } cases[] = {
      {RENDER_REFLECTS, 1.0f, 2, 0, 0, 6, 0, 0},
      {RENDER_TRANSPARENT, 1.0f, 0, 2, 0, 6, 1, 1},
      {RENDER_GENLOCK, 1.0f, 0, 2, 0, 6, 0, 1},
      {RENDER_FOG, 1.0f, 0, 2, 0, 6, 1, 0},
      {RENDER_GLOWS, 1.0f, 0, 0, 1, 1, 0, 0},
      {0, 0.9f, 0, 2, 0, 6, 1, 1},  // a partly visible object needs transparency
  };
  // Genlock and fog both keep transparency on, yet each sets just one of the two object bytes.
  // Glow needs no secondary rays, so its depth falls to 1.
  for (const Case& c : cases) {
    OneMaterialScene s(c.flags, c.visibility);
    s.Reconcile();
    EXPECT_EQ(s.params.reflectionMode, c.reflection) << c.flags;
    EXPECT_EQ(s.params.transparencyMode, c.transparency) << c.flags;
    EXPECT_EQ(s.params.glow, c.glow) << c.flags;
    EXPECT_EQ(s.params.rayDepth, c.rayDepth) << c.flags;
    EXPECT_EQ(s.objects[0].seeThrough, c.seeThrough) << c.flags;
    EXPECT_EQ(s.objects[0].shadowTransparent, c.shadowSeeThrough) << c.flags;
  }
  // A material that is not used counts for nothing.
  OneMaterialScene unused(RENDER_REFLECTS);
  unused.material->usedInRender = 0;
  unused.Reconcile();
  EXPECT_EQ(unused.params.reflectionMode, 0);
}

TEST(ReconcileOptionsTest, DepthLimitsFootprintsMotionBlurAndPictureSizes) {
  OneMaterialScene deep(RENDER_REFLECTS | RENDER_GLOWS);
  deep.params.rayDepth = 80;
  deep.Reconcile();
  // Reflection stays in use, so 80 is clamped to 50 rather than dropped to 1.
  EXPECT_EQ(deep.params.rayDepth, 50);
  EXPECT_EQ(deep.params.surfaceFlag, 0);
  EXPECT_EQ(deep.params.objectMotionBlur, 0);  // nothing moves

  OneMaterialScene shallow(RENDER_REFLECTS | RENDER_FOOTPRINTS);
  shallow.params.rayDepth = 1;
  shallow.objects[0].motionBlur = 0.5f;
  shallow.Reconcile();
  // A depth of 1 switches reflection off although the material reflects.
  EXPECT_EQ(shallow.params.reflectionMode, 0);
  EXPECT_EQ(shallow.params.surfaceFlag, 1);
  EXPECT_EQ(shallow.material->renderFlags & RENDER_FOOTPRINTS, RENDER_FOOTPRINTS);
  EXPECT_EQ(shallow.params.objectMotionBlur, 1);

  struct Case {
    // The limits are inclusive and either side can break them: 4096 keeps glow but is too large
    // for blur, while 4097 loses both.
    int32_t width, height, glow, blur;
  } sizes[] = {{2048, 2048, 1, 1}, {4096, 100, 1, 0}, {4097, 100, 0, 0}, {2049, 100, 1, 0}, {100, 4100, 0, 0}};
  for (const Case& c : sizes) {
    OneMaterialScene s(RENDER_GLOWS);
    s.objects[0].motionBlur = 1.0f;
    s.params.width = c.width;
    s.params.height = c.height;
    s.Reconcile();
    EXPECT_EQ(s.params.glow, c.glow) << c.width << " x " << c.height;
    EXPECT_EQ(s.params.objectMotionBlur, c.blur) << c.width << " x " << c.height;
  }

  OneMaterialScene noFootprints(RENDER_FOOTPRINTS);
  noFootprints.params.surfaceFlag = 0;
  noFootprints.Reconcile();
  // With the switch off, the footprint bit is also taken out of the material's own flags.
  EXPECT_EQ(noFootprints.material->renderFlags, 0);
}

TEST(ReconcileOptionsTest, APanoramaTracesAndRefracts) {
  OneMaterialScene s(RENDER_TRANSPARENT);
  s.params.transparencyMode = 1;
  s.params.shadowMode = 0;
  // Mode 1 is raised to 2 and the answer is 1 whatever the modes; the planar scene below keeps
  // mode 1 and answers 0.
  EXPECT_EQ(s.Reconcile(1), 1);
  EXPECT_EQ(s.params.transparencyMode, 2);
  OneMaterialScene planar(RENDER_TRANSPARENT);
  planar.params.transparencyMode = 1;
  planar.params.shadowMode = 0;
  EXPECT_EQ(planar.Reconcile(0), 0);
  EXPECT_EQ(planar.params.transparencyMode, 1);
}

}  // namespace option_reconciliation_test
}  // namespace
}  // namespace vorlan
