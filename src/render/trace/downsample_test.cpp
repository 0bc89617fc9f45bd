/*
 * Checks the row filter against means computed by hand, by repeated edges and by ImageMagick. The
 * fixture owns a small ring of sample lines and points the context at it; each test writes
 * samples, runs DownsampleRow and reads the picture back. Because the ring holds just three pixel
 * rows, tests of taller pictures must fill and filter one row at a time.
 */
#include "render/trace/downsample.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/bitmaps/render_image.h"
#include "platform/pictures/outside_tool_support.h"
#include "render/context/filter_weights.h"
#include "render/effects/effects_test_support.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace downsample_test {

class DownsampleTest : public testing::EffectsFixture {
 protected:
  // A picture of width x height pixels at oversampling g with the box (narrow)
  // or the Gaussian kernel, samples of the given size.
  void MakeRing(int32_t width, int32_t height, int32_t g, int32_t box, int32_t bytes = 3) {
    MakePicture(width, height, g);
    context.params.antialiasing = 1;
    MakeFilterWeights(g, box, &context.filter);
    // At g = 2 this is 6 lines, enough for the Gaussian's five to occupy separate slots.
    context.ringSize = 3 * g;
    context.bytesPerSample = bytes;
    context.width = width * g;
    ring.assign(size_t(context.ringSize), std::vector<uint8_t>(size_t(context.width) * bytes, 0));
    // The context borrows these pointers, so the ring's vectors must not be resized until MakeRing
    // runs again.
    for (int32_t k = 0; k < context.ringSize; ++k) context.sampleRows[k] = ring[k].data();
    context.firstLine = 0;
    context.lookBack = 0;
  }
  uint8_t* Sample(int32_t line, int32_t column) {
    return &ring[size_t(line % context.ringSize)][size_t(column) * context.bytesPerSample];
  }
  // Sets the three colour bytes only; any alpha, glow or depth byte keeps its value.
  void SetGrey(int32_t line, int32_t column, uint8_t value) {
    uint8_t* s = Sample(line, column);
    s[0] = s[1] = s[2] = value;
  }
  // Pixel x of row a after downsampling.
  std::vector<int16_t> Downsampled(int32_t x, int32_t a) {
    DownsampleRow(&context, a);
    return Rgb(x, a);
  }

  std::vector<std::vector<uint8_t>> ring;
};

TEST_F(DownsampleTest, BoxFilterGivesTheRoundedMeanOfFourSamples) {
  MakeRing(16, 6, 2, 1);
  std::mt19937 random(3);
  for (int32_t a = 0; a < 6; ++a) {
    for (int32_t line = 2 * a; line < 2 * a + 2; ++line) {
      for (int32_t column = 0; column < 32; ++column) {
        uint8_t* s = Sample(line, column);
        for (int32_t b = 0; b < 3; ++b) s[b] = uint8_t(random());
      }
    }
    DownsampleRow(&context, a);
    for (int32_t x = 0; x < 16; ++x) {
      for (int32_t b = 0; b < 3; ++b) {
        const int32_t sum = Sample(2 * a, 2 * x)[b] + Sample(2 * a, 2 * x + 1)[b] + Sample(2 * a + 1, 2 * x)[b] +
                            Sample(2 * a + 1, 2 * x + 1)[b];
        // Four equal weights, with 2 added to round: samples 1, 2, 2, 2 sum to 7 and give 9 / 4 =
        // 2.
        EXPECT_EQ(Rgb(x, a)[b], (sum + 2) / 4) << x << "," << a;
      }
    }
  }
}

TEST_F(DownsampleTest, LeftEdgeRepeatsTheRegionsFirstSampleColumn) {
  MakeRing(8, 4, 2, 0);
  context.params.x1 = 1;
  // Pixel 1 at g = 2 begins at sample column 2, so column 1 lies just outside the region.
  projection.firstColumn = 2;
  std::mt19937 random(5);
  for (int32_t line = 0; line < 6; ++line) {
    for (int32_t column = 2; column < 16; ++column) SetGrey(line, column, uint8_t(random()));
  }
  std::vector<std::vector<int16_t>> results;
  // The value -1 stands for a copy of column 2, which is what repeating the edge must amount to.
  // If column 1 were read, 0 and 255 would give different pixels.
  for (int32_t outside : {0, 255, -1}) {
    for (int32_t line = 0; line < 6; ++line) SetGrey(line, 1, outside < 0 ? Sample(line, 2)[0] : uint8_t(outside));
    results.push_back(Downsampled(1, 1));
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(results[0], results[2]);
}

TEST_F(DownsampleTest, BandsFirstRowRepeatsItsFirstSampleLineUnlessLookedBack) {
  // Row 5 of a band starting there reads sample lines 7 .. 11 with the
  // Gaussian of G = 2; lines 7 .. 9 lie above the band.
  MakeRing(8, 8, 2, 0);
  // Counted in pixel rows: the filter multiplies it by g, so the band's first sample line is 10.
  context.firstLine = 5;
  std::mt19937 random(9);
  for (int32_t line = 10; line < 12; ++line) {
    for (int32_t column = 0; column < 16; ++column) SetGrey(line, column, uint8_t(random()));
  }
  auto withAbove = [&](int32_t above) {
    for (int32_t line = 7; line < 10; ++line) {
      for (int32_t column = 0; column < 16; ++column) {
        SetGrey(line, column, above < 0 ? Sample(10, column)[0] : uint8_t(above));
      }
    }
    return Downsampled(3, 5);
  };
  const std::vector<int16_t> repeated = withAbove(-1);
  EXPECT_EQ(withAbove(0), repeated);
  EXPECT_EQ(withAbove(255), repeated);
  // Rendered look-back rows take part.
  context.lookBack = 2;
  EXPECT_NE(withAbove(0), withAbove(255));
}

TEST_F(DownsampleTest, AlphaGlowAndDepthBytesGoToTheirPlaces) {
  // Six bytes a sample leave room for colour, alpha, glow and depth, in that order. The last three
  // are found there only because both channels and the glow image are set before filtering.
  MakeRing(4, 2, 2, 1, 6);
  context.scene.alphaChannel = picture.AddChannel(1);
  context.scene.depthChannel = picture.AddChannel(0);
  RenderImage glow;
  ASSERT_EQ(glow.Init(4, 2, 32, 0), 1);
  // The last three bytes must come through unchanged, while the first is replaced by the filtered
  // intensity of 50.
  const uint8_t kept[4] = {0, 7, 9, 11};
  glow.SetPixelBytes(2, 1, kept);
  context.glowImage = &glow;
  for (int32_t line = 2; line < 4; ++line) {
    for (int32_t column = 4; column < 6; ++column) {
      const uint8_t bytes[6] = {10, 20, 30, uint8_t(40 + column), 50, uint8_t(60 + line)};
      std::copy(bytes, bytes + 6, Sample(line, column));
    }
  }
  DownsampleRow(&context, 1);
  EXPECT_EQ(Rgb(2, 1), (std::vector<int16_t>{10, 20, 30}));
  uint8_t alpha = 0, depth = 0, pixel[4] = {};
  picture.GetChannelPixel(context.scene.alphaChannel, 2, 1, &alpha);
  picture.GetChannelPixel(context.scene.depthChannel, 2, 1, &depth);
  glow.GetPixelBytes(2, 1, pixel);
  EXPECT_EQ(alpha, 45);  // (44 + 45 + 44 + 45 + 2) / 4
  EXPECT_EQ(depth, 63);  // (62 + 62 + 63 + 63 + 2) / 4
  EXPECT_EQ((std::vector<uint8_t>(pixel, pixel + 4)), (std::vector<uint8_t>{50, 7, 9, 11}));
  // The image is local to this test, while the context belongs to the fixture and outlives it.
  context.glowImage = nullptr;
}

TEST_F(DownsampleTest, WithoutAntialiasingThePictureStays) {
  MakeRing(4, 2, 1, 1);
  // Must follow MakeRing, which turns antialiasing on. The grey of 200 would replace the pixel if
  // the filter still ran.
  context.params.antialiasing = 0;
  picture.SetPixel(1, 1, 1, 2, 3);
  SetGrey(1, 1, 200);
  EXPECT_EQ(Downsampled(1, 1), (std::vector<int16_t>{1, 2, 3}));
}

TEST_F(DownsampleTest, BoxFilterAgreesWithImageMagickScale) {
  if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick's convert is missing";
  const int32_t width = 24, height = 10;
  MakeRing(width, height, 2, 1);
  std::mt19937 random(11);
  std::string pgm = "P5\n" + std::to_string(2 * width) + " " + std::to_string(2 * height) + "\n255\n";
  std::vector<uint8_t> samples(size_t(4) * width * height);
  for (uint8_t& s : samples) s = uint8_t(random());
  pgm.append(samples.begin(), samples.end());
  const test::TempFolder folder("downsample");
  ASSERT_TRUE(folder.Made());
  const std::string in = folder.Path("in.pgm"), out = folder.Path("out.pgm");
  // Binary mode keeps sample bytes that look like line ends intact, and the temporary stream
  // closes the file at the end of this statement, before convert reads it.
  std::ofstream(in, std::ios::binary) << pgm;
  ASSERT_EQ(RunTool("convert " + in + " -scale 50% " + out), 0);
  const Ppm scaled = ReadPpm(out);
  ASSERT_TRUE(scaled.ok());
  ASSERT_EQ(scaled.width, width);
  for (int32_t a = 0; a < height; ++a) {
    for (int32_t line = 2 * a; line < 2 * a + 2; ++line) {
      for (int32_t column = 0; column < 2 * width; ++column) SetGrey(line, column, samples[size_t(line) * 2 * width + column]);
    }
    DownsampleRow(&context, a);
    // One level of tolerance allows for different rounding; one component is enough because the
    // samples are grey.
    for (int32_t x = 0; x < width; ++x) EXPECT_NEAR(Rgb(x, a)[0], scaled.At(x, a)[0], 1) << x << "," << a;
  }
}

}  // namespace downsample_test
}  // namespace
}  // namespace vorlan
