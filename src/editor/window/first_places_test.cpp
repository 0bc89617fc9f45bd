// First places on screens of several sizes under window managers with
// different frames.
#include "editor/window/first_places.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/window/editor_window.h"
#include "platform/gui/icon_palettes.h"
#include "scene/settings/window_layouts.h"

namespace vorlan {
namespace {
namespace first_places_test {

constexpr int32_t kIcon = IconPalettes::kIconSize;

ScreenRect RectOf(const WindowPlacement& p) { return {p.x, p.y, p.x + p.width, p.y + p.height}; }

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const ScreenRect& r, const ScreenRect& area) {
  return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

// The records as a fresh start makes them on a screen that wide.
WindowLayouts FreshLayouts(bool wide) {
  WindowLayouts layouts;
  EditorWindow::DefaultLayout(&layouts.editor);
  layouts.editor.palettes[2].valid = wide;
  layouts.objectManager.placement = DefaultObjectManagerPlacement();
  layouts.materialManager = DefaultMaterialManagerPlacement();
  for (WindowPlacement* p : {&layouts.objectManager.placement, &layouts.materialManager,
                             &layouts.coordinates.placement, &layouts.timeManager.placement}) {
    p->valid = wide;
  }
  return layouts;
}

// The windows that are closed at first, by name.
struct Later {
  const char* name;
  WindowPlacement* placement;
  WindowPlacement stored;
};

std::vector<Later> LaterWindows(WindowLayouts* l) {
  return {{"Structure Manager", &l->structure.placement, DefaultStructureManagerPlacement()},
          {"Browser", &l->browser, DefaultTimeControlPlacement()},
          {"Time Line", &l->timeLine.placement, DefaultTimeControlPlacement()},
          {"Space Control", &l->spaceControl.placement, DefaultTimeControlPlacement()},
          {"Console", &l->console, DefaultConsolePlacement()},
          {"Output", &l->output.placement, DefaultOutputPlacement()},
          {"Time Control", &l->timeControl, DefaultTimeControlPlacement()}};
}

struct Screen {
  const char* name;
  ScreenRect area;
};

constexpr Screen kScreens[] = {
    {"640x480", {0, 0, 640, 480}},       {"800x600", {0, 0, 800, 600}},
    {"1024x768", {0, 0, 1024, 768}},     {"1280x800 below a panel", {0, 28, 1280, 800}},
    {"1600x1200", {0, 0, 1600, 1200}},   {"1920x1080", {0, 0, 1920, 1080}},
    {"1024x560, too low for one column", {0, 0, 1024, 560}},
    {"second screen", {1920, 0, 3200, 1024}},
};

struct Frames {
  const char* name;
  FrameMargins window, palette;
};

constexpr Frames kFrames[] = {
    {"openbox", {1, 20, 1, 5}, {1, 20, 1, 5}},
    {"thick", {4, 30, 4, 8}, {3, 18, 3, 3}},
    {"none", {}, {}},
};

constexpr FirstPlaceNeeds kNeeds{330};

TEST(FirstPlaces, PalettesShowTheirIconsAndNothingCoversAnotherWindowOnEveryScreen) {
  const int32_t rows[kPaletteCount] = {6, 6, 5};  // Action, Tools, View: two icons a row
  for (const Screen& screen : kScreens) {
    for (const Frames& frames : kFrames) {
      SCOPED_TRACE(std::string(screen.name) + ", " + frames.name);
      const ScreenRect& area = screen.area;
      const bool wide = area.right - area.left > 640;
      WindowLayouts layouts = FreshLayouts(wide);
      PlaceFirstStart(area, frames.window, frames.palette, &layouts, kNeeds);

      const WindowPlacement& main = layouts.editor.placement;
      std::vector<const WindowPlacement*> shown{&main};
      for (int32_t n = 0; n < kPaletteCount; ++n) {
        const WindowPlacement& p = layouts.editor.palettes[n];
        if (!p.valid) continue;
        shown.push_back(&p);
        const FrameMargins& f = frames.palette;
        EXPECT_EQ(p.width - f.left - f.right, 2 * kIcon) << "palette " << n;
        EXPECT_EQ(p.height - f.top - f.bottom, rows[n] * kIcon) << "palette " << n;
        EXPECT_LE(p.y + p.height, area.bottom) << "palette " << n;
        // Docking to the main window moves no palette off its place.
        const DockPlace dock = DockPalette(RectOf(p), {RectOf(main), main.y + frames.window.top});
        EXPECT_EQ(dock.dx, 0) << "palette " << n;
        EXPECT_EQ(dock.dy, 0) << "palette " << n;
      }
      EXPECT_EQ(shown.size(), wide ? 4u : 3u);
      // Never smaller than the stored place, which was made for a small screen.
      EXPECT_GE(main.width, 480);
      EXPECT_GE(main.height, 345 - kDockDistance);
      for (const WindowPlacement* m : {&layouts.objectManager.placement, &layouts.materialManager,
                                       &layouts.coordinates.placement, &layouts.timeManager.placement}) {
        if (m->valid) shown.push_back(m);
      }
      for (size_t a = 0; a < shown.size(); ++a) {
        const WindowPlacement& p = *shown[a];
        EXPECT_GE(p.x, area.left) << "window " << a;
        EXPECT_GE(p.y, area.top) << "window " << a;
        EXPECT_LE(p.x + p.width, area.right) << "window " << a;
        EXPECT_LE(p.y + frames.window.top, area.bottom) << "window " << a;
        for (size_t b = a + 1; b < shown.size(); ++b) {
          EXPECT_FALSE(Overlap(RectOf(p), RectOf(*shown[b]))) << "windows " << a << " and " << b;
        }
      }
      // The windows that open later lie in the area, beside the main window
      // and the palettes unless they had to cascade over it, at their stored
      // size at least and at a place of their own.
      std::vector<Later> later = LaterWindows(&layouts);
      for (size_t a = 0; a < later.size(); ++a) {
        const WindowPlacement& p = *later[a].placement;
        SCOPED_TRACE(later[a].name);
        EXPECT_EQ(p.valid, 0);
        EXPECT_TRUE(Inside(RectOf(p), area) || p.width == area.right - area.left ||
                    p.height == area.bottom - area.top);
        EXPECT_GE(p.width, std::min(later[a].stored.width, area.right - area.left));
        EXPECT_GE(p.height, std::min(later[a].stored.height, area.bottom - area.top));
        for (size_t b = a + 1; b < later.size(); ++b) {
          EXPECT_FALSE(p.x == later[b].placement->x && p.y == later[b].placement->y) << later[b].name;
        }
      }
      EXPECT_GE(layouts.structure.placement.width, std::min(kNeeds.structureWidth, area.right - area.left));
    }
  }
}

// Moving the main window moves the palettes that dock to it by the same
// distance: the three first palettes all dock to it and move as one.
TEST(FirstPlaces, TheFirstPalettesAllDockToTheMainWindowAndMoveWithIt) {
  for (const Screen& screen : kScreens) {
    if (screen.area.bottom - screen.area.top < 600 || screen.area.right - screen.area.left <= 640) continue;
    for (const Frames& frames : kFrames) {
      SCOPED_TRACE(std::string(screen.name) + ", " + frames.name);
      WindowLayouts layouts = FreshLayouts(true);
      PlaceFirstStart(screen.area, frames.window, frames.palette, &layouts, kNeeds);
      const WindowPlacement& main = layouts.editor.placement;
      const OwnerFrame before{RectOf(main), main.y + frames.window.top};
      OwnerFrame after = before;
      for (int32_t* edge : {&after.frame.top, &after.frame.bottom, &after.clientTop}) *edge += 70;
      for (int32_t* edge : {&after.frame.left, &after.frame.right}) *edge += 40;
      for (int32_t n = 0; n < 3; ++n) {
        const DockPlace dock = DockPalette(RectOf(layouts.editor.palettes[n]), before);
        EXPECT_EQ(dock.horizontal, 1) << "palette " << n;
        int32_t dx = 0, dy = 0;
        FollowOwnerDistance(dock.horizontal, dock.vertical, before, after, &dx, &dy);
        EXPECT_EQ(dx, 40) << "palette " << n;
        EXPECT_EQ(dy, 70) << "palette " << n;
      }
    }
  }
}

// The first start on the two screens of the report: the stored arrangement
// scaled to the work area, right of the palette column.
TEST(FirstPlaces, TheArrangementIsScaledToTheWorkArea) {
  struct Case {
    ScreenRect area;
    ScreenRect main, objects, materials;
    int32_t coordinatesY, timeY;
  } cases[] = {
      // 1029 = 480 x 1542 / 719 and 644 = 345 x 1200 / 642, beside a 58 pixel palette column.
      {{0, 0, 1600, 1200}, {58, 0, 1087, 644}, {1087, 0, 1600, 816}, {58, 644, 1087, 920}, 816, 920},
      {{0, 0, 1024, 768}, {58, 0, 702, 412}, {702, 0, 1024, 522}, {58, 412, 702, 589}, 522, 589},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area.right);
    WindowLayouts layouts = FreshLayouts(true);
    PlaceFirstStart(c.area, {}, {}, &layouts, kNeeds);
    const auto expectRect = [](const WindowPlacement& p, const ScreenRect& r) {
      EXPECT_EQ(p.x, r.left);
      EXPECT_EQ(p.y, r.top);
      EXPECT_EQ(p.x + p.width, r.right);
      EXPECT_EQ(p.y + p.height, r.bottom);
    };
    expectRect(layouts.editor.placement, c.main);
    expectRect(layouts.objectManager.placement, c.objects);
    expectRect(layouts.materialManager, c.materials);
    EXPECT_EQ(layouts.coordinates.placement.x, c.objects.left);
    EXPECT_EQ(layouts.coordinates.placement.y, c.coordinatesY);
    EXPECT_EQ(layouts.timeManager.placement.x, c.main.left);
    EXPECT_EQ(layouts.timeManager.placement.y, c.timeY);
    // The view keeps about two thirds of the room beside the palettes.
    const double share = double(c.main.right - c.main.left) / double(c.area.right - c.main.left);
    EXPECT_NEAR(share, 480.0 / 719.0, 0.01);
  }
}

// The later windows never cover the main window or the palettes while the
// area has room beside them, nor each other; the open managers they cover
// only for want of room. Where even that fails they cascade over the view,
// each a step further; a smaller one may still find room after that.
TEST(FirstPlaces, LaterWindowsFindRoomBeforeTheyCascade) {
  struct Case {
    ScreenRect area;
    size_t placedBeside;  // how many find room before the first cascades
  } cases[] = {{{0, 0, 1600, 1200}, 3}, {{0, 0, 1024, 768}, 2}, {{0, 0, 2560, 1440}, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area.right);
    WindowLayouts layouts = FreshLayouts(true);
    PlaceFirstStart(c.area, {}, {}, &layouts, kNeeds);
    const WindowPlacement& main = layouts.editor.placement;
    std::vector<ScreenRect> fixed{RectOf(main)};
    for (int32_t n = 0; n < 3; ++n) fixed.push_back(RectOf(layouts.editor.palettes[n]));
    std::vector<Later> later = LaterWindows(&layouts);
    size_t beside = 0;
    int32_t cascade = 0;
    for (size_t a = 0; a < later.size(); ++a) {
      SCOPED_TRACE(later[a].name);
      const WindowPlacement& p = *later[a].placement;
      const ScreenRect r = RectOf(p);
      EXPECT_TRUE(Inside(r, c.area));
      const bool overView = Overlap(r, RectOf(main));
      if (!overView) {
        ++beside;
        for (const ScreenRect& f : fixed) EXPECT_FALSE(Overlap(r, f));
        for (size_t b = 0; b < a; ++b) EXPECT_FALSE(Overlap(r, RectOf(*later[b].placement))) << later[b].name;
      } else {
        ++cascade;
        EXPECT_EQ(p.x, std::min(main.x + 32 * cascade, c.area.right - p.width));
        EXPECT_EQ(p.y, std::min(main.y + 32 * cascade, c.area.bottom - p.height));
      }
    }
    EXPECT_GE(beside, c.placedBeside);
  }
}

// The Coordinates Manager keeps the size of its fields: the column at the
// main window's right is made wide enough for it.
TEST(FirstPlaces, TheCoordinatesManagerShowsWholeBesideTheMainWindow) {
  for (const ScreenRect& area : {ScreenRect{0, 0, 1024, 768}, ScreenRect{0, 0, 1600, 1200}}) {
    SCOPED_TRACE(area.right);
    WindowLayouts layouts = FreshLayouts(true);
    layouts.coordinates.placement.width = 372;
    layouts.coordinates.placement.height = 160;
    PlaceFirstStart(area, {}, {}, &layouts, kNeeds);
    const WindowPlacement& c = layouts.coordinates.placement;
    EXPECT_TRUE(Inside(RectOf(c), area));
    EXPECT_FALSE(Overlap(RectOf(c), RectOf(layouts.editor.placement)));
    EXPECT_GE(layouts.editor.placement.width, 480);
  }
}

TEST(FirstPlaces, APaletteTooLowForTheColumnStartsTheNextAndTheMainWindowMovesOn) {
  WindowLayouts layouts = FreshLayouts(true);
  const FrameMargins frame{1, 20, 1, 5};
  PlaceFirstStart({0, 0, 1024, 560}, frame, frame, &layouts);
  const WindowPlacement* palettes = layouts.editor.palettes;
  EXPECT_EQ(palettes[1].x, 0);
  EXPECT_EQ(palettes[1].y, palettes[0].height);
  EXPECT_EQ(palettes[2].x, palettes[0].width);
  EXPECT_EQ(palettes[2].y, 0);
  EXPECT_EQ(layouts.editor.placement.x, 2 * palettes[0].width);
}

TEST(FirstPlaces, ClosedPalettesKeepTheirPlacesAndPlacingTwiceChangesNothing) {
  WindowLayouts layouts = FreshLayouts(false);
  const WindowLayouts before = layouts;
  PlaceFirstStart({0, 0, 640, 480}, {1, 20, 1, 5}, {1, 20, 1, 5}, &layouts);
  for (int32_t n = 2; n < kPaletteCount; ++n) {
    EXPECT_EQ(layouts.editor.palettes[n].x, before.editor.palettes[n].x);
    EXPECT_EQ(layouts.editor.palettes[n].height, before.editor.palettes[n].height);
  }
  // Placed first without frames and again once they are known: the sizes
  // come from the stored defaults both times, never from the first pass.
  WindowLayouts once = FreshLayouts(true), twice = FreshLayouts(true);
  const FrameMargins frame{1, 20, 1, 5};
  PlaceFirstStart({0, 0, 1600, 1200}, frame, frame, &once, kNeeds);
  PlaceFirstStart({0, 0, 1600, 1200}, {}, {}, &twice, kNeeds);
  PlaceFirstStart({0, 0, 1600, 1200}, frame, frame, &twice, kNeeds);
  std::vector<Later> a = LaterWindows(&once), b = LaterWindows(&twice);
  for (size_t n = 0; n < a.size(); ++n) {
    EXPECT_EQ(a[n].placement->width, b[n].placement->width) << a[n].name;
    EXPECT_EQ(a[n].placement->height, b[n].placement->height) << a[n].name;
    EXPECT_EQ(a[n].placement->x, b[n].placement->x) << a[n].name;
  }
  EXPECT_EQ(once.editor.placement.height, twice.editor.placement.height);
}

}  // namespace first_places_test
}  // namespace
}  // namespace vorlan
