/*
 * Turns the first child spline and a move vector into a two-row ribbon mesh, or into lines for the
 * view. Both ways apply the move in the spline's own axes, so mesh and lines agree. The mesh
 * samples a prepared profile at the subdivision, while the lines sample the spline directly.
 */
#include "objects/nurbs/extrude_object.h"

#include "geometry/spline/spline_curve.h"
#include "objects/nurbs/nurbs_mesh.h"
#include "objects/object_type_kit.h"
#include "platform/os/res_string.h"
#include "scene/documents/application.h"
#include "scene/files/data_stream.h"
#include "scene/view_draw.h"

namespace vorlan {

namespace {

constexpr int32_t kExtrudeTypeName = 6373;
constexpr int32_t kOutlineLinesPerPoint = 20;

Vector Sum(Vector a, const Vector& b) {
  a.Add(b);
  return a;
}

}  // namespace

void InitExtrudeData(ExtrudeData* data) {
  *data = ExtrudeData();
}

void ExtrudeObject::GetTypeName(char* buffer) {
  LoadResString(kExtrudeTypeName, buffer);
}

void ExtrudeObject::WriteData(DataStream* stream, RemapTable*) {
  WriteNurbsInfo(stream, data.nurbs);
  stream->WriteVector(data.extrusion.x, data.extrusion.y, data.extrusion.z);
}

int32_t ExtrudeObject::ReadData(DataStream* stream, int32_t level, RemapTable*) {
  if (level < 0) return 1;
  ReadNurbsInfo(stream, &data.nurbs);
  stream->ReadVector(&data.extrusion);
  return 1;
}

void ExtrudeObject::DrawIcon(DialogWindow* window, int32_t x, int32_t y) {
  DrawIconCell(window, x, y, 667, 0);
}

SceneObject* ExtrudeObject::MakePolygonObject(SceneObject*, int32_t subdivisions, DeformerList* deformers) {
  Profile profile;
  if (!PrepareProfile(subdivisions, &profile)) return nullptr;
  const int32_t n = profile.subdivisions;
  const int32_t closed = profile.curve.closed;
  // On a closed curve the sample at t = 1 repeats the one at 0: n = 5 keeps t = 0, 0.25, 0.5 and
  // 0.75, four points per row.
  const int32_t perRow = closed ? n - 1 : n;
  Vector* points = AllocGridPoints(perRow, 2, closed, 0);
  if (!points) return nullptr;

  Vector move;
  // As a direction the move takes on the spline's rotation and scale but not its position, which
  // the mapped points already contain.
  Vector::MulMatrixDirection(move, data.extrusion, profile.local);
  const float last = float(n - 1);
  for (int32_t i = 0; i < perRow; ++i) {
    points[i] = MapPoint(profile.local, CurvePos(profile.curve, float(i) / last));
    points[perRow + i] = Sum(points[i], move);
  }
  SceneObject* mesh = BuildNurbsMesh(points, perRow, 2, closed, 0, NURBS_UV_ARC | NURBS_UV_FIRST_ROW, nullptr,
                                     this, deformers);
  FreeGridPoints(&points);
  return mesh;
}

int32_t ExtrudeObject::DrawIsoparms(ViewDraw* view, const Matrix& m) {
  SceneObject* spline = GetSplineChild();
  Matrix local, world;
  spline->GetLocalMatrix(local);
  MatrixMul(world, m, local);
  SplineCurve curve;
  PrepareSplineCurve(spline, &curve);
  const Vector& e = data.extrusion;

  // The product is formed in 64 bits, as 20 times a large point count can pass the 32-bit range.
  // With no points the loop never runs, so nothing is divided by zero.
  const int64_t lines = kOutlineLinesPerPoint * int64_t(spline->GetPointCount());
  Vector previous;
  for (int64_t i = 0; lines > 0 && i <= lines; ++i) {
    const Vector p = MapPoint(world, Sum(CurvePos(curve, float(double(i) / double(lines))), e));
    if (i > 0) view->DrawLine(previous, p);
    previous = p;
  }
  const int32_t steps = data.nurbs.sub_iso;
  // A negative count draws no line and 0 draws the one at the start. The 64-bit k can pass the
  // largest 32-bit count, so the loop ends.
  for (int64_t k = 0; k <= steps; ++k) {
    const Vector a = CurvePos(curve, StepFraction(k, steps));
    view->DrawLine(MapPoint(world, a), MapPoint(world, Sum(a, e)));
  }
  return 1;
}

}  // namespace vorlan
