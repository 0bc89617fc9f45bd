/*
 * Checks that a BitmapAdapter reads and writes pixels, alpha and whole rows consistently, both on
 * a bitmap it makes itself and on one attached by the caller. The first two tests follow
 * ownership, the choice of alpha channel and access outside the picture. The last one sends the
 * same data through SetRow on one bitmap and SetPixel on a twin, then compares what GetRow and
 * GetPixel return.
 */
#include "platform/pictures/bitmap_adapter.h"

#include <gtest/gtest.h>

#include "platform/bitmaps/bitmap.h"

#include <cstdint>
#include <vector>

namespace vorlan {
namespace {
namespace bitmap_adapter_test {

TEST(BitmapAdapterTest, FourSamplesMakeColourWithAlpha) {
  BitmapAdapter adapter;
  ASSERT_EQ(adapter.Init(5, 3, 4), 1);
  ASSERT_NE(adapter.GetBitmap(), nullptr);
  EXPECT_EQ(adapter.IsOwned(), 1);
  int32_t w = 0, h = 0, depth = 0, alpha = 0, isBitmap = 0;
  ASSERT_EQ(adapter.GetInfo(&w, &h, &depth, &alpha, &isBitmap), 1);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(depth, 24);
  EXPECT_EQ(alpha, 1);
  EXPECT_EQ(isBitmap, 1);
  adapter.SetPixel(4, 2, 10, 20, 30, 40);
  adapter.SetPixel(5, 2, 1, 1, 1, 1);  // outside: nothing
  int32_t r, g, b, a;
  adapter.GetPixel(4, 2, &r, &g, &b, &a);
  EXPECT_EQ((std::vector<int32_t>{r, g, b, a}), (std::vector<int32_t>{10, 20, 30, 40}));
  // The four variables still hold 10, 20, 30, 40 from the read above, so zeros here prove that
  // GetPixel writes its outputs outside the picture too.
  adapter.GetPixel(-1, 0, &r, &g, &b, &a);
  EXPECT_EQ((std::vector<int32_t>{r, g, b, a}), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(adapter.Reserved1(7), 0);
  EXPECT_EQ(adapter.Reserved2(7), 0);
}

TEST(BitmapAdapterTest, AttachedBitmapsStayTheCallers) {
  Bitmap bitmap;
  ASSERT_EQ(bitmap.Init(2, 2, 24), 1);
  bitmap.AddChannel(0);
  const int32_t second = bitmap.AddChannel(9);
  {
    BitmapAdapter adapter;
    adapter.Attach(&bitmap);
    EXPECT_EQ(adapter.IsOwned(), 0);
    // The first channel with a value other than 0 carries the alpha.
    EXPECT_EQ(adapter.channel, second);
    // Init reshapes the attached bitmap in place instead of making a new one. Three samples mean
    // no alpha, so the channel found by Attach must be forgotten.
    ASSERT_EQ(adapter.Init(3, 1, 3), 1);
    EXPECT_EQ(adapter.GetBitmap(), &bitmap);
    EXPECT_EQ(adapter.channel, 0);
    adapter.SetPixel(2, 0, 255, 0, 0, 99);
  }
  // The adapter is gone by now, so reading the bitmap also shows that it was not destroyed with
  // it.
  EXPECT_EQ(bitmap.width, 3);
  int16_t r, g, b;
  bitmap.GetRgb(2, 0, &r, &g, &b);
  EXPECT_EQ(r, 255);
  BitmapAdapter empty;
  EXPECT_EQ(empty.GetInfo(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

// Rows must carry exactly what pixel-by-pixel access gives and takes, for the
// row-copying 24-bit pictures as for the depths that go pixel by pixel.
TEST(BitmapAdapterTest, RowsMatchPixelAccessInEveryLayout) {
  struct Case {
    int32_t depth;
    bool alpha;
    int32_t bytes;
    bool bgr;
  } cases[] = {{24, false, 3, true}, {24, true, 4, true}, {24, true, 3, false}, {24, false, 4, false},
               {24, true, 1, false}, {16, false, 3, true}, {8, true, 4, false}, {8, false, 1, false}};
  constexpr int32_t kWidth = 7, kHeight = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << " " << c.alpha << " " << c.bytes << " " << c.bgr);
    Bitmap byRows, byPixels;
    for (Bitmap* bitmap : {&byRows, &byPixels}) {
      ASSERT_EQ(bitmap->Init(kWidth, kHeight, c.depth), 1);
      // The value must not be 0, or Attach would not take the channel as alpha.
      if (c.alpha) bitmap->AddChannel(1);
    }
    BitmapAdapter rows, pixels;
    rows.Attach(&byRows);
    pixels.Attach(&byPixels);
    std::vector<uint8_t> in(size_t(kWidth) * c.bytes);
    for (int32_t y = 0; y < kHeight; ++y) {
      // The cast wraps at 256: y = 2, i = 20 gives 74 + 220 + 5 = 299, stored as 43.
      for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(37 * y + 11 * i + 5);
      if (c.bytes >= 3) rows.SetRow(y, in.data(), c.bytes, c.bgr);
      for (int32_t x = 0; x < kWidth && c.bytes >= 3; ++x) {
        const uint8_t* p = in.data() + x * c.bytes;
        // Three-byte rows carry no alpha, so SetRow has to match SetPixel with alpha 0 even where
        // a channel exists.
        pixels.SetPixel(x, y, p[c.bgr ? 2 : 0], p[1], p[c.bgr ? 0 : 2], c.bytes == 4 ? p[3] : 0);
      }
      // SetRow takes no one-byte rows, so both bitmaps are filled through SetPixel and only GetRow
      // is compared.
      if (c.bytes < 3) {
        for (int32_t x = 0; x < kWidth; ++x) {
          rows.SetPixel(x, y, 9 * x, 200 - y, 3 * x + y, x);
          pixels.SetPixel(x, y, 9 * x, 200 - y, 3 * x + y, x);
        }
      }
    }
    // Rows -1 and 3 lie just outside the picture and must read as 0.
    for (int32_t y = -1; y <= kHeight; ++y) {
      // The 0xEE filling exposes any byte GetRow leaves unwritten.
      std::vector<uint8_t> out(size_t(kWidth) * c.bytes, 0xEE), expected(out.size());
      rows.GetRow(y, out.data(), c.bytes, c.bgr);
      for (int32_t x = 0; x < kWidth; ++x) {
        int32_t r, g, b, a, r2, g2, b2, a2;
        pixels.GetPixel(x, y, &r, &g, &b, &a);
        rows.GetPixel(x, y, &r2, &g2, &b2, &a2);
        EXPECT_EQ((std::vector<int32_t>{r, g, b, a}), (std::vector<int32_t>{r2, g2, b2, a2})) << x << "," << y;
        const int32_t values[4] = {c.bgr ? b : r, g, c.bgr ? r : b, a};
        for (int32_t k = 0; k < c.bytes; ++k) expected[size_t(x) * c.bytes + k] = uint8_t(values[k]);
      }
      EXPECT_EQ(out, expected) << "row " << y;
    }
  }
}

}  // namespace bitmap_adapter_test
}  // namespace
}  // namespace vorlan
