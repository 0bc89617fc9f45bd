// The lens pass on hand-placed lens lights: intensity from the glow area, fog
// and the film border, placement of reflexes, the post-effect step, and the
// visibility counters the line loop lowers.
#include <gtest/gtest.h>

#include <cmath>

#include "materials/standard_material.h"
#include "render/convert/render_light.h"
#include "render/convert/texture_layer.h"
#include "render/effects/effects_test_support.h"
#include "render/effects/lens_sprites.h"
#include "render/effects/post_effects.h"
#include "render/materials/material_test_support.h"

namespace vorlan {
namespace {
namespace lens_effects_test {

class LensEffectsTest : public testing::EffectsFixture {
 protected:
  static constexpr int32_t kWidth = 100, kHeight = 80;

  void SetUp() override {
    MakePicture(kWidth, kHeight);
    context.filmHeight = float(kHeight);
    Fill(0, 0, 0);
    context.scene.lensLights = &light;
    context.scene.lensLightCount = 1;
  }

  // A light at (x, y) whose one flare element is a plain disc of half size 10
  // in half grey, its glow rectangle 10 x 10 samples and visible as given.
  void PlaceLight(float x, float y, float depth, float visible = 1.0f, float position = 0.0f, float size = 0.1f) {
    light = LensLight{};
    light.colour = Vector(1.0f, 1.0f, 1.0f);
    element = LensElement{Vector(0.5f, 0.5f, 0.5f), 3, position, size, 1.0f};
    light.elements = &element;
    light.elementCount = 1;
    light.screen = Vector(x, y, depth);
    light.glowX1 = 0, light.glowY1 = 0, light.glowX2 = 9, light.glowY2 = 9;
    light.glowArea = 100.0f * visible;
  }

  // Mean red of the lit pixels and their centre.
  struct Lit {
    int32_t pixels = 0;
    double x = 0, y = 0;
    int32_t brightest = 0;
  };
  Lit Measure() {
    Lit lit;
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const int32_t r = Rgb(x, y)[0];
        if (r == 0) continue;
        ++lit.pixels;
        lit.x += x;
        lit.y += y;
        lit.brightest = std::max(lit.brightest, r);
      }
    }
    if (lit.pixels) lit.x /= lit.pixels, lit.y /= lit.pixels;
    return lit;
  }

  LensLight light{};
  LensElement element{};
};

TEST_F(LensEffectsTest, IntensityFromVisibilityFogAndBorder) {
  struct Case {
    const char* name;
    float visible;
    float x;
    float depth;
    uint8_t fogOn;
    uint8_t nearBorder;
    int32_t expected;  // the disc's centre red; 128 at intensity 1
  } cases[] = {
      {"fully visible", 1.0f, 50, 100, 0, 0, 128},
      {"37.5 % visible", 0.375f, 50, 100, 0, 0, 0},
      {"half intensity by visibility", 0.6875f, 50, 100, 0, 0, 64},
      {"fog halfway", 1.0f, 50, 100, 1, 0, 64},
      {"at the fog distance", 1.0f, 50, 200, 1, 0, 0},
      {"beyond the fog", 1.0f, 50, 300, 1, 0, 0},
      {"film centre", 1.0f, 50, 100, 0, 1, 128},
      {"film edge", 1.0f, 0, 100, 0, 1, 0},
  };
  for (const Case& c : cases) {
    Fill(0, 0, 0);
    PlaceLight(c.x, 40, c.depth, c.visible);
    light.fadeNearBorder = c.nearBorder;
    context.scene.fogOn = c.fogOn;
    context.scene.fogDistance = 200.0f;
    ASSERT_EQ(context.RenderLensEffects(nullptr), 1) << c.name;
    EXPECT_NEAR(Measure().brightest, c.expected, 1) << c.name;
  }
}

TEST_F(LensEffectsTest, LightsOutsideTheFilmAreDroppedBeforeCounting) {
  PlaceLight(-5, 40, 100);
  light.fadeNearBorder = 1;
  ASSERT_EQ(context.RenderLensEffects(nullptr), 1);
  EXPECT_EQ(light.glowArea, 0.0f);
  EXPECT_EQ(Measure().pixels, 0);
  // Without the border switch the same light draws.
  PlaceLight(-5, 40, 100);
  ASSERT_EQ(context.RenderLensEffects(nullptr), 1);
  EXPECT_GT(Measure().pixels, 0);
}

TEST_F(LensEffectsTest, ReflexesLieOnTheLineThroughTheFilmCentre) {
  struct Case {
    float position;
    double x, y;
  } cases[] = {{0.0f, 20, 10}, {0.5f, 50, 40}, {1.0f, 80, 70}};
  for (const Case& c : cases) {
    Fill(0, 0, 0);
    PlaceLight(20, 10, 100, 1.0f, c.position, 0.04f);
    ASSERT_EQ(context.RenderLensEffects(nullptr), 1);
    const auto lit = Measure();
    ASSERT_GT(lit.pixels, 0) << c.position;
    EXPECT_NEAR(lit.x, c.x, 1.0) << c.position;
    EXPECT_NEAR(lit.y, c.y, 1.0) << c.position;
  }
}

TEST_F(LensEffectsTest, WildLightsDrawNothingWrong) {
  PlaceLight(1e30f, std::nanf(""), 100);
  ASSERT_EQ(context.RenderLensEffects(nullptr), 1);
  EXPECT_EQ(Measure().pixels, 0);
  // Reflexes of size 0 add nothing; one of 1e9 covers the picture and no more.
  for (float size : {0.0f, 1e9f}) {
    Fill(0, 0, 0);
    PlaceLight(50, 40, 100, 1.0f, 0.0f, size);
    ASSERT_EQ(context.RenderLensEffects(nullptr), 1) << size;
    EXPECT_EQ(Measure().pixels > 0, size > 0.0f) << size;
  }
}

TEST_F(LensEffectsTest, PostEffectsDrawLensEffectsOnlyWhenSwitchedOnForTheWholePicture) {
  struct Case {
    int32_t lensEffects;
    int32_t x1;
    bool drawn;
  } cases[] = {{1, 0, true}, {0, 0, false}, {1, 10, false}};
  for (const Case& c : cases) {
    Fill(0, 0, 0);
    PlaceLight(50, 40, 100);
    context.params.lensEffects = c.lensEffects;
    context.params.x1 = c.x1;
    EXPECT_EQ(RunPostEffects(&context, nullptr), 0);
    EXPECT_EQ(Measure().pixels > 0, c.drawn) << c.lensEffects << " " << c.x1;
  }
}

TEST_F(LensEffectsTest, HiddenSamplesLowerTheVisibilityCounter) {
  // Four columns of one line, two layers: an opaque face in front of the
  // light, a half-transparent one in front, a face behind it, nothing.
  testing::ScriptedMaterial glass;
  glass.channels = 1 << CHANNEL_TRANSPARENCY;
  glass.channelColor = Vector(0.3f, 0.5f, 0.7f);
  TextureLayer layer{};
  layer.material = &glass;
  RenderObject opaque{}, transparent{};
  transparent.layers = &layer;
  transparent.layerCount = 1;
  RenderObject* table[] = {nullptr, &opaque, &transparent};
  constexpr float kEmpty = 9e18f;
  float depths[8] = {50, 50, 150, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty};
  int32_t elements[8] = {1, 2, 1, 0, 0, 0, 0, 0};
  context.width = 4;
  context.rayDepth = 2;
  context.depthLine = depths;
  context.elementLine = elements;
  context.elementTable = table;
  context.sampleY = 0;

  LensLight lights[2] = {};
  for (LensLight& l : lights) {
    l.elementCount = 1;
    l.screen = Vector(1, 0, 100);
    l.glowX1 = 0, l.glowY1 = 0, l.glowX2 = 3, l.glowY2 = 0;
    l.glowArea = 16.0f;
  }
  lights[0].fadeApproaching = 1;
  context.scene.lensLights = lights;
  context.scene.lensLightCount = 2;
  context.AccumulateLensOcclusion();
  EXPECT_FLOAT_EQ(lights[0].glowArea, 16.0f - 1.0f - 0.5f);
  EXPECT_EQ(lights[1].glowArea, 16.0f);
  // A line outside the rectangle changes nothing.
  context.sampleY = 1;
  context.AccumulateLensOcclusion();
  EXPECT_FLOAT_EQ(lights[0].glowArea, 14.5f);
}

}  // namespace lens_effects_test
}  // namespace
}  // namespace vorlan
