/*
 * Checks the docking arithmetic with plain rectangles: sides and snaps, title bar rules, following
 * the owner, and staying on the screen. Most of it is tables of cases run against the same owner
 * or the same screen, with the expected distances worked out by hand from their edges. Distances
 * are signed: positive moves go right and down.
 */
#include "platform/gui/palette_docking.h"

#include <gtest/gtest.h>

namespace vorlan {
namespace {
namespace palette_docking_test {

// The owner: frame 100..600 x 100..500, client top at 130.
const OwnerFrame kOwner{{100, 100, 600, 500}, 130};

// Palettes here are 58 wide and 87 high, so a case gives only the top left corner; the other edges
// follow as left + 58 and top + 87.
ScreenRect Palette(int32_t left, int32_t top) {
  return {left, top, left + 58, top + 87};
}

TEST(PaletteDocking, SidesAndSnapsOfPalettesNearTheOwner) {
  struct Case {
    const char* what;
    ScreenRect palette;
    int32_t horizontal, vertical, dx, dy;
  };
  // The expected values are side codes, then the snap. Palette(32, 200) spans 32..90: its right
  // edge is 10 short of the owner's 100, so side 1 with dx 10, while top 200 and bottom 287 are
  // near no owner edge. Lefts of 616 and 617 test the limit: 16 pixels off the right edge docks,
  // 17 does not.
  const Case cases[] = {
      {"right edge 10 left of the owner's left edge", Palette(32, 200), 1, 0, 10, 0},
      {"left edge 12 inside the left edge, top 5 below the top", Palette(112, 105), 2, 2, -12, -5},
      {"left edge 16 outside the right edge", Palette(616, 300), 3, 0, -16, 0},
      {"right edge 3 inside the right edge, bottom at the owner's", Palette(539, 413), 4, 4, 3, 0},
      {"just above the owner", Palette(300, 100 - 87 - 7), 0, 1, 0, 7},
      {"just below the owner", Palette(112, 508), 2, 3, -12, -8},
      {"near the client top", Palette(112, 140), 2, 5, -12, -10},
      {"client top is no side beside the owner", Palette(30, 140), 1, 0, 12, 0},
      // A window manager may put a frame a pixel or two off the place asked for.
      {"right edge 1 inside the left edge", Palette(43, 200), 1, 0, -1, 0},
      {"left edge 2 outside the left edge, top 3 above the top", Palette(98, 97), 2, 2, 2, 3},
      {"left edge 1 inside the right edge", Palette(599, 300), 3, 0, 1, 0},
      {"right edge 2 outside the right edge, bottom 1 below the bottom", Palette(544, 414), 4, 4, -2, -1},
      {"bottom 1 inside the top", Palette(300, 100 - 87 + 1), 0, 1, 0, -1},
      {"top 2 inside the bottom", Palette(300, 498), 0, 3, 0, 2},
      {"17 pixels away is not near", Palette(617, 300), 0, 0, 0, 0},
      {"far away", Palette(2000, 2000), 0, 0, 0, 0},
      {"in the middle, near no edge", Palette(300, 250), 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const DockPlace place = DockPalette(c.palette, kOwner);
    // The case's text in the message names the failing row.
    EXPECT_EQ(place.horizontal, c.horizontal) << c.what;
    EXPECT_EQ(place.vertical, c.vertical) << c.what;
    EXPECT_EQ(place.dx, c.dx) << c.what;
    EXPECT_EQ(place.dy, c.dy) << c.what;
  }
}

TEST(PaletteDocking, TheTitleBarGoesOnTheOwnersLowerSidesOnly) {
  // Sides 3, 4 and 5 hide the title bar when the palette is not beside the owner.
  EXPECT_FALSE(CaptionShown(2, 4));
  EXPECT_FALSE(CaptionKeepsTop(4));
  EXPECT_FALSE(CaptionShown(0, 3));
  EXPECT_FALSE(CaptionShown(4, 5));
  // Side 5 hides the title bar too but keeps the top; only side 4 keeps the bottom.
  EXPECT_TRUE(CaptionKeepsTop(5));
  // Beside the owner the title bar stays, even on vertical sides that hide it elsewhere.
  EXPECT_TRUE(CaptionShown(1, 4));
  EXPECT_TRUE(CaptionShown(3, 3));
  EXPECT_TRUE(CaptionShown(2, 2));
  EXPECT_TRUE(CaptionShown(0, 0));
}

TEST(PaletteDocking, DockedPalettesFollowTheEdgeTheyDockOn) {
  struct Case {
    const char* what;
    int32_t horizontal, vertical;
    OwnerFrame after;
    int32_t dx, dy;
  };
  // In the first two rows the owner keeps its size of 500 x 400, so the docked palette takes the
  // whole move, dy included, though its vertical side is 0. The other rows change the size and
  // test single edges: the right edge going from 600 to 700 gives 100. In the row for side 5 the
  // new bottom of 520 makes the size differ, and the client top going from 130 to 150 gives 20.
  const Case cases[] = {
      {"moved: everything docked moves along", 2, 0, {{150, 80, 650, 480}, 110}, 50, -20},
      {"moved: not docked stays", 0, 0, {{150, 80, 650, 480}, 110}, 0, 0},
      {"wider to the right: side 3 follows the right edge",
       3,
       0,
       {{100, 100, 700, 500}, 130},
       100,
       0},
      {"wider to the right: side 2 stays", 2, 2, {{100, 100, 700, 500}, 130}, 0, 0},
      {"taller: side 4 follows the bottom", 4, 4, {{100, 100, 600, 560}, 130}, 0, 60},
      {"menu grew: side 5 follows the client top", 0, 5, {{100, 100, 600, 520}, 150}, 0, 20},
      {"wider to the left: side 1 follows the left edge", 1, 1, {{40, 100, 600, 500}, 130}, -60, 0},
  };
  for (const Case& c : cases) {
    // Left unset on purpose: the function must write both, also when nothing is docked.
    int32_t dx, dy;
    FollowOwnerDistance(c.horizontal, c.vertical, kOwner, c.after, &dx, &dy);
    EXPECT_EQ(dx, c.dx) << c.what;
    EXPECT_EQ(dy, c.dy) << c.what;
  }
}

TEST(PaletteDocking, TitleBarsStayOnTheScreen) {
  // With the bottom at 600 the lowest top allowed is 600 - 16 = 584, from which the -116 for a top
  // at 700 follows.
  const ScreenRect screen{0, 0, 800, 600};
  struct Case {
    ScreenRect palette;
    int32_t dx, dy;
  } cases[] = {
      {{0, 0, 66, 198}, 0, 0},          // on the screen: stays
      {{10, -25, 76, 173}, 0, 25},      // title bar above the top
      {{-40, 100, 26, 298}, 40, 0},     // left of the screen
      {{780, 100, 846, 298}, -46, 0},   // right of it
      {{10, 700, 76, 898}, 0, -116},    // below: the title comes back up
      {{-10, -10, 900, 90}, 10, 10},    // wider than the screen: the left edge counts
  };
  for (const Case& c : cases) {
    // Starts at -1, so that a palette which need not move shows whether the function writes the
    // zeros itself.
    int32_t dx = -1, dy = -1;
    KeepTitleOnScreen(c.palette, screen, &dx, &dy);
    // These cases have no text, so the palette's corner tells which one failed.
    EXPECT_EQ(dx, c.dx) << c.palette.left << "," << c.palette.top;
    EXPECT_EQ(dy, c.dy) << c.palette.left << "," << c.palette.top;
  }
}

}  // namespace palette_docking_test
}  // namespace
}  // namespace vorlan
