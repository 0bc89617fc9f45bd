// The sample line loop over small scenes: dither, alpha, depth and glow bytes,
// the Edge paths' caches and colour test, the surface render modes, and bad
// numbers from shaders and meshes.
#include "render/trace/sample_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "materials/glow_params.h"
#include "platform/bitmaps/render_image.h"
#include "render/trace/trace_test_scene.h"

namespace vorlan {
namespace {
namespace sample_line_test {

using testing::ScriptedMaterial;
using testing::TestMesh;
using testing::TraceScene;

// Comparisons with a quiet NaN are false, so a plain range limit can let it through, and
// converting it to an integer is undefined in C++. The tests use it to check that each conversion
// to a byte gives a defined result.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The rows form a ring, so line sampleY lies in row sampleY modulo ringSize and lasts only until a
// later line reuses that row. Call this from the per-line callback. The widening to 64 bits keeps
// the byte offset from overflowing.
const uint8_t* SampleAt(RenderContext* context, int32_t x) {
  return context->sampleRows[context->sampleY % context->ringSize] + int64_t(x) * context->bytesPerSample;
}

// A single quadrangle facing along z, tall enough to fill these small pictures from top to bottom.
// The x limits let a test place two walls side by side with a vertical seam.
TestMesh Wall(float x1, float x2, float z) {
  TestMesh m;
  m.points = {{x1, -50, z}, {x2, -50, z}, {x2, 50, z}, {x1, 50, z}};
  m.quadrangles = {{0, 1, 2, 3}};
  return m;
}

// The index is 8 * row + column: 1 is row 0, column 1, while 8 is row 1, column 0, so swapped axes
// would exchange 32 and 48. Dividing by 64 is exact in binary, which allows comparison for
// equality.
TEST(DitherTest, EntriesComeFromThePlatformTableByRowAndColumn) {
  EXPECT_EQ(DitherThreshold(0), 0.0f);
  EXPECT_EQ(DitherThreshold(1), 32.0f / 64.0f);
  EXPECT_EQ(DitherThreshold(8), 48.0f / 64.0f);
  EXPECT_EQ(DitherThreshold(63), 21.0f / 64.0f);
}

// The matrix has 8 entries a side, so cells of two pixels repeat after 16 pixels and cells of one
// pixel after 8. Coordinates are samples, hence the factor g on every shift.
TEST(DitherTest, WithOversamplingFourTheCellsAreTwoPixelsForTheWideFilterOnly) {
  constexpr int32_t g = 4;
  struct Case {
    int32_t box, period;
  } cases[] = {{0, 16}, {1, 8}};
  for (const Case& c : cases) {
    bool repeatsEarlier = true;
    for (int32_t y = 0; y < 40 * g; y += 3) {
      for (int32_t x = 0; x < 40 * g; ++x) {
        EXPECT_EQ(DitherIndex(x + c.period * g, y, g, c.box), DitherIndex(x, y, g, c.box));
        EXPECT_EQ(DitherIndex(x, y + c.period * g, g, c.box), DitherIndex(x, y, g, c.box));
        // Half the period must not map every sample to the same entry, or the checks above would
        // also pass for a shorter pattern. For the wide filter this is 16 / 2 * 4 = 32 samples, or
        // 8 pixels.
        const int32_t half = DitherIndex(x + c.period / 2 * g, y, g, c.box);
        repeatsEarlier = repeatsEarlier && half == DitherIndex(x, y, g, c.box);
      }
    }
    EXPECT_FALSE(repeatsEarlier) << c.period;
  }
  // Below three samples per pixel the cell is one pixel even for the wide filter.
  EXPECT_NE(DitherIndex(2, 0, 2, 0), DitherIndex(0, 0, 2, 0));
}

// A colour that the line loop scales to exactly n + 0.5 rounds up where the
// dither entry lies below one half and down elsewhere.
TEST(SampleLineTest, AHalfwayComponentRoundsUpWhereTheDitherIsBelowOneHalf) {
  // The division is rounded, so the product may miss 127.5 slightly. The loops move c one
  // representable float at a time, first up to at least 127.5, then down to at most 127.5.
  float c = 127.5f / kByteScale;
  while (c * kByteScale < 127.5f) c = std::nextafter(c, 1.0f);
  while (c * kByteScale > 127.5f) c = std::nextafter(c, 0.0f);
  // The tie must be exact. With a fraction just above one half, the entry that equals 32/64 would
  // no longer have to round down, and the expectation below would be wrong for it.
  ASSERT_EQ(c * kByteScale, 127.5f);
  TraceScene scene(16, 16);
  scene.Mesh(Wall(-50, 50, 10), scene.AddMaterial(VOL_COLOR, Vector(c, c, c)));
  RenderContext* context = scene.Build();
  ASSERT_NE(context, nullptr);
  TraceScene::RenderAllLines(context);
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      int16_t rgb[3];
      scene.output.GetRgb(x, y, &rgb[0], &rgb[1], &rgb[2]);
      // The three components use consecutive entries, wrapping after 63. At pixel (15, 15) d is
      // 63, so red takes entry 63 (21/64, up to 128), green entry 0 (0, up to 128) and blue entry
      // 1 (32/64, down to 127).
      const int32_t d = 8 * (y % 8) + x % 8;
      for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(rgb[k], DitherThreshold((d + k) % 64) < 0.5f ? 128 : 127) << x << ", " << y << " component " << k;
      }
    }
  }
}

// A white wall at depth 30, behind the rear focus, with and without a
// foreground of colour (0.2, 0.4, 0.6).
TEST(SampleLineTest, AnOpaqueForegroundSampleHasAlphaZeroAndIsSharp) {
  // red and green are the lowest bytes accepted. An opaque foreground gives 0.2 * 254.9 = 50.98,
  // so 50. At half transparency red is (0.5 + 0.5 * 0.2) * 254.9 = 152.94, so 152, and green 0.7 *
  // 254.9 = 178.43, so 178.
  struct Case {
    const char* what;
    bool foreground;
    float through;
    uint8_t alpha, depth;
    int16_t red, green;
  } cases[] = {
      {"no foreground", false, 0.0f, 255, 255, 254, 254},
      {"opaque foreground", true, 0.0f, 0, 0, 50, 101},
      // Half the wall's bytes over half the foreground's; alpha halved.
      {"half transparent foreground", true, 0.5f, 127, 255, 152, 178},
  };
  for (const Case& c : cases) {
    TraceScene scene(8, 8);
    scene.WithAlphaChannel();
    scene.WithDepthChannel();
    RenderSceneData& s = scene.Scene();
    // Mode 1 blurs on both sides of the sharp distance. The wall at 30 lies beyond the rear focus
    // of 20 and gets 255, so a depth of 0 can only come from the opaque foreground hiding it. A
    // half transparent one keeps the wall's depth.
    s.dofMode = 1;
    s.frontFocus = 5.0f;
    s.sharpFocus = 10.0f;
    s.rearFocus = 20.0f;
    if (c.foreground) {
      ScriptedMaterial* front = scene.AddMaterial(VOL_COLOR | VOL_TRANSPARENCY, Vector(0.2f, 0.4f, 0.6f));
      front->transparency.Fill(c.through);
      s.foreground = scene.Backdrop(RENDER_PLANE, front);
    }
    scene.Mesh(Wall(-50, 50, 30), scene.AddMaterial(VOL_COLOR, Vector(1, 1, 1)));
    RenderContext* context = scene.Build();
    ASSERT_NE(context, nullptr);
    TraceScene::RenderAllLines(context);
    uint8_t alpha = 0, depth = 0;
    int16_t rgb[3];
    scene.output.GetRgb(3, 4, &rgb[0], &rgb[1], &rgb[2]);
    scene.output.GetChannelPixel(s.alphaChannel, 3, 4, &alpha);
    scene.output.GetChannelPixel(s.depthChannel, 3, 4, &depth);
    EXPECT_EQ(alpha, c.alpha) << c.what;
    EXPECT_EQ(depth, c.depth) << c.what;
    // The dither may add one to the wall's 254.9.
    EXPECT_GE(rgb[0], c.red) << c.what;
    EXPECT_LE(rgb[0], c.red + 1) << c.what;
    EXPECT_GE(rgb[1], c.green) << c.what;
    EXPECT_LE(rgb[1], c.green + 1) << c.what;
  }
}

// Surface Colour with "No Light": an object shows its first layer's mean
// colour that is not mixed in, white without one; nothing is black.
class MeanColourMaterial : public ScriptedMaterial {
 public:
  using ScriptedMaterial::ScriptedMaterial;
  // Fills all nine floats, so the caller finds zeros rather than leftovers behind the one colour
  // given here.
  void GetMeanColors(float* out) override {
    for (int32_t k = 0; k < 9; ++k) out[k] = 0.0f;
    out[0] = color.x;
    out[1] = color.y;
    out[2] = color.z;
  }
};

TEST(SampleLineTest, SurfaceColourWithoutLightShowsTheLayersMeanColour) {
  TraceScene scene(24, 18);
  scene.Params().surfaceMode = 2;
  scene.Params().noLight = 1;
  scene.WithAlphaChannel();
  auto* material = scene.AddMaterial<MeanColourMaterial>(VOL_COLOR, Vector(0.2f, 0.6f, 1.0f));
  scene.Sphere(Vector(-2, 0, 10), 1.5f, material);
  scene.Sphere(Vector(2, 0, 10), 1.5f, nullptr);
  RenderContext* context = scene.Build();
  ASSERT_NE(context, nullptr);
  // The test does not choose the antialiasing itself but depends on it: SampleAt reads the ring of
  // sample rows, which is filled only when antialiasing is on.
  ASSERT_EQ(context->params.antialiasing, 4);
  int32_t coloured = 0, white = 0;
  TraceScene::RenderAllLines(context, [&](RenderContext* c) {
    for (int32_t x = 0; x < c->width; ++x) {
      const uint8_t* s = SampleAt(c, x);
      // Element 0 means that nothing was hit. The bytes are promoted to int before adding, so a
      // zero sum proves that all four are zero.
      if (c->elementLine[x] == 0) {
        EXPECT_EQ(s[0] + s[1] + s[2] + s[3], 0);
      } else if (c->elementTable[c->elementLine[x]]->layers) {
        // The colours are truncated without dither: 0.2 * 254.9 = 50.98 becomes 50 and 0.6 * 254.9
        // = 152.94 becomes 152. Dither would raise such fractions by one on nearly every sample.
        EXPECT_EQ(std::vector<uint8_t>(s, s + 4), (std::vector<uint8_t>{50, 152, 254, 255}));
        ++coloured;
      } else {
        EXPECT_EQ(std::vector<uint8_t>(s, s + 4), (std::vector<uint8_t>{254, 254, 254, 255}));
        ++white;
      }
    }
  });
  // Both spheres must really appear, otherwise the checks in the callback would pass without
  // having compared any colour.
  EXPECT_GT(coloured, 100);
  EXPECT_GT(white, 100);
}

// The blur grows linearly from the sharp distance: in mode 1, z 15 gives (20 - 15) / (20 - 10) =
// 0.5, and 127.5 is cut to 127. Mode 2 leaves everything behind the sharp distance at 0, mode 3
// everything before it. Equal front and sharp distances must not lead to a division by zero, and a
// NaN depth counts as sharp.
TEST(SampleLineTest, DepthBytes) {
  const float nan = kNaN;
  struct Case {
    int32_t mode;
    float front, sharp, rear, z;
    uint8_t expected;
  } cases[] = {
      {1, 10, 20, 40, 5, 255},   {1, 10, 20, 40, 10, 255},  {1, 10, 20, 40, 15, 127}, {1, 10, 20, 40, 20, 0},
      {1, 10, 20, 40, 30, 127},  {1, 10, 20, 40, 50, 255},  {1, 20, 20, 40, 20, 0},   {3, 10, 20, 40, 5, 0},
      {3, 10, 20, 40, 20, 0},    {3, 10, 20, 40, 30, 127},  {3, 10, 20, 40, 40, 255}, {2, 10, 20, 40, 5, 255},
      {2, 10, 20, 40, 15, 127},  {2, 10, 20, 40, 30, 0},    {0, 10, 20, 40, 9e18f, 0}, {1, 10, 20, 40, nan, 0},
      {2, 10, 20, 40, nan, 0},   {3, 10, 20, 40, nan, 0},   {0, 20, 20, 40, 19, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DepthByte(c.z, c.front, c.sharp, c.rear, c.mode), c.expected)
        << "mode " << c.mode << " z " << c.z << " front " << c.front;
  }
}

// 1 / 2 gives 127.5, cut to 127. A zero divisor is allowed: 1 / 0 is infinite and limited to 255,
// while 0 / 0 is not a number and becomes 0, as do negative quotients.
TEST(SampleLineTest, GlowIntensityIsLimitedToOne) {
  const float nan = kNaN;
  struct Case {
    float a, b;
    uint8_t expected;
  } cases[] = {{1, 2, 127}, {3, 2, 255}, {1, 0, 255}, {0, 0, 0}, {-1, 2, 0}, {nan, 1, 0}, {1, nan, 0}};
  for (const Case& c : cases) EXPECT_EQ(GlowIntensityByte(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

TEST(SampleLineTest, GlowPixels) {
  TraceScene scene(32, 24);
  scene.Params().glow = 1;
  ScriptedMaterial* glowing = scene.AddMaterial(VOL_COLOR | VOL_GLOW, Vector(1, 0, 0));
  glowing->glow.inner = 1.0f;
  glowing->glow.outer = 2.0f;
  RenderObject& wall = scene.Mesh(Wall(-50, 50, 10), glowing);
  wall.visibility = 0.8f;
  RenderContext* context = scene.Build();
  ASSERT_NE(context, nullptr);
  ASSERT_NE(context->glowImage, nullptr);
  ASSERT_EQ(glowing->usedInRender, 1);
  uint8_t pixel[4];
  // Without a glow reference.
  context->glowMaterial = nullptr;
  // The pixel is written even without a material: intensity 255, with number, radius and strength
  // all 0.
  WriteGlowPixel(context, 10.0f, 3, 4, 3, 4);
  context->glowImage->GetPixelBytes(3, 4, pixel);
  EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), (std::vector<uint8_t>{255, 0, 0, 0}));
  // One sample at depth 10 is 32 / 10.05 samples per world unit: a radius of
  // 0.5 projects to 1.59 pixels and is written as 4 at 1.59 / 4 of the strength.
  struct Case {
    // The small radius yields 1.59 / 4 * 0.8 * 255, about 81. The large one projects to 3 * 32 /
    // 10.05 = 9.55 pixels, stored as 9, and keeps the full 0.8 * 255 = 204.
    float radius;
    uint8_t size, strength;
  } cases[] = {{0.5f, 4, uint8_t(0.5f * 32.0f / 10.05f * 0.8f * 0.25f * 255.0f)}, {3.0f, 9, uint8_t(0.8f * 255.0f)}};
  for (const Case& c : cases) {
    glowing->glow.radius = c.radius;
    context->glowMaterial = glowing;
    // WriteGlowPixel takes material and object from the context, not from its arguments, so both
    // must be set before the call. The object is the wall, whose visibility of 0.8 scales the
    // strength.
    context->glowObject = context->scene.objects;
    WriteGlowPixel(context, 10.0f, 5, 6, 16, 12);
    context->glowImage->GetPixelBytes(5, 6, pixel);
    EXPECT_EQ(pixel[0], 127);
    EXPECT_EQ(pixel[1], 1);
    EXPECT_EQ(pixel[2], c.size) << c.radius;
    EXPECT_NEAR(pixel[3], c.strength, 1) << c.radius;
  }
}

// Every path writes each pixel of the glow image once, at pixel coordinates.
TEST(SampleLineTest, EveryPathFillsTheGlowImageOncePerPixel) {
  struct Case {
    int32_t antialiasing, oversampling;
  } cases[] = {{0, 1}, {1, 2}, {2, 3}, {4, 2}};
  for (const Case& c : cases) {
    TraceScene scene(12, 10);
    scene.Params().antialiasing = c.antialiasing;
    scene.Params().oversampling = c.oversampling;
    scene.Params().glow = 1;
    ScriptedMaterial* glowing = scene.AddMaterial(VOL_COLOR | VOL_GLOW, Vector(1, 0, 0));
    glowing->glow.inner = 1.0f;
    glowing->glow.outer = 4.0f;
    // Large enough to stay well above the four-pixel minimum, so the strength is not scaled down
    // and must read 255.
    glowing->glow.radius = 20.0f;
    scene.Mesh(Wall(-50, 50, 10), glowing);
    RenderContext* context = scene.Build();
    ASSERT_NE(context, nullptr);
    ASSERT_NE(context->glowImage, nullptr);
    TraceScene::RenderAllLines(context);
    for (int32_t y = 0; y < 10; ++y) {
      for (int32_t x = 0; x < 12; ++x) {
        uint8_t pixel[4];
        context->glowImage->GetPixelBytes(x, y, pixel);
        // The inner to outer ratio 1 / 4 gives 63.75, cut to 63. Checking every pixel would expose
        // a path that passes sample coordinates, since those run past the picture when
        // oversampling.
        EXPECT_EQ(pixel[0], 63) << c.antialiasing << ": " << x << ", " << y;
        EXPECT_EQ(pixel[1], 1) << c.antialiasing << ": " << x << ", " << y;
        EXPECT_EQ(pixel[3], 255) << c.antialiasing << ": " << x << ", " << y;
      }
    }
  }
}

// Counts the expected traces independently: each pixel collects the set of elements seen by its
// nine samples, and the set sizes are added up. A pixel on the ball's outline shows ball and wall,
// so it costs two traces instead of nine.
TEST(SampleLineTest, EdgeTracesAPixelOncePerElementItShows) {
  TraceScene scene(24, 18);
  scene.Params().antialiasing = 1;
  scene.Params().oversampling = 3;
  ScriptedMaterial* back = scene.AddMaterial(VOL_COLOR, Vector(0.5f, 0.5f, 0.5f));
  ScriptedMaterial* ball = scene.AddMaterial(VOL_COLOR, Vector(0.9f, 0.2f, 0.2f));
  scene.Mesh(Wall(-50, 50, 20), back);
  scene.Sphere(Vector(0.3f, 0.2f, 10), 2.5f, ball);
  RenderContext* context = scene.Build();
  ASSERT_NE(context, nullptr);
  const int32_t g = 3;
  int64_t expected = 0;
  std::vector<std::set<int32_t>> shown(size_t(context->params.width));
  TraceScene::RenderAllLines(context, [&](RenderContext* c) {
    for (int32_t x = 0; x < c->width; ++x) {
      const int32_t element = c->elementLine[x];
      if (element) shown[size_t(x / g)].insert(element);
    }
    // This closes a pixel row only because sampleY runs downwards, which makes the multiple of g
    // the last line of its row. Clearing the sets keeps elements from leaking into the next row.
    if (c->sampleY % g == 0) {
      for (std::set<int32_t>& s : shown) {
        expected += int64_t(s.size());
        s.clear();
      }
    }
  });
  EXPECT_EQ(back->shadeCalls + ball->shadeCalls, expected);
  // Guards against a path that traces every sample: one trace per pixel would be a ninth of the
  // samples, and the outline adds only a little.
  EXPECT_LT(expected, int64_t(context->width) * context->height / 4);
}

// Two walls meet inside pixel 16 of every row; their colours differ by 25 or
// 36, and the left one is near enough to black for the first pixel.
TEST(SampleLineTest, EdgeAndColourFlagsAPixelWhenTracedSamplesDifferByMoreThanThirty) {
  // The threshold is 30. Steps of 25 and 36 keep clear of it on both sides, so a byte changed by
  // dither cannot alter the outcome.
  for (int32_t step : {25, 36}) {
    TraceScene scene(32, 8);
    scene.Params().antialiasing = 2;
    scene.Params().oversampling = 2;
    ScriptedMaterial* left = scene.AddMaterial(VOL_COLOR, Vector(10.0f / kByteScale, 0, 0));
    ScriptedMaterial* right = scene.AddMaterial(VOL_COLOR, Vector((10.0f + float(step)) / kByteScale, 0, 0));
    // At this depth 0.1 world units are about 0.32 pixels, so the seam lies just right of the
    // picture's centre and splits the samples of pixel 16.
    scene.Mesh(Wall(-50, 0.1f, 10), left);
    scene.Mesh(Wall(0.1f, 50, 10), right);
    RenderContext* context = scene.Build();
    ASSERT_NE(context, nullptr);
    std::vector<int32_t> flagged;
    TraceScene::RenderAllLines(context, [&](RenderContext* c) {
      // The flags belong to a whole pixel row, so they are read once, on its last sample line.
      if (c->sampleY % 2 != 0) return;
      for (int32_t p = 0; p < c->params.width; ++p) {
        if (c->edgeFlags[p]) flagged.push_back(p);
      }
    });
    const int32_t traces = left->shadeCalls + right->shadeCalls;
    if (step == 25) {
      EXPECT_TRUE(flagged.empty());
      EXPECT_EQ(traces, 8 * 33);  // one trace per pixel row and element shown
    } else {
      // Pixel 16 shows both walls; pixel 17's first trace follows pixel 16's
      // last, of the left wall. Both trace all four samples.
      std::vector<int32_t> expected;
      // The callback scans pixels from left to right, so each row contributes 16 and then 17. The
      // rows are alike, which makes their order irrelevant.
      for (int32_t row = 0; row < 8; ++row) expected.insert(expected.end(), {16, 17});
      EXPECT_EQ(flagged, expected);
      // Thirty pixels cost one trace each and the two flagged ones four each: 38 per row, 304 in
      // all.
      EXPECT_EQ(traces, 8 * (30 + 2 * 4));
    }
  }
}

TEST(SampleLineTest, SurfaceBlackAndWhiteWithBlackEdgesMarksOnlyTheEdgesInAlpha) {
  TraceScene scene(24, 18);
  scene.Params().surfaceMode = 1;
  scene.Params().blackEdges = 1;
  scene.WithAlphaChannel();
  scene.Sphere(Vector(0, 0, 10), 2.0f, scene.AddMaterial(VOL_COLOR));
  RenderContext* context = scene.Build();
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(context->params.antialiasing, 4);
  ASSERT_EQ(context->params.oversampling, 4);
  int64_t edges = 0, samples = 0;
  TraceScene::RenderAllLines(context, [&](RenderContext* c) {
    for (int32_t x = 0; x < c->width; ++x) {
      const uint8_t* s = SampleAt(c, x);
      ++samples;
      // The fourth byte of a sample is alpha. It separates black outline samples from the white
      // rest, sphere interior and background alike.
      if (s[3] == 255) {
        ++edges;
        EXPECT_EQ(s[0] + s[1] + s[2], 0);
      } else {
        EXPECT_EQ(s[3], 0);
        EXPECT_EQ(s[0], 254);
        EXPECT_EQ(s[2], 254);
      }
    }
  });
  // Some samples must be edges but fewer than a tenth, which tells a thin outline from a filled
  // disc.
  EXPECT_GT(edges, 0);
  EXPECT_LT(edges, samples / 10);
}

// Bad numbers from a shader or a mesh end as defined bytes on every path.
TEST(SampleLineTest, NotANumberGivesZeroBytes) {
  struct Case {
    int32_t antialiasing, oversampling;
  } cases[] = {{0, 1}, {1, 2}, {2, 3}, {4, 2}};
  for (const Case& c : cases) {
    TraceScene scene(16, 12);
    scene.Params().antialiasing = c.antialiasing;
    scene.Params().oversampling = c.oversampling;
    scene.Params().glow = 1;
    scene.WithAlphaChannel();
    scene.WithDepthChannel();
    scene.Scene().dofMode = 2;
    // Only blue is a valid number, so the test can tell a broken component that becomes 0 from a
    // whole sample that was dropped.
    ScriptedMaterial* broken = scene.AddMaterial(VOL_COLOR | VOL_GLOW | VOL_TRANSPARENCY, Vector(kNaN, kNaN, 0.5f));
    broken->transparency = Vector(kNaN, 0, 0);
    broken->glow.inner = kNaN;
    broken->glow.radius = kNaN;
    scene.Params().transparencyMode = 1;
    scene.Params().rayDepth = 2;
    scene.Mesh(Wall(-50, 50, 10), broken);
    TestMesh bad;
    // The first triangle has a NaN corner. The second repeats an index and its points coincide, so
    // it has no area and no usable normal.
    bad.points = {{kNaN, 0, 5}, {1, 0, 5}, {0, 1, 5}, {1, 1, 5}, {1, 1, 5}};
    bad.triangles = {{0, 1, 2}, {3, 4, 4}};
    scene.Mesh(bad, broken);
    RenderContext* context = scene.Build();
    ASSERT_NE(context, nullptr);
    TraceScene::RenderAllLines(context, [&](RenderContext* r) {
      // Without antialiasing the bytes go straight to the output picture, so that case is checked
      // after rendering instead. The null test protects the pointer arithmetic in SampleAt.
      if (!r->sampleRows[0] || c.antialiasing == 0) return;
      const uint8_t* s = SampleAt(r, r->width / 2);
      EXPECT_EQ(s[0], 0);
      EXPECT_EQ(s[1], 0);
    });
    if (c.antialiasing == 0) {
      int16_t rgb[3];
      scene.output.GetRgb(8, 6, &rgb[0], &rgb[1], &rgb[2]);
      EXPECT_EQ(rgb[0], 0);
      EXPECT_EQ(rgb[1], 0);
      // 0.5 * 254.9 = 127.45, so blue is 127 or, with dither, more. This shows that the wall was
      // shaded and that NaN in red and green did not spread.
      EXPECT_GE(rgb[2], 127);
      uint8_t pixel[4];
      context->glowImage->GetPixelBytes(8, 6, pixel);
      EXPECT_EQ(pixel[0], 0);
      EXPECT_EQ(pixel[2], 0);
    }
  }
}

}  // namespace sample_line_test
}  // namespace
}  // namespace vorlan
