#pragma once
// Where the windows open on the first start when a window manager frames them.
// The stored first places take the frames' room into their sizes, and a
// window manager's frames are larger or smaller than they assume: palettes
// then cover each other and hide icons behind a scroll bar. The frames
// measured on the screen decide instead.
#include <cstdint>

#include "platform/gui/window_frames.h"

namespace vorlan {

struct WindowLayouts;

// Icons in a palette's row at first, as the stored widths hold them.
inline constexpr int32_t kFirstPaletteColumns = 2;

// The frame size that shows that many icons whole, two a row.
void PaletteFrameSize(int32_t icons, const FrameMargins& frame, int32_t* width, int32_t* height);

// The open palettes go in columns from the area's top left, each the size of
// its icons; the main window beside them, as high as the stored place says
// unless a palette would dock to its bottom edge and move; the managers that
// open at first around the main window as their stored places arrange them:
// the Object Manager and the Coordinates Manager at its right, the Material
// Manager and the Time Manager below it. Every top-left stays in the area, so
// that no title bar starts off the screen. Closed windows keep their places.
void PlaceFirstStart(const ScreenRect& area, const FrameMargins& window, const FrameMargins& palette,
                     WindowLayouts* layouts);

}  // namespace vorlan
