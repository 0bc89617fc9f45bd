// The light in the views: a star, the spot's cone or the omni light's falloff
// sphere, and for the active light its axis and handles; the handles' drags.
#include <algorithm>
#include <cmath>

#include "objects/camera_object.h"
#include "objects/light_object.h"
#include "objects/object_type_kit.h"
#include "platform/math/rotation.h"
#include "scene/settings/display_settings.h"
#include "scene/list_node.h"
#include "scene/view_draw.h"

namespace vorlan {

namespace {

constexpr float kMinValue = 0.001f;
constexpr float kStarSize = 20.0f;
constexpr int32_t kArcSteps = 20;
constexpr float kPi = 3.14159265358979f;

Vector Scaled(const Vector& v, float k) {
  return Vector(v.x * k, v.y * k, v.z * k);
}

// The circle of radius r around the local point centre, spanned by two axes of m.
void Circle(ViewDraw* view, const Matrix& m, const Vector& centre, const Vector& a, const Vector& b, float r) {
  // The mapped centre becomes the offset and the scaled axes span the circle. The axes come from m
  // already, so its scale and rotation carry over; the third axis stays zero.
  const Matrix circle(MapPoint(m, centre), Scaled(a, r), Scaled(b, r), Vector());
  view->DrawCircle(&circle);
}

void Line(ViewDraw* view, const Matrix& m, const Vector& a, const Vector& b) {
  view->DrawLine(MapPoint(m, a), MapPoint(m, b));
}

// Local point of the sphere of radius r at angle a from +z, in the plane of y
// (or of x) and z.
Vector OnSphere(float r, float a, bool yz) {
  // At plus or minus half the cone angle this meets the rim from GetConeSize: r 100 and 30 degrees
  // give side 50 and z 86.6.
  const float side = r * std::sin(a);
  return Vector(yz ? 0.0f : side, yz ? side : 0.0f, r * std::cos(a));
}

}  // namespace

// Gives the rim's distance along z and its radius, shared by drawing, handle positions and
// dragging so that they agree. With falloff the length comes from distance, otherwise from
// display_length. For an angle of 60 degrees and a length of 100, the cone without falloff has
// radius 57.7 at z 100; with falloff it has radius 50 at z 86.6. A parallel light takes its radius
// as stored.
void LightObject::GetConeSize(float* length, float* radius) const {
  float l = data.decrease ? data.distance : data.display_length;
  float r = 0.0f;
  const float half = data.angle * 0.5f;
  if (data.parallel) {
    r = data.radius;
  } else if (!data.decrease) {
    r = std::tan(half) * l;
  } else {
    // The cone ends on the sphere of the falloff distance.
    r = l * std::sin(half);
    l *= std::cos(half);
  }
  *length = l;
  *radius = r;
}

// Positions are in the light's local space. The direction handle sits at display_length even when
// falloff sets the cone's length; an unknown handle gives the origin. Returning out lets callers
// use the result within an expression.
Vector* LightObject::GetHandlePosition(Vector* out, int32_t handle) const {
  float l = 0.0f, r = 0.0f;
  GetConeSize(&l, &r);
  switch (handle) {
    case LIGHT_HANDLE_DIRECTION: *out = Vector(0.0f, 0.0f, data.display_length); break;
    case LIGHT_HANDLE_TOP: *out = Vector(0.0f, r, l); break;
    case LIGHT_HANDLE_BOTTOM: *out = Vector(0.0f, -r, l); break;
    case LIGHT_HANDLE_RIGHT: *out = Vector(r, 0.0f, l); break;
    case LIGHT_HANDLE_LEFT: *out = Vector(-r, 0.0f, l); break;
    default: *out = Vector(); break;
  }
  return out;
}

int32_t LightObject::Draw(ViewDraw* view, SceneObject* object, const DisplayInfo*, const Matrix& m,
                          Material* material, DeformerList*) {
  // A given object only supplies the colour; the shape and the active flag still come from this
  // light.
  SceneObject* drawn = object ? object : this;
  const Vector colour = view->GetObjectColor(drawn, material);
  view->SetColor(colour);
  view->DrawStar(m.offset, kStarSize);

  float l = 0.0f, r = 0.0f;
  GetConeSize(&l, &r);
  const Vector rim[4] = {Vector(r, 0.0f, l), Vector(0.0f, r, l), Vector(-r, 0.0f, l), Vector(0.0f, -r, l)};
  if (data.spot) {
    Circle(view, m, Vector(0.0f, 0.0f, l), m.v1, m.v2, r);
    if (data.parallel) {
      Circle(view, m, Vector(), m.v1, m.v2, r);
      for (const Vector& p : rim) Line(view, m, Vector(p.x, p.y, 0.0f), p);
    } else {
      if (data.decrease) {
        // Two crossed arcs of 20 segments run from -half to +half and show the cap of the falloff
        // sphere. An angle of 60 degrees gives steps of 3 degrees.
        const float half = data.angle * 0.5f, step = data.angle / float(kArcSteps);
        for (const bool yz : {true, false}) {
          for (int32_t i = 0; i < kArcSteps; ++i) {
            Line(view, m, OnSphere(data.distance, -half + step * float(i), yz),
                 OnSphere(data.distance, -half + step * float(i + 1), yz));
          }
        }
      }
      for (const Vector& p : rim) Line(view, m, Vector(), p);
    }
  } else if (data.decrease && !data.parallel) {
    // Three circles, one in each plane of the axes, stand for the sphere.
    const float d = data.distance;
    Circle(view, m, Vector(), m.v1, m.v2, d);
    Circle(view, m, Vector(), m.v3, m.v1, d);
    Circle(view, m, Vector(), m.v2, m.v3, d);
  }

  if (!(GetFlags() & NODE_ACTIVE_OBJECT)) return 1;
  Vector p;
  if (data.spot) {
    view->SetColor(DisplayColour(COLOR_UNSELECTED_POINTS));
    // Relies on the four rim handles having consecutive ids from top to left.
    for (int32_t handle = LIGHT_HANDLE_TOP; handle <= LIGHT_HANDLE_LEFT; ++handle)
      view->DrawPoint(MapPoint(m, *GetHandlePosition(&p, handle)));
  }
  view->SetColor(colour);
  GetHandlePosition(&p, LIGHT_HANDLE_DIRECTION);
  Line(view, m, Vector(), p);
  view->SetColor(DisplayColour(COLOR_SELECTED_POINTS));
  view->DrawPoint(MapPoint(m, p));
  return 1;
}

// Picks a handle and stores what ApplyTransform needs for the drag: the handle, its local start
// point and the qualifier. The result is 0 either way; a hit shows in mode, which is left alone on
// a miss.
int32_t LightObject::MouseDown(ViewDraw* pane, int32_t x, int32_t y, int32_t qualifier, int32_t* mode) {
  Matrix global;
  GetGlobalMatrix(global);
  // Cleared first so that a miss cannot leave the handle of an earlier drag active.
  dragHandle_ = -1;
  constexpr int32_t kOrder[] = {LIGHT_HANDLE_DIRECTION, LIGHT_HANDLE_TOP, LIGHT_HANDLE_BOTTOM, LIGHT_HANDLE_RIGHT,
                                LIGHT_HANDLE_LEFT};
  for (const int32_t handle : kOrder) {
    // The direction handle comes first in the order, so it wins where handles overlap, and a light
    // without a spot stops after it.
    if (handle != LIGHT_HANDLE_DIRECTION && !data.spot) break;
    Vector local;
    GetHandlePosition(&local, handle);
    if (!pane->HitPoint(MapPoint(global, local), x, y)) continue;
    dragHandle_ = handle;
    dragStart_ = local;
    dragQualifier_ = qualifier;
    *mode = kHandleDragMode;
    break;
  }
  return 0;
}

// Takes the dragged point in local space and changes one value: distance with the qualifier,
// otherwise radius or angle. It inverts GetConeSize, which keeps the handle under the pointer.
void LightObject::DragConeHandle(const Vector& p) {
  if (dragQualifier_) {
    // The qualifier moves the falloff distance instead of the cone.
    if (!(p.z > 0.0f)) return;
    if (data.parallel) {
      data.distance = p.z;
    } else {
      // The rim lies at distance times the cosine of the half angle, so dividing recovers the
      // distance: z 86.6 at 60 degrees gives 100.
      const float c = std::cos(data.angle * 0.5f);
      if (c != 0.0f) data.distance = p.z / c;
    }
    return;
  }
  if (p.z == 0.0f) return;
  float c = 0.0f;
  switch (dragHandle_) {
    // The clamp stops a handle at the axis: pulled across to the other side, it leaves a size of
    // 0.001 instead of growing again.
    case LIGHT_HANDLE_TOP: c = std::max(p.y, kMinValue); break;
    case LIGHT_HANDLE_BOTTOM: c = std::min(p.y, kMinValue); break;
    case LIGHT_HANDLE_RIGHT: c = std::max(p.x, kMinValue); break;
    case LIGHT_HANDLE_LEFT: c = std::min(p.x, kMinValue); break;
    default: return;
  }
  if (data.parallel) {
    data.radius = std::fabs(c);
  } else if (data.decrease) {
    if (data.distance == 0.0f) return;
    // The inverse of the sine in GetConeSize: 50 at distance 100 gives a half angle of 30 degrees,
    // so 60 in all. From a ratio of 1 on, asin has no further answer and the angle stays at 180
    // degrees.
    const float s = std::fabs(c / data.distance);
    data.angle = s >= 1.0f ? kPi : 2.0f * std::asin(s);
  } else {
    float l = 0.0f, r = 0.0f;
    GetConeSize(&l, &r);
    // Falloff is off here, so l is display_length; an offset of 100 at length 100 gives 90
    // degrees.
    if (l != 0.0f) data.angle = 2.0f * std::atan(std::fabs(c) / l);
  }
}

// Serves two cases: an ordinary transform scales the light's sizes, while a handle drag moves the
// point stored by MouseDown and derives new values from it.
int32_t LightObject::ApplyTransform(SceneObject* source, const Matrix& m, int32_t, int32_t, int32_t mode) {
  if (!source) source = this;
  if (mode != kHandleDragMode) {
    if (source->GetType() != OBJECT_LIGHT) return 1;
    const LightData& from = static_cast<LightObject*>(source)->data;
    const float j = MeanAxisLength(m);
    // Sizes are computed from the source's values, so with a separate source repeated calls do not
    // add up. Angle and display_length keep their values.
    data.distance = from.distance * j;
    data.radius = from.radius * j;
    data.rad = Scaled(from.rad, j);
    return 1;
  }
  // Maps the start point rather than the last position, so m has to hold the whole movement since
  // the drag began.
  const Vector p = MapPoint(m, dragStart_);
  switch (dragHandle_) {
    case LIGHT_HANDLE_DIRECTION: {
      const float length = Vector::Length(p);
      if (length > 0.0f) data.display_length = length;
      // Turn to face the handle's new place.
      Matrix local;
      source->GetLocalMatrix(local);
      // Only the direction matters, so the offset is dropped before the local point is turned into
      // the space the rotation is set in.
      local.offset = Vector();
      Vector direction, hpb;
      MatrixMulVector(direction, local, p);
      VectorToHpb(hpb, direction.x, direction.y, direction.z);
      SetRotation(hpb.x, hpb.y, hpb.z);
      break;
    }
    case LIGHT_HANDLE_TOP:
    case LIGHT_HANDLE_BOTTOM:
    case LIGHT_HANDLE_RIGHT:
    case LIGHT_HANDLE_LEFT: DragConeHandle(p); break;
    default: return 1;
  }
  // Keeps all three values above zero after a handle drag, so that a later drag has a distance to
  // divide by.
  data.distance = std::max(data.distance, kMinValue);
  data.radius = std::max(data.radius, kMinValue);
  data.angle = std::max(data.angle, kMinValue);
  return 1;
}

}  // namespace vorlan
