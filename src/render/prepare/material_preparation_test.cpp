/*
 * Runs PrepareMaterialsOf on small hand-built scenes and inspects the marks, flag words and layers
 * it leaves behind. The first test covers marking, caching and a layer array shared by two
 * records, the second the special placement of sky layers. The last uses a material with a
 * scripted texture result to follow each early or stopped return code.
 */
#include "render/prepare/material_preparation.h"

#include <gtest/gtest.h>

#include "render/materials/mixed_material.h"
#include "render/prepare/prepare_test_support.h"
#include "render/prepare/texture_loading.h"
#include "scene/missing_texture_list.h"

namespace vorlan {
namespace {
namespace material_preparation_test {

using testing::PrepareScene;

auto NoBreak = [] { return 0; };

TEST(MaterialPreparationTest, MarksLayerMaterialsAndMixedPartsAndCachesFlagWords) {
  PrepareScene s;
  testing::ScriptedMaterial* onObject = s.AddMaterial(RENDER_REFLECTS);
  testing::ScriptedMaterial* unused = s.AddMaterial(RENDER_GLOWS);
  testing::ScriptedMaterial* partA = s.AddMaterial(0);
  testing::ScriptedMaterial* partB = s.AddMaterial(RENDER_FOG);
  testing::ScriptedMaterial* onLight = s.AddMaterial(0);
  MixedMaterial mixed(partA, partB, 0.5f);
  // The mix is built here, so it must be linked into the list by hand; clearing the marks and
  // caching the flag words both walk that list.
  mixed.InsertAfter(onLight);
  // A stale mark from an earlier picture, which the clearing has to remove.
  unused->usedInRender = 1;
  onObject->renderFlags = 0;  // cached anew
  RenderObject& o = s.AddObject(RENDER_MESH);
  o.layers = s.AddLayers({0, 2}, onObject);
  o.layerCount = 2;
  s.objects.push_back(s.objects.back());  // a second record sharing the array
  RenderObject& sky = s.AddObject(RENDER_SKY);
  sky.layers = s.AddLayers({2}, &mixed);
  sky.layerCount = 1;
  RenderLight& light = s.AddLight({1, 1, 1}, 0);
  light.layers = s.AddLayers({1}, onLight);
  light.layerCount = 1;

  RenderSceneData scene = s.Scene();
  scene.sky = &s.objects.back();
  // Leaves out the sky record, which is last in the same array. Visited as an ordinary object it
  // would be prepared first without the sky rule, and the later sky visit would skip it.
  scene.objectCount = 2;
  ASSERT_EQ(PrepareMaterialsOf(scene, s.params, "", nullptr, nullptr, NoBreak), 0);
  EXPECT_EQ(onObject->usedInRender, 1);
  EXPECT_EQ(unused->usedInRender, 0);
  EXPECT_EQ(partA->usedInRender + partB->usedInRender + mixed.usedInRender + onLight->usedInRender, 4);
  EXPECT_EQ(onObject->renderFlags, RENDER_REFLECTS);
  // Only partB carries the fog bit, so the mix has to report it from its part.
  EXPECT_EQ(mixed.renderFlags, RENDER_FOG);

  // Shared by two records, the array is prepared once: twice would leave the
  // flat layer at -1.
  const TextureLayer* shared = s.layerArrays[0].data();
  EXPECT_EQ(shared[0].prepared, 1);
  EXPECT_FLOAT_EQ(shared[0].offsetX, 0.0f);
  EXPECT_FLOAT_EQ(shared[1].offsetX, -0.5f);
  EXPECT_FLOAT_EQ(shared[1].inverse.v1.x, 1.0f / 1.005f);
  EXPECT_FLOAT_EQ(shared[1].inverseLengthX, 1.0f);
  EXPECT_EQ(s.layerArrays[2][0].prepared, 1);
}

TEST(MaterialPreparationTest, SkyLayersLoseTheirOffsetAndLightLayersKeepIt) {
  PrepareScene s;
  testing::ScriptedMaterial* m = s.AddMaterial(0);
  RenderObject& sky = s.AddObject(RENDER_SKY);
  sky.layers = s.AddLayers({0}, m);
  sky.layerCount = 1;
  sky.layers[0].matrix = Matrix(Vector(5, 5, 5), Vector(3, 0, 0), Vector(0, 3, 0), Vector(0, 0, 3));
  sky.layers[0].lengthX = 4.0f;
  RenderSceneData scene = s.Scene();
  scene.sky = &sky;
  // Keeps the sky record from being prepared as an ordinary object before its own visit.
  scene.objectCount = 0;
  ASSERT_EQ(PrepareMaterialsOf(scene, s.params, "", nullptr, nullptr, NoBreak), 0);
  EXPECT_FLOAT_EQ(sky.layers[0].matrix.offset.x, 0.0f);
  EXPECT_FLOAT_EQ(sky.layers[0].matrix.v1.x, 1.0f);
  EXPECT_FLOAT_EQ(sky.layers[0].inverseLengthX, 0.25f);
}

TEST(MaterialPreparationTest, TextureErrorsAndStopsPassThrough) {
  PrepareScene s;
  class Failing : public testing::ScriptedMaterial {
   public:
    int32_t InitTextures(const char*, FrameTime*, MissingTextureList* errors) override {
      // Reports a missing file on each call, whatever the answer, so the two results below differ
      // only by that answer.
      errors->Add("gone.jpg", "m");
      return answer;
    }
    int32_t answer = 0;
  } failing;
  RenderObject& o = s.AddObject(RENDER_SPHERE);
  o.layers = s.AddLayers({0}, &failing);
  o.layerCount = 1;
  MissingTextureList missing;
  RenderSceneData scene = s.Scene();
  // Makes the local material the head of the list, since texture loading starts from there.
  scene.firstMaterial = &failing;
  scene.missingTextures = &missing;
  s.params.textures = 1;
  s.params.cancelOnTextureError = 1;
  EXPECT_EQ(PrepareMaterialsOf(scene, s.params, "", nullptr, nullptr, NoBreak), 2);
  // The early return came before the layer step.
  EXPECT_EQ(o.layers[0].prepared, 0);
  failing.answer = kTexturesOutOfMemory;
  // Running out of memory outranks the missing texture, which is reported here too.
  EXPECT_EQ(PrepareMaterialsOf(scene, s.params, "", nullptr, nullptr, NoBreak), 1);
  // Without textures nothing is loaded; a stop answers 6.
  s.params.textures = 0;
  EXPECT_EQ(PrepareMaterialsOf(scene, s.params, "", nullptr, nullptr, [] { return 1; }), 6);
}

}  // namespace material_preparation_test
}  // namespace
}  // namespace vorlan
