// Bezier NURBS in the views: the isoparm curves or the polygon form and the
// control grid.
#include "objects/nurbs/bezier_object.h"
#include "objects/object_type_kit.h"
#include "platform/os/memory.h"
#include "scene/display_info.h"
#include "scene/settings/display_settings.h"
#include "scene/documents/document.h"
#include "scene/tags/tag.h"
#include "scene/view_draw.h"

namespace vorlan {

namespace {

constexpr int32_t kScratchTag = 5122;
// The callers take one off the product, since a curve of count lines passes through count + 1
// points: 4 control points give 39 lines through 40 points.
constexpr int64_t kLinesPerControlPoint = 10;

// The polyline through count + 1 surface points, the parameter running along
// u (alongU) or v with the other one fixed.
void DrawSurfaceCurve(ViewDraw* view, const Matrix& m, const BezierInfo& info, const Vector* control,
                      bool alongU, float fixed, int64_t count) {
  Vector previous;
  // Runs to count inclusive, and the first point only starts the polyline, so count lines are
  // drawn.
  for (int64_t j = 0; j <= count; ++j) {
    const float t = StepFraction(j, count);
    Vector p;
    EvaluateBezierSurface(p, alongU ? t : fixed, alongU ? fixed : t, info.n, info.m, info.closed_n ? 1 : 0,
                          info.closed_m ? 1 : 0, control);
    p = MapPoint(m, p);
    if (j > 0) view->DrawLine(previous, p);
    previous = p;
  }
}

}  // namespace

void BezierObject::DrawIsoparmCurves(ViewDraw* view, const Vector* control, const Matrix& m) {
  // Both loops include step 0 and the last one, so 10 steps give 11 curves in each direction, with
  // the borders among them.
  const int64_t steps = data.nurbs.sub_iso;
  // 10m points on each curve of constant v, 10n on each of constant u.
  for (int64_t k = 0; k <= steps; ++k) {
    DrawSurfaceCurve(view, m, data, control, true, StepFraction(k, steps), kLinesPerControlPoint * data.m - 1);
  }
  for (int64_t k = 0; k <= steps; ++k) {
    DrawSurfaceCurve(view, m, data, control, false, StepFraction(k, steps), kLinesPerControlPoint * data.n - 1);
  }
}

// Too few control points leave the view empty but still answer 1.
int32_t BezierObject::DrawIsoparms(ViewDraw* view, const Matrix& m) {
  if (const Vector* control = BezierControlPoints(this, data)) DrawIsoparmCurves(view, control, m);
  return 1;
}

int32_t BezierObject::Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
                           Material* material, DeformerList* deformers) {
  // Nothing to draw is no failure: a 0 would stop the view's later objects.
  Document* document = GetDocument();
  // The points may come from another object passed in, while the counts and flags are read from
  // this one's data. BezierControlPoints checks that the two fit together before anything indexes
  // the points.
  SceneObject* drawn = object ? object : this;
  const Vector* control = BezierControlPoints(drawn, data);
  if (!document || !control) return 1;
  view->SetColor(view->GetObjectColor(drawn, material));
  // The curves are evaluated straight from the control points, so no polygon form is built and the
  // deformers have no effect on them.
  if (data.nurbs.show_iso) {
    DrawIsoparmCurves(view, control, m);
  } else {
    // The form is a temporary owned by this call, so each way out below has to delete it.
    SceneObject* form = MakePolygonObject(drawn, data.nurbs.sub_shad, deformers);
    if (!form) return 1;
    Vector centre, halfSize;
    form->GetBoxCenter(centre);
    form->GetBoxSize(halfSize);
    int32_t crossesBorder = 0, crossesCamera = 0;
    // An empty form or one outside the view ends the drawing here, so the control grid is left out
    // as well. The two crossing flags are filled by the call but not used.
    if (form->GetPointCount() <= 0 || !view->IsBoxVisible(centre, halfSize, m, &crossesBorder, &crossesCamera)) {
      form->Delete(1);
      return 1;
    }
    // The control grid stands in for the wireframe over the shading.
    const int32_t elements = IsElementToolMode(document->GetToolMode()) ? 1 : 0;
    const int32_t ok = DrawPolygonForm(view, form, display, m, material,
                                       document->GetDisplayInfo()->backface_culling, elements, 0);
    form->Delete(1);
    // A failed drawing is passed on as 0, unlike the cases with nothing to draw.
    if (!ok) return 0;
  }
  return DrawControlGrid(view, drawn, control, m, material);
}

int32_t BezierObject::DrawControlGrid(ViewDraw* view, SceneObject* drawn, const Vector* control, const Matrix& m,
                                      Material* material) {
  Document* document = GetDocument();
  // The grid appears only in an element tool mode, for the active object, and when it has a point
  // selection tag. The document is used unchecked, so the caller must have made sure that there is
  // one, as Draw does.
  if (!IsElementToolMode(document->GetToolMode()) || drawn != document->GetActiveObject() ||
      !drawn->GetTag(TAG_POINT_SELECTION)) {
    return 1;
  }
  view->SetColor(DisplayColour(COLOR_DESELECTED));
  const int32_t n = data.n, rows = data.m;
  // Points lie row by row, n to a row: with n = 4, row 2 and column 1 is index 9. The index is
  // computed in 64 bits so that large grids don't overflow it.
  auto at = [&](int32_t r, int32_t c) { return MapPoint(m, control[int64_t(r) * n + c]); };
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c + 1 < n; ++c) view->DrawLine(at(r, c), at(r, c + 1));
    // A closed direction needs one more line from the last point back to the first.
    if (data.closed_n) view->DrawLine(at(r, n - 1), at(r, 0));
  }
  for (int32_t c = 0; c < n; ++c) {
    for (int32_t r = 0; r + 1 < rows; ++r) view->DrawLine(at(r, c), at(r + 1, c));
    if (data.closed_m) view->DrawLine(at(rows - 1, c), at(0, c));
  }
  // Taken from the object and not from n * m, because it may hold more points than the grid uses.
  const int32_t count = drawn->GetPointCount();
  auto* camera = static_cast<Vector*>(MemAllocArray(count, int32_t(sizeof(Vector)), kScratchTag));
  if (!camera) return 0;
  view->PointsToCamera(m, control, camera, count);
  // The result is kept so that the scratch array is freed whether or not the points could be
  // drawn.
  const int32_t ok = view->DrawObjectPoints(drawn, camera, material);
  MemFreePtr(&camera);
  return ok ? 1 : 0;
}

}  // namespace vorlan
