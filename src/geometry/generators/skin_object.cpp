/*
 * Stretches a triangle skin directly over consecutive contour layers, using their own points
 * instead of interpolated ones. CmdSkinObject cleans and checks the layers, counts the mesh in
 * advance, then fills points, UV coordinates, edges and triangles through running cursors.
 * StitchLayers joins neighbouring layers even if their point counts differ, by advancing along
 * both at a similar share of their length. A single layer takes the separate route through
 * SkinSingleLayer, which makes only a cap. SkinWork owns the temporaries and the unfinished body.
 */
#include "geometry/generators/skin_object.h"

#include "geometry/generators/caps_rounding.h"
#include "geometry/generators/contour_groups.h"
#include "geometry/generators/generator_sheet.h"
#include "geometry/generators/loft_object.h"
#include "geometry/generators/sweep_mesh.h"
#include "geometry/mesh/mesh_append.h"
#include "geometry/object_centering.h"
#include "geometry/outline_normal.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_eval.h"
#include "platform/gui/value_dialog.h"
#include "platform/os/mouse_cursor.h"
#include "scene/documents/document.h"
#include "scene/object_matrices.h"
#include "scene/tags/tag.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

constexpr float kSmoothingAngle = 1.0471976f;

// Free leaves the body alone for the success path; Fail also deletes it, so body must be set as
// soon as a mesh exists and cleared when it is handed on.
struct SkinWork {
  ContourGroup* layers = nullptr;
  ContourGroup* firstCopy = nullptr;
  ContourGroup* lastCopy = nullptr;
  SceneObject* body = nullptr;

  void Free() {
    FreeContourGroups(&layers);
    FreeContourGroups(&firstCopy);
    FreeContourGroups(&lastCopy);
  }
  int32_t Fail() {
    Free();
    if (body) body->Delete(1);
    body = nullptr;
    SetMouseCursor(MOUSE_ARROW);
    return 0;
  }
};

double Distance(const Vector& a, const Vector& b) {
  Vector d;
  VectorSub(d, b, a);
  return Vector::Length(d);
}

// The flat cap (or rounding) of a single layer, inserted alone.
int32_t SkinSingleLayer(Document* document, SkinWork* w) {
  // A copy, because a lone layer forces the start cap on and the end cap off without touching the
  // stored settings.
  CapsSettings caps = skinSettings.caps;
  caps.closeStart = 1;
  caps.closeEnd = caps.roundEnd = 0;
  const ContourEntry& e = w->layers->entries[0];
  Matrix m;
  e.spline->GetGlobalMatrix(m);
  Vector n;
  ComputeOutlineNormal(n, e.points, e.count);
  // The outline normal can point either way depending on the contour's direction, so it is turned
  // to the side of the spline's z axis.
  if (VectorDot(n, m.v3) < 0.0f) Vector::Negated(n, n);
  int32_t ok = 1;
  // Nothing is inserted yet: the result is taken as a whole afterwards.
  SceneObject* made = nullptr;
  if (IsSplineClosed(e.spline))
    made = BuildCaps(nullptr, w->layers, nullptr, nullptr, nullptr, caps, n, n, m, m, nullptr, &ok);
  // Stored before the check, so that Fail also deletes what BuildCaps returned along with an
  // error.
  w->body = made;
  if (!ok) return w->Fail();
  w->Free();
  w->body = nullptr;
  SetMouseCursor(MOUSE_ARROW);
  // An open spline gets no cap; the command then ends with 1 and inserts nothing.
  if (!made) return 1;
  made->SetName(skinSettings.name);
  CenterObjectAxis(made);
  TransformObjectTree(made, Matrix(), 0);
  return InsertCreatedObject(document, made, 0);
}

// The triangles and edges between the same contour of two consecutive layers.
void StitchLayers(const Vector* points, int32_t total, int32_t a0, int32_t cA, int32_t b0, int32_t cB,
                  int32_t closed, Triangle*& triangle, Edge*& edge) {
  const double lenA = ContourLength(a0, a0 + cA - 1, closed, points);
  const double lenB = ContourLength(b0, b0 + cB - 1, closed, points);
  // Each step advances one side by one point. Contours of 4 and 8 points take 12 steps when
  // closed, as both return to their start, and 10 when open.
  const int32_t n = closed ? cA + cB : cA + cB - 2;
  // After the last point of an open contour comes the next point of the array;
  // past the array's end the segment counts as 0.
  auto next = [&](int32_t i, int32_t first, int32_t count) {
    return closed ? first + (i - first + 1) % count : i + 1;
  };
  auto segment = [&](int32_t i, int32_t first, int32_t count) {
    const int32_t j = next(i, first, count);
    return j < total ? Distance(points[i], points[j]) : 0.0;
  };
  int32_t a = a0, b = b0, bSteps = 0;
  double distA = 0.0, distB = 0.0;
  for (int32_t step = 1; step <= n; ++step) {
    const double tA = distA + segment(a, a0, cA);
    const double tB = distB + segment(b, b0, cB);
    // Once B has used up its steps only A may advance, whatever the lengths say; rounding in the
    // sums could otherwise send B round again.
    const bool bBlocked = bSteps >= (closed ? cB : cB - 1);
    const bool last = !closed && step == n;
    // Advances the side whose next point comes at the smaller share of its length, and B on a tie.
    // The cross product avoids dividing by a zero length. With lengths 10 and 20 and next
    // distances 2 and 5, 10 * 5 > 20 * 2, so A moves: 0.2 comes before 0.25.
    if (lenA * tB > lenB * tA || bBlocked) {
      // The modulo leads a closed contour back to its first point: with a0 = 10 and cA = 4, 13 is
      // followed by 10.
      const int32_t a1 = a0 + (a - a0 + 1) % cA;
      AppendTriangle(triangle, a, b, a1);
      AppendEdge(edge, a, b);
      // Each step adds only the edge it starts from, so an open strip still lacks the one between
      // the two last points. In a closed strip that is the first edge again.
      if (last) AppendEdge(edge, a + 1, b);
      distA = tA;
      a = a1;
    } else {
      const int32_t b1 = b0 + (b - b0 + 1) % cB;
      AppendTriangle(triangle, a, b, b1);
      if (last) AppendEdge(edge, a, b + 1);
      AppendEdge(edge, a, b);
      distB = tB;
      ++bSteps;
      b = b1;
    }
  }
}

}  // namespace

// Both indices are inclusive. A unit square measures 4 when closed and 3 when open; a single point
// gives 0.
double ContourLength(int32_t first, int32_t last, int32_t closed, const Vector* points) {
  double length = 0.0;
  for (int32_t i = first; i < last; ++i) length += Distance(points[i], points[i + 1]);
  if (closed && last > first) length += Distance(points[last], points[first]);
  return length;
}

// Moves base past the contour, ready for the next one. Four points at base 8 give the edges 8-9,
// 9-10, 10-11 and, if closed, 11-8, and leave base at 12.
void AddContourRingEdges(Edge*& cursor, int32_t* base, int32_t count, int32_t closed) {
  if (closed) {
    for (int32_t i = 0; i < count; ++i) AppendEdge(cursor, *base + i, *base + (i + 1) % count);
  } else {
    for (int32_t i = 0; i + 1 < count; ++i) AppendEdge(cursor, *base + i, *base + i + 1);
  }
  *base += count;
}

int32_t CmdSkinObject(Document* document, DialogWindow* parent) {
  if (!document) return 0;
  SceneObject* active = document->GetActiveObject();
  if (!active || !RunGeneratorSheet(GENERATOR_SKIN, document, parent)) return 0;
  SetMouseCursor(MOUSE_BUSY);
  SkinWork w;
  w.layers = BuildContourGroups(active, 0, 0, 1);
  if (!w.layers) {
    SetMouseCursor(MOUSE_ARROW);
    ShowMessage(parent, 4476);
    return 0;
  }
  // Has to come before the copies and the counting, since it can change the point counts.
  for (ContourGroup* g = w.layers; g; g = g->next)
    if (!RemoveDuplicatePoints(g)) return w.Fail();
  if (!CheckLayerHoles(parent, w.layers)) return w.Fail();
  if (!w.layers->next) return SkinSingleLayer(document, &w);

  int32_t layerCount = 0, closed = 0;
  ContourGroup* last = nullptr;
  ContourGroup* beforeLast = nullptr;
  for (ContourGroup* g = w.layers; g; g = g->next) {
    ++layerCount;
    if (IsSplineClosed(g->entries[0].spline)) closed = 1;
    beforeLast = last;
    last = g;
  }
  const CapsSettings& caps = skinSettings.caps;
  const bool withCaps = closed && (caps.closeStart || caps.closeEnd || caps.roundStart || caps.roundEnd);
  if (withCaps) {
    // Copied before InsetForRounding receives the layers, so BuildCaps also gets the earlier
    // contours.
    w.firstCopy = CopyContourGroups(w.layers, 1);
    w.lastCopy = CopyContourGroups(last, 1);
    if (!w.firstCopy || !w.lastCopy) return w.Fail();
    InsetForRounding(w.layers, last, caps, 1);
  }

  // Counts in 64 bits; a stitch of n steps makes n triangles and n edges, an
  // open one also its closing edge.
  int64_t points = 0, edges = 0, triangles = 0;
  // These sums must match what the filling loops append, because the arrays are allocated from
  // them. Two layers of 4 and 6 points need 10 points, 20 edges and 10 triangles when closed, and
  // 10 points, 17 edges and 8 triangles when open.
  for (int32_t j = 0; j < w.layers->count; ++j) {
    const ContourGroup* previous = nullptr;
    for (const ContourGroup* g = w.layers; g; previous = g, g = g->next) {
      const int64_t c = g->entries[j].count;
      points += c;
      edges += closed ? c : (c > 0 ? c - 1 : 0);
      if (!previous) continue;
      const int64_t steps = previous->entries[j].count + c - (closed ? 0 : 2);
      if (steps <= 0) continue;
      triangles += steps;
      edges += closed ? steps : steps + 1;
    }
  }
  // Checked before the counts are narrowed to 32 bits.
  if (points > kMaxSweepCount || edges > kMaxSweepCount || triangles > kMaxSweepCount) return w.Fail();
  PolygonObject* body = CreateMeshWithUV(skinSettings.name, int32_t(points), int32_t(edges), int32_t(triangles), 0);
  if (!body) return w.Fail();
  w.body = body;
  auto* uvs = static_cast<UVTag*>(body->GetTag(TAG_UV));
  uvs->xCyclic = closed;
  auto* uv = static_cast<UVCoord*>(uvs->GetData());
  Vector* out = body->GetPoints();
  Edge* edge = body->GetEdges();
  Triangle* triangle = body->GetTriangles();
  int32_t base = 0;
  for (int32_t j = 0; j < w.layers->count; ++j) {
    const int32_t contourBase = base;
    int32_t g = 0;
    for (const ContourGroup* layer = w.layers; layer; layer = layer->next, ++g) {
      const ContourEntry& e = layer->entries[j];
      // The first layer gets v = 1 and the last 0; three layers give 1, 0.5 and 0. At least two
      // layers reach this point, so the divisor is not zero.
      const float v = 1.0f - float(g) / float(layerCount - 1);
      for (int32_t l = 0; l < e.count; ++l) {
        out[base + l] = e.points[l];
        uv[base + l] = UVCoord{e.fractions ? e.fractions[l] : 0.0f, v};
      }
      AddContourRingEdges(edge, &base, e.count, closed);
    }
    // Stitching starts after all layers of the contour are written, as StitchLayers measures
    // lengths on the mesh points. Neighbouring layers lie next to each other, so the second begins
    // at a0 + cA.
    int32_t a0 = contourBase;
    const ContourGroup* previous = nullptr;
    for (const ContourGroup* layer = w.layers; layer; previous = layer, layer = layer->next) {
      if (!previous) continue;
      const int32_t cA = previous->entries[j].count, cB = layer->entries[j].count;
      if (cA > 0 && cB > 0) StitchLayers(out, int32_t(points), a0, cA, a0 + cA, cB, closed, triangle, edge);
      a0 += cA;
    }
  }
  if (withCaps) {
    Vector ds, de;
    Matrix ms, me;
    // Both directions follow the layer order, hence the first is negated to face out of the body.
    ComputeLayerFrame(w.layers->entries[0], w.layers->next->entries[0], &ds, &ms, 1);
    ComputeLayerFrame(beforeLast->entries[0], last->entries[0], &de, &me, 0);
    Vector minusDs;
    Vector::Negated(minusDs, ds);
    int32_t ok = 1;
    BuildCaps(document, w.firstCopy, w.lastCopy, w.layers, last, caps, minusDs, de, ms, me, body, &ok);
    if (!ok) return w.Fail();
  }
  CenterObjectAxis(body);
  TransformObjectTree(body, Matrix(), 0);
  // The body is still held by w here, so a failure deletes it.
  if (!body->SetSmoothing(1, kSmoothingAngle)) return w.Fail();
  w.body = nullptr;
  w.Free();
  SetMouseCursor(MOUSE_ARROW);
  return InsertCreatedObject(document, body, 0);
}

}  // namespace vorlan
