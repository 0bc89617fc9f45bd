/*
 * Exercises the title animation with the mask from the unpacked resources: how overlapping sprites
 * add up, when a moving sprite is replaced, how the random state advances, which masks are refused
 * and whether the exported BMP reads back. Where a test builds an AnimationRig, the animation
 * draws its random values from the rig's own generator, so a test can tell from that number
 * whether a sprite was replaced. Sprite positions and speeds are fixed-point numbers with 16
 * fraction bits, hence the shifts by 16.
 */
#include "cartridge_tester/title_animation.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QPoint>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cartridge_tester/krt_window_rig.h"
#include "cartridge_tester/test_engine.h"
#include "temp_folder.h"

namespace krt {
namespace {
namespace title_animation_test {

using A = TitleAnimation;

struct AnimationRig {
  AnimationRig() : animation(generator) {
    EXPECT_TRUE(animation.LoadMask(u.resources.titleMask.data(), u.resources.titleMask.size()));
  }
  // A mask pixel that is set, found through a composed sprite at the origin.
  QPoint SetMaskPixel() {
    // Parks every sprite 1000 pixels to the left, outside the frame, then brings back only sprite
    // 0, so that a nonzero index can come from just one copy of the mask.
    for (int i = 0; i < A::kSpriteCount; ++i) animation.At(i) = {-1000 << 16, 0, 0, 0, 0};
    animation.At(0) = {0, 0, 0, 0, 0};
    animation.Compose();
    for (int y = 0; y < A::kFrameHeight; ++y)
      for (int x = 0; x < A::kFrameWidth; ++x)
        if (animation.Index(x, y)) return {x, y};
    // Nothing set. The caller's ASSERT_GE on x stops the test before -1 is used as a frame
    // position.
    return {-1, -1};
  }
  UnpackedResources u;
  // Declared before animation, so it already holds 100 when the animation is constructed with it.
  uint32_t generator = 100;
  TitleAnimation animation;
};

TEST(KrtTitleAnimation, OverlappingSpritesAddUpToWhite) {
  AnimationRig r;
  const QPoint p = r.SetMaskPixel();
  ASSERT_GE(p.x(), 0);
  EXPECT_EQ(r.animation.Index(p.x(), p.y()), 4);
  // Each covering sprite adds 4 to the index, and the sum stops at 15, the largest 4-bit value:
  // four sprites would make 16 and read 15, as do five.
  const int expected[] = {4, 8, 12, 15, 15};
  for (int sprites = 1; sprites <= 5; ++sprites) {
    // The remaining sprites are still parked by SetMaskPixel, so exactly this many cover p.
    for (int i = 0; i < sprites; ++i) r.animation.At(i) = {0, 0, 0, 0, 0};
    r.animation.Compose();
    EXPECT_EQ(r.animation.Index(p.x(), p.y()), expected[sprites - 1]) << sprites;
  }
  // Only palette indices: every nibble is 0, 4, 8, 12 or 15 here.
  for (uint8_t b : r.animation.Frame())
    for (int n : {b >> 4, b & 15}) EXPECT_TRUE(n % 4 == 0 || n == 15) << n;
}

TEST(KrtTitleAnimation, SpritesLeavingTheFrameRespawnOnTheNextTick) {
  AnimationRig r;
  r.animation.InitSprites();
  // The rows come in pairs that bracket one limit with a step of one pixel: moving right, a sprite
  // at x 119 is replaced while one at 118 is not.
  struct Case {
    int x, y, dx, dy;
    bool respawns;
  } cases[] = {
      {119, 0, 1 << 16, 0, true},      {118, 0, 1 << 16, 0, false},
      {-150, 0, -(1 << 16), 0, true},  {-149, 0, -(1 << 16), 0, false},
      {0, 257, 0, 1 << 16, true},      {0, 256, 0, 1 << 16, false},
      {0, -250, 0, -(1 << 16), true},  {0, -249, 0, -(1 << 16), false},
  };
  // The others rest at the origin and draw no random values, so a change of the generator can only
  // come from sprite 2.
  for (int i = 0; i < A::kSpriteCount; ++i) r.animation.At(i) = {0, 0, 0, 0, 0};
  for (const Case& c : cases) {
    A::Sprite& s = r.animation.At(2);
    s = {c.x << 16, c.y << 16, c.dx, c.dy, 191000};
    const uint32_t before = r.generator;
    r.animation.AnimateSprites();
    const bool respawned = r.generator != before;
    EXPECT_EQ(respawned, c.respawns) << c.x << "," << c.y;
    if (!respawned) continue;
    // A new sprite starts on an edge, moving in at its own speed.
    const int x = s.x >> 16, y = s.y >> 16;
    // One coordinate must sit exactly on a limit, while the other may be anywhere within its
    // range.
    const bool onEdge = ((y == -250 || y == 257) && x >= -150 && x <= 119) ||
                        ((x == -150 || x == 119) && y >= -250 && y <= 257);
    EXPECT_TRUE(onEdge) << x << "," << y;
    // 191000 is the fifth field set above, about 2.9 pixels a tick. The replaced sprite keeps it,
    // and at least one axis moves at that full speed.
    EXPECT_TRUE(std::abs(s.dx) == 191000 || std::abs(s.dy) == 191000);
  }
}

TEST(KrtTitleAnimation, GeneratorIsTheTestEnginesAndNeverReset) {
  TesterState state;
  WindowRig rig(state);
  const uint32_t afterInit = state.patternState;
  EXPECT_NE(afterInit, 100u);
  uint32_t replay = 100;
  // Steps a separate copy 18 times from 100. Equal states show that opening the window drew its
  // values from state.patternState by the test engine's own function.
  for (int i = 0; i < 6 * 3; ++i) TestEngine::NextPatternValue(replay);
  EXPECT_EQ(replay, afterInit);  // three values a respawn, six sprites
  for (int i = 0; i < 200; ++i) rig.window->AnimationTimer();
  EXPECT_NE(state.patternState, afterInit);
}

TEST(KrtTitleAnimation, DamagedMaskIsRefused) {
  AnimationRig r;
  std::vector<uint8_t> mask = r.u.resources.titleMask;
  EXPECT_FALSE(r.animation.LoadMask(mask.data(), mask.size() - 1));
  EXPECT_FALSE(r.animation.LoadMask(mask.data(), 20));
  // The length is right this time, so the refusal has to come from the header.
  mask[18] = 150;  // width
  EXPECT_FALSE(r.animation.LoadMask(mask.data(), mask.size()));
}

// netpbm reads the frame as the 4-bit bottom-up BMP with the ramp.
TEST(KrtTitleAnimation, FrameReadsBackWithBmptopnm) {
  if (std::system("command -v bmptopnm > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "bmptopnm is not installed";
  AnimationRig r;
  r.animation.InitSprites();
  for (int i = 0; i < 30; ++i) r.animation.AnimateSprites();
  const vorlan::test::TempFolder folder("krt-frame");
  const std::filesystem::path dir = folder.Root();
  const std::vector<uint8_t> bmp = r.animation.FrameBmp();
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the shell command reads it.
  std::ofstream(dir / "frame.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  // The second program rewrites the samples as decimal text, which the stream operators below can
  // read.
  const std::string command = "bmptopnm " + (dir / "frame.bmp").string() +
                              " 2>/dev/null | pnmtopnm -plain 2>/dev/null > " +
                              (dir / "frame.ppm").string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(dir / "frame.ppm");
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  ASSERT_EQ(magic, "P3");
  ASSERT_EQ(width, A::kFrameWidth);
  ASSERT_EQ(height, A::kFrameHeight);
  std::vector<int> rgb(static_cast<size_t>(width) * height * 3);
  for (int& v : rgb) in >> v;
  int probed = 0;
  for (int y = 0; y < height; y += 7) {
    for (int x = 0; x < width; x += 5) {
      const uint8_t* c = A::kPalette[r.animation.Index(x, y)];
      // Samples run from the top row, three to a pixel: pixel (5, 7) starts at (7 * width + 5) *
      // 3.
      const size_t at = (static_cast<size_t>(y) * width + x) * 3;
      EXPECT_EQ(rgb[at], c[0]);
      EXPECT_EQ(rgb[at + 1], c[1]);
      EXPECT_EQ(rgb[at + 2], c[2]);
      ++probed;
    }
  }
  EXPECT_GT(probed, 800);
}

}  // namespace title_animation_test
}  // namespace
}  // namespace krt
