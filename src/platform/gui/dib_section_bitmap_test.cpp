/*
 * Checks how Init lays out a bitmap's header, colour table, palette and pixels, and what carries
 * over when it runs again, then how the blits bring those pixels to a window. The Init tests read
 * the block's memory directly and need no window. The blit tests share a fixture whose picture
 * encodes each pixel's position in its colour, so one colour read from the window's backing image
 * tells which source pixel landed there. White there means that nothing was copied.
 */
#include "platform/gui/dib_section_bitmap.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <climits>

#include "platform/bitmaps/dib.h"
#include "platform/bitmaps/display_palette.h"
#include "platform/bitmaps/draw_dib.h"
#include "platform/bitmaps/pixel_span.h"
#include "window_test_support.h"

namespace vorlan {
namespace {
namespace dib_section_bitmap_test {

constexpr int32_t kOwnerDrawnItem = 1009;

TEST(DibSectionBitmapTest, HeaderRowsAndColorTable) {
  struct Case {
    int32_t width, height, depth;
    int32_t madeDepth, rowBytes;
  };
  // Rows are padded to four bytes: 101 pixels at 24 bits take 303 bytes, so 304, and 5 pixels at
  // 16 bits take 10, so 12. Depths 4 and 1 are raised to 8.
  const Case cases[] = {
      {100, 50, 4, 8, 100}, {101, 10, 24, 24, 304}, {3, 2, 1, 8, 4}, {5, 3, 16, 16, 12},
      {7, 1, 32, 32, 28},
  };
  for (const Case& c : cases) {
    DibSectionBitmap bitmap;
    ASSERT_EQ(bitmap.Init(c.width, c.height, c.depth), 1) << c.width;
    EXPECT_EQ(bitmap.depth, c.madeDepth);
    EXPECT_EQ(bitmap.rowBytes, c.rowBytes);
    const uint8_t* h = bitmap.dib;
    EXPECT_EQ(DibGetLong(h, kDibSizeField), 40);
    EXPECT_EQ(DibWidth(h), c.width);
    EXPECT_EQ(DibHeight(h), c.height);  // positive: rows bottom-up
    EXPECT_EQ(DibGetWord(h, kDibPlanesField), 1);
    EXPECT_EQ(DibBitCount(h), c.madeDepth);
    EXPECT_EQ(DibCompression(h), 0);
    // Init writes this zero itself, after DibInitHeader has filled in the header.
    EXPECT_EQ(DibImageSize(h), 0);
    EXPECT_EQ(DibGetLong(h, kDibXResolutionField), 999);
    EXPECT_EQ(DibGetLong(h, kDibYResolutionField), 999);
    EXPECT_EQ(DibGetLong(h, kDibColorsUsedField), 0);
    EXPECT_EQ(DibGetLong(h, kDibColorsImportantField), 0);
    // The pixels stand where every DIB reader looks for them.
    EXPECT_EQ(bitmap.pixels, DibBits(bitmap.dib));
    if (c.madeDepth == 8) {
      for (int32_t i = 0; i < 256; ++i) {
        // Entries are two-byte words with the low byte first, so entry 255 sits at bytes 550 and
        // 551. They fill only half of the 1024 bytes kept before the pixels.
        ASSERT_EQ(h[40 + 2 * i] | h[41 + 2 * i] << 8, i) << "colour table entry " << i;
      }
      ASSERT_NE(bitmap.palette, nullptr);
      EXPECT_EQ(std::memcmp(bitmap.palette, DisplayPaletteQuads(), 1024), 0);
    } else {
      EXPECT_EQ(bitmap.palette, nullptr);
    }
  }
}

TEST(DibSectionBitmapTest, ReinitKeepsADepthBufferOfTheNewSize) {
  DibSectionBitmap bitmap;
  ASSERT_EQ(bitmap.Init(4, 4, 24), 1);
  ASSERT_EQ(bitmap.AddZBuffer(), 1);
  // Init notes that a depth buffer exists before it frees the old picture, then adds one for the
  // new size.
  ASSERT_EQ(bitmap.Init(300, 200, 24), 1);
  ASSERT_NE(bitmap.zBuffer, nullptr);
  // The whole new buffer is there and cleared (ASan sees a short one).
  EXPECT_EQ(bitmap.zBuffer[300 * 200 - 1], kFarthestDepth);
  bitmap.SetPen(255, 0, 0);
  bitmap.LineZ(0, 199, 10, 299, 199, 10);
  // Index 59998 of 60000, in the last row: a buffer still sized 4 by 4 would not reach it.
  EXPECT_EQ(bitmap.zBuffer[199 * 300 + 298], 10);
  ASSERT_EQ(bitmap.Init(8, 8, 8), 1);
  EXPECT_NE(bitmap.zBuffer, nullptr);
  ASSERT_EQ(bitmap.FreeZBuffer(), 1);
  ASSERT_EQ(bitmap.Init(9, 9, 8), 1);
  EXPECT_EQ(bitmap.zBuffer, nullptr);
}

TEST(DibSectionBitmapTest, SizesNoSectionCanHaveAreRefusedAndTheOldPictureStays) {
  struct Case {
    int32_t width, height, depth;
  };
  // Besides non-positive sizes and unsupported depths, two cases exceed 32-bit sizes: 2^20 by 2^20
  // at 32 bits needs 2^42 bytes, so Init has to compute in 64 bits before it allocates.
  const Case cases[] = {{0, 10, 24},      {10, 0, 24},   {-1, 10, 24}, {10, INT_MIN, 8},
                        {1 << 20, 1 << 20, 32}, {INT_MAX, 1, 24}, {10, 10, 12}, {10, 10, 64}};
  DibSectionBitmap bitmap;
  ASSERT_EQ(bitmap.Init(6, 5, 24), 1);
  uint8_t* pixels = bitmap.pixels;
  for (const Case& c : cases) {
    EXPECT_EQ(bitmap.Init(c.width, c.height, c.depth), -4) << c.width << "x" << c.height;
    // The same pointer shows that Init refused before reaching Free.
    EXPECT_EQ(bitmap.pixels, pixels);
    EXPECT_EQ(bitmap.width, 6);
    EXPECT_EQ(bitmap.height, 5);
  }
}

class DibSectionBlitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitDisplay();
    ASSERT_TRUE(DrawDibIsOpen());
    ASSERT_NE(window.Open(), nullptr);
    window.GetBackingImage()->fill(Qt::white);
    // Every pixel tells where it comes from: red = x, green = y.
    ASSERT_EQ(bitmap.Init(40, 30, 24), 1);
    for (int32_t y = 0; y < 30; ++y) {
      // Blue stays at 200, so no picture pixel can be mistaken for the white background.
      for (int32_t x = 0; x < 40; ++x) bitmap.writer->PixelRgb(x, y, x, y, 200);
    }
    Settle();
    redraws = window.Count("Redraw");
  }
  void TearDown() override { window.Close(); }

  QRgb Shown(int x, int y) { return window.GetBackingImage()->pixel(x, y); }

  RecordingWindow window{kEveryControlTemplate};
  DibSectionBitmap bitmap;
  int redraws = 0;
};

TEST_F(DibSectionBlitTest, BlitPartCopiesFromTheSourcePositionUnscaled) {
  bitmap.BlitPart(&window, 0, 0, 10, 5, 4, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Shown(x, y), qRgb(10 + x, 5 + y, 200)) << x << "," << y;
  }
  EXPECT_EQ(Shown(4, 0), qRgb(255, 255, 255));
  EXPECT_EQ(Shown(0, 4), qRgb(255, 255, 255));
  // Reaching past the picture's edge: cut there.
  bitmap.BlitPart(&window, 50, 50, 38, 28, 10, 10);
  // Only 2 by 2 pixels remain from (38, 28) in a 40 by 30 picture, so the copy ends at (51, 51).
  EXPECT_EQ(Shown(51, 51), qRgb(39, 29, 200));
  EXPECT_EQ(Shown(52, 52), qRgb(255, 255, 255));
}

TEST_F(DibSectionBlitTest, PartsOutsideThePictureCopyNothing) {
  const QImage before = window.GetBackingImage()->copy();
  struct Case {
    int32_t sx, sy, w, h;
  };
  // A width of 41 or a height of 31 copies nothing at all, unlike a smaller part that merely runs
  // over the edge. In the last case start plus width no longer fits in 32 bits.
  const Case cases[] = {{0, 0, 0, 4},  {40, 0, 4, 4},  {0, 30, 4, 4},   {-1, 0, 4, 4},
                        {0, 0, 41, 4}, {0, 0, 4, 31}, {0, 0, 4, -3},   {INT_MAX, 0, INT_MAX, 1}};
  for (const Case& c : cases) bitmap.BlitPart(&window, 0, 0, c.sx, c.sy, c.w, c.h);
  bitmap.BlitPart(nullptr, 0, 0, 0, 0, 4, 4);
  EXPECT_EQ(*window.GetBackingImage(), before);
}

TEST_F(DibSectionBlitTest, BlitCopiesThePartUnderTheControl) {
  QWidget* item = window.GetControl(kOwnerDrawnItem);
  ASSERT_NE(item, nullptr);
  item->setGeometry(6, 4, 20, 10);
  // Blit uses the control's rectangle for both source and destination, here x 6 to 25 and y 4 to
  // 13.
  bitmap.Blit(&window, kOwnerDrawnItem);
  EXPECT_EQ(Shown(6, 4), qRgb(6, 4, 200));
  EXPECT_EQ(Shown(25, 13), qRgb(25, 13, 200));
  EXPECT_EQ(Shown(5, 4), qRgb(255, 255, 255));
  EXPECT_EQ(Shown(26, 13), qRgb(255, 255, 255));
  // A control reaching past the picture gets only what the picture covers.
  item->setGeometry(35, 25, 20, 20);
  bitmap.Blit(&window, kOwnerDrawnItem);
  EXPECT_EQ(Shown(39, 29), qRgb(39, 29, 200));
  EXPECT_EQ(Shown(40, 30), qRgb(255, 255, 255));
  // Without a control behind the id Blit returns early; the call only has to come back.
  bitmap.Blit(&window, 4711);
}

TEST_F(DibSectionBlitTest, RealizePaletteAnswersZeroAndInvalidatesNothing) {
  const QImage before = window.GetBackingImage()->copy();
  EXPECT_EQ(bitmap.RealizePalette(&window), 0);
  Settle();
  EXPECT_EQ(window.Count("Redraw"), redraws);
  EXPECT_EQ(*window.GetBackingImage(), before);
}

}  // namespace dib_section_bitmap_test
}  // namespace
}  // namespace vorlan
