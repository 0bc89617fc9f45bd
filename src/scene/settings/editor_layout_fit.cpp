#include "scene/settings/editor_layout_fit.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vorlan {
namespace {

ScreenRect RectOf(const WindowPlacement& p) {
  return {p.x, p.y, p.x + p.width, p.y + p.height};
}

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void MoveBy(WindowPlacement* p, int32_t dx, int32_t dy) {
  p->x += dx;
  p->y += dy;
}

// Stored numbers can be anything: placements far outside any screen are
// fitted alone first, so that the sums below stay in range.
bool Sane(const WindowPlacement& p) {
  constexpr int32_t kFar = 1 << 20;
  return std::abs(p.x) < kFar && std::abs(p.y) < kFar && p.width > 0 && p.width < kFar &&
         p.height > 0 && p.height < kFar;
}

// The area the rectangle overlaps most, the first when it overlaps none.
const ScreenRect& AreaOf(const ScreenRect& r, const ScreenRect* areas, int32_t count) {
  const ScreenRect* best = &areas[0];
  int64_t most = 0;
  for (int32_t i = 0; i < count; ++i) {
    const ScreenRect& a = areas[i];
    const int64_t w = int64_t(std::min(a.right, r.right)) - std::max(a.left, r.left);
    const int64_t h = int64_t(std::min(a.bottom, r.bottom)) - std::max(a.top, r.top);
    if (w > 0 && h > 0 && w * h > most) {
      most = w * h;
      best = &a;
    }
  }
  return *best;
}

// How far a span must move to lie within [low, high), its start first.
int32_t ShiftInto(int32_t start, int32_t end, int32_t low, int32_t high) {
  return std::clamp(start, low, std::max(low, high - (end - start))) - start;
}

// The free place nearest to where the palette is: inside the area, meeting
// none of the rectangles. False when there is none.
bool NearestRoom(const ScreenRect& area, const std::vector<ScreenRect>& taken, WindowPlacement* p) {
  std::vector<int32_t> xs{p->x, area.left, area.right - p->width};
  std::vector<int32_t> ys{p->y, area.top, area.bottom - p->height};
  for (const ScreenRect& r : taken) {
    xs.insert(xs.end(), {r.left, r.right, r.left - p->width, r.right - p->width});
    ys.insert(ys.end(), {r.top, r.bottom, r.top - p->height, r.bottom - p->height});
  }
  bool found = false;
  int64_t bestDistance = 0;
  int32_t bestX = 0, bestY = 0;
  for (int32_t y : ys) {
    if (y < area.top || y + p->height > area.bottom) continue;
    for (int32_t x : xs) {
      if (x < area.left || x + p->width > area.right) continue;
      const ScreenRect candidate{x, y, x + p->width, y + p->height};
      if (std::any_of(taken.begin(), taken.end(), [&](const ScreenRect& r) { return Overlap(candidate, r); })) {
        continue;
      }
      const int64_t distance = std::abs(int64_t(x) - p->x) + std::abs(int64_t(y) - p->y);
      if (!found || distance < bestDistance) {
        found = true;
        bestDistance = distance;
        bestX = x;
        bestY = y;
      }
    }
  }
  if (found) {
    p->x = bestX;
    p->y = bestY;
  }
  return found;
}

struct Docked {
  int32_t slot;
  DockPlace place;
};

// The main window and its docked palettes onto one area; the main window
// gives up what the group has too much.
void FitGroup(EditorLayout* layout, const ScreenRect* areas, int32_t count) {
  WindowPlacement& main = layout->placement;
  // The client top is not stored; the frame's top stands for it.
  const OwnerFrame before{RectOf(main), main.y};
  std::vector<Docked> docked;
  ScreenRect group = before.frame;
  for (int32_t n = 0; n < kPaletteCount; ++n) {
    const WindowPlacement& p = layout->palettes[n];
    if (!p.valid || !Sane(p)) continue;
    const DockPlace place = DockPalette(RectOf(p), before);
    if (!place.horizontal && !place.vertical) continue;
    docked.push_back({n, place});
    group = {std::min(group.left, p.x), std::min(group.top, p.y), std::max(group.right, p.x + p.width),
             std::max(group.bottom, p.y + p.height)};
  }
  const ScreenRect& area = AreaOf(before.frame, areas, count);
  const int32_t excessWidth = std::max(0, (group.right - group.left) - (area.right - area.left));
  const int32_t excessHeight = std::max(0, (group.bottom - group.top) - (area.bottom - area.top));
  main.width = std::max(main.width - excessWidth, 1);
  main.height = std::max(main.height - excessHeight, 1);
  const OwnerFrame after{RectOf(main), main.y};
  group = after.frame;
  for (const Docked& d : docked) {
    WindowPlacement& p = layout->palettes[d.slot];
    int32_t dx, dy;
    FollowOwnerDistance(d.place.horizontal, d.place.vertical, before, after, &dx, &dy);
    MoveBy(&p, dx, dy);
    group = {std::min(group.left, p.x), std::min(group.top, p.y), std::max(group.right, p.x + p.width),
             std::max(group.bottom, p.y + p.height)};
  }
  const int32_t dx = ShiftInto(group.left, group.right, area.left, area.right);
  const int32_t dy = ShiftInto(group.top, group.bottom, area.top, area.bottom);
  MoveBy(&main, dx, dy);
  for (const Docked& d : docked) MoveBy(&layout->palettes[d.slot], dx, dy);
}

}  // namespace

void FitEditorLayoutToAreas(EditorLayout* layout, const ScreenRect* areas, int32_t count) {
  if (!layout || !areas || count <= 0) return;
  WindowPlacement& main = layout->placement;
  if (!Sane(main)) FitPlacementToAreas(&main, areas, count);
  FitGroup(layout, areas, count);
  FitPlacementToAreas(&main, areas, count);
  for (WindowPlacement& palette : layout->palettes) FitPlacementToAreas(&palette, areas, count);
  // Open palettes that meet an earlier one move; beside the main window when
  // there is room, over it else.
  for (int32_t n = 0; n < kPaletteCount; ++n) {
    WindowPlacement& p = layout->palettes[n];
    if (!p.valid) continue;
    std::vector<ScreenRect> others;
    bool meets = false;
    for (int32_t m = 0; m < kPaletteCount; ++m) {
      const WindowPlacement& other = layout->palettes[m];
      if (m == n || !other.valid) continue;
      others.push_back(RectOf(other));
      meets = meets || (m < n && Overlap(RectOf(p), RectOf(other)));
    }
    if (!meets) continue;
    const ScreenRect& area = AreaOf(RectOf(p), areas, count);
    std::vector<ScreenRect> withMain = others;
    withMain.push_back(RectOf(main));
    if (!NearestRoom(area, withMain, &p)) NearestRoom(area, others, &p);
  }
}

}  // namespace vorlan
