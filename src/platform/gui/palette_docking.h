#pragma once
// Where a palette docks against its owner window and how it follows the owner:
// pure functions of screen rectangles (frames, edges exclusive on the right
// and bottom), so that they are tested without windows.
#include <cstdint>

namespace vorlan {

// A palette docks when an edge comes this close to an owner edge.
inline constexpr int32_t kDockDistance = 16;

struct ScreenRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The owner's frame and the top of its client area.
struct OwnerFrame {
  ScreenRect frame;
  int32_t clientTop = 0;
};

// Horizontal side: 1 outside left, 2 aligned left, 3 outside right, 4 aligned
// right. Vertical side: 1 above, 2 aligned top, 3 below, 4 aligned bottom,
// 5 aligned with the client top. 0: not docked on that axis.
struct DockPlace {
  int32_t horizontal = 0, vertical = 0;
  // The snap: how far the palette moves.
  int32_t dx = 0, dy = 0;
};

// The sides a palette at that frame docks on, and its snap.
DockPlace DockPalette(const ScreenRect& palette, const OwnerFrame& owner);

// How far a palette docked on those sides moves when its owner went from
// before to after.
void FollowOwnerDistance(int32_t horizontal, int32_t vertical, const OwnerFrame& before,
                         const OwnerFrame& after, int32_t* dx, int32_t* dy);

// How far a palette must move so that its title bar lies on the screen: the
// top inside it, and the whole width when the palette fits.
void KeepTitleOnScreen(const ScreenRect& palette, const ScreenRect& screen, int32_t* dx, int32_t* dy);

// Whether the palette shows its title bar on those sides, and which edge stays
// when it changes: true keeps the top.
bool CaptionShown(int32_t horizontal, int32_t vertical);
bool CaptionKeepsTop(int32_t vertical);

}  // namespace vorlan
