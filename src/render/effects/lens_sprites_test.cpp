// Lens sprites drawn into small pictures: shapes, write-back, fields, stops,
// beams and the falloff table.
#include "render/effects/lens_sprites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/bitmaps/bitmap.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "render/convert/render_light.h"

namespace vorlan {
namespace {
namespace lens_sprites_test {

// Answers a stop from the given poll on.
class StopAfter : public Thread {
 public:
  explicit StopAfter(int32_t polls) : polls_(polls) {}
  // With 3 polls the first three calls answer 0 and the fourth answers 2, as do the ones after it.
  int32_t TestBreak() override { return polls_-- > 0 ? 0 : 2; }

 private:
  int32_t polls_;
};

// Holds one picture and one sprite array for a test. The order is MakePicture, Reserve, Add, Draw:
// Add takes its clip from the picture's size and writes to the slot at count without checking it
// against the reserved number.
class LensSpritesTest : public ::testing::Test {
 protected:
  void TearDown() override { FreeLensSprites(&sprites, count); }

  // A failed ASSERT leaves only this helper, not the test that called it.
  void MakePicture(int32_t width, int32_t height, int32_t grey = 0) {
    ASSERT_EQ(picture.Init(width, height, 24), 1);
    picture.Clear(grey, grey, grey);
  }
  // The old pointer is overwritten, so a test that reserves again first frees the sprites and sets
  // count back to 0.
  void Reserve(int32_t n) {
    sprites = static_cast<LensSprite*>(MemAllocArray(n, int32_t(sizeof(LensSprite)), kLensSpriteTag));
    ASSERT_NE(sprites, nullptr);
  }
  int32_t Add(float x, float y, float hw, float hh, int32_t kind, float r, float g, float b,
              const render::LensGlow* glow = nullptr) {
    // The clip edges are inclusive, hence width - 1 and height - 1.
    return AddLensSprite(&sprites[count], &count, x, y, hw, hh, 0, 0, picture.width - 1, picture.height - 1, kind, r,
                         g, b, glow);
  }
  int32_t Draw(Thread* thread = nullptr, int32_t fields = 0, int32_t alpha = 0) {
    return DrawLensSprites(&picture, alpha, sprites, count, thread, 0, 0, picture.width, picture.height, fields);
  }
  int32_t Red(int32_t x, int32_t y) {
    int16_t r, g, b;
    picture.GetRgb(x, y, &r, &g, &b);
    return r;
  }
  // Tells something only on a picture that started black, since any red above 0 counts as lit.
  bool LineLit(int32_t y) {
    for (int32_t x = 0; x < picture.width; ++x) {
      if (Red(x, y) != 0) return true;
    }
    return false;
  }

  Bitmap picture;
  LensSprite* sprites = nullptr;
  int32_t count = 0;
};

render::LensGlow Beams(int32_t n, int32_t groups, float gap, bool randomAngles, bool randomLengths) {
  // The braces zero the fields not set below, such as tapered, which a test switches on
  // afterwards.
  render::LensGlow g{};
  g.colour = Vector(1.0f, 1.0f, 1.0f);
  g.size = 1.0f;
  g.ratio = 1.0f;
  g.beamCount = n;
  g.groups = groups;
  g.gap = gap;
  g.width = 0.05f;
  g.randomAngles = randomAngles;
  g.randomLengths = randomLengths;
  return g;
}

TEST(LensFalloffTest, TableEntries) {
  float t[kLensFalloffEntries];
  MakeLensFalloffTable(t);
  EXPECT_EQ(t[0], 0.0f);
  EXPECT_NEAR(t[1], std::exp(-3.6), 1e-7);
  EXPECT_NEAR(t[1], 0.0273, 1e-4);
  EXPECT_NEAR(t[9], 0.6703, 1e-4);
  // The exponent 0.4 * 10 - 4 is 0, so the entry is 1 without rounding.
  EXPECT_EQ(t[10], 1.0f);
  EXPECT_EQ(t[11], 1.0f);
  // Kind 4 uses T(10 q): full at the centre, 0 at the rim.
  EXPECT_NEAR(LensShapeIntensity(4, 0.0f, 0.0f, t), 1.0f, 1e-6);
  EXPECT_NEAR(LensShapeIntensity(4, 1.0f, 0.0f, t), 0.0f, 1e-6);
}

TEST(BeamTableTest, EvenAnglesAndRepeatableTables) {
  const render::LensGlow even = Beams(7, 0, 0.0f, false, false);
  BeamTable* table = MakeBeamTable(&even);
  ASSERT_NE(table, nullptr);
  for (int32_t i = 0; i < 7; ++i) {
    // Without groups the beams divide 359.9 degrees evenly, and the minus sign matches the one in
    // MakeBeamTable.
    const double radians = -(359.9 * i / 7.0) * M_PI / 180.0;
    EXPECT_NEAR(table[i].cosine, std::cos(radians), 1e-6) << i;
    EXPECT_NEAR(table[i].sine, std::sin(radians), 1e-6) << i;
    EXPECT_EQ(table[i].length, 1.0f);
  }
  MemFreePtr(&table);

  const render::LensGlow random = Beams(50, 6, 0.3f, true, true);
  BeamTable* a = MakeBeamTable(&random);
  BeamTable* b = MakeBeamTable(&random);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  for (int32_t i = 0; i < 50; ++i) {
    // Exact equality is right here: both calls seed their own generator alike and run the same
    // arithmetic.
    EXPECT_EQ(a[i].cosine, b[i].cosine);
    EXPECT_EQ(a[i].sine, b[i].sine);
    EXPECT_EQ(a[i].length, b[i].length);
    EXPECT_GE(a[i].length, 0.5f);
    // A random number from 0 up to but not including 1 gives lengths (r + 1) / 2 from 0.5 up to
    // but not including 1.
    EXPECT_LT(a[i].length, 1.0f);
  }
  MemFreePtr(&a);
  MemFreePtr(&b);
}

TEST(BeamTableTest, AGapOfOnePutsEveryBeamOnItsGroupStart) {
  // A gap of 1 makes the range and the step 0, which leads to the branch that would otherwise
  // divide by that step.
  const render::LensGlow glow = Beams(200, 40, 1.0f, false, false);
  BeamTable* table = MakeBeamTable(&glow);
  ASSERT_NE(table, nullptr);
  for (int32_t i = 0; i < 200; ++i) {
    // 200 beams in 40 groups make 5 to a group, and the groups start 9 degrees apart: beams 5 to 9
    // all lie at 9 degrees.
    const double radians = -(9.0 * (i / 5)) * M_PI / 180.0;
    EXPECT_NEAR(table[i].cosine, std::cos(radians), 1e-6) << i;
    EXPECT_NEAR(table[i].sine, std::sin(radians), 1e-6) << i;
  }
  MemFreePtr(&table);
  // With random angles each beam still lands on a group start.
  const render::LensGlow random = Beams(30, 6, 1.0f, true, false);
  table = MakeBeamTable(&random);
  ASSERT_NE(table, nullptr);
  for (int32_t i = 0; i < 30; ++i) {
    // The minus sign undoes the one in the table, and the next line brings the result from
    // -180..180 to 0..360.
    const double degrees = -std::atan2(table[i].sine, table[i].cosine) * 180.0 / M_PI;
    const double onCircle = std::fmod(degrees + 360.0, 360.0);
    // The remainder is the signed distance to the nearest multiple of 60, so 359.9999 passes as
    // well as 0.0001.
    EXPECT_NEAR(std::remainder(onCircle, 60.0), 0.0, 1e-3) << i;
  }
  MemFreePtr(&table);
}

TEST_F(LensSpritesTest, AddingScalesSkipsAndClips) {
  MakePicture(40, 30);
  Reserve(8);
  // The expected half sizes for an input of 3 by 2: kinds 14, 16 and 17 double both, 15 keeps
  // them, and 12 and 13 replace one with the streak size.
  struct Case {
    int32_t kind;
    float halfWidth, halfHeight;
  } cases[] = {{14, 6, 4}, {16, 6, 4}, {17, 6, 4}, {15, 3, 2}, {12, 10000000, 2}, {13, 3, 10000000}};
  for (const Case& c : cases) {
    const int32_t before = count;
    ASSERT_EQ(Add(20, 10, 3, 2, c.kind, 1, 1, 1), 1);
    ASSERT_EQ(count, before + 1);
    EXPECT_EQ(sprites[before].halfWidth, c.halfWidth) << c.kind;
    EXPECT_EQ(sprites[before].halfHeight, c.halfHeight) << c.kind;
    EXPECT_FLOAT_EQ(sprites[before].colour[0], 255.99f);
  }
  // Sprite 0 is of kind 14 with half height 4, so its lines are 10 - 4 - 2 = 4 to 10 + 4 + 2 = 16.
  EXPECT_EQ(sprites[0].firstLine, 4);
  EXPECT_EQ(sprites[0].lastLine, 16);
  // Black, outside the clip, without extent or not a number: skipped, answered 1.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const int32_t before = count;
  EXPECT_EQ(Add(20, 10, 3, 2, 3, 0, 0, 0), 1);
  EXPECT_EQ(Add(-10, 10, 3, 2, 3, 1, 1, 1), 1);
  EXPECT_EQ(Add(20, 40, 3, 2, 3, 1, 1, 1), 1);
  EXPECT_EQ(Add(20, 10, 0, 2, 3, 1, 1, 1), 1);
  EXPECT_EQ(Add(1e30f, nan, 3, 2, 3, 1, 1, 1), 1);
  EXPECT_EQ(Add(20, 10, nan, 2, 3, 1, 1, 1), 1);
  EXPECT_EQ(count, before);
}

TEST_F(LensSpritesTest, WriteBackSaturatesAndNeverDarkens) {
  MakePicture(16, 8, 200);
  ASSERT_EQ(picture.AddChannel(1), 1);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 16; ++x) picture.SetChannelPixel(1, x, y, 250);
  }
  Reserve(2);
  // With half sizes of 100 every pixel lies close to the centre, where kind 3 is 1. Even blue adds
  // about 0.3 * 255.99 = 76 to 200, enough to pass 255.
  ASSERT_EQ(Add(8, 4, 100, 100, 3, 1.0f, 0.5f, 0.3f), 1);
  ASSERT_EQ(Draw(nullptr, 0, 1), 1);
  int16_t r, g, b;
  picture.GetRgb(8, 4, &r, &g, &b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 255);
  EXPECT_EQ(b, 255);
  uint8_t alpha = 0;
  picture.GetChannelPixel(1, 8, 4, &alpha);
  EXPECT_EQ(alpha, 255);

  MakePicture(16, 8, 100);
  FreeLensSprites(&sprites, count);
  // FreeLensSprites gets the count by value, so it has to be reset here.
  count = 0;
  Reserve(1);
  // Negative colours are not black, so the sprite is added and reaches the drawing, which must
  // leave the grey of 100 as it was.
  ASSERT_EQ(Add(8, 4, 100, 100, 3, -1.0f, -1.0f, -1.0f), 1);
  ASSERT_EQ(Draw(), 1);
  for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(Red(x, 4), 100) << x;
}

TEST_F(LensSpritesTest, FieldsDrawEveryOtherLineAndStopsKeepTheDrawnLines) {
  struct Case {
    int32_t fields;
    int32_t firstLit;
  } cases[] = {{1, 1}, {2, 0}};
  for (const Case& c : cases) {
    MakePicture(12, 10);
    FreeLensSprites(&sprites, count);
    count = 0;
    Reserve(1);
    ASSERT_EQ(Add(6, 5, 100, 100, 3, 1, 1, 1), 1);
    ASSERT_EQ(Draw(nullptr, c.fields), 1);
    for (int32_t y = 0; y < 10; ++y) EXPECT_EQ(LineLit(y), (y - c.firstLit) % 2 == 0) << c.fields << " " << y;
  }
  MakePicture(12, 10);
  // The sprite of the last case is drawn again. Three lit lines mean one poll before each line.
  StopAfter stop(3);
  EXPECT_EQ(Draw(&stop), 1);
  for (int32_t y = 0; y < 10; ++y) EXPECT_EQ(LineLit(y), y < 3) << y;
}

TEST_F(LensSpritesTest, HorizontalStreakSpansThePictureAndFadesToItsWidth) {
  MakePicture(100, 9);
  Reserve(1);
  ASSERT_EQ(Add(10, 4, 5, 10, 12, 1, 1, 1), 1);
  ASSERT_EQ(Draw(), 1);
  // Along the light's line the intensity falls as 1 - d / W with the distance d.
  const double atLight = Red(10, 4);
  // Above 100 a rounding error of one step is at most 1 percent, within the tolerance of 0.02
  // below.
  ASSERT_GT(atLight, 100);
  for (int32_t x : {0, 30, 60, 99}) {
    EXPECT_NEAR(Red(x, 4) / atLight, 1.0 - std::fabs(x - 10.0) / 100.0, 0.02) << x;
  }
  EXPECT_FALSE(LineLit(0));
  EXPECT_FALSE(LineLit(8));
}

TEST_F(LensSpritesTest, TaperedBeamIsWidestAtTheCentreAndEndsInAPoint) {
  MakePicture(101, 61);
  Reserve(2);
  // One beam along +x from the centre.
  render::LensGlow tapered = Beams(1, 0, 0.0f, false, false);
  tapered.tapered = 1;
  tapered.width = 0.1f;
  ASSERT_EQ(Add(10, 30, 80, 80, kBeamGlowKind, 1, 1, 1, &tapered), 1);
  ASSERT_EQ(Draw(), 1);
  // Counts the lit pixels of column x, which is the beam's thickness there.
  auto lit = [this](int32_t x) {
    int32_t n = 0;
    for (int32_t y = 0; y < picture.height; ++y) n += Red(x, y) > 0 ? 1 : 0;
    return n;
  };
  EXPECT_GT(lit(12), lit(50));
  EXPECT_GT(lit(50), lit(80));
  // The beam starts at 10 and is 80 long, so its tip is at 90: column 88 is just short of it and
  // 95 beyond.
  EXPECT_LE(lit(88), 3);
  EXPECT_EQ(lit(95), 0);

  // An untapered beam of width 0 draws nothing.
  MakePicture(101, 61);
  FreeLensSprites(&sprites, count);
  count = 0;
  Reserve(1);
  render::LensGlow thin = Beams(1, 0, 0.0f, false, false);
  thin.width = 0.0f;
  // The sprite is still added, because only the beam count is checked there, not the width.
  ASSERT_EQ(Add(10, 30, 80, 80, kBeamGlowKind, 1, 1, 1, &thin), 1);
  ASSERT_EQ(Draw(), 1);
  for (int32_t y = 0; y < 61; ++y) EXPECT_FALSE(LineLit(y)) << y;
}

TEST_F(LensSpritesTest, WildSpritesStayInsideThePicture) {
  MakePicture(30, 20, 10);
  Reserve(8);
  render::LensGlow many = Beams(200, 40, 0.5f, true, true);
  // 1e9 is just below the line limit of 1073741824, so the line range is huge but not clamped.
  ASSERT_EQ(Add(15, 10, 1e9f, 1e9f, 3, 1, 1, 1), 1);
  ASSERT_EQ(Add(15, 10, 1e9f, 1e9f, 11, 1, 1, 1), 1);
  ASSERT_EQ(Add(-1e6f, 10, 1e9f, 1e9f, kBeamGlowKind, 1, 1, 1, &many), 1);
  ASSERT_EQ(Add(15, 10, 8, 8, kBeamGlowKind, 1, 1, 1, &many), 1);
  ASSERT_EQ(Add(15, 10, 8, 8, 13, 1, 1, 1), 1);
  // Offsets put part of the drawing beyond the picture's edges.
  EXPECT_EQ(DrawLensSprites(&picture, 0, sprites, count, nullptr, 20, -5, 30, 20, 0), 1);
  EXPECT_EQ(DrawLensSprites(&picture, 3, sprites, count, nullptr, -25, 12, 30, 20, 0), 1);
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 30; ++x) EXPECT_GE(Red(x, y), 10);
  }
}

}  // namespace lens_sprites_test
}  // namespace
}  // namespace vorlan
