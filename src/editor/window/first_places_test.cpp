// First places on screens of several sizes under window managers with
// different frames.
#include "editor/window/first_places.h"

#include <gtest/gtest.h>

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

struct Screen {
  const char* name;
  ScreenRect area;
};

constexpr Screen kScreens[] = {
    {"640x480", {0, 0, 640, 480}},       {"800x600", {0, 0, 800, 600}},
    {"1024x768", {0, 0, 1024, 768}},     {"1280x800 below a panel", {0, 28, 1280, 800}},
    {"1920x1080", {0, 0, 1920, 1080}},   {"1024x560, too low for one column", {0, 0, 1024, 560}},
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

TEST(FirstPlaces, PalettesShowTheirIconsAndNothingCoversAnotherWindowOnEveryScreen) {
  const int32_t rows[kPaletteCount] = {6, 6, 5};  // Action, Tools, View: two icons a row
  for (const Screen& screen : kScreens) {
    for (const Frames& frames : kFrames) {
      SCOPED_TRACE(std::string(screen.name) + ", " + frames.name);
      const ScreenRect& area = screen.area;
      const bool wide = area.right - area.left > 640;
      WindowLayouts layouts = FreshLayouts(wide);
      PlaceFirstStart(area, frames.window, frames.palette, &layouts);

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
      EXPECT_EQ(main.width, 480);
      EXPECT_NEAR(main.height, 345, kDockDistance);
      for (const WindowPlacement* m : {&layouts.objectManager.placement, &layouts.materialManager}) {
        if (m->valid) shown.push_back(m);
      }
      for (size_t a = 0; a < shown.size(); ++a) {
        const WindowPlacement& p = *shown[a];
        EXPECT_GE(p.x, area.left) << "window " << a;
        EXPECT_GE(p.y, area.top) << "window " << a;
        EXPECT_LE(p.x + p.width, area.right) << "window " << a;
        for (size_t b = a + 1; b < shown.size(); ++b) {
          EXPECT_FALSE(Overlap(RectOf(p), RectOf(*shown[b]))) << "windows " << a << " and " << b;
        }
      }
      // The managers that open later have their title bars on the screen.
      for (const WindowPlacement* m : {&layouts.coordinates.placement, &layouts.timeManager.placement}) {
        if (!m->valid) continue;
        EXPECT_GE(m->y, area.top);
        EXPECT_LE(m->y + frames.window.top, area.bottom);
      }
    }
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

TEST(FirstPlaces, ClosedWindowsKeepTheirPlaces) {
  WindowLayouts layouts = FreshLayouts(false);
  const WindowLayouts before = layouts;
  PlaceFirstStart({0, 0, 640, 480}, {1, 20, 1, 5}, {1, 20, 1, 5}, &layouts);
  for (int32_t n = 2; n < kPaletteCount; ++n) {
    EXPECT_EQ(layouts.editor.palettes[n].x, before.editor.palettes[n].x);
    EXPECT_EQ(layouts.editor.palettes[n].height, before.editor.palettes[n].height);
  }
  EXPECT_EQ(layouts.objectManager.placement.x, before.objectManager.placement.x);
  EXPECT_EQ(layouts.materialManager.y, before.materialManager.y);
}

}  // namespace first_places_test
}  // namespace
}  // namespace vorlan
