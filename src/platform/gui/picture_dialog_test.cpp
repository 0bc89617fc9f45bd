/*
 * Opens a modeless dialog that loads its picture in InitValues, then grabs the item's widget and
 * counts the pixels that are not window grey. One test uses a resource that loads, the other one
 * that does not.
 */
#include "platform/gui/picture_dialog.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "platform/bitmaps/display_palette.h"
#include "platform/gui/window_test_support.h"

namespace vorlan {
namespace {
namespace picture_dialog_test {

constexpr int32_t kPictureTemplate = 9922;
constexpr int32_t kPictureItem = 1001;
constexpr int32_t kBuiltInPicture = 230;

class LogoDialog : public PictureDialog {
 public:
  explicit LogoDialog(int32_t resource) : PictureDialog(kPictureTemplate), resource(resource) {}
  // Closed here, while the object is still a LogoDialog and virtual calls reach its overrides.
  ~LogoDialog() override { Close(); }
  int32_t InitValues() override {
    shown = ShowPicture(kPictureItem, resource);
    return 1;
  }
  const int32_t resource;
  // Differs from both answers of ShowPicture, so a test can tell when InitValues never ran.
  int32_t shown = -1;
  const Bitmap& Picture() const { return picture_; }
};

// Pixels of the item's place that differ from the window grey.
int32_t DrawnPixels(DialogWindow& window) {
  QWidget* item = window.GetControl(kPictureItem);
  const QImage shown = item->grab().toImage();
  int32_t drawn = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) drawn += shown.pixel(x, y) != qRgb(192, 192, 192);
  }
  return drawn;
}

TEST(PictureDialogTest, ShowsItsBuiltInPictureInTheItemAlsoWhenModeless) {
  InitDisplay();
  LogoDialog dialog(kBuiltInPicture);
  ASSERT_NE(dialog.Open(), nullptr);
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_GT(dialog.Picture().width, 0);
  EXPECT_GT(DrawnPixels(dialog), 0);
  // Command 1 ends the dialog as OK: the window closes and IsOk gives 1.
  dialog.SendCommand(1);
  EXPECT_FALSE(dialog.IsOpen());
  EXPECT_EQ(dialog.IsOk(), 1);
  Settle();
}

TEST(PictureDialogTest, AMissingPictureDrawsNothing) {
  InitDisplay();
  LogoDialog dialog(9);
  ASSERT_NE(dialog.Open(), nullptr);
  EXPECT_EQ(dialog.shown, 0);
  EXPECT_EQ(DrawnPixels(dialog), 0);
  // Without a picture this call only has to return.
  dialog.PaletteChanged();
  dialog.Close();
  Settle();
}

}  // namespace picture_dialog_test
}  // namespace
}  // namespace vorlan
