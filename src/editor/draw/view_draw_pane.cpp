// Primitives of a pane: pens, lines, markers and filled triangles into the port.
#include "editor/draw/view_draw_pane.h"

#include <chrono>
#include <cmath>

#include "materials/material_mean_color.h"
#include "objects/view_clipping.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/hook.h"
#include "platform/os/thread.h"
#include "scene/light_data.h"
#include "scene/material.h"
#include "scene/object_info.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {


// The count starts at the steady clock's own epoch, so it is good for differences, not for the
// time of day. 32 bits wrap after about 49.7 days; unsigned subtraction of two ticks still gives
// the right interval across one wrap.
uint32_t SteadyTicks() {
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// constinit has the hook filled at compile time, so code running during static initialisation can
// already ask for a tick.
constinit Hook<ViewDrawPane::TickSource> gTickSource(&SteadyTicks);

float Clamp01(float v) {
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

Vector MeanColor(Material* material) {
  Vector out;
  return *MaterialMeanColor(&out, material);
}

// Truncation with 255.99 maps 1.0 to 255 and 0.5 to 127 without a separate case for the upper end.
// Nothing is clamped here, so c is expected within 0 to 1.
int32_t PenComponent(float c) {
  return int32_t(c * 255.99f);
}

// Window coordinates past this (or NaN) cannot be truncated to pixels.
constexpr float kPixelLimit = 1e9f;

// Each test is written as "less than", which is false for NaN, so a NaN coordinate is refused
// together with the huge ones before a cast to int32_t would be undefined.
bool OnPixelGrid(const Vector& a, const Vector& b) {
  return std::fabs(a.x) < kPixelLimit && std::fabs(a.y) < kPixelLimit && std::fabs(b.x) < kPixelLimit &&
         std::fabs(b.y) < kPixelLimit;
}

// Depths beyond the 32-bit range stay at its ends instead of overflowing.
int32_t ToDepth(double d) {
  // The negated comparison also catches NaN, which becomes depth 0; what remains is too low and
  // stays at -2000000000.
  if (!(d > -2e9)) return d != d ? 0 : -2000000000;
  return d < 2e9 ? int32_t(d) : 2000000000;
}

// Depth of markers and camera lines: slightly nearer than faces at the same point.
int32_t BiasedDepth(float z) {
  // For z = 10 the inner depth is -2565 and the result 2053, while DrawScreenLine gives 2560 for
  // the same z. The second ToDepth is needed because subtracting 512 can leave the range again.
  return ToDepth(-512.0 - double(ToDepth(double(z) * -256.512)));
}

}  // namespace

ViewDrawPane::ViewDrawPane() = default;

void ViewDrawPane::SetTickSource(TickSource source) {
  gTickSource.Set(source);
}

uint32_t ViewDrawPane::CurrentTick() {
  return gTickSource.Call();
}

void ViewDrawPane::Init(Document* doc, DrawArea* win, Bitmap* p, const DisplaySettings* s, Thread* prog,
                        int32_t minMode, int32_t noFilm, int32_t clearBefore) {
  document = doc;
  window = win;
  port = p;
  // A null s leaves the settings the pane already has.
  if (s) settings = *s;
  progress = prog;
  minDisplayMode = minMode;
  noFilmFrame = noFilm;
  clearBeforeEditedPass = clearBefore;
  lastRedrawTick = gTickSource.Call();
}

// Without a thread to ask, the answer is 0, so a draw runs to its end.
int32_t ViewDrawPane::TestBreak() {
  return progress ? progress->TestBreak() : 0;
}

void ViewDrawPane::SetColor(float r, float g, float b) {
  if (port) port->SetPen(PenComponent(r), PenComponent(g), PenComponent(b));
}

// Picks the colour of an object's wireframe and returns out itself. Splines, cameras and the other
// listed types take the mean colour of their own texture material or, lacking one, their element
// colour from the settings; the passed material counts for lights and for the default case.
Vector& ViewDrawPane::GetObjectColor(Vector& out, SceneObject* object, Material* material) {
  Material* own = object->GetTextureMaterial(0);
  const int32_t type = object->GetType();
  auto ownOr = [&](int32_t element) { return own ? MeanColor(own) : settings.colors[element]; };
  switch (type) {
    case OBJECT_SPLINE: out = ownOr(COLOR_SPLINES); break;
    case OBJECT_CAMERA: out = ownOr(COLOR_CAMERA); break;
    case OBJECT_FFD: out = ownOr(COLOR_FFD); break;
    case OBJECT_EMITTER: out = ownOr(COLOR_PARTICLES); break;
    case OBJECT_BEZIER_NURBS: out = ownOr(COLOR_BEZIER); break;
    case OBJECT_BONE: out = ownOr(COLOR_BONES); break;
    case OBJECT_LIGHT:
      if (material) {
        out = MeanColor(material);
      } else if (auto* light = static_cast<LightData*>(object->GetData())) {
        // Strength can push a component past 1, so it is clamped: colour (1, 0.5, 0) at strength 2
        // gives (1, 1, 0).
        out = Vector(Clamp01(light->color.x * light->strength), Clamp01(light->color.y * light->strength),
                     Clamp01(light->color.z * light->strength));
      } else {
        out = Vector(1.0f, 1.0f, 1.0f);
      }
      break;
    default: {
      ObjectInfo info;
      object->GetInfo(&info);
      // A particle modifier without its own material takes the force field colour; other objects
      // of this case show the passed material.
      out = (info.particleModifier && !own) ? settings.colors[COLOR_FORCE_FIELDS] : MeanColor(material);
    }
  }
  // Keep the wireframe apart from the background.
  const Vector& bg = settings.colors[COLOR_BACKGROUND];
  const Vector d(out.x - bg.x, out.y - bg.y, out.z - bg.z);
  // The limit is on the squared distance, so colours closer than about 0.39 are changed. The
  // component that differs most, with its sign, picks the direction: grey 0.5 on grey 0.4 gives
  // 0.03, is the brighter one and goes to 0.625. A colour equal to the background has largest = 0
  // and is darkened.
  if (d.x * d.x + d.y * d.y + d.z * d.z < 0.15f) {
    float largest = d.x;
    if (std::fabs(d.y) > std::fabs(largest)) largest = d.y;
    if (std::fabs(d.z) > std::fabs(largest)) largest = d.z;
    const float f = largest > 0.0f ? 1.25f : 0.8f;
    out = Vector(Clamp01(out.x * f), Clamp01(out.y * f), Clamp01(out.z * f));
  }
  return out;
}

// Takes window coordinates and leaves BeginPrimitive and EndPrimitive to the caller, so several
// strokes can share one pair. The pixel test follows the clip, which may bring a far end back into
// range. Depths are stored as 1/256 steps of z.
void ViewDrawPane::DrawScreenLine(float x1, float y1, float z1, float x2, float y2, float z2) {
  Vector a(x1, y1, z1), b(x2, y2, z2);
  if (!ClipLineToView(&a, &b) || !OnPixelGrid(a, b)) return;
  if (depthMode) {
    port->LineZ(int32_t(a.x), int32_t(a.y), ToDepth(double(a.z) * 256.0), int32_t(b.x), int32_t(b.y),
                ToDepth(double(b.z) * 256.0));
  } else {
    port->Line(int32_t(a.x), int32_t(a.y), int32_t(b.x), int32_t(b.y));
  }
}

void ViewDrawPane::DrawLine(Vector a, Vector b) {
  Vector ca, cb;
  WorldToCamera(&ca, a.x, a.y, a.z);
  WorldToCamera(&cb, b.x, b.y, b.z);
  // The near clip works in camera space, so it has to come before the projection. Returning here,
  // ahead of BeginPrimitive, keeps the begin and end calls paired.
  if (!ClipLineNear(&ca, &cb)) return;
  Vector sa, sb;
  CameraToScreen(&sa, ca.x, ca.y, ca.z, 1);
  CameraToScreen(&sb, cb.x, cb.y, cb.z, 1);
  port->BeginPrimitive(1);
  DrawScreenLine(sa.x, sa.y, sa.z, sb.x, sb.y, sb.z);
  port->EndPrimitive();
}

// Fills the rows y1 to y2, both included, with horizontal lines; y2 below y1 draws nothing.
void ViewDrawPane::Marker(int32_t x1, int32_t x2, int32_t y1, int32_t y2, int32_t depth) {
  for (int32_t row = y1; row <= y2; ++row) {
    if (depthMode) {
      port->LineZ(x1, row, depth, x2, row, depth);
    } else {
      port->Line(x1, row, x2, row);
    }
  }
}

void ViewDrawPane::DrawScreenMarker(float x, float y, float z) {
  if (!(std::fabs(x) < kPixelLimit && std::fabs(y) < kPixelLimit)) return;
  const int32_t x0 = int32_t(x), y0 = int32_t(y);
  // The marker is five pixels wide and four high: at (100, 50) it covers x 98 to 102 and y 48 to
  // 51.
  int32_t x1 = x0 - 2, x2 = x0 + 2, y1 = y0 - 2, y2 = y0 + 1;
  // The upper test uses y0 + 2, one row past y2. A marker ending just above the view therefore
  // passes, but y1 is then raised to top, beyond y2, and Marker runs no rows.
  if (x2 < left || x1 > right || y0 + 2 < top || y1 > bottom) return;
  if (x1 < left) {
    x1 = left;
  } else if (x2 > right) {
    x2 = right;
  }
  if (y1 < top) {
    y1 = top;
  } else if (y2 > bottom) {
    y2 = bottom;
  }
  Marker(x1, x2, y1, y2, depthMode ? BiasedDepth(z) : 0);
}

void ViewDrawPane::DrawPoint(Vector p) {
  Vector c;
  WorldToCamera(&c, p.x, p.y, p.z);
  // A point that is not in front of the camera is dropped before projection and before the
  // primitive is opened.
  if (!IsInFront(&c)) return;
  Vector s;
  CameraToScreen(&s, c.x, c.y, c.z, 1);
  port->BeginPrimitive(1);
  DrawScreenMarker(s.x, s.y, s.z);
  port->EndPrimitive();
}

// Takes camera coordinates and clips only as the flags ask. The pixel test runs in either case,
// since without the view clip the projected ends can lie far outside the window. Unlike DrawLine,
// it leaves the primitive's begin and end to the caller.
void ViewDrawPane::DrawCameraLine(Vector a, Vector b, int32_t clipToView, int32_t clipNear) {
  if (clipNear && !ClipLineNear(&a, &b)) return;
  Vector sa, sb;
  CameraToScreen(&sa, a.x, a.y, a.z, 1);
  CameraToScreen(&sb, b.x, b.y, b.z, 1);
  if ((clipToView && !ClipLineToView(&sa, &sb)) || !OnPixelGrid(sa, sb)) return;
  if (depthMode) {
    port->LineZ(int32_t(sa.x), int32_t(sa.y), BiasedDepth(sa.z), int32_t(sb.x), int32_t(sb.y), BiasedDepth(sb.z));
  } else {
    port->Line(int32_t(sa.x), int32_t(sa.y), int32_t(sb.x), int32_t(sb.y));
  }
}

void ViewDrawPane::DrawShadedTriangle(Vector p1, Vector p2, Vector p3, Vector c1, Vector c2, Vector c3) {
  // Clipping a triangle can add corners, so the arrays have room for kClipCapacity points. The
  // colours go through both clips beside the points to stay matched to them.
  Vector points[kClipCapacity];
  Vector colours[kClipCapacity] = {c1, c2, c3};
  WorldToCamera(&points[0], p1.x, p1.y, p1.z);
  WorldToCamera(&points[1], p2.x, p2.y, p2.z);
  WorldToCamera(&points[2], p3.x, p3.y, p3.z);
  int32_t count = 0;
  ClipPolygonNear(3, points, colours, &count);
  // Fewer than three corners enclose no area; the same test is repeated after the view clip, which
  // can cut the rest away.
  if (count < 3) return;
  ProjectPoints(count, points);
  ClipPolygonToView(count, points, colours, &count);
  if (count < 3) return;
  port->BeginPrimitive(2);
  // The whole polygon gets the first colour left after clipping; the corner colours are not
  // blended.
  port->PolygonFlat(points, colours[0], count);
  port->EndPrimitive();
}

void ViewDrawPane::DrawStar(Vector p, float s) {
  // 0.71 is about 1 / sqrt(2), so the diagonal arms come out as long as the straight ones: s = 10
  // gives d = 7.1 and a length of 10.04. The nine arms are the three axes and two diagonals in
  // each coordinate plane, drawn through p to both sides.
  const float d = 0.71f * s;
  const Vector arms[9] = {Vector(0, s, 0), Vector(d, d, 0),  Vector(s, 0, 0), Vector(d, -d, 0), Vector(0, d, d),
                          Vector(0, 0, s), Vector(0, -d, d), Vector(d, 0, d), Vector(-d, 0, d)};
  for (const Vector& v : arms) {
    DrawLine(Vector(p.x + v.x, p.y + v.y, p.z + v.z), Vector(p.x - v.x, p.y - v.y, p.z - v.z));
  }
}

void ViewDrawPane::DrawCircle(const Matrix* m) {
  // Cosine and sine of 10 degrees: 36 steps close the circle by repeated rotation, without a
  // trigonometric call per point. The radius is the length of v1 and v2, so unequal axes give an
  // ellipse.
  constexpr float kCos = 0.9848077f, kSin = 0.17364818f;
  auto at = [m](float c, float s) {
    return Vector(m->offset.x + c * m->v1.x + s * m->v2.x, m->offset.y + c * m->v1.y + s * m->v2.y,
                  m->offset.z + c * m->v1.z + s * m->v2.z);
  };
  float c = 1.0f, s = 0.0f;
  Vector previous = at(c, s);
  for (int32_t i = 0; i < 36; ++i) {
    // The new cosine waits in nc because the next line still needs the old c.
    const float nc = c * kCos + s * kSin;
    s = s * kCos - c * kSin;
    c = nc;
    const Vector next = at(c, s);
    DrawLine(previous, next);
    previous = next;
  }
}

void ViewDrawPane::DrawBoundingBox(SceneObject* object, Matrix m, int32_t enlarge, int32_t) {
  Vector size;
  object->GetBoxSize(size);
  // A box whose diagonal is shorter than 0.001 is treated as empty and not drawn.
  if (std::sqrt(size.x * size.x + size.y * size.y + size.z * size.z) < 0.001f) return;
  Vector c[8];
  object->GetBoxCorners(c, m, enlarge);
  // Far face, near face, then the four sides between them.
  static constexpr int32_t kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                            {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto& e : kEdges) DrawLine(c[e[0]], c[e[1]]);
}

int32_t ViewDrawPane::HitPoint(Vector p, int32_t x, int32_t y) {
  // The hit area is a square of 5 pixels to each side, borders included: a point at x = 100 is hit
  // from 95 to 105.
  Vector s;
  ViewProjection::WorldToScreen(&s, p.x, p.y, p.z);
  return (s.x - 5.0f <= float(x) && float(x) <= s.x + 5.0f && s.y - 5.0f <= float(y) && float(y) <= s.y + 5.0f)
             ? 1
             : 0;
}

int32_t ViewDrawPane::IsBoxVisible(Vector centre, Vector halfSize, Matrix m, int32_t* crossesBorder,
                                   int32_t* crossesCamera) {
  // The qualifier is essential here and in the three forwarders below: the plain name would find
  // this same override and call itself without end.
  return ViewProjection::IsBoxVisible(centre, halfSize, m, crossesBorder, crossesCamera);
}

void ViewDrawPane::PointsToCamera(Matrix m, const Vector* in, Vector* out, int32_t count) {
  ViewProjection::PointsToCamera(m, in, out, count);
}

Vector* ViewDrawPane::ScreenToWorldAt(Vector* out, float x, float y, Vector reference) {
  return ViewProjection::ScreenToWorldAt(out, x, y, reference);
}

Vector* ViewDrawPane::WorldToScreen(Vector* out, float x, float y, float z) {
  return ViewProjection::WorldToScreen(out, x, y, z);
}

}  // namespace vorlan
