/*
 * Runs the whole chain of post effects on small pictures and compares the pixels with values
 * worked out by hand. The fixture's Add helpers attach a glow image, a glowing material or a depth
 * channel to the context, and the render parameters then switch the effects on. Other tests make
 * allocations fail, or use tiny pictures with extreme values, and look at the return value. The
 * filter and the motion blur buffer are set up inside the tests themselves.
 */
#include "render/effects/post_effects.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/bitmaps/render_image.h"
#include "render/effects/effects_test_support.h"
#include "render/effects/motion_streak.h"
#include "render/materials/material_test_support.h"

namespace vorlan {
namespace {
namespace post_effects_test {

// Repeats the bit the glow code tests in renderFlags, because its own constant is private to that
// file.
constexpr int32_t kGlowBit = 1 << 28;

class PostEffectsTest : public testing::EffectsFixture {
 protected:
  void TearDown() override {
    // Disarms allocation failure first, so that neither the rest of the teardown nor a later test
    // inherits it.
    SetAllocFailureCountdown(0);
    // Must come before the base teardown, while the picture that owns the channel is still set up.
    if (context.output && context.scene.depthChannel) picture.FreeChannel(context.scene.depthChannel);
    delete context.glowImage;
    context.glowImage = nullptr;
    EffectsFixture::TearDown();
  }

  // Pixels of the whole picture, row by row.
  std::vector<int16_t> Pixels() {
    std::vector<int16_t> out;
    for (int32_t y = 0; y < picture.height; ++y) {
      for (int32_t x = 0; x < picture.width; ++x) {
        const std::vector<int16_t> p = Rgb(x, y);
        out.insert(out.end(), p.begin(), p.end());
      }
    }
    return out;
  }
  void RandomPicture(uint32_t seed) {
    // The fixed seed gives the same picture on each run, so a failure can be repeated.
    std::mt19937 random(seed);
    for (int32_t y = 0; y < picture.height; ++y) {
      for (int32_t x = 0; x < picture.width; ++x) picture.SetPixel(x, y, random() & 255, random() & 255, random() & 255);
    }
  }
  // A glow image where nothing glows: full intensity, glow number 0.
  void AddGlowImage() {
    context.glowImage = new RenderImage;
    ASSERT_EQ(context.glowImage->Init(picture.width, picture.height, 32, 0), 1);
    // Byte 0 is the intensity, byte 1 the glow number and byte 2 the radius.
    const uint8_t plain[4] = {255, 0, 0, 0};
    for (int32_t y = 0; y < picture.height; ++y) {
      for (int32_t x = 0; x < picture.width; ++x) context.glowImage->SetPixelBytes(x, y, plain);
    }
  }
  void AddGlowingMaterial(float b) {
    material.SetFlagWord(kGlowBit);
    // This is the glow number; the tests write 1 into byte 1 of a pixel to make it glow with this
    // material.
    material.usedInRender = 1;
    material.glow.plainColor = 1;
    material.glow.color = Vector(1.0f, 1.0f, 1.0f);
    material.glow.inner = 1.0f;
    material.glow.outer = b;
    context.scene.firstMaterial = &material;
  }
  void AddDepthChannel(uint8_t depth) {
    context.scene.depthChannel = picture.AddChannel(0);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_NE(context.scene.depthChannel, 0);
    for (int32_t y = 0; y < picture.height; ++y) {
      for (int32_t x = 0; x < picture.width; ++x) picture.SetChannelPixel(context.scene.depthChannel, x, y, depth);
    }
  }

  testing::ScriptedMaterial material;
};

TEST_F(PostEffectsTest, GlowSpreadsOverItsRadiusOnly) {
  MakePicture(21, 21);
  Fill(0, 0, 0);
  AddGlowImage();
  AddGlowingMaterial(10.0f);
  const uint8_t glowing[4] = {255, 1, 4, 255};
  context.glowImage->SetPixelBytes(10, 10, glowing);
  ASSERT_EQ(RunPostEffects(&context, nullptr), 0);
  // Contribution trunc(255 x 640 x 255 / 256) at full intensity: 39 everywhere
  // inside the disc of radius 4, nothing outside.
  for (int32_t y = 0; y < 21; ++y) {
    for (int32_t x = 0; x < 21; ++x) {
      const int32_t dy = y - 10, dx = std::abs(x - 10);
      // At dy = 3 the half width is sqrt(7) = 2.6, so dx goes up to 2. The dy test has to come
      // first: beyond row 4 the root would be of a negative number.
      const bool inside = std::abs(dy) <= 4 && dx <= int32_t(std::sqrt(16.0 - dy * dy));
      EXPECT_EQ(Rgb(x, y), (std::vector<int16_t>(3, inside ? 39 : 0))) << x << "," << y;
    }
  }
}

TEST_F(PostEffectsTest, NoGlowingMaterialSkipsTheGlowWithoutAllocating) {
  MakePicture(16, 8);
  RandomPicture(1);
  AddGlowImage();
  const uint8_t glowing[4] = {255, 1, 4, 255};
  // The pixel carries glow number 1, but no material in the scene has it yet.
  context.glowImage->SetPixelBytes(3, 3, glowing);
  const std::vector<int16_t> before = Pixels();
  // With allocation set to fail, a result of 0 shows that the glow never asked for its rows.
  SetAllocFailureCountdown(1, -1);
  EXPECT_EQ(RunPostEffects(&context, nullptr), 0);
  EXPECT_EQ(Pixels(), before);
  // With a glowing material the same render needs its rows.
  AddGlowingMaterial(1.0f);
  // Now the table is not empty, the row buffers are requested, and the failure comes back as 1.
  EXPECT_EQ(RunPostEffects(&context, nullptr), 1);
}

TEST_F(PostEffectsTest, MotionBlurCompositeByCoverage) {
  struct Case {
    uint16_t weight, sum;
    int16_t result;
  } cases[] = {
      {4608, 18 * 200, 200},      // full coverage: only the streak
      {9216, 2 * 18 * 200, 200},  // more than full: the mean colour
      {2304, 18 * 100, 125},      // half covered: the streak sum 100 and half the picture's 50
  };
  for (const Case& c : cases) {
    MakePicture(4, 3);
    Fill(50, 50, 50);
    AddMotionBlur();
    context.params.objectMotionBlur = 1;
    // Entry 5 is pixel (1, 1) of the 4 wide picture. Red sits in the low 16 bits, then green and
    // blue, with the weight on top. Weight 4608 is 18 x 256, the strength at which the streak
    // covers the pixel fully.
    buffer[5] = uint64_t(c.sum) | uint64_t(c.sum) << 16 | uint64_t(c.sum) << 32 | uint64_t(c.weight) << 48;
    ASSERT_EQ(RunPostEffects(&context, nullptr), 0);
    EXPECT_EQ(Rgb(1, 1), std::vector<int16_t>(3, c.result)) << c.weight;
    // The neighbour's entry is empty, so the picture must show through unchanged.
    EXPECT_EQ(Rgb(0, 1), std::vector<int16_t>(3, 50));
  }
}

TEST_F(PostEffectsTest, RegionRendersGetNoMotionBlurComposite) {
  MakePicture(4, 3);
  Fill(50, 50, 50);
  AddMotionBlur();
  context.params.objectMotionBlur = 1;
  // Leaving out column 0 is enough for the region to no longer count as the full picture.
  context.params.x1 = 1;
  // In a full render this entry would turn the pixel to 200, as the composite test shows.
  buffer[5] = uint64_t(3600) | uint64_t(3600) << 16 | uint64_t(3600) << 32 | uint64_t(4608) << 48;
  ASSERT_EQ(RunPostEffects(&context, nullptr), 0);
  EXPECT_EQ(Rgb(1, 1), std::vector<int16_t>(3, 50));
  // But the filter, in the region only.
  context.params.filter = 2;
  context.params.filterStrength = 1.0f;
  picture.SetPixel(2, 1, 60, 60, 60);
  ASSERT_EQ(RunPostEffects(&context, nullptr), 0);
  EXPECT_EQ(Rgb(2, 1), std::vector<int16_t>(3, 100));  // 5 x 60 - 4 x 50
}

// Strength 0 leaves the rest at 10, so each pixel is made up of 10 tenths of itself, whichever
// filter runs.
TEST_F(PostEffectsTest, FilterStrengthZeroChangesNothing) {
  for (int32_t type = 1; type <= 3; ++type) {
    MakePicture(9, 7);
    RandomPicture(uint32_t(type));
    const std::vector<int16_t> before = Pixels();
    context.params.filter = type;
    context.params.filterStrength = 0.0f;
    ASSERT_EQ(RunPostEffects(&context, nullptr), 0);
    EXPECT_EQ(Pixels(), before) << type;
  }
}

TEST_F(PostEffectsTest, FiltersOnAFiveByFivePicture) {
  // Grey 20 with one bright pixel of 200 in the middle.
  struct Case {
    // Type 1 counts the pixel twice and four neighbours once, over 6: with the bright pixel as a
    // neighbour that is (2 x 20 + 200 + 3 x 20) / 6 = 50. Type 2 takes five times the pixel less
    // its four direct neighbours, so the diagonal one at (3, 3) sees no change.
    int32_t type;
    float strength;
    int32_t x, y;
    int16_t value;
  } cases[] = {
      {1, 1.0f, 2, 2, 80},   // (200 + 2 x 200 ... ): (20 + 400 + 20 + 20 + 20) / 6 = 80
      {1, 1.0f, 1, 3, 50},   // the bright pixel is its upper right neighbour
      {1, 1.0f, 3, 2, 50},   // ... its left neighbour
      {1, 1.0f, 1, 2, 20},   // not a neighbour of the bright one in the kernel
      {1, 0.5f, 2, 2, 140},  // (5 x 480 / 6 + 5 x 200) / 10
      {2, 1.0f, 2, 2, 255},  // 5 x 200 - 80, limited
      {2, 1.0f, 2, 1, 0},    // 100 - 260, limited
      {2, 1.0f, 3, 3, 20},
      {3, 1.0f, 2, 2, 80},   // a local extreme: softened
      {3, 1.0f, 1, 3, 20},   // not an extreme: stays
      {1, 1.0f, 0, 0, 20},   // corner: missing neighbours are the pixel
  };
  for (const Case& c : cases) {
    // The filter writes into the picture, so each case needs a fresh one.
    MakePicture(5, 5);
    Fill(20, 20, 20);
    picture.SetPixel(2, 2, 200, 200, 200);
    context.params.filter = c.type;
    context.params.filterStrength = c.strength;
    ASSERT_EQ(RunPostEffects(&context, nullptr), 0);
    EXPECT_EQ(Rgb(c.x, c.y), std::vector<int16_t>(3, c.value)) << c.type << " " << c.x << "," << c.y;
  }
}

TEST_F(PostEffectsTest, DepthOfFieldByDepthByte) {
  struct Case {
    uint8_t depth;
    int32_t clip;
    bool blurred;
  } cases[] = {
      {0, 1, false},    // sharp
      {255, 1, true},   // fully blurred
      {255, 0, false},  // axis views, oblique and panorama cameras do not clip
  };
  for (const Case& c : cases) {
    MakePicture(41, 21);
    context.filmWidth = 1000.0f;  // radius 6.25, limited to 3
    Fill(0, 0, 0);
    picture.SetPixel(20, 10, 255, 255, 255);
    AddDepthChannel(c.depth);
    context.params.depthOfField = 1;
    projection.clipFlag = c.clip;
    ASSERT_EQ(RunPostEffects(&context, nullptr), 0);
    int32_t changed = 0;
    for (int32_t y = 0; y < 21; ++y) {
      for (int32_t x = 0; x < 41; ++x) {
        const bool lit = Rgb(x, y)[0] != 0;
        // Counts each pixel that differs from the single starting point: a lit one elsewhere, or a
        // dark centre.
        if (lit != (x == 20 && y == 10)) ++changed;
        if (lit) {
          EXPECT_LE(std::abs(x - 20), 3);
          EXPECT_LE(std::abs(y - 10), 3);
        }
      }
    }
    EXPECT_EQ(changed > 0, c.blurred) << int32_t(c.depth) << " " << c.clip;
    // Freed here because the next case makes a new picture; the zero below keeps TearDown from
    // freeing the channel a second time.
    picture.FreeChannel(context.scene.depthChannel);
    context.scene.depthChannel = 0;
  }
}

TEST_F(PostEffectsTest, ThinPicturesAndWildValuesRunSafely) {
  struct Case {
    // The 1 x 1 case with field 1 has no row to work on, as that field owns the odd rows.
    int32_t width, height, fields;
  } cases[] = {{1, 1, 0}, {1, 9, 0}, {9, 1, 0}, {1, 1, 1}, {9, 1, 2}, {2, 2, 2}, {7, 5, 1}};
  for (const Case& c : cases) {
    MakePicture(c.width, c.height);
    RandomPicture(7);
    AddGlowImage();
    AddGlowingMaterial(10.0f);
    // Radius 255 reaches far past pictures of at most 9 pixels a side, so the ring is limited by
    // the region's height.
    const uint8_t wide[4] = {255, 1, 255, 255};
    context.glowImage->SetPixelBytes(0, 0, wide);
    AddMotionBlur(c.fields);
    // Weight and red both at the largest value 16 bits can hold, above the limit at which streaks
    // stop adding.
    buffer[0] = uint64_t(65535) << 48 | 65535;
    context.params.fields = c.fields;
    context.params.objectMotionBlur = 1;
    context.params.depthOfField = 1;
    context.scene.depthChannel = 3;  // no such channel
    context.params.filter = 3;
    context.params.filterStrength = 1.0f;
    projection.clipFlag = 1;
    // Only completion is checked here; the pixel values are left open.
    EXPECT_EQ(RunPostEffects(&context, nullptr), 0) << c.width << "x" << c.height;
    // TearDown must not try to free channel 3, which was never added.
    context.scene.depthChannel = 0;
    delete context.glowImage;
    // Cleared so that neither the next case nor TearDown meets a deleted image.
    context.glowImage = nullptr;
  }
}

}  // namespace post_effects_test
}  // namespace
}  // namespace vorlan
