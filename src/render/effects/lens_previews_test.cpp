// The light dialog's lens previews drawn into small bitmaps.
#include "render/effects/lens_previews.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/bitmaps/bitmap.h"
#include "scene/light_data.h"

namespace vorlan {
namespace {
namespace lens_previews_test {

// Starting minX very high and maxX at -1 lets the first lit pixel replace both. With nothing lit
// they keep those values.
struct Lit {
  int32_t pixels = 0;
  double x = 0, y = 0;
  int32_t minX = 1 << 30, maxX = -1;
};

// Counts pixels that are not zero in the chosen channel and averages their coordinates. A dark
// background is therefore required, as leftover grey would count as lit.
Lit Measure(Bitmap& b, int32_t channel = 0) {
  Lit lit;
  for (int32_t y = 0; y < b.height; ++y) {
    for (int32_t x = 0; x < b.width; ++x) {
      int16_t rgb[3];
      b.GetRgb(x, y, &rgb[0], &rgb[1], &rgb[2]);
      if (rgb[channel] == 0) continue;
      ++lit.pixels;
      lit.x += x, lit.y += y;
      lit.minX = std::min(lit.minX, x);
      lit.maxX = std::max(lit.maxX, x);
    }
  }
  if (lit.pixels) lit.x /= lit.pixels, lit.y /= lit.pixels;
  return lit;
}

// Lens presets off but one manual white disc reflex at the position.
LightData OneReflex(float position) {
  LightData d;
  d.glow_preset = 0;
  d.reflex_preset = 1;
  d.reflex_count = 1;
  // A size of 0.05 keeps the disc small enough to lie inside the square at positions 0 to 1, so
  // its mean pixel is its centre.
  d.reflexes[0] = LensReflex{position, 0.05f, Vector(1.0f, 1.0f, 1.0f), 3};
  return d;
}

TEST(LensPreviewTest, InactivePresetsGiveABlackPicture) {
  Bitmap b;
  ASSERT_EQ(b.Init(40, 40, 24), 1);
  // Starting from grey shows that the preview clears the bitmap even when it has nothing to draw.
  b.Clear(90, 90, 90);
  LightData d;
  d.glow_preset = 0;
  d.reflex_preset = 0;
  EXPECT_EQ(RenderFlarePreview(nullptr, &b, 0, &d), 1);
  EXPECT_EQ(Measure(b).pixels, 0);
}

// The light is pure red. Flag 0 multiplies the flare by (1, 0, 0) and leaves no green, while flag
// 1 keeps a white tint and the green remains.
TEST(LensPreviewTest, OnlyTheLensEffectsPageTintsWithTheLight) {
  LightData d;
  d.SetLensPresets(2, 0);
  d.glow_preset = 2;
  d.reflex_preset = 0;
  d.use_light_parameters = 1;
  d.color = Vector(1.0f, 0.0f, 0.0f);
  d.strength = 1.0f;
  struct Case {
    int32_t flag;
    bool green;
  } cases[] = {{0, false}, {1, true}};
  for (const Case& c : cases) {
    Bitmap b;
    ASSERT_EQ(b.Init(64, 64, 24), 1);
    ASSERT_EQ(RenderFlarePreview(nullptr, &b, c.flag, &d), 1);
    EXPECT_GT(Measure(b, 0).pixels, 0) << c.flag;
    EXPECT_EQ(Measure(b, 1).pixels > 0, c.green) << c.flag;
  }
}

TEST(LensPreviewTest, ReflexesRunFromTheLightThroughTheCentre) {
  constexpr int32_t a = 100;
  struct Case {
    float position;
    double place;
  } cases[] = {{0.0f, 0.2 * a}, {0.5f, 0.5 * a}, {1.0f, 0.8 * a}};
  // Expected places follow 0.2 + 0.6 * position: position 0.5 on a side of 100 gives pixel 50 on
  // both axes.
  for (const Case& c : cases) {
    Bitmap b;
    ASSERT_EQ(b.Init(a, a, 24), 1);
    const LightData d = OneReflex(c.position);
    ASSERT_EQ(RenderFlarePreview(nullptr, &b, 1, &d), 1);
    const Lit lit = Measure(b);
    ASSERT_GT(lit.pixels, 0);
    EXPECT_NEAR(lit.x, c.place, 1.0) << c.position;
    EXPECT_NEAR(lit.y, c.place, 1.0) << c.position;
  }
}

// Three different sizes must give the same extent, since the half size is fixed at 40 of 100
// pixels: 50 - 40 = 10 and 50 + 40 = 90.
TEST(LensPreviewTest, SingleReflexFillsEightyPercentAndIsBrightened) {
  for (float size : {0.0f, 0.01f, 3.0f}) {
    Bitmap b;
    ASSERT_EQ(b.Init(100, 100, 24), 1);
    const LensReflex reflex{0.7f, size, Vector(0.2f, 0.2f, 0.2f), 3};
    ASSERT_EQ(RenderLensPreview(nullptr, &b, &reflex, nullptr), 1);
    const Lit lit = Measure(b);
    EXPECT_NEAR(lit.minX, 10, 2) << size;
    EXPECT_NEAR(lit.maxX, 90, 2) << size;
    int16_t r, g, bl;
    b.GetRgb(50, 50, &r, &g, &bl);
    // The grey 0.2 is divided by 0.2 + 0.01, so the centre is about 243.8 rather than 51.
    EXPECT_NEAR(r, 255.99 * 0.2 / 0.21, 1.0) << size;
  }
}

TEST(LensPreviewTest, NonSquareBitmapsGetTheSquareInTheTopLeftCorner) {
  Bitmap b;
  ASSERT_EQ(b.Init(200, 100, 24), 1);
  b.Clear(50, 50, 50);
  LensBeam beam;
  beam.beams = 12;
  beam.thickness = 0.05f;
  ASSERT_EQ(RenderLensPreview(nullptr, &b, nullptr, &beam), 1);
  const Lit lit = Measure(b);
  ASSERT_GT(lit.pixels, 0);
  // The square has side 100, so columns from 100 on must be black. This also shows that the grey
  // fill was cleared outside the square.
  EXPECT_LT(lit.maxX, 100);
  EXPECT_NEAR(lit.x, 50.0, 2.0);
  EXPECT_NEAR(lit.y, 50.0, 2.0);
}

}  // namespace lens_previews_test
}  // namespace
}  // namespace vorlan
