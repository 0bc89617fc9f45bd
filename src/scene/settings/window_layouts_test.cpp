/*
 * Checks how stored window placements are brought back onto the visible desktop. Place builds a
 * placement, FitPlacementToAreas moves it in place, and the tests compare the result with numbers
 * worked out by hand. The first two tests fit single placements against one or two work areas. The
 * last one sends a whole WindowLayouts through FitToAreas, so a placement left out of that method
 * shows up as a window still at 3000.
 */
#include "scene/settings/window_layouts.h"

#include <gtest/gtest.h>

#include <climits>

namespace vorlan {
namespace {

WindowPlacement Place(int32_t x, int32_t y, int32_t width, int32_t height) {
  WindowPlacement p;
  p.valid = 1;
  p.x = x;
  p.y = y;
  p.width = width;
  p.height = height;
  return p;
}

// Stored on a 2560 x 1440 desktop (or damaged), read on a 1024 x 768 screen
// with a 32-pixel panel at the top.
TEST(WindowLayoutsTest, StoredPlacesComeBackOntoTheWorkArea) {
  // The four numbers are left, top, right and bottom, so this area is 1024 wide and 736 high. A
  // window past the far edges is pushed back by its own size: for 300 x 200 at (2200, 1200) that
  // gives x = 1024 - 300 = 724 and y = 768 - 200 = 568.
  const ScreenRect laptop{0, 32, 1024, 768};
  struct Case {
    const char* what;
    WindowPlacement stored, fitted;
  } cases[] = {
      {"inside stays", Place(100, 100, 300, 200), Place(100, 100, 300, 200)},
      {"beyond the right and bottom", Place(2200, 1200, 300, 200), Place(724, 568, 300, 200)},
      {"left of the screen", Place(-1800, 100, 300, 200), Place(0, 100, 300, 200)},
      {"far away", Place(100000, 100000, 300, 200), Place(724, 568, 300, 200)},
      {"under the panel", Place(50, 0, 300, 200), Place(50, 32, 300, 200)},
      {"partly visible at the right", Place(900, 300, 300, 200), Place(724, 300, 300, 200)},
      {"partly visible at the top left", Place(-100, -50, 300, 200), Place(0, 32, 300, 200)},
      {"wider and taller than the screen", Place(-10, 10, 2500, 1400), Place(0, 32, 1024, 736)},
      {"taller only", Place(200, 500, 300, 2000), Place(200, 32, 300, 736)},
      {"damaged numbers", Place(INT_MAX, INT_MIN, INT_MAX, -5), Place(0, 32, 1024, 1)},
  };
  // The damaged case also guards the arithmetic: x plus width would overflow 32 bits there, and
  // the height of -5 must come back as 1.
  for (const Case& c : cases) {
    WindowPlacement p = c.stored;
    FitPlacementToAreas(&p, &laptop, 1);
    EXPECT_EQ(p.x, c.fitted.x) << c.what;
    EXPECT_EQ(p.y, c.fitted.y) << c.what;
    EXPECT_EQ(p.width, c.fitted.width) << c.what;
    EXPECT_EQ(p.height, c.fitted.height) << c.what;
    EXPECT_EQ(p.valid, 1) << c.what;
  }
  // With a count of 0 there is nothing to fit to, so even a far-off place must stay.
  WindowPlacement untouched = Place(5000, 5000, 10, 10);
  FitPlacementToAreas(&untouched, &laptop, 0);
  EXPECT_EQ(untouched.x, 5000);
}

TEST(WindowLayoutsTest, AWindowOnASecondScreenStaysThereAndALostOneGoesToTheFirst) {
  const ScreenRect screens[] = {{0, 0, 1600, 1200}, {1600, 0, 2624, 768}};
  WindowPlacement second = Place(1700, 100, 400, 300);
  FitPlacementToAreas(&second, screens, 2);
  EXPECT_EQ(second.x, 1700);
  EXPECT_EQ(second.y, 100);
  // Mostly on the second screen, hanging below it: kept on the second.
  WindowPlacement hanging = Place(2000, 600, 400, 300);
  // It spans y 600 to 900 and the second screen ends at 768, so only y changes: 768 - 300 = 468.
  FitPlacementToAreas(&hanging, screens, 2);
  EXPECT_EQ(hanging.x, 2000);
  EXPECT_EQ(hanging.y, 468);
  // It covers x -3000 to -2600 and touches neither screen, so the first one takes it. Its y of 100
  // already fits and is kept.
  WindowPlacement lost = Place(-3000, 100, 400, 300);
  FitPlacementToAreas(&lost, screens, 2);
  EXPECT_EQ(lost.x, 0);
  EXPECT_EQ(lost.y, 100);
}

TEST(WindowLayoutsTest, EveryPlacementOfTheLayoutsIsFitted) {
  WindowLayouts layouts;
  // In the 800 x 600 area below this must end at 800 - 200 = 600 and 600 - 100 = 500, the spot the
  // lambda tests for.
  const WindowPlacement away = Place(3000, 3000, 200, 100);
  layouts.editor.placement = away;
  for (WindowPlacement& palette : layouts.editor.palettes) palette = away;
  WindowPlacement* managers[] = {&layouts.materialManager,       &layouts.timeManager.placement,
                                 &layouts.coordinates.placement, &layouts.structure.placement,
                                 &layouts.objectManager.placement, &layouts.timeLine.placement,
                                 &layouts.spaceControl.placement, &layouts.output.placement,
                                 &layouts.console,               &layouts.browser,
                                 &layouts.timeControl};
  for (WindowPlacement* p : managers) {
    *p = away;
    p->valid = 0;  // closed windows open at their place later
  }
  const ScreenRect area{0, 0, 800, 600};
  layouts.FitToAreas(&area, 1);
  auto inside = [](const WindowPlacement& p) { return p.x == 600 && p.y == 500; };
  EXPECT_TRUE(inside(layouts.editor.placement));
  // Open palettes on one spot are also spread apart (editor_layout_fit_test.cpp).
  for (const WindowPlacement& palette : layouts.editor.palettes) {
    // Spreading makes the exact spots differ, so only the bounds are checked here.
    EXPECT_TRUE(palette.x >= 0 && palette.y >= 0 && palette.x + palette.width <= 800 &&
                palette.y + palette.height <= 600);
  }
  for (WindowPlacement* p : managers) {
    EXPECT_TRUE(inside(*p));
    // Fitting must move a closed window without opening it.
    EXPECT_EQ(p->valid, 0);
  }
}

}  // namespace
}  // namespace vorlan
