#include "editor/window/first_places.h"

#include <algorithm>
#include <vector>

#include "platform/gui/icon_palettes.h"
#include "scene/settings/window_layouts.h"

namespace vorlan {
namespace {

// The stored arrangement right of the palette column, in pixels of the screen
// it was laid out for: the main window at 67, 0 (480 x 345), the Object
// Manager right of it to x 786, the Material Manager and the Time Manager
// below it down to y 642.
constexpr int32_t kArrangeLeft = 67;
constexpr int32_t kArrangeTop = 0;
constexpr int32_t kArrangeMainRight = 547;
constexpr int32_t kArrangeRight = 786;
constexpr int32_t kArrangeMainBottom = 345;
constexpr int32_t kArrangeMaterialBottom = 492;
constexpr int32_t kArrangeBottom = 642;
// How far each window of a cascade lies below and right of the one before.
constexpr int32_t kCascadeStep = 32;

ScreenRect RectOf(const WindowPlacement& p) { return {p.x, p.y, p.x + p.width, p.y + p.height}; }

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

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

// A size no larger than the area.
void FitSize(const ScreenRect& area, WindowPlacement* p) {
  p->width = std::max(std::min(p->width, area.right - area.left), 1);
  p->height = std::max(std::min(p->height, area.bottom - area.top), 1);
}

// Top of the last palette of the column next to the main window.
void PlacePalettes(const ScreenRect& area, const FrameMargins& frame, EditorLayout* editor,
                   int32_t* columnsRight, int32_t* lastTop) {
  int32_t x = area.left, y = area.top, columnWidth = 0;
  *lastTop = area.top;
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
    *lastTop = y;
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

// Maps the stored arrangement's pixels onto the room right of the palettes.
struct Scale {
  ScreenRect room;
  int32_t right = kArrangeRight, bottom = kArrangeBottom;  // the arrangement's extent

  int32_t X(int32_t x) const { return room.left + Width(x - kArrangeLeft); }
  int32_t Y(int32_t y) const { return room.top + Height(y - kArrangeTop); }
  int32_t Width(int32_t w) const {
    return int32_t(int64_t(w) * (room.right - room.left) / (right - kArrangeLeft));
  }
  int32_t Height(int32_t h) const {
    return int32_t(int64_t(h) * (room.bottom - room.top) / (bottom - kArrangeTop));
  }
};

struct LaterWindow {
  WindowPlacement* placement;
  WindowPlacement stored;  // the stored default, for its size
  bool keepsOwnSize;
  int32_t minWidth;
};

void SetRect(WindowPlacement* p, int32_t x, int32_t y, int32_t width, int32_t height) {
  p->x = x;
  p->y = y;
  p->width = width;
  p->height = height;
}

// The first place from the top left where a window of that size lies in the
// area and meets none of the rectangles; false when there is none.
bool FindRoom(const ScreenRect& area, const std::vector<ScreenRect>& taken, WindowPlacement* p) {
  std::vector<int32_t> xs{area.left, area.right - p->width}, ys{area.top, area.bottom - p->height};
  for (const ScreenRect& r : taken) {
    xs.push_back(r.right);
    xs.push_back(r.left - p->width);
    ys.push_back(r.bottom);
    ys.push_back(r.top - p->height);
  }
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  for (int32_t y : ys) {
    if (y < area.top || y + p->height > area.bottom) continue;
    for (int32_t x : xs) {
      if (x < area.left || x + p->width > area.right) continue;
      const ScreenRect candidate{x, y, x + p->width, y + p->height};
      if (std::none_of(taken.begin(), taken.end(), [&](const ScreenRect& r) { return Overlap(candidate, r); })) {
        p->x = x;
        p->y = y;
        return true;
      }
    }
  }
  return false;
}

void PlaceLater(const ScreenRect& area, const Scale& scale,
                const std::vector<ScreenRect>& fixed, const std::vector<ScreenRect>& firstOpen,
                const std::vector<LaterWindow>& later, const WindowPlacement& main) {
  std::vector<ScreenRect> placed;
  int32_t cascade = 0;
  for (const LaterWindow& w : later) {
    WindowPlacement& p = *w.placement;
    if (!w.keepsOwnSize) {
      // Scaled alike both ways, as each window's content was laid out, and
      // never below the stored size, which shows that content.
      const double factor = std::max(std::min(double(scale.Width(1000)), double(scale.Height(1000))) / 1000.0, 1.0);
      p.width = std::max(int32_t(w.stored.width * factor), w.minWidth);
      p.height = int32_t(w.stored.height * factor);
    }
    FitSize(area, &p);
    // Beside everything when there is room, else over the open managers but
    // beside the main window and the other later ones.
    std::vector<ScreenRect> taken = fixed;
    taken.insert(taken.end(), placed.begin(), placed.end());
    std::vector<ScreenRect> all = taken;
    all.insert(all.end(), firstOpen.begin(), firstOpen.end());
    if (!FindRoom(area, all, &p) && !FindRoom(area, taken, &p)) {
      ++cascade;
      p.x = std::clamp(main.x + cascade * kCascadeStep, area.left, area.right - p.width);
      p.y = std::clamp(main.y + cascade * kCascadeStep, area.top, area.bottom - p.height);
    }
    placed.push_back(RectOf(p));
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
                     WindowLayouts* layouts, const FirstPlaceNeeds& needs) {
  EditorLayout& editor = layouts->editor;
  int32_t columnsRight = area.left, lastTop = area.top;
  PlacePalettes(area, palette, &editor, &columnsRight, &lastTop);

  WindowPlacement& objects = layouts->objectManager.placement;
  WindowPlacement& coordinates = layouts->coordinates.placement;
  WindowPlacement& materials = layouts->materialManager;
  WindowPlacement& time = layouts->timeManager.placement;

  // The arrangement fills the room as far as its open windows reach.
  Scale scale;
  scale.room = {std::min(columnsRight, area.right - 1), area.top, area.right, area.bottom};
  scale.right = objects.valid || coordinates.valid ? kArrangeRight : kArrangeMainRight;
  scale.bottom = time.valid ? kArrangeBottom : materials.valid ? kArrangeMaterialBottom : kArrangeMainBottom;

  WindowPlacement& main = editor.placement;
  main.x = scale.X(kArrangeLeft);
  main.y = scale.Y(kArrangeTop);
  // Never smaller than the stored size, the least the window was made for,
  // and leaving the column at its right room for the Coordinates Manager,
  // which keeps the size of its fields.
  main.width = std::max(scale.Width(kArrangeMainRight - kArrangeLeft), kArrangeMainRight - kArrangeLeft);
  if (coordinates.valid) {
    main.width = std::max(std::min(main.width, area.right - main.x - coordinates.width),
                          kArrangeMainRight - kArrangeLeft);
  }
  main.height = std::max({scale.Height(kArrangeMainBottom - kArrangeTop), kArrangeMainBottom - kArrangeTop,
                          lastTop - main.y});
  FitSize(area, &main);
  KeepInArea(area, window.top, &main);
  AvoidDockingMoves(window, editor, &main);

  // The managers open at first around the main window.
  const int32_t mainRight = main.x + main.width, mainBottom = main.y + main.height;
  if (objects.valid) {
    const WindowPlacement stored = DefaultObjectManagerPlacement();
    SetRect(&objects, mainRight, main.y, std::max(area.right - mainRight, stored.width),
            std::max(scale.Height(stored.height), stored.height));
  }
  if (coordinates.valid) {
    coordinates.x = mainRight;
    coordinates.y = objects.valid ? objects.y + objects.height : main.y;
  }
  if (materials.valid) {
    const WindowPlacement stored = DefaultMaterialManagerPlacement();
    SetRect(&materials, main.x, mainBottom, main.width, std::max(scale.Height(stored.height), stored.height));
  }
  if (time.valid) {
    time.x = main.x;
    time.y = materials.valid ? materials.y + materials.height : mainBottom;
    // A screen too low for the two below each other has them side by side.
    if (materials.valid && time.y + window.top > area.bottom && materials.width > 2 * time.width) {
      materials.width -= time.width;
      time.x = materials.x + materials.width;
      time.y = materials.y;
    }
  }
  std::vector<ScreenRect> fixed{RectOf(main)}, firstOpen;
  for (int32_t n = 0; n < kPaletteCount; ++n) {
    if (editor.palettes[n].valid) fixed.push_back(RectOf(editor.palettes[n]));
  }
  std::vector<LaterWindow> later;
  for (WindowPlacement* m : {&objects, &coordinates, &materials, &time}) {
    if (m->valid) {
      FitSize(area, m);
      KeepInArea(area, window.top, m);
      firstOpen.push_back(RectOf(*m));
    }
  }

  // The windows that open later, in the order a new user tends to open them,
  // from their stored sizes.
  const WindowPlacement panel = DefaultTimeControlPlacement();
  const LaterWindow candidates[] = {
      {&layouts->structure.placement, DefaultStructureManagerPlacement(), false, needs.structureWidth},
      {&layouts->browser, panel, false, 0},
      {&layouts->timeLine.placement, panel, false, 0},
      {&layouts->spaceControl.placement, panel, false, 0},
      {&layouts->console, DefaultConsolePlacement(), false, 0},
      {&layouts->output.placement, DefaultOutputPlacement(), false, 0},
      {&layouts->timeControl, panel, false, 0},
      {&objects, DefaultObjectManagerPlacement(), false, 0},
      {&materials, DefaultMaterialManagerPlacement(), false, 0},
      {&coordinates, coordinates, true, 0},
      {&time, time, true, 0},
  };
  for (const LaterWindow& w : candidates) {
    if (!w.placement->valid) later.push_back(w);
  }
  PlaceLater(area, scale, fixed, firstOpen, later, main);
}

}  // namespace vorlan
