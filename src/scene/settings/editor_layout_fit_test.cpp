/*
 * Checks that a window layout stored on a larger screen fits a smaller one without losing its
 * arrangement. The tests build an EditorLayout from plain numbers, run FitEditorLayoutToAreas on
 * it in place, then compare places and sizes as text or test the rectangles for overlap and
 * containment. They cover docked groups, loose or damaged palettes, and layouts that must stay as
 * they are.
 */
#include "scene/settings/editor_layout_fit.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace vorlan {
namespace {
namespace editor_layout_fit_test {

WindowPlacement Place(int32_t x, int32_t y, int32_t width, int32_t height, int32_t valid = 1) {
  WindowPlacement p;
  p.valid = valid;
  p.x = x;
  p.y = y;
  p.width = width;
  p.height = height;
  return p;
}

ScreenRect RectOf(const WindowPlacement& p) { return {p.x, p.y, p.x + p.width, p.y + p.height}; }

// The strict comparisons let rectangles share an edge: a palette spanning 0 to 60 does not overlap
// a main window that starts at 60. Otherwise docked palettes would count as collisions.
bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Shared edges count as inside, so a rectangle exactly as large as the area passes.
bool Within(const ScreenRect& r, const ScreenRect& area) {
  return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

// Makes a failed comparison readable. The valid flag is left out, so placements that differ just
// in it compare equal.
std::string Text(const WindowPlacement& p) {
  return std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(p.width) + "x" +
         std::to_string(p.height);
}

struct Case {
  const char* what;
  WindowPlacement main;
  WindowPlacement palettes[3];  // Action, Tools, View; the other five closed
  WindowPlacement fittedMain;
  WindowPlacement fittedPalettes[3];
};

// Layouts a user left on a 1600 x 1200 screen, started again on 1024 x 768.
TEST(EditorLayoutFitTest, AMainWindowWithItsPalettesFitsASmallerScreenAsOneArrangement) {
  const ScreenRect small{0, 0, 1024, 768};
  // What the docked group exceeds the screen by comes off the main window. In the first row the
  // group spans 0 to 1088, 64 more than 1024, so the main width drops from 1028 to 964.
  const Case cases[] = {
      {"the first start's column left of the main window",
       Place(60, 0, 1028, 644),
       {Place(0, 0, 60, 199), Place(0, 199, 60, 199), Place(0, 398, 60, 170)},
       Place(60, 0, 964, 644),
       {Place(0, 0, 60, 199), Place(0, 199, 60, 199), Place(0, 398, 60, 170)}},
      {"a tall main window, the View palette docked at its bottom",
       Place(60, 100, 1540, 1100),
       {Place(0, 100, 60, 199), Place(0, 299, 60, 199), Place(0, 1030, 60, 170)},
       Place(60, 0, 964, 768),
       {Place(0, 0, 60, 199), Place(0, 199, 60, 199), Place(0, 598, 60, 170)}},
      {"palettes right of the main window",
       Place(0, 0, 1540, 1200),
       {Place(1540, 0, 60, 199), Place(1540, 199, 60, 199), Place(1540, 398, 60, 170)},
       Place(0, 0, 964, 768),
       {Place(964, 0, 60, 199), Place(964, 199, 60, 199), Place(964, 398, 60, 170)}},
      {"palettes below the main window and at its lower right",
       Place(300, 100, 900, 800),
       {Place(300, 900, 200, 60), Place(500, 900, 200, 60), Place(1200, 840, 60, 60)},
       Place(64, 0, 900, 708),
       {Place(64, 708, 200, 60), Place(264, 708, 200, 60), Place(964, 648, 60, 60)}},
  };
  for (const Case& c : cases) {
    EditorLayout layout;
    layout.placement = c.main;
    for (int32_t n = 0; n < 3; ++n) layout.palettes[n] = c.palettes[n];
    // In the second row the group is 1600 by 1100, so the main window loses 576 in width and 332
    // in height. The View palette follows the bottom edge from 1030 to 698, then the whole group
    // moves up by 100, which gives 598. In the last row the group is 960 wide and fits, so it just
    // moves left by 236 until it ends at 1024.
    FitEditorLayoutToAreas(&layout, &small, 1);
    EXPECT_EQ(Text(layout.placement), Text(c.fittedMain)) << c.what;
    for (int32_t n = 0; n < 3; ++n) {
      EXPECT_EQ(Text(layout.palettes[n]), Text(c.fittedPalettes[n])) << c.what << ", palette " << n;
      EXPECT_FALSE(Overlap(RectOf(layout.palettes[n]), RectOf(layout.placement))) << c.what;
    }
  }
}

// Palettes on their own, wherever they were, end wholly on the screen and
// apart: open ones never on each other, closed ones only fitted.
TEST(EditorLayoutFitTest, LoosePalettesEndOnTheScreenAndApart) {
  const ScreenRect small{0, 24, 1024, 768};
  EditorLayout layout;
  layout.placement = Place(200, 24, 600, 400);
  layout.palettes[0] = Place(1500, 1100, 60, 199);  // both fit to the bottom right corner
  layout.palettes[1] = Place(1530, 1150, 60, 199);
  layout.palettes[2] = Place(-500, 2000, 60, 170);
  // Fails the range check for docking, so it stays out of the main window's group and is fitted
  // alone.
  layout.palettes[3] = Place(INT_MAX, INT_MIN, INT_MAX, -5);  // damaged
  layout.palettes[4] = Place(1500, 1100, 93, 341, 0);       // closed, on the first
  layout.palettes[5] = Place(0, 24, 2000, 2000, 0);         // closed, larger than the screen
  // Fitting sends the first two palettes to the same corner, x 1024 - 60 = 964 and y 768 - 199 =
  // 569. A later slot gives way to an earlier one, so the second is the one that moves.
  FitEditorLayoutToAreas(&layout, &small, 1);
  EXPECT_TRUE(Within(RectOf(layout.placement), small));
  // Covers the slots this test leaves at their defaults too. With m below n, each pair is compared
  // once.
  for (int32_t n = 0; n < kPaletteCount; ++n) {
    const WindowPlacement& p = layout.palettes[n];
    EXPECT_TRUE(Within(RectOf(p), small)) << n << ": " << Text(p);
    for (int32_t m = 0; m < n; ++m) {
      if (p.valid && layout.palettes[m].valid) {
        EXPECT_FALSE(Overlap(RectOf(p), RectOf(layout.palettes[m]))) << n << " on " << m;
      }
    }
  }
  // The first keeps its fitted place; the second goes next to it, not over the main window.
  EXPECT_EQ(Text(layout.palettes[0]), Text(Place(964, 569, 60, 199)));
  EXPECT_FALSE(Overlap(RectOf(layout.palettes[1]), RectOf(layout.placement)));
  // The corner fit gives 1024 - 93 = 931 and 768 - 341 = 427. That lies on the first palette, yet
  // it stays: closed palettes neither move away nor block others.
  EXPECT_EQ(Text(layout.palettes[4]), Text(Place(931, 427, 93, 341, 0)));
}

TEST(EditorLayoutFitTest, AStoredLayoutThatFitsStaysAndNoAreaChangesNothing) {
  const ScreenRect big{0, 0, 1600, 1200};
  EditorLayout layout;
  layout.placement = Place(60, 0, 1028, 644);
  layout.palettes[0] = Place(0, 0, 60, 199);
  layout.palettes[1] = Place(0, 199, 60, 199);
  // Stands apart from the others but ends at 1260 and 1070, inside the screen, so no step has a
  // reason to move it.
  layout.palettes[2] = Place(1200, 900, 60, 170);
  const EditorLayout stored = layout;
  FitEditorLayoutToAreas(&layout, &big, 1);
  EXPECT_EQ(Text(layout.placement), Text(stored.placement));
  for (int32_t n = 0; n < kPaletteCount; ++n) EXPECT_EQ(Text(layout.palettes[n]), Text(stored.palettes[n]));
  // A count of 0 must return before an area is looked at, which leaves even a main window at 5000
  // where it is.
  const ScreenRect none{};
  layout.placement = Place(5000, 5000, 10, 10);
  FitEditorLayoutToAreas(&layout, &none, 0);
  EXPECT_EQ(layout.placement.x, 5000);
}

}  // namespace editor_layout_fit_test
}  // namespace
}  // namespace vorlan
