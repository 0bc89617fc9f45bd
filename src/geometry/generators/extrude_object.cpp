/*
 * Builds one body per contour group by moving its contours along a vector and spanning a wall
 * between start and end. The command runs the settings sheet, then hands ExtrudeGroup to
 * CreateGroupBodies as the builder for a group. ExtrudeGroup keeps its copies and the unfinished
 * body in the work record, so its early returns free nothing themselves.
 */
#include "geometry/generators/extrude_object.h"

#include "geometry/generators/caps_rounding.h"
#include "geometry/generators/contour_groups.h"
#include "geometry/generators/generator_sheet.h"
#include "geometry/generators/group_bodies.h"
#include "geometry/generators/sweep_mesh.h"
#include "geometry/object_centering.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_eval.h"
#include "platform/os/mouse_cursor.h"
#include "scene/documents/document.h"
#include "scene/object_matrices.h"

namespace vorlan {

namespace {

// Sixty degrees in radians.
constexpr float kSmoothingAngle = 1.0471976f;

using ExtrudeWork = GroupBodiesWork;

// Unit axes make the path components plain lengths: with a spline axis of (2, 0, 0), path.x = 100
// moves 100 units, not 200.
Vector Axis(const Vector& v) {
  Vector out;
  return Vector::Normalized(out, v);
}

// Builds the body of one group (not inserted); null on failure.
SceneObject* ExtrudeGroup(Document* document, ExtrudeWork* w, ContourGroup* group, const char* name) {
  const ExtrudeSettings& r = extrudeSettings;
  SceneObject* spline = group->entries[0].spline;
  Matrix m;
  spline->GetGlobalMatrix(m);
  const Vector e1 = Axis(m.v1), e2 = Axis(m.v2), e3 = Axis(m.v3);
  const int32_t closed = IsSplineClosed(spline);
  Vector d, t;
  RealMulVector(d, r.path.x, e1);
  RealMulVector(t, r.path.y, e2);
  VectorAdd(d, d, t);
  RealMulVector(t, r.path.z, e3);
  VectorAdd(d, d, t);
  Vector dn, minusDn;
  Vector::Normalized(dn, d);
  Vector::Negated(minusDn, dn);

  // The end contours are the first group moved by d.
  w->ends = CopyContourGroups(group, 1);
  if (!w->ends) return nullptr;
  for (int32_t j = 0; j < w->ends->count; ++j) {
    ContourEntry& e = w->ends->entries[j];
    for (int32_t l = 0; l < e.count; ++l) e.points[l].Add(d);
  }
  const CapsSettings& caps = r.caps;
  const bool withCaps = closed && (caps.closeStart || caps.closeEnd || caps.roundStart || caps.roundEnd);
  if (withCaps) {
    // Copied before InsetForRounding moves the points, so BuildCaps gets the untouched outlines
    // beside the inset ones.
    w->startCopy = CopyContourGroups(group, 1);
    w->endCopy = CopyContourGroups(w->ends, 1);
    if (!w->startCopy || !w->endCopy) return nullptr;
    InsetForRounding(group, w->ends, caps, 0);
  }
  PolygonObject* body = BuildSweepMesh(name, group, closed, r.steps + 1, r.steps, 0, nullptr);
  if (!body) return nullptr;
  w->body = body;
  Vector* out = body->GetPoints();
  // Points lie contour by contour, and ring by ring within a contour. With 2 steps and 4 points,
  // ring 1 has f = 0.5, its point 3 is index 7, and the next contour starts at 12. Steps must be
  // at least 1 for the division.
  int64_t base = 0;
  for (int32_t j = 0; j < group->count; ++j) {
    const ContourEntry& s = group->entries[j];
    const ContourEntry& e = w->ends->entries[j];
    for (int32_t k = 0; k <= r.steps; ++k) {
      const float f = float(k) / float(r.steps);
      for (int32_t l = 0; l < s.count; ++l) {
        Vector p;
        VectorSub(p, e.points[l], s.points[l]);
        p.Scale(f);
        p.Add(s.points[l]);
        out[base + int64_t(k) * s.count + l] = p;
      }
    }
    base += int64_t(r.steps + 1) * s.count;
  }
  if (withCaps) {
    int32_t ok = 1;
    BuildCaps(document, w->startCopy, w->endCopy, group, w->ends, caps, minusDn, dn, m, m, body, &ok);
    if (!ok) return nullptr;
  }
  if (!body->SetSmoothing(1, kSmoothingAngle)) return nullptr;
  body->SetMl(m);
  body->Update();
  CenterObjectAxis(body);
  // Clearing the work record's pointer passes the body to the caller.
  w->body = nullptr;
  return body;
}

}  // namespace

int32_t CmdExtrudeObject(Document* document, DialogWindow* parent) {
  if (!document) return 0;
  SceneObject* active = document->GetActiveObject();
  if (!active || !RunGeneratorSheet(GENERATOR_EXTRUDE, document, parent)) return 0;
  return CreateGroupBodies(document, active, extrudeSettings.name, &ExtrudeGroup);
}

}  // namespace vorlan
