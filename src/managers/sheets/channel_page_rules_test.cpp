#include "managers/sheets/channel_page_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "materials/bitmap_resource.h"
#include "materials/material_channel.h"
#include "materials/resource_cache.h"
#include "platform/bitmaps/bitmap.h"
#include "python_script.h"

namespace vorlan {
namespace {
namespace channel_page_rules_test {

// Mode numbers 0 to 3 cover the three slider scales and one HSV mode. The positions are exact,
// because the conversion truncates and does not round: 0.5 x 255 = 127.5 gives 127.
TEST(ChannelPageRulesTest, ColourSlidersFollowTheColourMode) {
  struct Case {
    int32_t mode;
    Vector colour;
    int32_t scale;
    int32_t positions[3];
  };
  const Case cases[] = {
      {0, Vector(1.0f, 0.5f, 0.0f), 100, {100, 50, 0}},
      {1, Vector(1.0f, 0.5f, 0.0f), 255, {255, 127, 0}},
      {2, Vector(1.0f, 0.5f, 0.25f), 16384, {16384, 8192, 4096}},
      // HSV: pure red is hue 0, full saturation and value.
      {3, Vector(1.0f, 0.0f, 0.0f), 100, {0, 100, 100}},
      // Colours from a file may lie outside 0..1 or be NaN.
      {1, Vector(2.0f, -1.0f, NAN), 255, {255, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColourSliderScale(c.mode), c.scale) << c.mode;
    int32_t positions[3];
    ColourToSliders(c.colour, c.mode, positions);
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(positions[k], c.positions[k]) << c.mode << " " << k;
  }
  // The way back divides by the same scale: 8192 / 16384 = 0.5. In mode 3 the sliders 0, 100, 100
  // mean hue 0 at full saturation and value, which must return as pure red.
  const int32_t half[3] = {8192, 16384, 0};
  const Vector back = SlidersToColour(half, 2);
  EXPECT_FLOAT_EQ(back.x, 0.5f);
  EXPECT_FLOAT_EQ(back.y, 1.0f);
  const int32_t red[3] = {0, 100, 100};
  const Vector rgb = SlidersToColour(red, 3);
  EXPECT_FLOAT_EQ(rgb.x, 1.0f);
  EXPECT_FLOAT_EQ(rgb.y, 0.0f);
}

TEST(ChannelPageRulesTest, SwatchIsColourTimesBrightnessClamped) {
  Bitmap swatch;
  ASSERT_EQ(swatch.Init(4, 3, 24), 1);
  PaintSwatch(&swatch, Vector(0.5f, 0.25f, 1.0f), 1.0f);
  int16_t r, g, b;
  swatch.GetRgb(2, 1, &r, &g, &b);
  EXPECT_EQ(r, 127);
  EXPECT_EQ(g, 63);
  EXPECT_EQ(b, 255);
  // The product is clamped, not the colour: 0.5 x 3 = 1.5 is cut to 255, while 0.25 x 3 = 0.75
  // stays in range and gives 191.
  PaintSwatch(&swatch, Vector(0.5f, 0.25f, 1.0f), 3.0f);
  swatch.GetRgb(0, 0, &r, &g, &b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 191);
  EXPECT_EQ(b, 255);
}

// A shader resource that answers its texture point as a colour.
class UvShader : public CachedResource {
 public:
  int32_t GetType() override { return RESOURCE_CHANNEL_SHADER; }
  Vector* Sample(Vector* out, ShaderData*, int32_t, float, float, Vector* uvw, Vector* footprint, Vector*, float,
                 int32_t) override {
    *out = Vector(uvw->x, uvw->y, 0.0f);
    // Copied by value, because the pointer leads to a local of FillShaderPreview that is gone once
    // the pixel is done.
    lastFootprint = *footprint;
    return out;
  }
  // The footprint of the latest Sample call. It should be the same for each pixel, so looking at
  // the last one after the loop is enough.
  Vector lastFootprint;
};

// A 7 x 5 picture makes the divisors 8 and 6, so a mix-up of the axes or a missing + 1 would show
// in the red and green bytes.
TEST(ChannelPageRulesTest, ShaderPreviewSamplesInsideThePixelGrid) {
  Bitmap picture;
  ASSERT_EQ(picture.Init(7, 5, 24), 1);
  UvShader shader;
  ColorChannel channel;
  FillShaderPreview(&picture, &shader, &channel, 1.0f, 0.0f);
  for (int32_t i = 0; i < 5; ++i) {
    for (int32_t j = 0; j < 7; ++j) {
      int16_t r, g, b;
      picture.GetRgb(j, i, &r, &g, &b);
      EXPECT_EQ(r, int32_t(float(j + 1) / 8.0f * 255.99f)) << j << "," << i;
      EXPECT_EQ(g, int32_t(float(i + 1) / 6.0f * 255.99f)) << j << "," << i;
      EXPECT_EQ(b, 0);
    }
  }
  EXPECT_FLOAT_EQ(shader.lastFootprint.x, 0.5f / 7.0f);
  EXPECT_FLOAT_EQ(shader.lastFootprint.y, 0.5f / 5.0f);
  // The strength scales the colour.
  FillShaderPreview(&picture, &shader, &channel, 0.5f, 0.0f);
  int16_t r, g, b;
  picture.GetRgb(6, 4, &r, &g, &b);
  // Pixel (6, 4) is the last column, where u = 7 / 8 = 0.875 before the strength halves it.
  EXPECT_EQ(r, int32_t(0.875f * 0.5f * 255.99f));
}

TEST(ChannelPageRulesTest, PictureScaledIntoThePreviewKeepsItsProportions) {
  // A 4 x 2 picture, left half red, right half blue, into 8 x 8: black bands
  // above and below.
  std::vector<uint8_t> texels(4 * 2 * 3, 0);
  for (int32_t y = 0; y < 2; ++y) {
    // Three bytes per texel, blue first: offset 2 makes the left half red and offset 0 makes the
    // right half blue.
    for (int32_t x = 0; x < 4; ++x) texels[size_t(y * 4 + x) * 3 + (x < 2 ? 2 : 0)] = 200;
  }
  // 12 is the length of one row in bytes, 4 texels of 3 bytes.
  TexelPlane plane{texels.data(), 12, 4, 2};
  Bitmap picture;
  ASSERT_EQ(picture.Init(8, 8, 24), 1);
  // The scale is max(4/8, 2/8) = 0.5 texels per pixel, so the picture takes rows 2 to 5. Pixel (1,
  // 4) reads texel (0, 1), which is red, and pixel (6, 4) reads texel (3, 1), which is blue; rows
  // 0 and 7 lie in the bands.
  ScalePictureInto(plane, &picture, 256);
  int16_t r, g, b;
  picture.GetRgb(1, 0, &r, &g, &b);
  EXPECT_EQ(r + g + b, 0);
  picture.GetRgb(1, 4, &r, &g, &b);
  EXPECT_EQ(r, 200);
  picture.GetRgb(6, 4, &r, &g, &b);
  EXPECT_EQ(b, 200);
  picture.GetRgb(6, 7, &r, &g, &b);
  EXPECT_EQ(r + g + b, 0);
  // Half strength halves the colours.
  ScalePictureInto(plane, &picture, 128);
  picture.GetRgb(1, 4, &r, &g, &b);
  EXPECT_EQ(r, 100);
}

TEST(ChannelPageRulesTest, EditButtonRule) {
  struct Case {
    const char* name;
    int32_t count;
    int32_t key;
    bool movieTiming;
    bool enabled;
  };
  // The first row still has values and movie timing, so it shows that an empty name alone switches
  // the button off.
  const Case cases[] = {
      {"", 3, 5801, true, false},            // no texture
      {"wall.bmp", 0, 0, true, true},        // a picture where movie timing is allowed
      {"wall.bmp", 0, 0, false, false},      // a picture where it is not
      {"wall.bmp", 0, -1, true, false},      // a picture that never bound
      {"marble.shd", 4, 5801, false, true},  // a shader holding values
      {"sparkle.shd", 0, 5807, true, false}, // a shader without values
  };
  for (const Case& c : cases) {
    ColorChannel channel;
    std::snprintf(channel.tex, sizeof channel.tex, "%s", c.name);
    channel.data.count = c.count;
    channel.data.key = c.key;
    EXPECT_EQ(EditButtonEnabled(&channel, c.movieTiming), c.enabled) << c.name << " " << c.count;
    // The count was set by hand with no values behind it, so it goes back to 0 before the channel
    // is destroyed.
    channel.data.count = 0;
  }
  EXPECT_FALSE(EditButtonEnabled(nullptr, true));
}

TEST(ChannelPageRulesTest, HighlightCurveOfTheDefaultHighlight) {
  Bitmap picture;
  ASSERT_EQ(picture.Init(100, 60, 24), 1);
  DrawHighlightCurve(&picture, 0.3f, 1.0f);
  std::vector<int32_t> heights;
  for (int32_t i = 1; i <= 99; ++i) {
    int32_t white = 0;
    for (int32_t y = 1; y <= 58; ++y) {
      int16_t r, g, b;
      picture.GetRgb(i, y, &r, &g, &b);
      const int32_t e = HighlightColumnHeight(i, 100, 60, 0.3f, 1.0f);
      // White from h - e - 1 to h - 2, grey above.
      const bool inside = e > 0 && y >= 60 - e - 1;
      // Column 99 belongs to the right frame. There x = (99 - 50) / 49 = 1, where the curve has
      // come down to zero, so nothing is drawn over the black.
      if (i == 99) {
        EXPECT_EQ(r, 0) << "right frame";
        continue;
      }
      EXPECT_EQ(r, inside ? 255 : 192) << i << "," << y;
      EXPECT_EQ(b, inside ? 255 : 192) << i << "," << y;
      // Counts the expected rows, which the two checks above have just compared with the pixels.
      white += inside;
    }
    if (white) heights.push_back(white);
  }
  for (int32_t x = 0; x < 100; ++x) {
    int16_t r, g, b;
    picture.GetRgb(x, 0, &r, &g, &b);
    EXPECT_EQ(r + g + b, 0);
    picture.GetRgb(x, 59, &r, &g, &b);
    EXPECT_EQ(r + g + b, 0);
  }
  // With width 0.3, s is 0.451 and the height reaches one pixel for |x| up to about 0.406, or 19
  // columns on each side of column 50: 31 to 69, which is 39 columns.
  ASSERT_EQ(heights.size(), 39u);
  const std::vector<int32_t> rising = {1, 2, 3, 4, 5, 7, 10};
  EXPECT_EQ(std::vector<int32_t>(heights.begin(), heights.begin() + 7), rising);
  EXPECT_EQ(heights.back(), 1);
  EXPECT_EQ(HighlightColumnHeight(50, 100, 60, 0.3f, 1.0f), 58);
}

TEST(ChannelPageRulesTest, NarrowHighlightsAndTinyPictures) {
  // Width 0 is a spike in the middle column only.
  for (int32_t i = 1; i <= 99; ++i) {
    // At width 0, s is 0.001, so even the neighbouring column at x = 1/49 has an exponent near
    // -2082 and no height.
    EXPECT_EQ(HighlightColumnHeight(i, 100, 60, 0.0f, 0.5f) > 0, i == 50) << i;
  }
  // Half of the 58 rows inside the frame.
  EXPECT_EQ(HighlightColumnHeight(50, 100, 60, 0.0f, 0.5f), 29);
  // A height of 10 is cut at the frame.
  EXPECT_EQ(HighlightColumnHeight(50, 100, 60, 0.3f, 10.0f), 58);
  // Two pixels wide would divide by zero: grey and frame only.
  for (int32_t w : {1, 2}) {
    Bitmap picture;
    ASSERT_EQ(picture.Init(w, 10, 24), 1);
    DrawHighlightCurve(&picture, 0.3f, 1.0f);
    for (int32_t y = 0; y < 10; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        int16_t r, g, b;
        picture.GetRgb(x, y, &r, &g, &b);
        // With one or two columns, each column is a left or right frame column, so no grey is left
        // to see.
        EXPECT_EQ(r, 0) << w << " " << x << "," << y;
      }
    }
  }
  // Three pixels wide is the narrowest curve: its middle column.
  EXPECT_EQ(HighlightColumnHeight(1, 3, 10, 1.0f, 1.0f), 8);
  EXPECT_EQ(HighlightColumnHeight(2, 3, 10, 1.0f, 1.0f), 0);
}

// Computes the heights a second time in Python. The script uses integer division for the middle
// column and int() for truncation, as the C++ does, and prints one line of w - 1 heights for each
// input line.
TEST(ChannelPageRulesTest, HighlightHeightsAgreeWithPython) {
  const char* script = R"(
import math, sys
for line in sys.stdin:
    w, h, width, height = line.split()
    w, h, width, height = int(w), int(h), float(width), float(height)
    s = 0.001 + 5 * width * width
    low = math.exp(-5 / (s * s))
    out = []
    for i in range(1, w):
        x = (i - w // 2) / ((w - 1) // 2)
        y = height * (math.exp(-5 * (x / s) ** 2) - low) / (1 - low)
        e = max(0, min(h - 2, int((h - 2) * y)))
        out.append(str(e))
    print(' '.join(out))
)";
  struct Case {
    int32_t w, h;
    float width, height;
  };
  // Even and odd widths, a height of 2.0 that is cut at h - 2, and the narrowest picture that has
  // a curve.
  const Case cases[] = {{100, 60, 0.3f, 1.0f}, {81, 40, 0.1f, 0.5f}, {64, 64, 0.6f, 2.0f}, {3, 10, 1.0f, 1.0f}};
  std::string input;
  for (const Case& c : cases) {
    input += std::to_string(c.w) + " " + std::to_string(c.h) + " " + std::to_string(c.width) + " " +
             std::to_string(c.height) + "\n";
  }
  // One run answers all cases, so the output lines must be read back in the order in which the
  // input was written.
  const test::PythonResult result = test::RunPythonScript(script, input);
  ASSERT_TRUE(result.ran) << result.problem;
  std::istringstream lines(result.output);
  for (const Case& c : cases) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    std::istringstream numbers(line);
    for (int32_t i = 1; i < c.w; ++i) {
      // No height is negative, so if the line holds too few numbers the -1 stays and the
      // comparison fails.
      int32_t expected = -1;
      numbers >> expected;
      EXPECT_EQ(HighlightColumnHeight(i, c.w, c.h, c.width, c.height), expected) << c.w << " column " << i;
    }
  }
}

}  // namespace channel_page_rules_test
}  // namespace
}  // namespace vorlan
