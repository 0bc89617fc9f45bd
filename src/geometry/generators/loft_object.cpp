/*
 * Joins a sequence of contour layers into one smooth surface by running a curve through matching
 * points of the layers and sampling it. CmdLoftObject collects the layers, refuses sets with
 * unequal contour counts or a single layer, and reuses one helper spline for each point column in
 * turn. The samples become the rings of the sweep mesh, and ComputeLayerFrame supplies the
 * directions and matrices for the caps. LoftWork owns the temporaries until the finished body is
 * inserted.
 */
#include "geometry/generators/loft_object.h"

#include "geometry/generators/caps_rounding.h"
#include "geometry/generators/contour_groups.h"
#include "geometry/generators/generator_sheet.h"
#include "geometry/generators/sweep_mesh.h"
#include "geometry/object_centering.h"
#include "geometry/outline_normal.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "platform/gui/value_dialog.h"
#include "platform/os/mouse_cursor.h"
#include "scene/documents/document.h"
#include "scene/object_matrices.h"

namespace vorlan {

namespace {

constexpr float kSmoothingAngle = 1.0471976f;

// Owner of what the command allocates. Free drops the temporaries but leaves the body, so it also
// serves the success path; Fail deletes the body too and gives the command's 0.
struct LoftWork {
  ContourGroup* layers = nullptr;
  ContourGroup* firstCopy = nullptr;
  ContourGroup* lastCopy = nullptr;
  SceneObject* curve = nullptr;
  SceneObject* body = nullptr;

  void Free() {
    FreeContourGroups(&layers);
    FreeContourGroups(&firstCopy);
    FreeContourGroups(&lastCopy);
    if (curve) curve->Delete(1);
    curve = nullptr;
  }
  int32_t Fail() {
    Free();
    if (body) body->Delete(1);
    body = nullptr;
    SetMouseCursor(MOUSE_ARROW);
    return 0;
  }
};

// The box centre is in object coordinates, so the global matrix is applied to make centres of
// different splines comparable.
Vector GlobalBoxCenter(SceneObject* object) {
  Vector c;
  object->GetBoxCenter(c);
  Matrix m;
  object->GetGlobalMatrix(m);
  Vector out;
  return MatrixMulVector(out, m, c);
}

}  // namespace

// An empty list passes, since the first layer is only read inside the loop. Callers rely on the
// result to index each layer with the first one's contour numbers.
int32_t CheckLayerHoles(DialogWindow* window, const ContourGroup* layers) {
  for (const ContourGroup* g = layers; g; g = g->next) {
    if (g->count != layers->count) {
      ShowMessage(window, 6229);
      return 0;
    }
  }
  return 1;
}

void ComputeLayerFrame(const ContourEntry& e, const ContourEntry& f, Vector* direction, Matrix* m,
                       int32_t ownMatrix) {
  const Vector ce = GlobalBoxCenter(e.spline);
  const Vector cf = GlobalBoxCenter(f.spline);
  ComputeOutlineNormal(*direction, e.points, e.count);
  Vector toward, unit;
  VectorSub(toward, cf, ce);
  Vector::Normalized(unit, toward);
  // A negative dot product means the normal points away from f. Given the first two layers and the
  // last two, both results therefore point along the layer order, and the caller negates the first
  // to face outwards.
  if (VectorDot(*direction, unit) < 0.0f) Vector::Negated(*direction, *direction);
  (ownMatrix ? e.spline : f.spline)->GetGlobalMatrix(*m);
}

int32_t CmdLoftObject(Document* document, DialogWindow* parent) {
  if (!document) return 0;
  SceneObject* active = document->GetActiveObject();
  if (!active || !RunGeneratorSheet(GENERATOR_LOFT, document, parent)) return 0;
  const LoftSettings& r = loftSettings;
  // Subdivisions is the divisor of the curve parameter below.
  if (r.subdivisions < 1) return 0;
  SetMouseCursor(MOUSE_BUSY);
  LoftWork w;
  w.layers = BuildContourGroups(active, 1, 0, 1);
  if (!w.layers) return w.Fail();
  if (!CheckLayerHoles(parent, w.layers)) return w.Fail();
  if (!w.layers->next) {
    ShowMessage(parent, 6228);
    return w.Fail();
  }
  int32_t layerCount = 0, closed = 0;
  ContourGroup* last = nullptr;
  ContourGroup* beforeLast = nullptr;
  for (ContourGroup* g = w.layers; g; g = g->next) {
    ++layerCount;
    // One layer with a closed first spline is enough to treat the whole surface as closed.
    if (IsSplineClosed(g->entries[0].spline)) closed = 1;
    beforeLast = last;
    last = g;
  }
  // One curve point per layer; the same curve is refilled for every contour point.
  w.curve = CreateSplineObject(r.name, layerCount);
  if (!w.curve) return w.Fail();
  SplineData data;
  data.type = r.interpolation;
  data.inter = INT_NATURAL;
  if (!SetSplineData(w.curve, data)) return w.Fail();

  const CapsSettings& caps = r.caps;
  const bool withCaps = closed && (caps.closeStart || caps.closeEnd || caps.roundStart || caps.roundEnd);
  if (withCaps) {
    // Copied before InsetForRounding gets the layers. Duplicates are removed from the copies
    // alone, as the counts of the layers themselves lay out the mesh.
    w.firstCopy = CopyContourGroups(w.layers, 1);
    w.lastCopy = CopyContourGroups(last, 1);
    if (!w.firstCopy || !w.lastCopy || !RemoveDuplicatePoints(w.firstCopy) || !RemoveDuplicatePoints(w.lastCopy))
      return w.Fail();
    InsetForRounding(w.layers, last, caps, 1);
  }
  PolygonObject* body = BuildSweepMesh(r.name, w.layers, closed, r.subdivisions + 1, r.subdivisions, 0, nullptr);
  if (!body) return w.Fail();
  w.body = body;
  Vector* out = body->GetPoints();
  Vector* curvePoints = w.curve->GetPoints();
  // Points are stored contour by contour, then ring by ring. With 8 subdivisions and 4 points, a
  // contour takes 9 * 4 = 36 places, and point 1 of ring 2 is at base + 9.
  int64_t base = 0;
  for (int32_t j = 0; j < w.layers->count; ++j) {
    const int32_t count = w.layers->entries[j].count;
    for (int32_t l = 0; l < count; ++l) {
      int32_t i = 0;
      for (ContourGroup* g = w.layers; g; g = g->next, ++i) {
        // Equalized layers share the count; a shorter one repeats its last point.
        const ContourEntry& e = g->entries[j];
        curvePoints[i] = e.count > 0 ? e.points[l < e.count ? l : e.count - 1] : Vector();
      }
      // Prepared again for each column because the curve's points have just been replaced.
      if (!InitSplineInterpolation(w.curve)) return w.Fail();
      // Both ends are included: 4 subdivisions sample at 0, 0.25, 0.5, 0.75 and 1.
      for (int32_t k = 0; k <= r.subdivisions; ++k)
        GetSplinePos(out[base + int64_t(k) * count + l], w.curve, float(k) / float(r.subdivisions));
    }
    base += int64_t(r.subdivisions + 1) * count;
  }
  if (withCaps) {
    Vector ds, de;
    Matrix ms, me;
    // The start takes the first layer's own matrix, the end the last layer's; beforeLast is set
    // because at least two layers got this far.
    ComputeLayerFrame(w.layers->entries[0], w.layers->next->entries[0], &ds, &ms, 1);
    ComputeLayerFrame(beforeLast->entries[0], last->entries[0], &de, &me, 0);
    Vector minusDs;
    Vector::Negated(minusDs, ds);
    int32_t ok = 1;
    BuildCaps(document, w.firstCopy, w.lastCopy, w.layers, last, caps, minusDs, de, ms, me, body, &ok);
    if (!ok) return w.Fail();
  }
  if (!body->SetSmoothing(1, kSmoothingAngle)) return w.Fail();
  CenterObjectAxis(body);
  TransformObjectTree(body, Matrix(), 0);
  w.body = nullptr;
  w.Free();
  SetMouseCursor(MOUSE_ARROW);
  return InsertCreatedObject(document, body, 0);
}

}  // namespace vorlan
