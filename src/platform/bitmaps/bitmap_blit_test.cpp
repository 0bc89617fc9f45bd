/*
 * Draws a red and blue picture of 2 x 1 pixels through the blit calls and checks the colours that
 * arrive in the window's backing image, in a grabbed control and on the clipboard. The fixture
 * opens the display service and the window before each of its tests and paints the backing white,
 * so an untouched pixel can be told from a drawn one. Two tests leave the window aside: one
 * converts pictures of six depths to images, the other closes and reopens the display service
 * around a direct draw.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QWidget>

#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/display_palette.h"
#include "platform/bitmaps/draw_dib.h"
#include "platform/bitmaps/pixel_span.h"
#include "platform/gui/dialog_window.h"

namespace vorlan {
namespace {
namespace bitmap_blit_test {

// The dialog of the window layer's tests; its owner-drawn control 1009 shows
// the window's backing image at its place.
constexpr int32_t kEveryControlTemplate = 9901;
constexpr int32_t kOwnerDrawnItem = 1009;

class BlitTest : public ::testing::Test {
 protected:
  // The order matters: the control exists only once the window is open, Blit reads the control's
  // geometry, and the picture has a pixel writer only after Init. A failed ASSERT here skips the
  // test body, but TearDown still runs.
  void SetUp() override {
    InitDisplay();
    ASSERT_TRUE(DrawDibIsOpen());
    ASSERT_NE(window.Open(), nullptr);
    item = window.GetControl(kOwnerDrawnItem);
    ASSERT_NE(item, nullptr);
    item->setGeometry(6, 4, 20, 10);
    ASSERT_NE(window.GetBackingImage(), nullptr);
    window.GetBackingImage()->fill(Qt::white);
    // Red on the left, blue on the right.
    ASSERT_EQ(picture.Init(2, 1, 24), 1);
    picture.writer->PixelRgb(0, 0, 255, 0, 0);
    picture.writer->PixelRgb(1, 0, 0, 0, 255);
  }
  void TearDown() override { window.Close(); }

  DialogWindow window{kEveryControlTemplate};
  QWidget* item = nullptr;
  Bitmap picture;
};

// The grab goes through the control's own painting, so this covers the way from the backing image
// to the screen as well. Its pixel (0, 0) is backing pixel (6, 4).
TEST_F(BlitTest, BlitStretchesTheWholePictureOverTheItem) {
  picture.Blit(&window, kOwnerDrawnItem);
  const QImage shown = item->grab().toImage();
  ASSERT_EQ(shown.width(), 20);
  ASSERT_EQ(shown.height(), 10);
  for (int y = 0; y < 10; ++y) {
    // Each colour fills about ten of the 20 columns; only the outer five on either side are
    // compared, which leaves the colour change in the middle open.
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(shown.pixel(x, y), qRgb(255, 0, 0)) << x << "," << y;
      EXPECT_EQ(shown.pixel(19 - x, y), qRgb(0, 0, 255)) << 19 - x << "," << y;
    }
  }
  // Nothing outside the item's rectangle was touched.
  EXPECT_EQ(window.GetBackingImage()->pixel(5, 4), qRgb(255, 255, 255));
  // The item covers columns 6 to 25 and rows 4 to 13, so both pixels lie one column outside it.
  EXPECT_EQ(window.GetBackingImage()->pixel(26, 13), qRgb(255, 255, 255));
}

TEST_F(BlitTest, PartBlitsCheckTheSourceRectangle) {
  QImage& backing = *window.GetBackingImage();
  const QImage before = backing.copy();
  struct Case {
    int sourceX, sourceY, width, height;
  } refused[] = {{0, 0, 0, 1}, {0, 0, 3, 1}, {0, 0, 1, 0}, {0, 0, 1, 2},
                 {2, 0, 1, 1}, {-1, 0, 1, 1}, {0, 1, 1, 1}};
  // Against a 2 x 1 picture these are, in order: width 0, width 3, height 0, height 2, start
  // column 2, start column -1 and start row 1. Both calls must refuse each one whole.
  for (const Case& c : refused) {
    picture.BlitPart(&window, 0, 0, c.sourceX, c.sourceY, c.width, c.height);
    picture.BlitScaled(&window, 0, 0, 10, 10, c.sourceX, c.sourceY, c.width, c.height);
  }
  EXPECT_EQ(backing, before);

  picture.BlitPart(&window, 3, 2, 1, 0, 1, 1);
  EXPECT_EQ(backing.pixel(3, 2), qRgb(0, 0, 255));
  EXPECT_EQ(backing.pixel(4, 2), qRgb(255, 255, 255));
  EXPECT_EQ(backing.pixel(2, 2), qRgb(255, 255, 255));
  // A part reaching past the right edge is cut there, unscaled.
  picture.BlitPart(&window, 10, 2, 1, 0, 2, 1);
  // The source starts at column 1 with width 2, which passes the check, and is then cut to 2 - 1 =
  // 1 column, so column 11 stays white.
  EXPECT_EQ(backing.pixel(10, 2), qRgb(0, 0, 255));
  EXPECT_EQ(backing.pixel(11, 2), qRgb(255, 255, 255));

  picture.BlitScaled(&window, 20, 20, 8, 8, 0, 0, 1, 1);
  EXPECT_EQ(backing.pixel(23, 23), qRgb(255, 0, 0));
  EXPECT_EQ(picture.RealizePalette(&window), 0);
}

TEST_F(BlitTest, EveryDepthShowsItsColours) {
  struct Case {
    int depth;
    QRgb expected;
  } cases[] = {{1, qRgb(255, 255, 255)}, {4, qRgb(10, 20, 30)}, {8, qRgb(10, 20, 30)},
               {16, qRgb(8, 16, 24)},    {24, qRgb(10, 20, 30)}, {32, qRgb(10, 20, 30)}};
  // Each case sets pixel (1, 0) by writing raw bytes, so the expected colour tests the stored
  // layout and not the pixel writer.
  for (const Case& c : cases) {
    Bitmap bitmap;
    ASSERT_EQ(bitmap.Init(3, 2, c.depth), 1);
    // Pixel (1, 0) lies in the stored row 1 (bottom-up).
    uint8_t* row = bitmap.pixels + bitmap.rowBytes;
    switch (c.depth) {
      // The highest bit is the leftmost pixel, so 0x40 sets pixel 1. With 4 bits the low half of
      // the first byte is pixel 1. Palette entries take four bytes, blue first.
      case 1: row[0] = 0x40; break;
      case 4: row[0] = 0x03; bitmap.palette[3 * 4] = 30; bitmap.palette[3 * 4 + 1] = 20; bitmap.palette[3 * 4 + 2] = 10; break;
      case 8: row[1] = 7; bitmap.palette[7 * 4] = 30; bitmap.palette[7 * 4 + 1] = 20; bitmap.palette[7 * 4 + 2] = 10; break;
      // Five bits per colour, low byte first: red 1, green 2 and blue 3 come out as 8, 16 and 24.
      case 16: row[2] = uint8_t(2 << 5 | 3); row[3] = uint8_t(1 << 2); break;
      case 24: row[3] = 30; row[4] = 20; row[5] = 10; break;
      case 32: row[4] = 30; row[5] = 20; row[6] = 10; break;
    }
    if (c.depth == 1) {
      bitmap.palette[4] = bitmap.palette[5] = bitmap.palette[6] = 255;  // entry 1 white
    }
    const QImage image = DibToImage(bitmap.pixels, bitmap.dib, bitmap.palette);
    ASSERT_FALSE(image.isNull()) << c.depth;
    EXPECT_EQ(image.pixel(1, 0) & 0xFFFFFF, c.expected & 0xFFFFFF) << c.depth;
    // Pixel (0, 1) lies in the other stored row, so a picture shown upside down or shifted would
    // fail one of the two checks.
    EXPECT_EQ(image.pixel(0, 1) & 0xFFFFFF, 0u) << c.depth;
  }
}

TEST_F(BlitTest, CopyToClipboardPutsThePictureThere) {
  picture.CopyToClipboard(&window);
  const QImage copied = QApplication::clipboard()->image();
  ASSERT_EQ(copied.size(), QSize(2, 1));
  EXPECT_EQ(copied.pixel(0, 0) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFFu);
  EXPECT_EQ(copied.pixel(1, 0) & 0xFFFFFF, qRgb(0, 0, 255) & 0xFFFFFFu);
}

// The same draw is made with the service closed and then open, so the white result can only come
// from the closed service. The palette may be null because the picture has 24 bits.
TEST(DrawDibTest, ClosedServiceDrawsNothing) {
  Bitmap picture;
  ASSERT_EQ(picture.Init(1, 1, 24), 1);
  picture.writer->PixelRgb(0, 0, 255, 0, 0);
  QImage target(4, 4, QImage::Format_RGB32);
  target.fill(Qt::white);
  ExitDisplay();
  DrawDibBlit(&target, 0, 0, 4, 4, 0, 0, 1, 1, picture.pixels, picture.dib, nullptr);
  EXPECT_EQ(target.pixel(1, 1), qRgb(255, 255, 255));
  InitDisplay();
  DrawDibBlit(&target, 0, 0, 4, 4, 0, 0, 1, 1, picture.pixels, picture.dib, nullptr);
  EXPECT_EQ(target.pixel(1, 1), qRgb(255, 0, 0));
}

}  // namespace bitmap_blit_test
}  // namespace
}  // namespace vorlan
