// The lens preview threads over a page holding items 1189 and 1190.
#include "managers/dialogs/lens_preview_threads.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <gtest/gtest.h>

#include "platform/bitmaps/bitmap.h"
#include "platform/gui/window_test_support.h"

namespace vorlan {
namespace {
namespace lens_preview_threads_test {

constexpr int32_t kPreviewPage = 9930;

class LensPreviewThreadsTest : public ::testing::Test {
 protected:
  // The light gets its lens presets here, so that data.reflexes[0] and data.beams[0] can serve as
  // the single elements in the tests.
  void SetUp() override {
    ASSERT_NE(page.Open(), nullptr);
    data.SetLensPresets(2, 2);
    data.glow_preset = 2;
    data.reflex_preset = 2;
  }
  // Lets posted calls and window events run out before the next test.
  void TearDown() override { Settle(); }

  QLabel* Label(int32_t item) { return qobject_cast<QLabel*>(page.GetControl(item)); }

  RecordingWindow page{kPreviewPage};
  LightData data;
};

TEST_F(LensPreviewThreadsTest, TheDrawnSquareGoesCentredIntoItsItem) {
  // Declared before the thread, so it is destroyed after it: the thread's destructor ends the
  // drawing while the bitmap still exists.
  Bitmap picture;
  // Wider than high on purpose: the square shown must take the smaller side, 100, and not the
  // width.
  ASSERT_EQ(picture.Init(200, 100, 24), 1);
  VisibleLightPreviewThread flare;
  flare.Init(&page, &picture, 0, data);
  ASSERT_EQ(flare.Start(true, 1), 1);
  flare.Wait();
  // Wait covers the drawing alone; the picture reaches the label when the GUI thread handles the
  // posted call, which happens here.
  Settle();
  QLabel* label = Label(kFlarePreviewItem);
  ASSERT_NE(label, nullptr);
  const QPixmap shown = label->pixmap();
  ASSERT_EQ(shown.width(), 100);
  ASSERT_EQ(shown.height(), 100);
  EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
  const QImage image = shown.toImage();
  // Samples a grid of 15 x 15 pixels (0, 7, ... 98). The square is cut from the top-left corner,
  // so label and bitmap share the same coordinates.
  for (int32_t y = 0; y < 100; y += 7) {
    for (int32_t x = 0; x < 100; x += 7) {
      int16_t r, g, b;
      picture.GetRgb(x, y, &r, &g, &b);
      ASSERT_EQ(QColor(image.pixel(x, y)), QColor(r, g, b)) << x << " " << y;
    }
  }
  EXPECT_TRUE(Label(kLensPreviewItem)->pixmap().isNull());

  // The single-reflex thread, run in the caller's thread, fills item 1190.
  Bitmap small;
  ASSERT_EQ(small.Init(40, 40, 24), 1);
  LensPreviewThread lens;
  lens.Init(&page, &small, data, &data.reflexes[0], nullptr);
  lens.Start(false, 0);
  Settle();
  EXPECT_EQ(Label(kLensPreviewItem)->pixmap().width(), 40);
}

TEST_F(LensPreviewThreadsTest, AStoppedThreadLeavesTheItemAsItWas) {
  Bitmap picture;
  ASSERT_EQ(picture.Init(64, 64, 24), 1);
  LensPreviewThread lens;
  lens.Init(&page, &picture, data, nullptr, &data.beams[0]);
  ASSERT_EQ(lens.Start(true, 1), 1);
  // Whether the copy was posted already or not, it arrives stale.
  lens.End();
  // Gives a copy that was already posted the chance to arrive; without this the empty label would
  // prove nothing about stale copies.
  Settle();
  EXPECT_TRUE(Label(kLensPreviewItem)->pixmap().isNull());
  EXPECT_TRUE(Label(kFlarePreviewItem)->pixmap().isNull());
}

}  // namespace lens_preview_threads_test
}  // namespace
}  // namespace vorlan
