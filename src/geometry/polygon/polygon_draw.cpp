// Drawing and hit testing of polygon objects in an editor pane.
#include <algorithm>

#include "geometry/object_box.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/math/matrix.h"
#include "platform/os/memory.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/tags/element_sharing.h"
#include "scene/tags/tag.h"
#include "scene/view_draw.h"

namespace vorlan {

namespace {

constexpr int32_t kCameraPointsTag = 54502;
// Turns the sum of three corners into their average.
constexpr float kOneThird = 0.33333334f;

bool IsElementMode(int32_t toolMode) {
  return toolMode >= 5 && toolMode <= 9;
}

// A point marker at the face centre and a line one object unit along its normal,
// both mapped to the world.
void DrawNormal(ViewDraw* view, const Matrix& m, const Vector& centre, const Vector& side1, const Vector& side2) {
  Vector normal, unit, tip, worldCentre, worldTip;
  VectorCross(normal, side1, side2);
  Vector::Normalized(unit, normal);
  // The tip is formed in object space, so m scales the line too: under a scale of 2 it is two
  // world units long.
  VectorAdd(tip, centre, unit);
  MatrixMulVector(worldCentre, m, centre);
  MatrixMulVector(worldTip, m, tip);
  view->DrawPoint(worldCentre);
  view->DrawLine(worldCentre, worldTip);
}

// Needs an object with points; Draw checks this before it calls DrawMesh.
void DrawNormals(ViewDraw* view, SceneObject* object, const Matrix& m) {
  Vector colour;
  view->GetNormalColor(colour);
  view->SetColor(colour.x, colour.y, colour.z);
  const Vector* p = ReadPoints(object);
  const int32_t n = object->GetPointCount();
  const Triangle* triangles = ReadTriangles(object);
  for (int32_t i = 0; triangles && i < object->GetTriangleCount(); ++i) {
    const Triangle& t = triangles[i];
    // A face with an index outside the point array is skipped, since reading its corners would run
    // past the array.
    if (!ElementInRange(t, n)) continue;
    Vector centre, side1, side2;
    VectorAdd(centre, p[t.a], p[t.b]);
    centre.Add(p[t.c]);
    centre.Scale(kOneThird);
    DrawNormal(view, m, centre, VectorSub(side1, p[t.b], p[t.a]), VectorSub(side2, p[t.c], p[t.a]));
  }
  const Quadrangle* quadrangles = ReadQuadrangles(object);
  for (int32_t i = 0; quadrangles && i < object->GetQuadrangleCount(); ++i) {
    const Quadrangle& q = quadrangles[i];
    if (!ElementInRange(q, n)) continue;
    Vector centre, side1, side2;
    VectorAdd(centre, p[q.a], p[q.b]);
    centre.Add(p[q.c]);
    centre.Add(p[q.d]);
    centre.Scale(0.25f);
    // The normal comes from corners a, b and c alone. In a quadrangle that is not flat, d moves
    // the centre but not the direction.
    DrawNormal(view, m, centre, VectorSub(side1, p[q.b], p[q.a]), VectorSub(side2, p[q.c], p[q.a]));
  }
}

// Faces, points and normals of an object that has points; 0 aborts.
int32_t DrawMesh(ViewDraw* view, SceneObject* owner, SceneObject* drawn, const DisplayInfo* display,
                 const Matrix& m, Material* material, int32_t clipToView, int32_t clipNear) {
  // The document and the active flag come from owner, because drawn may be a temporary copy made
  // for this one drawing.
  Document* document = owner->GetDocument();
  const DisplayInfo* options = document->GetDisplayInfo();
  const int32_t count = drawn->GetPointCount();
  // One camera position for each point, computed once and shared by the passes below.
  auto* camera = static_cast<Vector*>(MemAllocArray(count, int32_t(sizeof(Vector)), kCameraPointsTag));
  if (!camera) return 0;
  view->PointsToCamera(m, ReadPoints(drawn), camera, count);

  const int32_t mode = display ? display->display : DISPLAY_WIREFRAME;
  const int32_t elementMode = IsElementMode(document->GetToolMode()) ? 1 : 0;
  const int32_t active = (owner->GetFlags() & NODE_ACTIVE_OBJECT) ? 1 : 0;
  const int32_t hideBack = options->backface_culling;
  int32_t ok = 1;
  if (mode == DISPLAY_GOURAUD || mode == DISPLAY_FLAT) {
    ok = view->DrawShadedPolygonObject(drawn, camera, material, mode == DISPLAY_GOURAUD ? 1 : 0, hideBack,
                                       clipToView, clipNear);
    // Shaded modes need a second pass to show the elements of the active object. The other modes
    // pass elementMode to their single call instead.
    if (ok && elementMode && active) {
      ok = view->DrawPolygonObject(drawn, camera, material, display, hideBack, clipToView, clipNear, 1);
    }
  } else {
    ok = view->DrawPolygonObject(drawn, camera, material, display, hideBack, clipToView, clipNear, elementMode);
  }
  if (ok && elementMode && drawn->GetTag(TAG_POINT_SELECTION)) ok = view->DrawObjectPoints(drawn, camera, material);
  if (ok && options->show_normals && active) DrawNormals(view, drawn, m);
  // After the allocation there is no early return: a failed pass only clears ok, so the array is
  // freed in that case too.
  MemFree(camera);
  return ok;
}

// Window position of an object point.
Vector Project(ViewDraw* view, const Matrix& m, const Vector& p) {
  // Two steps: m takes the point from object to world space, then the view takes it to the window.
  Vector world, screen;
  MatrixMulVector(world, m, p);
  view->WorldToScreen(&screen, world.x, world.y, world.z);
  return screen;
}

// Inside or on the border of the projected triangle, either winding; never for
// a triangle of area 0.
bool InsideTriangle(const Vector& p0, const Vector& p1, const Vector& p2, double x, double y) {
  const double e1x = double(p1.x) - p0.x, e1y = double(p1.y) - p0.y;
  const double e2x = double(p2.x) - p0.x, e2y = double(p2.y) - p0.y;
  const double px = x - p0.x, py = y - p0.y;
  // Twice the signed area; its sign tells the winding. r and s are the weights of p1 and p2
  // multiplied by it, which avoids a division. For (0,0), (4,0), (0,4) the area value is 16: point
  // (1,1) gives r = s = 4 and 8 <= 16, inside; (3,3) gives 12 and 12, and 24 is outside.
  const double area = e1x * e2y - e1y * e2x;
  const double r = e2y * px - e2x * py;
  const double s = e1x * py - e1y * px;
  if (area > 0.0) return r >= 0.0 && s >= 0.0 && r + s <= area;
  // The opposite winding turns all signs round, so each comparison is reversed.
  if (area < 0.0) return r <= 0.0 && s <= 0.0 && r + s >= area;
  return false;
}

}  // namespace

int32_t PolygonObject::Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
                            Material* material, DeformerList* deformers) {
  // DrawMesh reads the display options from the document, so without one drawing stops here.
  if (!GetDocument()) return 0;
  SceneObject* drawn = object ? object : this;
  // The copy, if one is made, belongs to this call and is deleted below. Without a copy the source
  // object itself is drawn.
  SceneObject* copy = MakePolygonObject(drawn, 0, deformers);
  if (copy) drawn = copy;
  int32_t ok = 1;
  Vector centre, halfSize;
  // Taken from the object actually drawn, so a copy is tested for visibility with its own box.
  drawn->GetBoxCenter(centre);
  drawn->GetBoxSize(halfSize);
  int32_t clipToView = 0, clipNear = 0;
  // An object outside the view is no failure: ok stays 1.
  if (view->IsBoxVisible(centre, halfSize, m, &clipToView, &clipNear)) {
    if (ReadPoints(drawn) && drawn->GetPointCount() > 0) {
      ok = DrawMesh(view, this, drawn, display, m, material, clipToView, clipNear);
    } else {
      Vector colour;
      view->GetObjectColor(colour, drawn, material);
      view->SetColor(colour.x, colour.y, colour.z);
      // An object without points still shows a marker at its origin.
      view->DrawPoint(m.offset);
    }
  }
  if (copy) copy->Delete(1);
  return ok;
}

int32_t PolygonObject::HitTest(int32_t x, int32_t y, const Matrix& m, ViewDraw* view) {
  // The box test is cheap and spares projecting every face when the position is clearly off the
  // object.
  if (!HitsProjectedBox(this, x, y, m, view)) return 0;

  const Vector* p = ReadPoints(this);
  // Without a point array the count is 0, so no face counts as in range and p is never read.
  const int32_t n = p ? GetPointCount() : 0;
  const Triangle* triangles = ReadTriangles(this);
  for (int32_t i = 0; triangles && i < GetTriangleCount(); ++i) {
    const Triangle& t = triangles[i];
    if (!ElementInRange(t, n)) continue;
    if (InsideTriangle(Project(view, m, p[t.a]), Project(view, m, p[t.b]), Project(view, m, p[t.c]), x, y)) {
      return 1;
    }
  }
  const Quadrangle* quadrangles = ReadQuadrangles(this);
  for (int32_t i = 0; quadrangles && i < GetQuadrangleCount(); ++i) {
    const Quadrangle& q = quadrangles[i];
    if (!ElementInRange(q, n)) continue;
    const Vector a = Project(view, m, p[q.a]), c = Project(view, m, p[q.c]);
    // The quadrangle is split along a-c into a, b, c and c, d, a. Both halves include their
    // border, so a position on the diagonal is a hit, and a and c are projected only once.
    if (InsideTriangle(a, Project(view, m, p[q.b]), c, x, y) || InsideTriangle(c, Project(view, m, p[q.d]), a, x, y)) {
      return 1;
    }
  }
  return 0;
}

}  // namespace vorlan
