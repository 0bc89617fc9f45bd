// The camera in the views: its body, and for the active camera the picture frame
// at the sharpness distance, its handles and the depth-of-field planes; the
// handles' drags.
#include <algorithm>
#include <cmath>

#include "objects/camera_object.h"
#include "objects/object_type_kit.h"
#include "platform/math/rotation.h"
#include "scene/documents/application.h"
#include "scene/settings/display_settings.h"
#include "scene/documents/document.h"
#include "scene/list_node.h"
#include "scene/settings/render_settings.h"
#include "scene/view_draw.h"

namespace vorlan {

namespace {

// Least sharpness distance while dragging, and the gap a dragged front or rear plane keeps from
// the sharpness plane.
constexpr float kMinDistance = 0.001f;
// Half width of the frame at distance 1 and focal 1 (a 50 mm lens sees 1:2),
// and of the parallel frame at focal 1.
constexpr float kCentralFrame = 25.0f;
// A focal length of 50 gives a half width of 512 / 50 = 10.24, whatever the distance.
constexpr float kParallelFrame = 512.0f;

void Line(ViewDraw* view, const Matrix& m, const Vector& a, const Vector& b) {
  view->DrawLine(MapPoint(m, a), MapPoint(m, b));
}

// The corners run round the rectangle, so neighbouring entries share an edge; Rectangle relies on
// this order.
constexpr float kCornerSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

// The rectangle with corners (+-w, +-h, z).
void Rectangle(ViewDraw* view, const Matrix& m, float w, float h, float z) {
  for (int32_t i = 0; i < 4; ++i) {
    const float* a = kCornerSigns[i];
    // The remainder leads from the last corner back to the first and closes the outline.
    const float* b = kCornerSigns[(i + 1) % 4];
    Line(view, m, Vector(a[0] * w, a[1] * h, z), Vector(b[0] * w, b[1] * h, z));
  }
}

// Lines joining the corners of two such rectangles.
void JoinCorners(ViewDraw* view, const Matrix& m, float w1, float h1, float z1, float w2, float h2, float z2) {
  for (const auto& c : kCornerSigns) {
    Line(view, m, Vector(c[0] * w1, c[1] * h1, z1), Vector(c[0] * w2, c[1] * h2, z2));
  }
}

bool HasFrame(int32_t projection) {
  return projection == PROJECTION_CENTRAL || projection == PROJECTION_PARALLEL;
}

}  // namespace

// Height over width of the picture, so 240 by 120 gives 0.5. A zero width makes the division
// infinite or NaN, and the final test turns that, like a missing document, into 1.
float CameraObject::GetAspect() {
  Document* document = GetDocument();
  if (!document) return 1.0f;
  const RenderSettings* r = document->GetRenderSettings();
  const float aspect = r->filmFormat ? r->filmAspectY / r->filmAspectX : float(r->height) / float(r->width);
  return std::isfinite(aspect) && aspect > 0.0f ? aspect : 1.0f;
}

// Returns out so that the call can be nested in MapPoint. The focus handles are answered before
// the projection is looked at and so have a place in all projections; a frame handle without a
// frame stays at the origin.
Vector* CameraObject::GetHandlePosition(Vector* out, int32_t handle) {
  const float s = info.s_focus;
  *out = Vector();
  if (handle == CAMERA_HANDLE_SHARPNESS) *out = Vector(0.0f, 0.0f, s);
  if (handle == CAMERA_HANDLE_FRONT) *out = Vector(0.0f, 0.0f, info.f_focus);
  if (handle == CAMERA_HANDLE_REAR) *out = Vector(0.0f, 0.0f, info.r_focus);
  if (handle < CAMERA_HANDLE_TOP || handle > 8 || !HasFrame(info.pro)) return out;
  // Handles 5 to 8 repeat 1 to 4 at z = 0, for the parallel frame only.
  const bool nearSide = handle > CAMERA_HANDLE_LEFT;
  if (nearSide && info.pro != PROJECTION_PARALLEL) return out;
  // Central: at sharpness distance 1000 and focal length 50 the half width is 1000 * 25 / 50 =
  // 500. The height follows from the aspect.
  const float w = info.pro == PROJECTION_CENTRAL ? s * kCentralFrame / info.focal : kParallelFrame / info.focal;
  const float h = w * GetAspect(), z = nearSide ? 0.0f : s;
  constexpr float kSides[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
  // The sides are listed in handle order: top, bottom, right, left. Handle 6 gives (6 - 1) % 4 =
  // 1, the bottom side again.
  const float* side = kSides[(handle - 1) % 4];
  *out = Vector(side[0] * w, side[1] * h, z);
  return out;
}

// Coordinates are for the full-size body; Draw passes a matrix whose axes are already shrunk. The
// body lies behind the origin, with the wide end of the lens at z = 0.
void CameraObject::DrawBody(ViewDraw* view, const Matrix& m) {
  // Two film reels on top.
  for (const float z : {-200.0f, -100.0f}) {
    const Vector centre(0.0f, 100.0f, z);
    Vector previous(0.0f, 100.0f, z + 50.0f);
    // Twelve chords of 30 degrees; previous starts at the point for angle 0, so the last chord
    // closes the circle.
    for (int32_t degrees = 30; degrees <= 360; degrees += 30) {
      const double a = degrees * 3.141592653589793 / 180.0;
      const Vector next(0.0f, float(100.0 + 50.0 * std::sin(a)), float(z + 50.0 * std::cos(a)));
      Line(view, m, previous, next);
      previous = next;
    }
    Line(view, m, centre, Vector(0.0f, 100.0f, z + 1.0f));
  }
  // The box.
  Rectangle(view, m, 50.0f, 50.0f, -50.0f);
  Rectangle(view, m, 50.0f, 50.0f, -250.0f);
  JoinCorners(view, m, 50.0f, 50.0f, -50.0f, 50.0f, 50.0f, -250.0f);
  // The lens.
  Rectangle(view, m, 15.0f, 15.0f, -50.0f);
  Rectangle(view, m, 42.5f, 42.5f, 0.0f);
  JoinCorners(view, m, 15.0f, 15.0f, -50.0f, 42.5f, 42.5f, 0.0f);
}

// Width and height are taken from the top and right handles, so the frame and the handles cannot
// drift apart when the formula changes.
void CameraObject::DrawFrame(ViewDraw* view, const Matrix& m, const Vector& colour) {
  Vector top, right;
  GetHandlePosition(&top, CAMERA_HANDLE_TOP);
  GetHandlePosition(&right, CAMERA_HANDLE_RIGHT);
  const float w = right.x, h = top.y, s = info.s_focus;
  view->SetColor(colour);
  if (info.pro == PROJECTION_CENTRAL) {
    // A first rectangle of zero size makes the four joining lines start at the camera's origin,
    // which gives the viewing pyramid.
    JoinCorners(view, m, 0.0f, 0.0f, 0.0f, w, h, s);
    Rectangle(view, m, w, h, s);
  } else if (info.pro == PROJECTION_PARALLEL) {
    Rectangle(view, m, w, h, s);
    Rectangle(view, m, w, h, 0.0f);
    JoinCorners(view, m, w, h, s, w, h, 0.0f);
  }
  if (!HasFrame(info.pro)) return;
  view->SetColor(DisplayColour(COLOR_UNSELECTED_POINTS));
  for (int32_t handle = CAMERA_HANDLE_TOP; handle <= CAMERA_HANDLE_LEFT; ++handle) {
    Vector p;
    view->DrawPoint(MapPoint(m, *GetHandlePosition(&p, handle)));
  }
}

void CameraObject::DrawDepthOfField(ViewDraw* view, const Matrix& m, const Vector& colour) {
  const int32_t dof = info.dof;
  if (dof < 1 || dof > 3) return;
  const bool front = dof == 1 || dof == 2, rear = dof == 1 || dof == 3;
  view->SetColor(Vector(colour.x * 0.6f, colour.y * 0.6f, colour.z * 0.6f));
  Vector top, right;
  GetHandlePosition(&top, CAMERA_HANDLE_TOP);
  GetHandlePosition(&right, CAMERA_HANDLE_RIGHT);
  const float w = right.x, h = top.y, s = info.s_focus;
  // A plane at distance z: the frame, scaled to that distance when central.
  auto scale = [&](float z) { return info.pro == PROJECTION_CENTRAL && s > 0.0f ? z / s : 1.0f; };
  Vector p;
  if (front) {
    const float f = info.f_focus;
    // No joining lines are needed here: between the origin and the sharpness plane, the lines from
    // DrawFrame already pass through this rectangle's corners.
    if (HasFrame(info.pro)) Rectangle(view, m, w * scale(f), h * scale(f), f);
    view->DrawPoint(MapPoint(m, *GetHandlePosition(&p, CAMERA_HANDLE_FRONT)));
  }
  if (rear) {
    const float r = info.r_focus;
    if (HasFrame(info.pro)) {
      Rectangle(view, m, w * scale(r), h * scale(r), r);
      JoinCorners(view, m, w * scale(r), h * scale(r), r, w, h, s);
    }
    view->DrawPoint(MapPoint(m, *GetHandlePosition(&p, CAMERA_HANDLE_REAR)));
  }
  // The axis line ends at the sharpness plane on a side that has no limit.
  const float from = front ? info.f_focus : s, to = rear ? info.r_focus : s;
  Line(view, m, Vector(0.0f, 0.0f, from), Vector(0.0f, 0.0f, to));
}

int32_t CameraObject::Draw(ViewDraw* view, SceneObject* object, const DisplayInfo*, const Matrix& m,
                           Material* material, DeformerList*) {
  // Colour and scale come from the object passed in, or from this camera when there is none; the
  // active flag, focus and frame are read from this camera in both cases.
  SceneObject* drawn = object ? object : this;
  const Vector colour = view->GetObjectColor(drawn, material);
  view->SetColor(colour);
  view->DrawPoint(m.offset);

  // The body at a quarter of its size for scale 1.
  const Vector& scale = drawn->GetScale();
  // The mean of the three scales is their sum over 3, and a quarter of it the sum over 12: scale
  // (1, 2, 3) gives 0.5. The offset is left alone, so the body stays at the camera's origin.
  const float k = (scale.x + scale.y + scale.z) / 12.0f;
  Matrix body = m;
  body.v1 = Vector(m.v1.x * k, m.v1.y * k, m.v1.z * k);
  body.v2 = Vector(m.v2.x * k, m.v2.y * k, m.v2.z * k);
  body.v3 = Vector(m.v3.x * k, m.v3.y * k, m.v3.z * k);
  DrawBody(view, body);

  if (!(GetFlags() & NODE_ACTIVE_OBJECT)) return 1;
  Line(view, m, Vector(), Vector(0.0f, 0.0f, info.s_focus));
  DrawFrame(view, m, colour);
  DrawDepthOfField(view, m, colour);
  view->SetColor(DisplayColour(COLOR_SELECTED_POINTS));
  Vector p;
  view->DrawPoint(MapPoint(m, *GetHandlePosition(&p, CAMERA_HANDLE_SHARPNESS)));
  return 1;
}

int32_t CameraObject::DrawBox(ViewDraw* view, SceneObject* object, const Matrix& m, Material* material) {
  const DisplayInfo display;
  return Draw(view, object, &display, m, material, nullptr);
}

// The result is 0 for a hit and a miss alike; the caller learns of a drag from mode, which a miss
// leaves unchanged.
int32_t CameraObject::MouseDown(ViewDraw* pane, int32_t x, int32_t y, int32_t qualifier, int32_t* mode) {
  Matrix global;
  GetGlobalMatrix(global);
  dragHandle_ = -1;
  constexpr int32_t kOrder[] = {CAMERA_HANDLE_SHARPNESS, CAMERA_HANDLE_FRONT, CAMERA_HANDLE_REAR,
                                CAMERA_HANDLE_TOP,       CAMERA_HANDLE_BOTTOM, CAMERA_HANDLE_RIGHT,
                                CAMERA_HANDLE_LEFT};
  // The first handle hit wins, so the focus handles come before the frame handles where they
  // overlap. Handles 5 to 8 are not in the list and cannot be dragged.
  for (const int32_t handle : kOrder) {
    Vector local;
    GetHandlePosition(&local, handle);
    if (!pane->HitPoint(MapPoint(global, local), x, y)) continue;
    dragHandle_ = handle;
    // The handle's place at the press is kept, since ApplyTransform maps this point and not the
    // handle's current one.
    dragStart_ = local;
    dragQualifier_ = qualifier;
    *mode = kHandleDragMode;
    break;
  }
  return 0;
}

void CameraObject::MoveFocus(float z) {
  const float s = std::max(z, kMinDistance);
  // Both gaps must be read before s_focus is overwritten, as they carry the front and rear planes
  // along.
  const float front = info.s_focus - info.f_focus, rear = info.r_focus - info.s_focus;
  info.s_focus = s;
  info.f_focus = std::max(s - front, 0.0f);
  info.r_focus = s + rear;
}

void CameraObject::SetFrontFocus(float z) {
  // The outer limit of 0 matters when the sharpness distance is itself 0.001 or less: its upper
  // bound for the front plane is then 0 or negative.
  info.f_focus = std::max(std::min(std::max(z, kMinDistance), info.s_focus - kMinDistance), 0.0f);
}

void CameraObject::SetRearFocus(float z) {
  info.r_focus = std::max(z, info.s_focus + kMinDistance);
}

// Inverts the size formula of GetHandlePosition. A right handle dragged to x = 200 at z = 1000 has
// the slope 0.2, and 25 / 0.2 gives focal length 125. Top and bottom are first divided by the
// aspect, because the focal length is defined by the width.
void CameraObject::DragFrameHandle(const Vector& p) {
  // The central case divides by p.z.
  if (p.z == 0.0f) return;
  float size = 0.0f;
  switch (dragHandle_) {
    case CAMERA_HANDLE_TOP: size = std::max(p.y, kMinDistance) / GetAspect(); break;
    case CAMERA_HANDLE_BOTTOM: size = std::min(p.y, kMinDistance) / GetAspect(); break;
    case CAMERA_HANDLE_RIGHT: size = std::max(p.x, kMinDistance); break;
    case CAMERA_HANDLE_LEFT: size = std::min(p.x, kMinDistance); break;
    default: return;
  }
  if (info.pro == PROJECTION_CENTRAL) info.SetFocal(kCentralFrame / std::fabs(size / p.z));
  if (info.pro == PROJECTION_PARALLEL) info.SetFocal(kParallelFrame / std::fabs(size));
}

// Serves two uses, told apart by mode: a handle drag moves the handle pressed in MouseDown, and
// any other mode scales the focus distances by the mean axis length of m.
int32_t CameraObject::ApplyTransform(SceneObject* source, const Matrix& m, int32_t, int32_t, int32_t mode) {
  if (!source) source = this;
  if (mode != kHandleDragMode) {
    if (source->GetType() != OBJECT_CAMERA) return 1;
    // The distances start from the source, so repeated calls with a separate, unchanged source do
    // not add up. The depth mode stays this camera's own.
    CameraFocus focus = static_cast<CameraObject*>(source)->info.GetFocus();
    focus.dof = info.dof;
    const float scale = MeanAxisLength(m);
    focus.f_focus *= scale;
    focus.r_focus *= scale;
    focus.s_focus *= scale;
    info.SetFocus(focus);
    return 1;
  }
  const Vector p = MapPoint(m, dragStart_);
  switch (dragHandle_) {
    case CAMERA_HANDLE_SHARPNESS:
      // The qualifier held at the press decides: with one, the camera keeps its direction and only
      // p.z counts.
      if (dragQualifier_) {
        MoveFocus(p.z);
      } else {
        MoveFocus(Vector::Length(p));
        // Turn to face the handle's new place.
        Matrix local;
        source->GetLocalMatrix(local);
        Vector direction, hpb;
        // Without the offset the matrix turns p as a pure direction; the camera's position would
        // otherwise be added to it.
        local.offset = Vector();
        MatrixMulVector(direction, local, p);
        VectorToHpb(hpb, direction.x, direction.y, direction.z);
        SetRotation(hpb.x, hpb.y, hpb.z);
      }
      break;
    case CAMERA_HANDLE_FRONT: SetFrontFocus(p.z); break;
    case CAMERA_HANDLE_REAR: SetRearFocus(p.z); break;
    // Also reached with -1 after a missed press; DragFrameHandle then changes nothing.
    default: DragFrameHandle(p); break;
  }
  return 1;
}

}  // namespace vorlan
