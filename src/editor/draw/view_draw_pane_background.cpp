// The pane's background fills with the film bars of the camera pane, and the axis
// system of a highlighted object.
#include <cmath>

#include "editor/draw/view_draw_pane.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/editor_switches.h"

namespace vorlan {

namespace {

int32_t Component(float c) {
  return int32_t(c * 255.99f);
}

// Colours are converted as for pens, so a fill and a line of the same setting agree. The film bars
// pass a null picture.
void Fill(Bitmap* port, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const Vector& c, Bitmap* picture) {
  port->FillRect(x1, y1, x2, y2, Component(c.x), Component(c.y), Component(c.z), picture, x1, y1, x2, y2);
}

// The axis is used with its own length, not normalised, so a scaled matrix stretches what is drawn
// along it.
Vector Along(const Vector& o, float a, const Vector& axis) {
  return Vector(o.x + a * axis.x, o.y + a * axis.y, o.z + a * axis.z);
}

Vector Combine(const Vector& c, float a, const Vector& u, float b, const Vector& v) {
  return Vector(c.x + a * u.x + b * v.x, c.y + a * u.y + b * v.y, c.z + a * u.z + b * v.z);
}

}  // namespace

// Fills the view, with film bars at the sides or at top and bottom when a film frame is wanted,
// and puts the grid over the result.
void ViewDrawPane::DrawBackground(Bitmap* picture) {
  const Vector& background = settings.colors[COLOR_BACKGROUND];
  const Vector& film = settings.colors[COLOR_FILM_FORMAT];
  if (noFilmFrame || filmBars == FILM_BARS_NONE) {
    Fill(port, left, top, right, bottom, background, picture);
  } else if (filmBars == FILM_BARS_LEFT_RIGHT) {
    Fill(port, left, top, filmStart, bottom, film, nullptr);
    Fill(port, filmEnd, top, right, bottom, film, nullptr);
    // The background comes after the bars, so any overlap at filmStart and filmEnd ends up in the
    // background.
    Fill(port, filmStart, top, filmEnd, bottom, background, picture);
  } else {
    Fill(port, left, top, right, filmStart, film, nullptr);
    Fill(port, left, filmEnd, right, bottom, film, nullptr);
    Fill(port, left, filmStart, right, filmEnd, background, picture);
  }
  // With the OpenGL switch on, the two borders are drawn again as lines in the film colour, on top
  // of the fills.
  if (!noFilmFrame && filmBars != FILM_BARS_NONE && GetEditorSwitch(SWITCH_OPENGL)) {
    port->BeginPrimitive(1);
    SetElementColor(COLOR_FILM_FORMAT);
    if (filmBars == FILM_BARS_LEFT_RIGHT) {
      port->Line(filmStart, top, filmStart, bottom);
      port->Line(filmEnd, top, filmEnd, bottom);
    } else {
      port->Line(left, filmStart, right, filmStart);
      port->Line(left, filmEnd, right, filmEnd);
    }
    port->EndPrimitive();
  }
  DrawGrid();
}

// Draws three axes from the matrix's offset with a letter beyond each end, sized by the view
// rather than by the object.
void ViewDrawPane::DrawObjectAxes(Matrix m) {
  const Vector o = m.offset;
  Vector s, far;
  ViewProjection::WorldToScreen(&s, o.x, o.y, o.z);
  // The origin is moved on screen by an eighth of the view's width and height and taken back to
  // the world at the same depth. The distance A covers is thus tied to the pane: at 800 by 600
  // pixels the step is 100 and 75, or 125 pixels.
  ScreenToWorld(&far, s.x + float(right - left + 1) / 8.0f, s.y + float(bottom - top + 1) / 8.0f, s.z);
  const float dx = far.x - o.x, dy = far.y - o.y, dz = far.z - o.z;
  const float A = std::sqrt(dx * dx + dy * dy + dz * dz);
  const float a = 0.1f * A;
  const Vector &X = m.v1, &Y = m.v2, &Z = m.v3;

  SetElementColor(COLOR_X_AXIS);
  DrawLine(o, Along(o, A, X));
  SetElementColor(COLOR_Y_AXIS);
  DrawLine(o, Along(o, A, Y));
  SetElementColor(COLOR_Z_AXIS);
  DrawLine(o, Along(o, A, Z));

  SetElementColor(COLOR_X_AXIS);
  // The letter's centre is at 1.2 A and its half size 0.1 A, so it spans 1.1 A to 1.3 A and leaves
  // a gap after the axis. The X lies in the X/Y plane.
  Vector c = Along(o, 1.2f * A, X);
  DrawLine(Combine(c, a, X, a, Y), Combine(c, -a, X, -a, Y));
  DrawLine(Combine(c, a, X, -a, Y), Combine(c, -a, X, a, Y));

  SetElementColor(COLOR_Y_AXIS);
  c = Along(o, 1.2f * A, Y);
  // Two arms and a stem meet at the centre c, in the Y/Z plane.
  DrawLine(Combine(c, a, Y, -a, Z), c);
  DrawLine(Combine(c, a, Y, a, Z), c);
  DrawLine(Along(c, -a, Y), c);

  SetElementColor(COLOR_Z_AXIS);
  c = Along(o, 1.2f * A, Z);
  // Upper stroke, diagonal, lower stroke and a half-width middle bar, in the X/Z plane.
  DrawLine(Combine(c, -a, X, a, Z), Combine(c, a, X, a, Z));
  DrawLine(Combine(c, a, X, a, Z), Combine(c, -a, X, -a, Z));
  DrawLine(Combine(c, -a, X, -a, Z), Combine(c, a, X, -a, Z));
  DrawLine(Along(c, -0.5f * a, X), Along(c, 0.5f * a, X));
}

}  // namespace vorlan
