// The pyramid's mean and first level and the summed-area totals against
// ImageMagick and netpbm reading the same picture file.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "materials/bitmap_resource.h"
#include "materials/texture_file_test_support.h"
#include "materials/texture_sampling.h"
#include "materials/texture_test_support.h"
#include "platform/pictures/outside_tool_support.h"

namespace vorlan {
namespace {
namespace texture_outside_test {

using TextureOutsideTest = TextureFileTest;

// Runs a shell command with its output sent to a file and returns that text. A failed command
// gives an empty string, which the callers must turn into a test failure.
std::string Output(const std::string& command, const std::string& file) {
  if (RunTool(command + " > " + file) != 0) return std::string();
  return ReadFileText(file);
}

TEST_F(TextureOutsideTest, PyramidAndTableAgreeWithTheTools) {
  if (!HaveTool("convert") || !HaveTool("pamsumm") || !HaveTool("bmptopnm")) {
    GTEST_SKIP() << "ImageMagick or netpbm missing";
  }
  // Both sizes are even, so level 1 is exactly 19 x 13 and each of its texels covers a whole 2 x 2
  // block.
  const int32_t W = 38, H = 26;
  const std::string path = P("in.bmp");
  {
    Bitmap picture;
    ASSERT_EQ(picture.Init(W, H, 24), 1);
    for (int32_t y = 0; y < H; ++y) {
      for (int32_t x = 0; x < W; ++x) {
        // The channels follow different patterns, so swapped channels or axes show up: x = 10, y =
        // 5 gives 169, 115, 75.
        picture.SetPixel(x, y, (x * 37 + y * 11) % 256, (x * x + 3 * y) % 256, (x ^ y) * 5 % 256);
      }
    }
    ASSERT_EQ(picture.Save(path.c_str(), 24, 0, FORMAT_BMP), 1);
  }
  int32_t error;
  BitmapResource* entry = LoadBitmapResource(path.c_str(), TEXTURE_MIP, -1, &error);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(BuildSummedAreaTable(entry), 1);
  const MipPyramid* pyramid = entry->Pyramid();

  std::istringstream mean(Output("convert " + path +
                                     " -precision 12 -format '%[fx:mean.r] %[fx:mean.g] "
                                     "%[fx:mean.b]' info:",
                                 P("mean.txt")));
  // If the tool printed nothing, these stay at -1, which no mean colour can match.
  double r = -1, g = -1, b = -1;
  mean >> r >> g >> b;
  EXPECT_NEAR(pyramid->mean.x, r, 1e-5);
  EXPECT_NEAR(pyramid->mean.y, g, 1e-5);
  EXPECT_NEAR(pyramid->mean.z, b, 1e-5);

  std::istringstream half(Output("convert " + path + " -scale 50% -depth 8 txt:-", P("half.txt")));
  std::string line;
  int32_t texels = 0;
  while (std::getline(half, line)) {
    int32_t x, y, tr, tg, tb;
    // Lines that do not hold a position and three channels, such as the header, are skipped.
    if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d)", &x, &y, &tr, &tg, &tb) != 5) continue;
    const Rgb ours = TexelOf(pyramid->levels[1], x, y);
    // Both sides round to whole bytes, possibly in different directions, hence the tolerance of
    // one.
    EXPECT_NEAR(ours.r, tr, 1) << x << "," << y;
    EXPECT_NEAR(ours.g, tg, 1) << x << "," << y;
    EXPECT_NEAR(ours.b, tb, 1) << x << "," << y;
    ++texels;
  }
  // Without this count, empty output would pass with nothing compared.
  EXPECT_EQ(texels, (W / 2) * (H / 2));

  const SummedAreaTable* table = entry->Table();
  for (int32_t channel = 0; channel < 3; ++channel) {
    const std::string sum =
        Output("bmptopnm " + path + " 2>/dev/null | pamchannel " + std::to_string(channel) +
                   " | pamsumm -sum -brief",
               P("sum.txt"));
    // std::stod throws on an empty string, so a failed pipeline has to stop here.
    ASSERT_FALSE(sum.empty()) << "channel " << channel;
    // Exact equality is right: a total is a whole number of at most 38 x 26 x 255 = 251940, which
    // a double holds exactly.
    EXPECT_EQ(table->totals[channel], std::stod(sum)) << "channel " << channel;
  }
}

}  // namespace texture_outside_test
}  // namespace
}  // namespace vorlan
