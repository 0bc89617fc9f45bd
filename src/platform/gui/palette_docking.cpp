/*
 * Works out the side of its owner a palette docks on along each axis, the snap that brings it
 * there, and its later moves as the owner moves or resizes. The side numbers DockPalette gives are
 * the input of FollowOwnerDistance, CaptionShown and CaptionKeepsTop. Nothing is kept between
 * calls, so the caller has to hold the sides.
 */
#include "platform/gui/palette_docking.h"

namespace vorlan {
namespace {

// Both bounds count as inside. The 64-bit values keep coordinates near the int32_t limits from
// overflowing when widened.
bool Within(int64_t value, int64_t low, int64_t high) {
  return value >= low && value <= high;
}

// Near: an edge of the palette in each of the owner's extents, widened.
bool Near(const ScreenRect& p, const ScreenRect& o) {
  const int64_t d = kDockDistance;
  // With an owner from 100 to 600 the widened extent is 84 to 616: a left edge at 616 still
  // counts, one at 617 does not.
  const bool across =
      Within(p.left, o.left - d, o.right + d) || Within(p.right, o.left - d, o.right + d);
  const bool down =
      Within(p.top, o.top - d, o.bottom + d) || Within(p.bottom, o.top - d, o.bottom + d);
  return across && down;
}

}  // namespace

DockPlace DockPalette(const ScreenRect& p, const OwnerFrame& owner) {
  DockPlace place;
  const ScreenRect& o = owner.frame;
  if (!Near(p, o)) return place;
  // An edge docks from either side of the owner's edge: a window manager may
  // put a frame a pixel off the place asked for.
  const int32_t d = kDockDistance;
  auto nearEdge = [d](int32_t edge, int32_t ownerEdge) {
    return Within(edge, int64_t(ownerEdge) - d, int64_t(ownerEdge) + d);
  };
  // The order of the tests settles ties. A narrow palette at 95..105 has both edges near an owner
  // edge at 100; as it sticks out to the left it docks outside, with dx = 100 - 105 = -5.
  if (nearEdge(p.right, o.left) && p.left < o.left) {
    place.horizontal = 1;
    place.dx = o.left - p.right;
  } else if (nearEdge(p.left, o.left)) {
    place.horizontal = 2;
    place.dx = o.left - p.left;
  } else if (nearEdge(p.left, o.right) && p.right > o.right) {
    place.horizontal = 3;
    place.dx = o.right - p.left;
  } else if (nearEdge(p.right, o.right)) {
    place.horizontal = 4;
    place.dx = o.right - p.right;
  }
  // Beside the owner the client top is no side. Elsewhere it is tried last, so the frame's top
  // wins when both are near: top 115 with frame 100 and client top 130 gives side 2, dy -15.
  const bool outsideSide = place.horizontal == 1 || place.horizontal == 3;
  if (nearEdge(p.bottom, o.top) && p.top < o.top) {
    place.vertical = 1;
    place.dy = o.top - p.bottom;
  } else if (nearEdge(p.top, o.top)) {
    place.vertical = 2;
    place.dy = o.top - p.top;
  } else if (nearEdge(p.top, o.bottom) && p.bottom > o.bottom) {
    place.vertical = 3;
    place.dy = o.bottom - p.top;
  } else if (nearEdge(p.bottom, o.bottom)) {
    place.vertical = 4;
    place.dy = o.bottom - p.bottom;
  } else if (!outsideSide && nearEdge(p.top, owner.clientTop)) {
    place.vertical = 5;
    place.dy = owner.clientTop - p.top;
  }
  return place;
}

void FollowOwnerDistance(int32_t horizontal, int32_t vertical, const OwnerFrame& before,
                         const OwnerFrame& after, int32_t* dx, int32_t* dy) {
  *dx = *dy = 0;
  if (!horizontal && !vertical) return;
  const ScreenRect& b = before.frame;
  const ScreenRect& a = after.frame;
  const bool sameSize =
      a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
  // An unchanged size means a plain move: a palette docked on one axis still follows on both.
  if (sameSize) {
    *dx = a.left - b.left;
    *dy = a.top - b.top;
    return;
  }
  // After a resize each axis follows just the edge it docks on, and an undocked axis stays at 0.
  if (horizontal == 1 || horizontal == 2) *dx = a.left - b.left;
  if (horizontal == 3 || horizontal == 4) *dx = a.right - b.right;
  if (vertical == 1 || vertical == 2) *dy = a.top - b.top;
  if (vertical == 3 || vertical == 4) *dy = a.bottom - b.bottom;
  if (vertical == 5) *dy = after.clientTop - before.clientTop;
}

void KeepTitleOnScreen(const ScreenRect& palette, const ScreenRect& screen, int32_t* dx, int32_t* dy) {
  *dx = *dy = 0;
  if (palette.right > screen.right) *dx = screen.right - palette.right;
  // Tested after the right edge, so the left one wins if the palette is too wide: -10..900 on a
  // screen 0..800 first gets -100, then 10.
  if (palette.left + *dx < screen.left) *dx = screen.left - palette.left;
  // Keeps at least kDockDistance of the palette above the screen's bottom: with bottom 600 a top
  // at 700 moves by 584 - 700 = -116.
  if (palette.top > screen.bottom - kDockDistance) *dy = screen.bottom - kDockDistance - palette.top;
  if (palette.top + *dy < screen.top) *dy = screen.top - palette.top;
}

bool CaptionShown(int32_t horizontal, int32_t vertical) {
  // Hidden on vertical sides 3 to 5, unless the palette stands beside the owner (horizontal 1 or
  // 3).
  return !(vertical >= 3 && vertical <= 5 && horizontal != 1 && horizontal != 3);
}

bool CaptionKeepsTop(int32_t vertical) {
  // On side 4 the bottoms are aligned, so the bottom edge has to stay.
  return vertical != 4;
}

}  // namespace vorlan
