#include "objects/nurbs/sweep_object.h"

#include "geometry/spline/path_frames.h"
#include "geometry/spline/spline_curve.h"
#include "geometry/spline/spline_data.h"
#include "geometry/spline/spline_eval.h"
#include "objects/nurbs/nurbs_mesh.h"
#include "objects/object_type_kit.h"
#include "platform/math/box.h"
#include "platform/os/res_string.h"
#include "scene/documents/application.h"
#include "scene/view_draw.h"

namespace vorlan {

namespace {

constexpr int32_t kSweepTypeName = 6375;
constexpr int32_t kIsoparmContourPoints = 20;

bool IsSpline(SceneObject* object) {
  return object && object->GetType() == OBJECT_SPLINE;
}

Vector Unit(const Vector& v) {
  Vector out;
  return Vector::Normalized(out, v);
}

Vector Cross(const Vector& a, const Vector& b) {
  Vector out;
  return VectorCross(out, a, b);
}

// The children's draw objects and the matrices a sweep is built with.
struct SweepSetup {
  SceneObject* contour = nullptr;
  SceneObject* path = nullptr;
  SceneObject* rail = nullptr;  // null without a third spline child
  SplineCurve contourCurve;
  Matrix toWorld;    // Mg: sweep to world
  Matrix fromWorld;  // its inverse
  Matrix pathWorld;  // Wp
  Matrix railWorld;  // Wr
  Matrix shape;      // T: the contour's own scale and shear, without place and turn
};

// The contour's orthonormal frame from its world matrix: its offset, z along
// its z axis, y perpendicular to z and its x axis.
Matrix ContourFrame(const Matrix& wc) {
  const Vector z = Unit(wc.v3);
  const Vector y = Unit(Cross(z, wc.v1));
  return Matrix(wc.offset, Cross(y, z), y, z);
}

// A child's world matrix: Mg times its draw object's local matrix.
Matrix ChildWorld(const Matrix& toWorld, SceneObject* drawn) {
  Matrix local, out;
  drawn->GetLocalMatrix(local);
  return MatrixMul(out, toWorld, local);
}

bool HasCurve(SceneObject* spline) {
  return !spline || spline->GetDrawObject()->GetPointCount() >= 2;
}

// The contour and path (first and second child) must be splines; a third
// child counts as the rail only when it is one too. Each of them needs a curve
// of at least 2 points.
bool FindSweepChildren(const SceneObject* sweep, SceneObject** contour, SceneObject** path, SceneObject** rail) {
  SceneObject* first = sweep->GetDown();
  SceneObject* second = first ? first->GetNext() : nullptr;
  if (!IsSpline(first) || !IsSpline(second)) return false;
  SceneObject* third = second->GetNext();
  *contour = first;
  *path = second;
  *rail = IsSpline(third) ? third : nullptr;
  return HasCurve(first) && HasCurve(second) && HasCurve(*rail);
}

bool PrepareSweep(const SceneObject* sweep, SweepSetup* s) {
  SceneObject *contour, *path, *rail;
  if (!FindSweepChildren(sweep, &contour, &path, &rail)) return false;
  s->contour = contour->GetDrawObject();
  s->path = path->GetDrawObject();
  s->rail = rail ? rail->GetDrawObject() : nullptr;
  PrepareSplineCurve(s->contour, &s->contourCurve);
  sweep->GetGlobalMatrix(s->toWorld);
  // A sweep matrix that cannot be inverted inverts to the identity.
  MatrixInvert(s->fromWorld, s->toWorld);
  s->pathWorld = ChildWorld(s->toWorld, s->path);
  if (s->rail) s->railWorld = ChildWorld(s->toWorld, s->rail);
  const Matrix contourWorld = ChildWorld(s->toWorld, s->contour);
  Matrix frameInverse;
  MatrixInvert(frameInverse, ContourFrame(contourWorld));
  MatrixMul(s->shape, frameInverse, contourWorld);
  return true;
}

// The template row: count contour points at i / (count - 1) through T, and
// their smallest and largest x.
void ContourRow(const SweepSetup& s, int32_t count, float last, Vector* q, float* x0, float* x1) {
  Vector low, high;
  BoxInit(low, high);
  for (int32_t i = 0; i < count; ++i) {
    q[i] = MapPoint(s.shape, CurvePos(s.contourCurve, float(i) / last));
    BoxExtend(low, high, q[i].x, q[i].y, q[i].z);
  }
  *x0 = low.x;
  *x1 = high.x;
}

// The world frame at t: the rail's, or the path frame through the path's matrix.
Matrix WorldFrame(const SweepSetup& s, const PathFrames* frames, float t, float x0, float x1) {
  Matrix out;
  if (s.rail) return GetRailFrame(out, s.path, s.rail, t, x0, x1, s.pathWorld, s.railWorld);
  Matrix frame;
  GetPathFrame(frame, frames, t);
  return MatrixMul(out, s.pathWorld, frame);
}

}  // namespace

void InitSweepData(SweepData* data) {
  *data = SweepData();
}

void SweepObject::GetTypeName(char* buffer) {
  LoadResString(kSweepTypeName, buffer);
}

void SweepObject::DrawIcon(DialogWindow* window, int32_t x, int32_t y) {
  DrawIconCell(window, x, y, 713, 0);
}

bool SweepObject::HasShape() {
  SceneObject *contour, *path, *rail;
  return FindSweepChildren(this, &contour, &path, &rail);
}

SceneObject* SweepObject::MakePolygonObject(SceneObject*, int32_t subdivisions, DeformerList* deformers) {
  SweepSetup s;
  if (!PrepareSweep(this, &s)) return nullptr;
  const int32_t n = EffectiveSubdivision(data.nurbs, subdivisions);
  const int32_t closedAcross = s.contourCurve.closed;
  const int32_t closedAlong = IsSplineClosed(s.path);
  const int32_t perRow = closedAcross ? n - 1 : n;
  const int32_t rows = closedAlong ? n - 1 : n;
  Vector* points = AllocGridPoints(perRow, rows, closedAcross, closedAlong);
  if (!points) return nullptr;
  const float last = float(n - 1);
  float x0 = 0.0f, x1 = 0.0f;
  ContourRow(s, perRow, last, points, &x0, &x1);
  PathFrames* frames = s.rail ? nullptr : BuildPathFrames(s.path);
  if (!s.rail && !frames) {
    FreeGridPoints(&points);
    return nullptr;
  }
  // Row 0 holds the template until its own points replace it, so the rows are
  // made from the last down.
  for (int32_t j = rows - 1; j >= 0; --j) {
    Matrix frame;
    MatrixMul(frame, s.fromWorld, WorldFrame(s, frames, float(j) / last, x0, x1));
    Vector* row = points + int64_t(j) * perRow;
    for (int32_t i = 0; i < perRow; ++i) row[i] = MapPoint(frame, points[i]);
  }
  FreePathFrames(&frames);
  SceneObject* mesh = BuildNurbsMesh(points, perRow, rows, closedAcross, closedAlong,
                                     NURBS_UV_ARC | NURBS_UV_FIRST_ROW, s.path, this, deformers);
  FreeGridPoints(&points);
  return mesh;
}

int32_t SweepObject::DrawIsoparms(ViewDraw* view, const Matrix&) {
  SweepSetup s;
  if (!PrepareSweep(this, &s)) return 1;
  Vector q[kIsoparmContourPoints];
  float x0 = 0.0f, x1 = 0.0f;
  ContourRow(s, kIsoparmContourPoints, float(kIsoparmContourPoints - 1), q, &x0, &x1);
  PathFrames* frames = s.rail ? nullptr : BuildPathFrames(s.path);
  // A path too short for frames has nothing to show; the view goes on.
  if (!s.rail && !frames) return 1;
  const int64_t steps = data.nurbs.sub_iso;
  for (int64_t k = 0; k <= steps; ++k) {
    const Matrix frame = WorldFrame(s, frames, StepFraction(k, steps), x0, x1);
    for (int32_t i = 1; i < kIsoparmContourPoints; ++i) {
      view->DrawLine(MapPoint(frame, q[i - 1]), MapPoint(frame, q[i]));
    }
  }
  FreePathFrames(&frames);
  return 1;
}

}  // namespace vorlan
