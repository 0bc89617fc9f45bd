/*
 * Checks the pixel writers, and the palette tables they depend on, by drawing into real bitmaps.
 * Make builds a picture, a test draws through its writer, and At reads colours back through that
 * same writer. Where the storage itself matters, tests look at raw bytes or compare snapshots from
 * Bytes with CountChanged. The clipping tests compare a small picture with a large one and confirm
 * that drawing outside leaves both pixels and depths alone.
 */
#include "platform/bitmaps/pixel_span.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/display_palette.h"
#include "platform/bitmaps/dither_matrix.h"

namespace vorlan {
namespace {
namespace pixel_span_test {

// Holds ints so that the writers' 16-bit results and plain literals compare without casts; the
// defaulted comparison lets one assertion cover all three components.
struct Rgb {
  Rgb() = default;
  Rgb(int red, int green, int blue) : r(red), g(green), b(blue) {}
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// Returns what the depth can represent, not what was drawn: 16 bits give multiples of 8 and 8 bits
// give a palette colour. Coordinates outside read black.
Rgb At(Bitmap& bitmap, int x, int y) {
  int16_t r, g, b;
  bitmap.writer->GetPixel(x, y, &r, &g, &b);
  return {r, g, b};
}

// Every pixel byte of the picture, to see that nothing else changed.
std::vector<uint8_t> Bytes(const Bitmap& bitmap) {
  return std::vector<uint8_t>(bitmap.pixels, bitmap.pixels + bitmap.rowBytes * bitmap.height);
}

// Counts bytes, not pixels, and misses a byte rewritten with its old value. The snapshot must come
// from the same bitmap, since it is indexed by the new size.
int CountChanged(const Bitmap& bitmap, const std::vector<uint8_t>& before) {
  const std::vector<uint8_t> after = Bytes(bitmap);
  int changed = 0;
  for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
  return changed;
}

// Pass false for depthBuffer only when the test draws no depth-tested shapes, because those
// writers need the buffer.
std::unique_ptr<Bitmap> Make(int width, int height, int depth, bool depthBuffer = true) {
  auto bitmap = std::make_unique<Bitmap>();
  EXPECT_EQ(bitmap->Init(width, height, depth), 1);
  // 8-bit pixels are display-palette entries; give the picture those colours.
  if (depth == 8) std::memcpy(bitmap->palette, DisplayPaletteQuads(), 1024);
  if (depthBuffer) {
    EXPECT_EQ(bitmap->AddZBuffer(), 1);
  }
  return bitmap;
}

TEST(DisplayPaletteTest, CubeStaticColoursAndNearest) {
  // Quads are stored blue, green, red, and a fourth byte, hence the reversed indices below.
  const uint8_t* quads = DisplayPaletteQuads();
  for (int b = 0; b < 6; ++b) {
    for (int g = 0; g < 6; ++g) {
      for (int r = 0; r < 6; ++r) {
        // The cube fills entries 10 to 225 with red changing fastest, while CubeIndexTable is
        // addressed with red slowest. Pure red level 1 is therefore entry 11 but table slot 36.
        const uint8_t* q = quads + 4 * (10 + r + 6 * g + 36 * b);
        ASSERT_EQ(Rgb(q[2], q[1], q[0]), Rgb(51 * r, 51 * g, 51 * b)) << r << g << b;
        EXPECT_EQ(CubeIndexTable()[r * 36 + g * 6 + b], 10 + r + 6 * g + 36 * b);
      }
    }
  }
  struct Entry {
    int index;
    Rgb color;
  } statics[] = {{0, {0, 0, 0}},         {7, {192, 192, 192}}, {9, {166, 202, 240}},
                 {246, {255, 251, 240}}, {248, {128, 128, 128}}, {255, {255, 255, 255}}};
  for (const Entry& e : statics) {
    const uint8_t* q = quads + 4 * e.index;
    EXPECT_EQ(Rgb(q[2], q[1], q[0]), e.color) << e.index;
    EXPECT_EQ(q[3], 0);
  }
  // 128 lies nearer to level 3 (153) than to level 2 (102), so the entry is 10 + 3 + 18 + 108 =
  // 139.
  EXPECT_EQ(NearestCubeColor(128, 128, 128), 139);
  EXPECT_EQ(NearestCubeColor(0, 0, 0), 10);
  EXPECT_EQ(NearestCubeColor(255, 0, 0), 15);
  // 25 still rounds down to level 0, 26 up to level 1.
  EXPECT_EQ(NearestCubeColor(25, 26, 0), 16);
  // The inverse table holds the nearest cube colour of 36 x level.
  EXPECT_EQ(InverseColorTable()[7 * 64 + 3 * 8 + 1], NearestCubeColor(252, 108, 36));
}

TEST(PixelSpanTest, EightBitPixelsDitherBeforeTheInverseTable) {
  auto bitmapOwner = Make(16, 8, 8, false);
    Bitmap& bitmap = *bitmapOwner;
  bitmap.writer->PixelRgb(0, 0, 0, 0, 0);
  EXPECT_EQ(bitmap.pixels[7 * bitmap.rowBytes + 0], 10);  // top row stored last
  bitmap.writer->PixelRgb(7, 0, 1, 1, 1);
  // Each component becomes 1 + 63 = 64, level 2. The table holds the nearest cube colour of 72,
  // which is level 1 in all three: 10 + 1 + 6 + 36 = 53.
  EXPECT_EQ(bitmap.pixels[7 * bitmap.rowBytes + 7], 53);
  // The dither value of x = 7, y = 0 is 63, added to every component: 40 + 63
  // is level 3, 0 + 63 level 1.
  ASSERT_EQ(DitherValue(7, 0), 63);
  bitmap.writer->PixelRgb(7, 0, 40, 0, 0);
  EXPECT_EQ(bitmap.pixels[7 * bitmap.rowBytes + 7], InverseColorTable()[3 * 64 + 1 * 8 + 1]);
}

TEST(PixelSpanTest, SixteenBitPixelsAddAnEighthOfTheDither) {
  auto bitmapOwner = Make(8, 8, 16, false);
    Bitmap& bitmap = *bitmapOwner;
  bitmap.writer->PixelRgb(7, 0, 1, 0, 250);  // dither 63 / 8 = 7
  // Red 1 + 7 reaches level 1 and reads 8, green 0 + 7 stays at level 0, and blue 250 + 7 is
  // capped at 255, level 31, which reads 248.
  EXPECT_EQ(At(bitmap, 7, 0), Rgb(8, 0, 248));
  bitmap.writer->PixelRgb(0, 0, 0, 0, 0);
  EXPECT_EQ(At(bitmap, 0, 0), Rgb(0, 0, 0));
}

TEST(PixelSpanTest, FillRectCoversInclusiveCornersOnDrawingDepths) {
  for (int depth : {8, 16, 24}) {
    auto bitmapOwner = Make(6, 6, depth, false);
    Bitmap& bitmap = *bitmapOwner;
    const std::vector<uint8_t> before = Bytes(bitmap);
    // Equal corners must still cover one pixel.
    bitmap.writer->FillRect(2, 3, 2, 3, 255, 255, 255);
    EXPECT_NE(At(bitmap, 2, 3), Rgb(0, 0, 0)) << depth;
    // White differs from the initial contents in each byte of the pixel, so one pixel changes 1, 2
    // or 3 bytes.
    EXPECT_EQ(CountChanged(bitmap, before), depth / 8) << depth;

    // This rectangle ends on row 2, so the white pixel on row 3 survives and must count as not red
    // in the loop.
    bitmap.writer->FillRect(1, 1, 4, 2, 255, 0, 0);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 6; ++x) {
        const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 2;
        if (depth == 8) {
          // The entry is compared directly, because the fill is undithered and should hit the
          // nearest cube colour exactly.
          EXPECT_EQ(bitmap.pixels[(5 - y) * bitmap.rowBytes + x] == NearestCubeColor(255, 0, 0),
                    inside) << x << "," << y;
        } else {
          EXPECT_EQ(At(bitmap, x, y) == Rgb(depth == 16 ? 248 : 255, 0, 0), inside) << depth;
        }
      }
    }
  }
  // These depths can be read but not drawn, so a fill of the whole picture must leave the bytes
  // untouched.
  for (int depth : {1, 4}) {
    auto bitmapOwner = Make(6, 6, depth, false);
    Bitmap& bitmap = *bitmapOwner;
    const std::vector<uint8_t> before = Bytes(bitmap);
    bitmap.writer->FillRect(0, 0, 5, 5, 255, 255, 255);
    EXPECT_EQ(CountChanged(bitmap, before), 0) << depth;
  }
}

TEST(PixelSpanTest, GetPixelReadsEachDepth) {
  auto oneOwner = Make(16, 2, 1, false);
    Bitmap& one = *oneOwner;
  one.pixels[1 * one.rowBytes] = 0x80 | 0x01;  // top row: x = 0 and x = 7
  ASSERT_NE(one.palette, nullptr);
  // Through the palette: entry 1 white, entry 0 dark red.
  std::memset(one.palette + 4, 255, 3);
  // Byte 2 of an entry is its red.
  one.palette[2] = 90;
  EXPECT_EQ(At(one, 0, 0), Rgb(255, 255, 255));
  EXPECT_EQ(At(one, 1, 0), Rgb(90, 0, 0));
  EXPECT_EQ(At(one, 7, 0), Rgb(255, 255, 255));
  EXPECT_EQ(At(one, 0, 1), Rgb(90, 0, 0));

  auto fourOwner = Make(4, 1, 4, false);
    Bitmap& four = *fourOwner;
  // One byte holds both pixels: the high half, 2, is x = 0 and the low half, 1, is x = 1.
  four.pixels[0] = 0x21;
  four.palette[1 * 4 + 2] = 10;  // entry 1: red 10
  four.palette[2 * 4 + 1] = 20;  // entry 2: green 20
  EXPECT_EQ(At(four, 0, 0), Rgb(0, 20, 0));
  EXPECT_EQ(At(four, 1, 0), Rgb(10, 0, 0));

  auto sixteenOwner = Make(2, 1, 16, false);
    Bitmap& sixteen = *sixteenOwner;
  // The word is 1 << 10 | 3 << 5 | 31 = 0x047F: low byte 0x7F first, then 0x04.
  sixteen.pixels[2] = uint8_t(3 << 5 | 31);  // x = 1: red 1, green 3, blue 31
  sixteen.pixels[3] = uint8_t(1 << 2);
  EXPECT_EQ(At(sixteen, 1, 0), Rgb(8, 24, 248));

  auto deepOwner = Make(2, 1, 24, false);
    Bitmap& deep = *deepOwner;
  // Pixel x = 1 starts at byte 3.
  deep.pixels[3] = 1;  // blue
  deep.pixels[4] = 2;
  deep.pixels[5] = 3;
  EXPECT_EQ(At(deep, 1, 0), Rgb(3, 2, 1));
  EXPECT_EQ(At(deep, 2, 0), Rgb(0, 0, 0));  // outside reads black
}

TEST(PixelSpanTest, TrianglesOnOneRowDrawNothingAndAHorizontalEdgeDrawsItsRowOnce) {
  for (int depth : {8, 16, 24}) {
    auto bitmapOwner = Make(12, 12, depth);
    Bitmap& bitmap = *bitmapOwner;
    bitmap.writer->SetColor(255, 255, 255);
    const std::vector<uint8_t> before = Bytes(bitmap);
    // All three corners lie on row 4, so the triangle has no height.
    const SpanPoint flatLine[3] = {{1, 4, 0}, {9, 4, 0}, {5, 4, 0}};
    const SpanColor white = {255 * 256, 255 * 256, 255 * 256};
    bitmap.writer->FlatTriangle(flatLine, white);
    EXPECT_EQ(CountChanged(bitmap, before), 0) << depth;

    // Flat top from x = 2 to 8 on row 3, apex on row 7.
    const SpanPoint flatTop[3] = {{2, 3, 0}, {8, 3, 0}, {5, 7, 0}};
    bitmap.writer->FlatTriangle(flatTop, white);
    int topRow = 0;
    for (int x = 0; x < 12; ++x) topRow += At(bitmap, x, 3) != Rgb(0, 0, 0);
    // Both ends of the flat edge are included: 8 - 2 + 1 = 7.
    EXPECT_EQ(topRow, 7) << depth;  // columns 2..8
    EXPECT_EQ(At(bitmap, 5, 2), Rgb(0, 0, 0));
    // Row 6 is tested instead of the apex row, where the triangle has narrowed to a point.
    EXPECT_NE(At(bitmap, 5, 6), Rgb(0, 0, 0));
  }
}

TEST(PixelSpanTest, DepthTestOfTexturedSpansIsStrictAndOfGouraudSpansNot) {
  auto bitmapOwner = Make(8, 2, 24);
    Bitmap& bitmap = *bitmapOwner;
  auto textureOwner = Make(2, 2, 24, false);
    Bitmap& texture = *textureOwner;
  texture.writer->FillRect(0, 0, 1, 1, 200, 100, 50);
  bitmap.writer->SetTexture(&texture);
  int32_t* depth = bitmap.GetZBuffer();
  // Covers all 8 * 2 depths, so the outcome depends on the z values passed below and not on the
  // buffer's initial contents.
  for (int i = 0; i < 16; ++i) depth[i] = 1000;

  const int full = 256 * 256;  // shade 256.0 keeps the texel
  // Depth 1000 equals the stored value and must fail; the next call, at 999, is nearer and must
  // pass.
  bitmap.writer->TexturedSpanZ(0, 0 << 8, 3 << 8, 1000, 0, full, 0, full, 0, full, 0, 0, 0, 0, 0);
  EXPECT_EQ(At(bitmap, 1, 0), Rgb(0, 0, 0));
  bitmap.writer->TexturedSpanZ(0, 0 << 8, 3 << 8, 999, 0, full, 0, full, 0, full, 0, 0, 0, 0, 0);
  EXPECT_EQ(At(bitmap, 1, 0), Rgb(200, 100, 50));
  // Index 1 is column 1 of the top line: the depth buffer runs top-down, unlike the stored pixels.
  EXPECT_EQ(depth[1], 999);

  // The same equal depth that a textured span rejects is accepted here.
  bitmap.writer->GouraudSpanZ(1, 0, 3 << 8, 1000, 1000, 10 << 8, 10 << 8, 20 << 8, 20 << 8,
                              30 << 8, 30 << 8);
  EXPECT_EQ(At(bitmap, 2, 1), Rgb(10, 20, 30));
}

TEST(PixelSpanTest, ShadedSpansReachingFullColourStoreTheTopValue) {
  auto bitmapOwner = Make(4, 1, 24);
    Bitmap& bitmap = *bitmapOwner;
  // Red climbs to 256.0 over four pixels, a step of 65536 / 3, about 21845; at x = 1 that is 85
  // after the shift, and the last pixel must read 255.
  bitmap.writer->GouraudSpanZ(0, 0, 3 << 8, 0, 0, 0, 256 * 256, 0, 0, 0, 0);
  EXPECT_EQ(At(bitmap, 3, 0).r, 255);
  EXPECT_EQ(At(bitmap, 0, 0).r, 0);
  // The colours step by (end - start) / (pixels - 1).
  EXPECT_EQ(At(bitmap, 1, 0).r, 85);

  auto sixteenOwner = Make(4, 1, 16);
    Bitmap& sixteen = *sixteenOwner;
  // 256 / 8 would be 32, one more than five bits hold, so the writer has to cap it at 31, read
  // back as 248.
  sixteen.writer->FlatSpanZ(0, 0, 3 << 8, 0, 0, 256 * 256, 256 * 256, 256 * 256);
  EXPECT_EQ(At(sixteen, 0, 0), Rgb(248, 248, 248));
}

TEST(PixelSpanTest, LinesSetBothEndsAndLineZNeedsTwoPoints) {
  auto bitmapOwner = Make(10, 10, 24);
    Bitmap& bitmap = *bitmapOwner;
  bitmap.writer->SetColor(255, 0, 0);
  bitmap.writer->Line(1, 1, 8, 4);
  EXPECT_EQ(At(bitmap, 1, 1), Rgb(255, 0, 0));
  EXPECT_EQ(At(bitmap, 8, 4), Rgb(255, 0, 0));
  int set = 0;
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) set += At(bitmap, x, y) != Rgb(0, 0, 0);
  }
  EXPECT_EQ(set, 8);  // one pixel per column of the longer axis

  const std::vector<uint8_t> before = Bytes(bitmap);
  // Both ends coincide, so nothing may be drawn, whereas Line sets its ends.
  bitmap.writer->LineZ(5, 5, 0, 5, 5, 0);
  EXPECT_EQ(CountChanged(bitmap, before), 0);
  bitmap.writer->LineZ(2, 6, 10, 6, 6, 10);
  // Runs one column beyond each end to catch a line that is too long.
  for (int x = 1; x <= 7; ++x) EXPECT_EQ(At(bitmap, x, 6).r, x >= 2 && x <= 6 ? 255 : 0) << x;
  // A nearer pixel stays: the depth test fails for the farther line.
  bitmap.writer->SetColor(0, 255, 0);
  bitmap.writer->LineZ(2, 6, 11, 6, 6, 11);
  EXPECT_EQ(At(bitmap, 4, 6), Rgb(255, 0, 0));
}

// Drawing into a small picture must give exactly the top-left corner of what
// the same calls draw into a large one: clipping changes nothing inside.
TEST(PixelSpanClipTest, ClippedResultsEqualTheUnclippedOnesInside) {
  // The same scene moved by dx, dy. Shape corners are in whole pixels, but the span's x is 8.8, so
  // its offset is added before the shift.
  auto drawAll = [](Bitmap& bitmap, int dx, int dy) {
    PixelSpan* w = bitmap.writer;
    w->SetColor(255, 128, 0);
    w->Line(-7 + dx, -3 + dy, 13 + dx, 9 + dy);
    w->Line(14 + dx, -5 + dy, -2 + dx, 12 + dy);
    w->LineZ(-6 + dx, 11 + dy, 5, 15 + dx, -4 + dy, 900);
    const SpanPoint tri[3] = {{-5 + dx, -4 + dy, 10}, {16 + dx, 3 + dy, 300}, {2 + dx, 14 + dy, 40}};
    const SpanColor colors[3] = {{255 << 8, 0, 0}, {0, 255 << 8, 0}, {0, 0, 255 << 8}};
    w->GouraudTriangle(tri, colors);
    const SpanPoint tri2[3] = {{-3 + dx, 8 + dy, 0}, {7 + dx, -6 + dy, 0}, {13 + dx, 12 + dy, 0}};
    w->FlatTriangle(tri2, {90 << 8, 90 << 8, 200 << 8});
    w->GouraudSpanZ(2 + dy, (-4 + dx) << 8, (12 + dx) << 8, 5, 50, 0, 255 << 8, 0, 0, 255 << 8, 0);
  };
  for (int depth : {8, 16, 24}) {
    auto smallOwner = Make(9, 9, depth);
    Bitmap& small = *smallOwner;
    auto largeOwner = Make(48, 48, depth);
    Bitmap& large = *largeOwner;
    drawAll(small, 0, 0);
    int drawn = 0;
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 9; ++x) drawn += At(small, x, y) != Rgb(0, 0, 0);
    }
    // Guards against two equally blank pictures passing: more than 40 of the 81 pixels must be
    // drawn.
    EXPECT_GT(drawn, 40) << depth;
    // Moved by 16, the scene's corners span x 9 to 32 and y 10 to 30, so the 48 x 48 picture clips
    // nothing and can serve as the reference.
    drawAll(large, 16, 16);  // a multiple of 8 keeps the dither pattern
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 9; ++x) {
        ASSERT_EQ(At(small, x, y), At(large, x + 16, y + 16)) << depth << " at " << x << "," << y;
      }
    }
  }
}

TEST(PixelSpanClipTest, CoordinatesOutsideWriteNothing) {
  auto bitmapOwner = Make(8, 8, 24);
    Bitmap& bitmap = *bitmapOwner;
  auto textureOwner = Make(4, 4, 24, false);
    Bitmap& texture = *textureOwner;
  // Without a texture the textured spans would return at once and their clipping would go
  // untested.
  bitmap.writer->SetTexture(&texture);
  bitmap.writer->SetColor(255, 255, 255);
  const std::vector<uint8_t> before = Bytes(bitmap);
  std::vector<int32_t> depthBefore(bitmap.GetZBuffer(), bitmap.GetZBuffer() + 64);
  PixelSpan* w = bitmap.writer;
  // Half the range, so that big - (-big) still fits in an int.
  const int big = INT_MAX / 2;
  w->Pixel(-1, 0);
  w->Pixel(8, 0);
  w->PixelRgb(0, 8, 255, 255, 255);
  w->PixelZ(-1, -1, 0);
  w->Line(-big, -5, big, -5);
  w->Line(20, -big, 20, big);
  w->LineZ(-big, 9, 0, big, 9, 0);
  // Starts on the first column past the right edge; the next one ends on the last column before
  // the left edge, though its rows reach into the picture.
  w->FillRect(8, 0, 100, 100, 255, 255, 255);
  w->FillRect(-100, -100, -1, 7, 255, 255, 255);
  // Row 8 is the first below the picture, and row -1 in the next call the last above it.
  w->GouraudSpanZ(8, 0, 7 << 8, 0, 0, 0, 0, 0, 0, 0, 0);
  w->FlatSpanZ(-1, 0, 7 << 8, 0, 0, 0, 0, 0);
  w->FlatSpanZ(3, 9 << 8, 100 << 8, 0, 0, 0, 0, 0);
  w->TexturedSpanZ(3, -50 << 8, -1 << 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  // Runs right to left and stops at column 8, one short of entering the picture.
  w->TexturedSpanZ(3, 100 << 8, 8 << 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const SpanPoint above[3] = {{-big, -big, 0}, {big, -big, 0}, {0, -1, 0}};
  w->FlatTriangle(above, {255 << 8, 255 << 8, 255 << 8});
  // Its leftmost corner is at x = 8, just outside, while its rows cross the picture.
  const SpanPoint right[3] = {{8, 0, 0}, {big, 3, 0}, {9, 7, 0}};
  w->FlatTriangle(right, {255 << 8, 255 << 8, 255 << 8});
  EXPECT_EQ(CountChanged(bitmap, before), 0);
  // A depth written for a clipped pixel would leave the picture intact yet hide later drawing, so
  // the buffer is compared too.
  EXPECT_EQ(std::vector<int32_t>(bitmap.GetZBuffer(), bitmap.GetZBuffer() + 64), depthBefore);
}

TEST(PixelSpanTest, TexturedTrianglesMapTexelsAndWrapSmallTextures) {
  auto bitmapOwner = Make(8, 8, 24);
    Bitmap& bitmap = *bitmapOwner;
  auto textureOwner = Make(2, 1, 24, false);
    Bitmap& texture = *textureOwner;
  texture.writer->PixelRgb(0, 0, 255, 0, 0);
  texture.writer->PixelRgb(1, 0, 0, 0, 255);
  bitmap.writer->SetTexture(&texture);
  // u grows one texel per pixel across the picture; a 2-texel texture repeats.
  const SpanPoint points[3] = {{0 << 8, 0, 0}, {8 << 8, 0, 0}, {0 << 8, 8, 0}};
  // 65536 is a shade of 256.0, which leaves texels unchanged.
  const SpanColor full[3] = {{65536, 65536, 65536}, {65536, 65536, 65536}, {65536, 65536, 65536}};
  const SpanTexel texels[3] = {{0, 0}, {8 << 8, 0}, {0, 0}};
  bitmap.writer->TexturedTriangle(points, full, texels);
  EXPECT_EQ(At(bitmap, 0, 1), Rgb(255, 0, 0));
  EXPECT_EQ(At(bitmap, 1, 1), Rgb(0, 0, 255));
  // Column 2 has u = 2, which wraps to texel 0 in a texture two wide, so red returns.
  EXPECT_EQ(At(bitmap, 2, 1), Rgb(255, 0, 0));
}

}  // namespace pixel_span_test
}  // namespace
}  // namespace vorlan
