#include "editor/window/first_places.h"

#include <algorithm>

#include "platform/gui/icon_palettes.h"
#include "scene/settings/window_layouts.h"

namespace vorlan {
namespace {

ScreenRect RectOf(const WindowPlacement& p) { return {p.x, p.y, p.x + p.width, p.y + p.height}; }

int32_t IconCount(const int32_t* commands) {
  int32_t count = 0;
  while (count < kPaletteIcons && commands[count] != -1) ++count;
  return count;
}

// The top-left inside the area, the title bar's height above its bottom.
void KeepInArea(const ScreenRect& area, int32_t titleHeight, WindowPlacement* p) {
  p->x = std::clamp(p->x, area.left, std::max(area.left, area.right - p->width));
  p->y = std::clamp(p->y, area.top, std::max(area.top, area.bottom - titleHeight));
}

void PlacePalettes(const ScreenRect& area, const FrameMargins& frame, EditorLayout* editor,
                   int32_t* columnsRight) {
  int32_t x = area.left, y = area.top, columnWidth = 0;
  for (int32_t n = 0; n < kPaletteCount; ++n) {
    WindowPlacement& p = editor->palettes[n];
    if (!p.valid) continue;
    PaletteFrameSize(IconCount(editor->commands[n]), frame, &p.width, &p.height);
    // A full column starts the next one to its right.
    if (y > area.top && y + p.height > area.bottom) {
      x += columnWidth;
      y = area.top;
      columnWidth = 0;
    }
    p.x = x;
    p.y = y;
    y += p.height;
    columnWidth = std::max(columnWidth, p.width);
  }
  *columnsRight = x + columnWidth;
}

// A palette near the main window's bottom edge docks there and moves onto its
// neighbour; the main window ends at that palette's edge instead.
void AvoidDockingMoves(const FrameMargins& frame, const EditorLayout& editor, WindowPlacement* main) {
  for (int32_t pass = 0; pass < kPaletteCount; ++pass) {
    bool moved = false;
    for (int32_t n = 0; n < kPaletteCount; ++n) {
      const WindowPlacement& p = editor.palettes[n];
      if (!p.valid) continue;
      const DockPlace dock = DockPalette(RectOf(p), {RectOf(*main), main->y + frame.top});
      if (!dock.dy) continue;
      if (dock.vertical == 3) main->height = p.y - main->y;
      if (dock.vertical == 4) main->height = p.y + p.height - main->y;
      moved = true;
    }
    if (!moved) return;
  }
}

}  // namespace

void PaletteFrameSize(int32_t icons, const FrameMargins& frame, int32_t* width, int32_t* height) {
  constexpr int32_t kIcon = IconPalettes::kIconSize;
  const int32_t rows = std::max((icons + kFirstPaletteColumns - 1) / kFirstPaletteColumns, 1);
  *width = kFirstPaletteColumns * kIcon + frame.left + frame.right;
  *height = rows * kIcon + frame.top + frame.bottom;
}

void PlaceFirstStart(const ScreenRect& area, const FrameMargins& window, const FrameMargins& palette,
                     WindowLayouts* layouts) {
  EditorLayout& editor = layouts->editor;
  int32_t columnsRight = area.left;
  PlacePalettes(area, palette, &editor, &columnsRight);

  WindowPlacement& main = editor.placement;
  main.x = columnsRight;
  main.y = area.top;
  KeepInArea(area, window.top, &main);
  AvoidDockingMoves(window, editor, &main);

  // The managers' stored places tile around the main window.
  WindowPlacement& objects = layouts->objectManager.placement;
  WindowPlacement& coordinates = layouts->coordinates.placement;
  WindowPlacement& materials = layouts->materialManager;
  WindowPlacement& time = layouts->timeManager.placement;
  const struct {
    WindowPlacement* placement;
    int32_t x, y;
  } around[] = {
      {&objects, main.x + main.width, main.y},
      {&coordinates, main.x + main.width, main.y + objects.height},
      {&materials, main.x, main.y + main.height},
      {&time, main.x, main.y + main.height + materials.height},
  };
  for (const auto& m : around) {
    if (!m.placement->valid) continue;
    m.placement->x = m.x;
    m.placement->y = m.y;
    KeepInArea(area, window.top, m.placement);
  }
}

}  // namespace vorlan
