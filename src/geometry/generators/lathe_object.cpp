/*
 * Turns the contours of a spline group about the spline's y axis and joins the turned copies into
 * one mesh. CmdLatheObject checks the settings and hands LatheGroup to CreateGroupBodies, which
 * calls it for one contour group after another and handles insertion. LatheGroup writes the rings
 * through RingTransform, then has BuildCaps close the ends where the turn leaves them open.
 * Temporary contours sit in the GroupBodiesWork, whose Fail frees them when a build returns null.
 */
#include "geometry/generators/lathe_object.h"

#include <cmath>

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

constexpr float kSmoothingAngle = 1.0471976f;

using LatheWork = GroupBodiesWork;

// M . Translation(0, t movement, 0) . RotationY(t rotation) . Scaling(s) . M^-1.
Matrix RingTransform(const Matrix& m, const Matrix& mInverse, float t) {
  const LatheSettings& r = latheSettings;
  // The scale runs linearly from 1 at t = 0 to the set value at t = 1: with scaling 0.5, t = 0.5
  // gives 0.75.
  const float s = (r.scaling - 1.0f) * t + 1.0f;
  Matrix move, turn, scale, w;
  MatrixTranslation(move, Vector(0.0f, t * r.movement, 0.0f));
  MatrixRotY(turn, t * r.rotation);
  MatrixScaling(scale, Vector(s, s, s));
  MatrixMul(w, scale, mInverse);
  MatrixMul(w, turn, w);
  MatrixMul(w, move, w);
  return MatrixMul(w, m, w);
}

void TransformEntry(ContourEntry* e, const Matrix& w) {
  if (!e) return;
  for (int32_t l = 0; l < e->count; ++l) {
    Vector p;
    e->points[l] = MatrixMulVector(p, w, e->points[l]);
  }
}

// Builds the body of one group (not inserted); null on failure.
SceneObject* LatheGroup(Document* document, LatheWork* w, ContourGroup* group, const char* name) {
  const LatheSettings& r = latheSettings;
  SceneObject* spline = group->entries[0].spline;
  Matrix m, mInverse;
  spline->GetGlobalMatrix(m);
  MatrixInvert(mInverse, m);
  const int32_t closed = IsSplineClosed(spline);
  // After a full turn in either direction the last ring would fall on the first, so it is left
  // out: 24 subdivisions give 24 rings, a partial turn 25. Movement or scaling keeps the ends
  // apart and rules this out.
  const bool full = std::fabs(std::fabs(r.rotation) - 6.28318530718f) < 0.001f && r.movement == 0.0f &&
                    r.scaling == 1.0f;
  Vector axis;
  Vector::Normalized(axis, m.v3);
  if (r.rotation < 0.0f) Vector::Negated(axis, axis);
  const int32_t segments = r.subdivisions;
  const int32_t rings = full ? segments : segments + 1;
  CapsSettings caps = r.caps;
  // Near zero scaling the end contour shrinks to a point, which leaves nothing to cap.
  if (r.scaling < 0.001f) caps.closeEnd = caps.roundEnd = 0;

  w->ends = CopyContourGroups(group, 1);
  if (!w->ends) return nullptr;
  const bool withCaps =
      !full && closed && (caps.closeStart || caps.closeEnd || caps.roundStart || caps.roundEnd);
  if (withCaps) {
    // Copied before InsetForRounding receives group and ends, so BuildCaps also gets the contours
    // as they were before that call.
    w->startCopy = CopyContourGroups(group, 1);
    w->endCopy = CopyContourGroups(w->ends, 1);
    if (!w->startCopy || !w->endCopy) return nullptr;
    InsetForRounding(group, w->ends, caps, 0);
  }
  PolygonObject* body = BuildSweepMesh(name, group, closed, rings, segments, 0, nullptr);
  if (!body) return nullptr;
  // Held here so that Fail deletes the mesh if a later step fails; cleared once the caller owns
  // it.
  w->body = body;
  Vector* out = body->GetPoints();
  const Matrix last = RingTransform(m, mInverse, float(rings - 1) / float(segments));
  int64_t base = 0;
  for (int32_t j = 0; j < group->count; ++j) {
    const ContourEntry& s = group->entries[j];
    const ContourEntry& e = w->ends->entries[j];
    for (int32_t k = 0; k < rings; ++k) {
      const float t = float(k) / float(segments);
      const Matrix ring = RingTransform(m, mInverse, t);
      // Points blend from start to end contour by t before the ring's transform moves them. With 4
      // points per ring, point 1 of ring 2 lands at base + 9.
      for (int32_t l = 0; l < s.count; ++l) {
        Vector p;
        VectorSub(p, e.points[l], s.points[l]);
        p.Scale(t);
        p.Add(s.points[l]);
        MatrixMulVector(out[base + int64_t(k) * s.count + l], ring, p);
      }
    }
    base += int64_t(rings) * s.count;
    // Moved only after this contour's rings are written, because the blend reads the end points
    // untransformed.
    TransformEntry(&w->ends->entries[j], last);
    if (w->endCopy) TransformEntry(&w->endCopy->entries[j], last);
  }
  caps.radiusEnd *= r.scaling;
  if (withCaps) {
    Vector minusAxis, endAxis;
    Vector::Negated(minusAxis, axis);
    Matrix direction = last;
    // A direction must not be shifted, so the translation is dropped.
    direction.offset = Vector();
    MatrixMulVector(endAxis, direction, axis);
    Matrix endMatrix;
    MatrixMul(endMatrix, last, m);
    int32_t ok = 1;
    BuildCaps(document, w->startCopy, w->endCopy, group, w->ends, caps, minusAxis, endAxis, m, endMatrix, body, &ok);
    if (!ok) return nullptr;
  }
  if (!body->SetSmoothing(1, kSmoothingAngle)) return nullptr;
  body->SetMl(m);
  body->Update();
  CenterObjectAxis(body);
  w->body = nullptr;
  return body;
}

}  // namespace

int32_t CmdLatheObject(Document* document, DialogWindow* parent) {
  if (!document) return 0;
  SceneObject* active = document->GetActiveObject();
  if (!active || !RunGeneratorSheet(GENERATOR_LATHE, document, parent)) return 0;
  if (latheSettings.subdivisions < 1) return 0;
  return CreateGroupBodies(document, active, latheSettings.name, &LatheGroup);
}

}  // namespace vorlan
