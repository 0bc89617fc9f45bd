/*
 * Draws tag icons into the backing image of an open dialog and compares them pixel by pixel with
 * the icon sheet. The expected pixels come from Qt's own reading of the same picture. The
 * application and its picture have to be loaded before anything is drawn, which SetUp does, and
 * TearDown closes the window before it frees the application.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <functional>

#include "platform/bitmaps/builtin_picture.h"
#include "platform/bitmaps/display_palette.h"
#include "platform/gui/dialog_window.h"
#include "scene/documents/application.h"
#include "scene/tags/display_tag.h"
#include "scene/tags/kinematic_tag.h"
#include "scene/tags/marker_tags.h"
#include "scene/tags/object_property_tags.h"
#include "scene/tags/smoothing_tag.h"
#include "scene/tags/texture_tag.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {
namespace {
namespace tag_icons_test {

// A dialog whose backing image receives the drawing.
constexpr int32_t kSmoothingTemplate = 293;

class TagIconTest : public ::testing::Test {
 protected:
  // A failed ASSERT here makes the test body be skipped, while TearDown still runs.
  void SetUp() override {
    InitDisplay();
    application = CreateApplication();
    ASSERT_NE(application, nullptr);
    ASSERT_EQ(application->LoadLogoPicture(), 1);
    // The sheet as Qt's own BMP reader sees it.
    const BuiltinPicture* sheetFile = FindBuiltinPicture(238);
    ASSERT_NE(sheetFile, nullptr);
    ASSERT_TRUE(sheet.loadFromData(sheetFile->data, sheetFile->size, "BMP"));
    ASSERT_NE(window.Open(), nullptr);
    ASSERT_NE(window.GetBackingImage(), nullptr);
  }
  void TearDown() override {
    window.Close();
    FreeApplication();
  }

  // The 23 x 23 pixels drawn at (x, y) equal the sheet's cell.
  ::testing::AssertionResult ShowsCell(int32_t x, int32_t y, int32_t cellX, int32_t cellY) {
    // Both sides are brought to RGB32 because QImage's comparison treats images of different
    // formats as unequal.
    const QImage drawn = window.GetBackingImage()->copy(x, y, kIconCellSize, kIconCellSize).convertToFormat(QImage::Format_RGB32);
    const QImage cell = sheet.copy(cellX, cellY, kIconCellSize, kIconCellSize).convertToFormat(QImage::Format_RGB32);
    if (drawn == cell) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not the cell at " << cellX << ", " << cellY;
  }

  Application* application = nullptr;
  QImage sheet;
  DialogWindow window{kSmoothingTemplate};
};

template <class T>
std::function<void(DialogWindow*, int32_t, int32_t)> Draws() {
  return [](DialogWindow* window, int32_t x, int32_t y) { T().DrawIcon(window, x, y); };
}

std::function<void(DialogWindow*, int32_t, int32_t)> DrawsTexture(int32_t projection) {
  // Captured by value, since the returned function is called after the parameter is gone.
  return [projection](DialogWindow* window, int32_t x, int32_t y) {
    TextureTag tag;
    tag.data.projection = projection;
    tag.DrawIcon(window, x, y);
  };
}

TEST_F(TagIconTest, EveryTagDrawsItsCellOfTheIconSheet) {
  struct Case {
    std::function<void(DialogWindow*, int32_t, int32_t)> draw;
    int32_t cellX, cellY;
  };
  // Cell origins are multiples of 23: 230, 0 is column 10 of the top row, and 184, 23 is column 8
  // of the second. The flat and shrink-wrap projections share a cell.
  const Case cases[] = {
      {Draws<UVTag>(), 0, 0},           {Draws<UVWTag>(), 92, 23},        {Draws<AnchorTag>(), 23, 0},
      {Draws<ProtectionTag>(), 644, 0}, {Draws<ActivationTag>(), 299, 23}, {Draws<SmoothingTag>(), 230, 0},
      {Draws<DisplayTag>(), 253, 0},    {Draws<KinematicTag>(), 276, 0},   {Draws<MotionblurTag>(), 46, 23},
      {Draws<ShadowTag>(), 69, 23},     {Draws<URLTag>(), 276, 23},
      {DrawsTexture(PROJECTION_SPHERICAL), 414, 0}, {DrawsTexture(PROJECTION_CYLINDRICAL), 391, 0},
      {DrawsTexture(PROJECTION_FLAT), 207, 0},      {DrawsTexture(PROJECTION_CUBIC), 184, 23},
      {DrawsTexture(PROJECTION_FRONTAL), 230, 23},  {DrawsTexture(PROJECTION_SPATIAL), 207, 23},
      {DrawsTexture(PROJECTION_UV), 253, 23},       {DrawsTexture(PROJECTION_SHRINK_WRAP), 207, 0},
      // A projection from a damaged file shows the spherical icon.
      {DrawsTexture(99), 414, 0},                   {DrawsTexture(-1), 414, 0},
  };
  int32_t n = 0;
  for (const Case& c : cases) {
    // Eight icons to a row, 25 pixels apart, so neighbours of 23 pixels do not touch. Case 9 lands
    // at 27, 27.
    const int32_t x = 2 + n % 8 * 25, y = 2 + n / 8 * 25;
    c.draw(&window, x, y);
    EXPECT_TRUE(ShowsCell(x, y, c.cellX, c.cellY)) << "case " << n;
    ++n;
  }
  // Names for the managers' bubble help.
  char name[256] = {};
  TextureTag().GetIconName(name);
  EXPECT_STREQ(name, "Texture icon");
}

TEST_F(TagIconTest, WithoutAnApplicationNothingIsDrawn) {
  FreeApplication();
  // Painted white first, so a pixel inside the icon's area shows whether anything was drawn.
  window.GetBackingImage()->fill(Qt::white);
  SmoothingTag().DrawIcon(&window, 0, 0);
  EXPECT_EQ(window.GetBackingImage()->pixel(5, 5), qRgb(255, 255, 255));
  // Creates a new one so that TearDown again has an application to free.
  application = CreateApplication();
}

}  // namespace tag_icons_test
}  // namespace
}  // namespace vorlan
