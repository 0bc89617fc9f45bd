/*
 * Skins a surface across the spline children of a loft, as a polygon mesh or as curves drawn to a
 * view. Both ways work one curve parameter at a time: GetSectionPoints takes one point from each
 * section into a scratch array, and InterpolateSections then runs a smooth curve through that
 * array from first section to last. CountSectionSplines gives the size of the array, so the child
 * list must not change between counting and sampling. CountUsableSections adds the stricter test
 * that decides whether a mesh can be made.
 */
#include "objects/nurbs/loft_object.h"

#include "geometry/spline/spline_curve.h"
#include "geometry/spline/spline_data.h"
#include "objects/nurbs/nurbs_mesh.h"
#include "objects/object_type_kit.h"
#include "platform/os/memory.h"
#include "platform/os/res_string.h"
#include "scene/documents/application.h"
#include "scene/view_draw.h"

namespace vorlan {

namespace {

constexpr int32_t kLoftTypeName = 6348;
constexpr int32_t kSectionsTag = 5108;
constexpr int32_t kLinesPerInterval = 20;

bool IsSection(const SceneObject* child) {
  return const_cast<SceneObject*>(child)->GetType() == OBJECT_SPLINE;
}

// a * pa + b * pb + c * pc + d * pd, in single precision.
Vector Combine(float a, const Vector& pa, float b, const Vector& pb, float c, const Vector& pc, float d,
               const Vector& pd) {
  return Vector(a * pa.x + b * pb.x + c * pc.x + d * pd.x, a * pa.y + b * pb.y + c * pc.y + d * pd.y,
                a * pa.z + b * pb.z + c * pc.z + d * pd.z);
}

// The number of sections when there are at least two and each has a curve of
// at least 2 points, else 0.
int32_t CountUsableSections(SceneObject* loft, int32_t* allClosed) {
  const int32_t count = CountSectionSplines(loft, allClosed);
  if (count < 2) return 0;
  // One section that is too short rejects the whole loft rather than being skipped. The points are
  // counted on the draw object, which is also what GetSectionPoints samples.
  for (SceneObject* child = loft->GetDown(); child; child = child->GetNext()) {
    if (IsSection(child) && child->GetDrawObject()->GetPointCount() < 2) return 0;
  }
  return count;
}

// The section points of one curve parameter in a block of their own; null when
// it cannot be made.
Vector* AllocSections(int32_t count) {
  return static_cast<Vector*>(MemAllocArray(count, int32_t(sizeof(Vector)), kSectionsTag));
}

}  // namespace

void InitLoftData(LoftData* data) {
  *data = LoftData();
}

int32_t CountSectionSplines(SceneObject* loft, int32_t* allClosed) {
  int32_t count = 0, closed = 1;
  for (SceneObject* child = loft ? loft->GetDown() : nullptr; child; child = child->GetNext()) {
    if (!IsSection(child)) continue;
    ++count;
    // The flag as set, even on a spline of 2 points.
    const auto* data = static_cast<const SplineData*>(child->GetData());
    // A spline without data counts as open, and a single open section makes the whole loft open
    // across.
    if (!data || !data->closed) closed = 0;
  }
  // closed starts at 1, so a loft without sections needs the explicit 0.
  if (allClosed) *allClosed = count > 0 ? closed : 0;
  return count;
}

void GetSectionPoints(float t, SceneObject* loft, Vector* out) {
  int32_t k = 0;
  for (SceneObject* child = loft ? loft->GetDown() : nullptr; child; child = child->GetNext()) {
    if (!IsSection(child)) continue;
    SceneObject* drawn = child->GetDrawObject();
    SplineCurve curve;
    PrepareSplineCurve(drawn, &curve);
    Matrix local;
    drawn->GetLocalMatrix(local);
    // k moves on only for splines, so out is filled without gaps and needs room for as many points
    // as CountSectionSplines reports.
    out[k++] = MapPoint(local, CurvePos(curve, t));
  }
}

Vector InterpolateSections(const Vector* q, int32_t count, float x) {
  if (count <= 0) return Vector();
  // The whole part of a picks the section and the fraction f the place after it. With 3 sections,
  // x = 0.75 gives a = 1.5, so i = 1 and f = 0.5.
  const float a = float(count - 1) * x;
  int32_t i = a > 0.0f ? int32_t(a) : 0;
  // At x = 1, i is the last section and f is 0, so p1 gets weight 1 and the others 0: the curve
  // ends exactly on that section.
  if (i > count - 1) i = count - 1;
  const float f = a - float(i);
  const Vector& p1 = q[i];
  const Vector& p0 = i >= 1 ? q[i - 1] : p1;
  const Vector& p2 = i + 1 < count ? q[i + 1] : p1;
  const Vector& p3 = i + 2 < count ? q[i + 2] : p1;
  const float f2 = f * f, f3 = f2 * f;
  const float h01 = 3.0f * f2 - 2.0f * f3;
  const float h00 = 1.0f - h01;
  const float h10 = 0.5f * (f3 - 2.0f * f2 + f);
  const float h11 = 0.5f * (f3 - f2);
  // h00 P1 + h01 P2 + h10 (P2 - P0) + h11 (P3 - P1), halves folded into h10, h11.
  return Combine(h00 - h11, p1, h01 + h10, p2, -h10, p0, h11, p3);
}

void LoftObject::GetTypeName(char* buffer) {
  LoadResString(kLoftTypeName, buffer);
}

void LoftObject::DrawIcon(DialogWindow* window, int32_t x, int32_t y) {
  DrawIconCell(window, x, y, 437, 0);
}

bool LoftObject::HasShape() {
  return CountUsableSections(this, nullptr) > 0;
}

SceneObject* LoftObject::MakePolygonObject(SceneObject*, int32_t subdivisions, DeformerList* deformers) {
  int32_t closed = 0;
  const int32_t sections = CountUsableSections(this, &closed);
  if (sections == 0) return nullptr;
  const int32_t n = EffectiveSubdivision(data.nurbs, subdivisions);
  const int32_t perRow = closed ? n - 1 : n;
  Vector* points = AllocGridPoints(perRow, n, closed, 0);
  Vector* section = points ? AllocSections(sections) : nullptr;
  // One test covers both allocations, since section stays null when points is null.
  if (!section) {
    FreeGridPoints(&points);
    return nullptr;
  }
  const float last = float(n - 1);
  // The grid is filled column by column, so the splines are sampled only once per curve parameter,
  // not once per grid point.
  for (int32_t i = 0; i < perRow; ++i) {
    GetSectionPoints(float(i) / last, this, section);
    for (int32_t j = 0; j < n; ++j) {
      // The index is widened to 64 bits before multiplying, so a large grid cannot overflow it.
      points[int64_t(j) * perRow + i] = InterpolateSections(section, sections, float(j) / last);
    }
  }
  MemFreePtr(&section);
  // The rows differ in length: u is measured on each.
  SceneObject* mesh = BuildNurbsMesh(points, perRow, n, closed, 0, NURBS_UV_ARC, nullptr, this, deformers);
  FreeGridPoints(&points);
  return mesh;
}

int32_t LoftObject::DrawIsoparms(ViewDraw* view, const Matrix& m) {
  // Uses the plain count, without the two-section and point-count tests that the mesh needs.
  const int32_t sections = CountSectionSplines(this, nullptr);
  Vector* section = AllocSections(sections);
  if (!section) return 0;
  const int64_t steps = data.nurbs.sub_iso;
  // The line count is for the whole length of a curve, whatever the number of sections: a sub_iso
  // of 5 gives 6 curves of 100 lines.
  const int64_t lines = kLinesPerInterval * steps;
  for (int64_t k = 0; k <= steps; ++k) {
    GetSectionPoints(StepFraction(k, steps), this, section);
    Vector previous;
    for (int64_t j = 0; j <= lines; ++j) {
      const Vector p = MapPoint(m, InterpolateSections(section, sections, StepFraction(j, lines)));
      if (j > 0) view->DrawLine(previous, p);
      previous = p;
    }
  }
  MemFreePtr(&section);
  return 1;
}

}  // namespace vorlan
