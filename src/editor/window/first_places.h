#pragma once
// Where the windows open on the first start. The stored places were laid out
// for a screen of about 800 x 600 pixels; on today's screens they left the
// view small and opened every later manager at one spot over it. Here the
// same arrangement is scaled to the screen's work area, measured frames
// decide the palettes' sizes, and each manager that opens later gets a place
// of its own. Pure computation: work area in, rectangles out.
#include <cstdint>

#include "platform/gui/window_frames.h"

namespace vorlan {

struct WindowLayouts;

// Icons in a palette's row at first, as the stored widths hold them.
inline constexpr int32_t kFirstPaletteColumns = 2;

// The frame size that shows that many icons whole, two a row.
void PaletteFrameSize(int32_t icons, const FrameMargins& frame, int32_t* width, int32_t* height);

// What the windows need beyond the scaled places.
struct FirstPlaceNeeds {
  // Width (frame included) at which the Structure Manager shows every column
  // of its widest table; 0: no need beyond the scaled width.
  int32_t structureWidth = 0;
};

// The open palettes go in columns from the area's top left, each the size of
// its icons; the main window beside them, reaching down at least to the top
// of the last palette of its column, so that every palette of that column
// docks to it and follows it; the managers that open at first around the main
// window as their stored places arrange them, scaled to the area: the Object
// Manager and the Coordinates Manager at its right, the Material Manager and
// the Time Manager below it. The managers that open later each get a place
// covering neither the main window, the palettes nor each other, and when the
// area has no room beside the open managers either, a cascade over the main
// window. Every window lies in the area as far as its size allows.
void PlaceFirstStart(const ScreenRect& area, const FrameMargins& window, const FrameMargins& palette,
                     WindowLayouts* layouts, const FirstPlaceNeeds& needs = {});

}  // namespace vorlan
