// The grid of a pane: lines in window coordinates with the two world axes for
// the axis views, a floor grid with three short world axes for the others.
#include <cmath>

#include "editor/draw/view_draw_pane.h"
#include "objects/camera_object.h"
#include "platform/bitmaps/bitmap.h"

namespace vorlan {

namespace {

// Grid lines closer than this many pixels are not drawn at all.
constexpr double kMinGridPixels = 10.0;

// The window positions origin + k * step (k whole) within first..last, truncated
// toward zero, in increasing order; step is positive.
template <typename DrawAt>
void ForEachGridLine(double origin, double step, int32_t first, int32_t last, DrawAt draw) {
  // Infinite or NaN input would make the conversions to int32_t below undefined.
  if (!std::isfinite(origin) || !std::isfinite(step)) return;
  // Origin 320 and step 50 within 0 to 639 give k0 = -6 and a count of 13, so the lines run from
  // 20 to 620. A range holding no line gives a count of 0 or less and the loop does not run.
  const double k0 = std::ceil((double(first) - origin) / step);
  const double count = std::floor((double(last) - origin) / step) - k0 + 1.0;
  for (int32_t i = 0; i < int32_t(count); ++i) {
    // The position is computed afresh from k, so rounding errors do not add up along the grid.
    const double at = origin + (k0 + i) * step;
    // Rounding in the count could still yield a line just past the end.
    if (at > double(last)) break;
    draw(int32_t(at));
  }
}

// These views have the horizontal world axis drawn with its arrow at the left border, the others
// at the right.
bool ArrowAtLeft(int32_t projection) {
  return projection == PROJECTION_LEFT || projection == PROJECTION_BACK || projection == PROJECTION_BOTTOM;
}

}  // namespace

// Depth mode is off while the grid is drawn, so its lines go to the port without depth, and the
// caller's mode is put back afterwards.
void ViewDrawPane::DrawGrid() {
  if (!settings.grid.showGrid) return;
  const int32_t keptDepthMode = depthMode;
  depthMode = 0;
  // The range test relies on the axis views standing together in the enumeration, from
  // PROJECTION_LEFT to PROJECTION_BOTTOM.
  if (projection >= PROJECTION_LEFT && projection <= PROJECTION_BOTTOM) {
    DrawAxisViewGrid(settings.grid.gridSpacing);
  } else {
    DrawFloorGrid(settings.grid.gridSpacing);
  }
  depthMode = keptDepthMode;
}

void ViewDrawPane::DrawAxisViewGrid(float spacing) {
  SetElementColor(COLOR_GRID);
  const double stepX = double(spacing) * scale.x;
  // Window y grows downwards, so scale.y is negative in these views and is negated to get a
  // positive step.
  const double stepY = double(spacing) * -scale.y;
  // Spacing 100 at scale 0.05 gives 5 pixels and draws nothing, not even the world axes. The
  // negated form also refuses NaN, and the minimum step bounds the number of lines.
  if (!(stepX >= kMinGridPixels) || !(stepY >= kMinGridPixels)) return;
  Vector origin;
  ViewProjection::WorldToScreen(&origin, 0.0f, 0.0f, 0.0f);

  port->BeginPrimitive(1);
  ForEachGridLine(origin.x, stepX, left, right, [&](int32_t x) { port->Line(x, top, x, bottom); });
  ForEachGridLine(origin.y, stepY, top, bottom, [&](int32_t y) { port->Line(left, y, right, y); });
  // The primitive ends before the world axes because they open their own.
  port->EndPrimitive();

  // The origin is compared as a float first, so the cast sees values within the view.
  if (origin.y >= float(top) && origin.y <= float(bottom)) {
    DrawHorizontalWorldAxis(left, right, int32_t(origin.y));
  }
  if (origin.x >= float(left) && origin.x <= float(right)) {
    DrawVerticalWorldAxis(top, bottom, int32_t(origin.x));
  }
}

namespace {

enum class Letter { X, Y, Z };

// The letter's strokes around a window centre, half width w and half height h.
template <typename Stroke>
void DrawLetter(Letter letter, int32_t cx, int32_t cy, int32_t w, int32_t h, Stroke stroke) {
  // Window y grows downwards, so cy - h is the letter's upper edge.
  switch (letter) {
    case Letter::X:
      stroke(cx - w, cy + h, cx + w, cy - h);
      stroke(cx - w, cy - h, cx + w, cy + h);
      break;
    case Letter::Y:
      stroke(cx - w, cy - h, cx, cy);
      stroke(cx + w, cy - h, cx, cy);
      stroke(cx, cy + h, cx, cy);
      break;
    case Letter::Z:
      stroke(cx - w, cy - h, cx + w, cy - h);
      stroke(cx + w, cy - h, cx - w, cy + h);
      stroke(cx - w, cy + h, cx + w, cy + h);
      stroke(cx - w / 2, cy, cx + w / 2, cy);
      break;
  }
}

// Window strokes of the world axes: plain lines, clipped to the view.
struct AxisStrokes {
  ViewDrawPane* pane;
  int32_t w, h;  // the letters' half width and half height
  explicit AxisStrokes(ViewDrawPane* p) : pane(p) {
    // Views of 320 pixels and more get the larger letters.
    const bool wide = p->right - p->left + 1 > 319;
    w = wide ? 4 : 2;
    h = wide ? 6 : 3;
  }
  void operator()(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    pane->DrawScreenLine(float(x1), float(y1), 0.0f, float(x2), float(y2), 0.0f);
  }
};

}  // namespace

// Draws the world axis across the view at row y, with its arrowhead and letter near one border. It
// is the Z axis in the left and right views and X in the others.
void ViewDrawPane::DrawHorizontalWorldAxis(int32_t L, int32_t R, int32_t y) {
  const bool sideways = projection == PROJECTION_LEFT || projection == PROJECTION_RIGHT;
  SetElementColor(sideways ? COLOR_WORLD_Z_AXIS : COLOR_WORLD_X_AXIS);
  const AxisStrokes stroke(this);
  port->BeginPrimitive(1);
  int32_t cx;
  if (ArrowAtLeft(projection)) {
    // This head mirrors the one in the other branch: a seven pixel bar and strokes that shorten
    // away from the shaft.
    stroke(L + 5, y - 2, L + 4, y - 2);
    stroke(L + 5, y - 1, L + 2, y - 1);
    stroke(L + 5, y + 1, L + 2, y + 1);
    stroke(L + 5, y + 2, L + 4, y + 2);
    stroke(L + 6, y - 3, L + 6, y + 3);
    stroke(R - 3, y, L, y);
    cx = L + 13;
  } else {
    // With R = 639 the bar stands at 630, the inner strokes reach 634, the outer ones 632, and the
    // shaft ends at 636 as the tip.
    stroke(R - 8, y - 2, R - 7, y - 2);
    stroke(R - 8, y - 1, R - 5, y - 1);
    stroke(R - 8, y + 1, R - 5, y + 1);
    stroke(R - 8, y + 2, R - 7, y + 2);
    stroke(R - 9, y - 3, R - 9, y + 3);
    stroke(L, y, R - 3, y);
    cx = R - 16;
  }
  DrawLetter(sideways ? Letter::Z : Letter::X, cx, y + 15, stroke.w, stroke.h, stroke);
  port->EndPrimitive();
}

void ViewDrawPane::DrawVerticalWorldAxis(int32_t T, int32_t B, int32_t x) {
  const bool fromAbove = projection == PROJECTION_TOP || projection == PROJECTION_BOTTOM;
  SetElementColor(fromAbove ? COLOR_WORLD_Z_AXIS : COLOR_WORLD_Y_AXIS);
  const AxisStrokes stroke(this);
  port->BeginPrimitive(1);
  // Four rows of 3, 5, 7 and 9 pixels widen downwards from the tip at T + 3.
  for (int32_t i = 1; i <= 4; ++i) stroke(x - i, T + 3 + i, x + i, T + 3 + i);
  stroke(x, T + 3, x, B);
  DrawLetter(fromAbove ? Letter::Z : Letter::Y, x - 15, T + 13, stroke.w, stroke.h, stroke);
  port->EndPrimitive();
}

void ViewDrawPane::DrawFloorGrid(float s) {
  // Whole division: 20 and 21 subdivisions both give n = 10, hence 21 lines in each direction.
  // With spacing 100 the floor reaches 1000 to each side and the world axes are 250 long.
  const int32_t n = settings.grid.subdivisions / 2;
  const float E = float(n) * s;
  SetElementColor(COLOR_GRID);
  // DrawLine opens and closes the primitive for each line, so none is opened here.
  for (int32_t k = -n; k <= n; ++k) DrawLine(Vector(float(k) * s, 0, -E), Vector(float(k) * s, 0, E));
  for (int32_t k = -n; k <= n; ++k) DrawLine(Vector(-E, 0, float(k) * s), Vector(E, 0, float(k) * s));

  const float A = E / 4.0f;
  const Vector o;
  SetElementColor(COLOR_WORLD_X_AXIS);
  DrawLine(o, Vector(A, 0, 0));
  // The arrowheads and letters have fixed world sizes, here 10 units, while the axis length A
  // follows the grid.
  DrawLine(Vector(A, 0, 0), Vector(A - 10, 0, 10));
  DrawLine(Vector(A, 0, 0), Vector(A - 10, 0, -10));
  SetElementColor(COLOR_WORLD_Z_AXIS);
  DrawLine(o, Vector(0, 0, A));
  DrawLine(Vector(0, 0, A), Vector(-10, 0, A - 10));
  DrawLine(Vector(0, 0, A), Vector(10, 0, A - 10));
  SetElementColor(COLOR_WORLD_Y_AXIS);
  DrawLine(o, Vector(0, A, 0));
  DrawLine(Vector(0, A, 0), Vector(-10, A - 10, 0));
  DrawLine(Vector(0, A, 0), Vector(10, A - 10, 0));

  // The letters start 10 to 20 units beyond the tips. X and Z lie flat on the floor, Y stands
  // upright in the X/Y plane.
  SetElementColor(COLOR_WORLD_X_AXIS);
  DrawLine(Vector(A + 30, 0, 7), Vector(A + 10, 0, -7));
  DrawLine(Vector(A + 30, 0, -7), Vector(A + 10, 0, 7));
  SetElementColor(COLOR_WORLD_Y_AXIS);
  DrawLine(Vector(7, A + 40, 0), Vector(0, A + 30, 0));
  DrawLine(Vector(-7, A + 40, 0), Vector(0, A + 30, 0));
  DrawLine(Vector(0, A + 20, 0), Vector(0, A + 30, 0));
  SetElementColor(COLOR_WORLD_Z_AXIS);
  DrawLine(Vector(-7, 0, A + 30), Vector(7, 0, A + 30));
  DrawLine(Vector(7, 0, A + 30), Vector(-7, 0, A + 10));
  DrawLine(Vector(-7, 0, A + 10), Vector(7, 0, A + 10));
  DrawLine(Vector(-3.5f, 0, A + 20), Vector(3.5f, 0, A + 20));
}

}  // namespace vorlan
