/*
 * Sets up the spline profile and does the drawing that the NURBS generators share. Draw chooses
 * between isoparm lines and a temporary polygon form, which it gets from MakePolygonObject, passes
 * to DrawPolygonForm and deletes again. DrawPolygonForm transforms the points once into a scratch
 * array that its drawing calls read. An answer of 1 lets the redraw go on, even with nothing
 * drawn.
 */
#include "objects/nurbs/nurbs_generator.h"

#include "geometry/spline/spline_data.h"
#include "objects/object_type_kit.h"
#include "platform/os/memory.h"
#include "scene/display_info.h"
#include "scene/documents/document.h"
#include "scene/view_draw.h"

namespace vorlan {

namespace {

constexpr int32_t kCameraPointsTag = 5122;

}  // namespace

void NurbsGenerator::GetInfo(ObjectInfo* info) {
  *info = ObjectInfo{};
  info->worksThroughHierarchy = 1;
}

SceneObject* NurbsGenerator::GetSplineChild() const {
  SceneObject* child = GetDown();
  return child && child->GetType() == OBJECT_SPLINE ? child : nullptr;
}

bool NurbsGenerator::PrepareProfile(int32_t subdivisions, Profile* out) {
  SceneObject* child = GetSplineChild();
  if (!child) return false;
  out->spline = child->GetDrawObject();
  PrepareSplineCurve(out->spline, &out->curve);
  out->spline->GetLocalMatrix(out->local);
  out->subdivisions = EffectiveSubdivision(GetNurbsInfo(), subdivisions);
  return true;
}

int32_t NurbsGenerator::Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
                             Material* material, DeformerList* deformers) {
  // Nothing to draw is no failure: a 0 would stop the view's later objects.
  Document* document = GetDocument();
  if (!document || !HasShape()) return 1;
  // The colour and the form follow the object passed in; the shape test, the record and the active
  // flag are this generator's own.
  SceneObject* drawn = object ? object : this;
  view->SetColor(view->GetObjectColor(drawn, material));
  const NURBSInfo& info = GetNurbsInfo();
  if (info.show_iso) return DrawIsoparms(view, m);
  SceneObject* form = MakePolygonObject(drawn, info.sub_shad, deformers);
  if (!form) return 1;
  const int32_t elements = IsElementToolMode(document->GetToolMode()) ? 1 : 0;
  const int32_t active = (GetFlags() & NODE_ACTIVE_OBJECT) ? 1 : 0;
  // Over shading, elements show on the active generator alone; a wireframe gets the element mode
  // either way.
  const int32_t ok = DrawPolygonForm(view, form, display, m, material, document->GetDisplayInfo()->backface_culling,
                                     elements, elements && active);
  // The form belongs to this call, so it goes whether or not drawing succeeded.
  form->Delete(1);
  return ok;
}

int32_t DrawPolygonForm(ViewDraw* view, SceneObject* form, const DisplayInfo* display, const Matrix& m,
                        Material* material, int32_t hideBack, int32_t elementMode, int32_t elementsOverShading) {
  Vector centre, halfSize;
  form->GetBoxCenter(centre);
  form->GetBoxSize(halfSize);
  const int32_t count = form->GetPointCount();
  int32_t clipToView = 0, clipNear = 0;
  // The box test comes before the allocation, so a form out of view costs no scratch array. It
  // also sets the two clip flags that the drawing calls need.
  if (count <= 0 || !form->GetPoints() || !view->IsBoxVisible(centre, halfSize, m, &clipToView, &clipNear)) {
    return 1;
  }
  auto* camera = static_cast<Vector*>(MemAllocArray(count, int32_t(sizeof(Vector)), kCameraPointsTag));
  if (!camera) return 0;
  view->PointsToCamera(m, form->GetPoints(), camera, count);
  const int32_t mode = display ? display->display : DISPLAY_WIREFRAME;
  int32_t ok = 1;
  if (mode == DISPLAY_GOURAUD || mode == DISPLAY_FLAT) {
    ok = view->DrawShadedPolygonObject(form, camera, material, mode == DISPLAY_GOURAUD ? 1 : 0, hideBack,
                                       clipToView, clipNear);
    // The elements go on top, so they must follow the shading, and they are left out once it has
    // failed.
    if (ok && elementsOverShading) {
      ok = view->DrawPolygonObject(form, camera, material, display, hideBack, clipToView, clipNear, 1);
    }
  } else {
    ok = view->DrawPolygonObject(form, camera, material, display, hideBack, clipToView, clipNear, elementMode);
  }
  // Reached after success and failure alike, as no branch above returns while the array is held.
  MemFreePtr(&camera);
  return ok;
}

}  // namespace vorlan
