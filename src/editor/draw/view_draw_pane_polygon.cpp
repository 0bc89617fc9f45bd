// Wireframes of polygon-type objects with their element selections, and their
// points by the point selection.
#include "editor/draw/view_draw_pane.h"

#include "platform/bitmaps/bitmap.h"
#include "platform/os/memory.h"
#include "scene/documents/document.h"
#include "scene/tags/element_sharing.h"
#include "scene/tags/point_selection_tag.h"
#include "scene/polygon_elements.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

constexpr int32_t kVisibilityTag = 54514;
// Number of elements handled between two polls for a user break: 100 while counting facing faces,
// 1000 while drawing.
constexpr int32_t kFaceBreakStep = 100;
constexpr int32_t kDrawBreakStep = 1000;

// These values are also used as a range: DrawPolygonObject treats every mode from kToolPoints to
// kToolMagnet, 5 to 9, as element editing.
enum : int32_t { kToolPoints = 5, kToolEdges = 6, kToolMagnet = 9 };

// An index outside the mesh names no point: such elements are skipped, so a
// damaged mesh can never read past the camera points.
bool InRange(int32_t i, int32_t n) {
  return i >= 0 && i < n;
}

// The z of (B - A) x (C - A); facing the viewer at 0 or below.
bool FacesViewer(const Vector& a, const Vector& b, const Vector& c) {
  // With y up, A(0,0), B(1,0), C(0,1) gives 1 and faces away; swapping B and C gives -1 and faces
  // the viewer. A face without area gives 0 and counts as facing.
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) <= 0.0f;
}

// The two overloads let the face templates treat triangles and quadrangles alike. The caller
// provides room for four indices and uses the returned count.
int32_t Corners(const Triangle& t, int32_t* out) {
  out[0] = t.a;
  out[1] = t.b;
  out[2] = t.c;
  return 3;
}

int32_t Corners(const Quadrangle& q, int32_t* out) {
  out[0] = q.a;
  out[1] = q.b;
  out[2] = q.c;
  out[3] = q.d;
  return 4;
}

bool AllInRange(const int32_t* c, int32_t k, int32_t n) {
  for (int32_t i = 0; i < k; ++i) {
    if (!InRange(c[i], n)) return false;
  }
  return true;
}

// Faces facing the viewer at each point; a break stops counting.
template <typename Face>
void CountFacing(ViewDrawPane* pane, const Face* faces, int32_t count, const Vector* p, int32_t n,
                 int32_t* counters) {
  for (int32_t i = 0; faces && i < count; ++i) {
    // This loop also polls at face 0, unlike the drawing loops. After a break the points not
    // reached keep a count of 0 and are treated as hidden.
    if (i % kFaceBreakStep == 0 && pane->TestBreak()) return;
    int32_t c[4];
    const int32_t k = Corners(faces[i], c);
    // The first three corners decide for a quadrangle too. The range test has to come first,
    // because FacesViewer reads the points through these indices.
    if (!AllInRange(c, k, n) || !FacesViewer(p[c[0]], p[c[1]], p[c[2]])) continue;
    for (int32_t j = 0; j < k; ++j) ++counters[c[j]];
  }
}

// The sides of the faces whose selection state matches, each from the higher
// point index to the lower.
template <typename Face>
void DrawFaces(ViewDrawPane* pane, const Face* faces, int32_t count, const IndexSelection& selection,
               int32_t selected, const Vector* p, int32_t n, const int32_t* counters, int32_t clipToView,
               int32_t clipNear) {
  SelectionCursor cursor;
  for (int32_t i = 0; faces && i < count; ++i) {
    if (i % kDrawBreakStep == 0 && i && pane->TestBreak()) return;
    // The cursor must advance exactly once per face to stay level with i, so this call comes
    // before the other reasons to skip a face.
    if ((selection.StepNext(cursor) ? 1 : 0) != selected) continue;
    int32_t c[4];
    const int32_t k = Corners(faces[i], c);
    bool drawn = AllInRange(c, k, n);
    // With hidden points removed, a face is drawn if each of its corners belongs to at least one
    // face turned to the viewer.
    for (int32_t j = 0; drawn && counters && j < k; ++j) drawn = counters[c[j]] != 0;
    if (!drawn) continue;
    for (int32_t j = 0; j < k; ++j) {
      const int32_t a = c[j], b = c[(j + 1) % k];
      // Neighbouring faces walk their common side in opposite directions. Ordering by index gives
      // both the same start and end, so the side covers the same pixels twice. Corners 2, 5, 3
      // give 5 to 2, 5 to 3 and 3 to 2.
      pane->DrawCameraLine(p[a > b ? a : b], p[a > b ? b : a], clipToView, clipNear);
    }
  }
}

}  // namespace

int32_t ViewDrawPane::DrawPolygonObject(SceneObject* object, const Vector* points, Material* material,
                                        const DisplayInfo*, int32_t hideBack, int32_t clipToView, int32_t clipNear,
                                        int32_t elementMode) {
  // The pane's own document has priority over the object's. With neither, the tool mode is 0 and
  // the object is drawn in its normal colour.
  Document* doc = document ? document : object->GetDocument();
  const int32_t toolMode = doc ? doc->GetToolMode() : 0;
  const int32_t active = (object->GetFlags() & NODE_ACTIVE_OBJECT) ? 1 : 0;
  auto* tag = static_cast<PointSelectionTag*>(object->GetTag(TAG_POINT_SELECTION));
  // Selection colours need the active object, a selection tag and a tool other than points or
  // magnet. In those two modes the edges get the plain deselected colour further down.
  const bool elementDisplay =
      elementMode && active && toolMode != kToolPoints && toolMode != kToolMagnet && tag != nullptr;
  Vector colour;
  GetObjectColor(colour, object, material);

  // Without points the count is 0, so every index fails the range test and the null pointer is
  // never read.
  const int32_t n = points ? object->GetPointCount() : 0;
  const Triangle* triangles = ReadTriangles(object);
  const Quadrangle* quadrangles = ReadQuadrangles(object);
  const int32_t triangleCount = object->GetTriangleCount();
  const int32_t quadCount = object->GetQuadrangleCount();
  int32_t* counters = nullptr;
  if (hideBack && n > 0) {
    // CountFacing increments these counters without clearing them, so the array has to arrive
    // zeroed. A failed allocation returns 0 before BeginPrimitive, leaving no primitive open.
    counters = static_cast<int32_t*>(MemAllocArray(n, int32_t(sizeof(int32_t)), kVisibilityTag));
    if (!counters) return 0;
    // Both face lists add to the same counters, so a point is visible if either a triangle or a
    // quadrangle at it faces the viewer.
    CountFacing(this, triangles, triangleCount, points, n, counters);
    CountFacing(this, quadrangles, quadCount, points, n, counters);
  }
  auto visible = [&](int32_t i) { return InRange(i, n) && (!counters || counters[i]); };

  const Edge* edges = ReadEdges(object);
  const int32_t edgeCount = object->GetEdgeCount();
  port->BeginPrimitive(1);
  if (elementDisplay && toolMode == kToolEdges) {
    SelectionCursor cursor;
    for (int32_t i = 0; edges && i < edgeCount; ++i) {
      if (i % kDrawBreakStep == 0 && i && TestBreak()) break;
      // The cursor is stepped even for an edge that turns out to be hidden; otherwise the
      // selection state of the following edges would shift.
      SetElementColor(tag->selections.edges.StepNext(cursor) ? COLOR_SELECTED : COLOR_DESELECTED);
      if (visible(edges[i].a) && visible(edges[i].b)) {
        DrawCameraLine(points[edges[i].a], points[edges[i].b], clipToView, clipNear);
      }
    }
  } else if (elementDisplay) {
    // Deselected faces go first and selected ones second, so a side shared by both ends up in the
    // selected colour.
    for (int32_t selected = 0; selected < 2; ++selected) {
      SetElementColor(selected ? COLOR_SELECTED : COLOR_DESELECTED);
      DrawFaces(this, triangles, triangleCount, tag->selections.triangles, selected, points, n, counters,
                clipToView, clipNear);
      DrawFaces(this, quadrangles, quadCount, tag->selections.quadrangles, selected, points, n, counters,
                clipToView, clipNear);
    }
  } else {
    if (active && toolMode >= kToolPoints && toolMode <= kToolMagnet) {
      SetElementColor(COLOR_DESELECTED);
    } else {
      SetColor(colour);
    }
    for (int32_t i = 0; edges && i < edgeCount; ++i) {
      if (i % kDrawBreakStep == 0 && i && TestBreak()) break;
      if (visible(edges[i].a) && visible(edges[i].b)) {
        DrawCameraLine(points[edges[i].a], points[edges[i].b], clipToView, clipNear);
      }
    }
  }
  // A break leaves the drawing loops but not the method, so the primitive is closed and the
  // counters are freed in that case too. The result is still 1.
  port->EndPrimitive();
  MemFree(counters);
  return 1;
}

int32_t ViewDrawPane::DrawObjectPoints(SceneObject* object, const Vector* points, Material*) {
  auto* tag = static_cast<PointSelectionTag*>(object->GetTag(TAG_POINT_SELECTION));
  // The return value of 0 tells the caller that nothing was drawn because the object has no point
  // selection.
  if (!tag) return 0;
  const int32_t n = points ? object->GetPointCount() : 0;
  port->BeginPrimitive(1);
  // Selected points are drawn in the second pass and so lie over unselected ones at the same
  // place. The cursor is created anew in each pass because the walk starts again at point 0.
  for (int32_t selected = 0; selected < 2; ++selected) {
    SetElementColor(selected ? COLOR_SELECTED_POINTS : COLOR_UNSELECTED_POINTS);
    SelectionCursor cursor;
    for (int32_t i = 0; i < n; ++i) {
      if (i % kDrawBreakStep == 0 && i && TestBreak()) break;
      if ((tag->selections.points.StepNext(cursor) ? 1 : 0) != selected) continue;
      Vector s;
      CameraToScreen(&s, points[i].x, points[i].y, points[i].z, 1);
      DrawScreenMarker(s.x, s.y, s.z);
    }
  }
  port->EndPrimitive();
  return 1;
}

}  // namespace vorlan
