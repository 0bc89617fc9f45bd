#include "platform/pictures/bitmap_adapter.h"

#include <gtest/gtest.h>

#include "platform/bitmaps/bitmap.h"

namespace vorlan {
namespace {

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
    ASSERT_EQ(adapter.Init(3, 1, 3), 1);
    EXPECT_EQ(adapter.GetBitmap(), &bitmap);
    EXPECT_EQ(adapter.channel, 0);
    adapter.SetPixel(2, 0, 255, 0, 0, 99);
  }
  EXPECT_EQ(bitmap.width, 3);
  int16_t r, g, b;
  bitmap.GetRgb(2, 0, &r, &g, &b);
  EXPECT_EQ(r, 255);
  BitmapAdapter empty;
  EXPECT_EQ(empty.GetInfo(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

}  // namespace
}  // namespace vorlan
