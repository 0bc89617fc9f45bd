#pragma once
// Bringing the main window and its palettes, stored on another desktop, onto
// this one as the arrangement they were: palettes docked to the main window
// stay docked at the same sides, and no open palette lies over another.
#include <cstdint>

#include "scene/settings/window_layouts.h"

namespace vorlan {

// The main window and the palettes docked to it move as one group onto the
// work area the main window overlaps most; a group larger than that area
// gives up the excess from the main window's size, its docked palettes
// following its edges. Every palette then lies wholly on an area, and an open
// palette that still meets another open one goes to the nearest free place,
// beside the main window where there is room. Nothing changes without an area.
void FitEditorLayoutToAreas(EditorLayout* layout, const ScreenRect* areas, int32_t count);

}  // namespace vorlan
