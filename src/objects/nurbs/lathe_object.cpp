/*
 * Turns a child spline about the y axis, either into a polygon mesh or into arcs drawn straight to
 * a view, and stores the generator's settings in a stream. For the mesh, the sampled profile
 * becomes row 0 of a point grid, the other rows are rotations of it, and BuildNurbsMesh makes the
 * object from the grid. The arcs take their own path: DrawIsoparms samples the spline and
 * DrawLatheArc steps each point round. Both read the angle, in radians, from the object's data.
 */
#include "objects/nurbs/lathe_object.h"

#include <cmath>

#include "geometry/spline/spline_curve.h"
#include "objects/nurbs/nurbs_mesh.h"
#include "objects/object_type_kit.h"
#include "platform/os/res_string.h"
#include "scene/documents/application.h"
#include "scene/files/data_stream.h"
#include "scene/view_draw.h"

namespace vorlan {

namespace {

constexpr int32_t kLatheTypeName = 6374;
// 18 / pi: an angle of pi gives 18 steps of ten degrees.
constexpr double kTensOfDegreesPerRadian = 5.729577951308232;
constexpr int64_t kStepsPerTurn = 36;

}  // namespace

void InitLatheData(LatheData* data) {
  *data = LatheData();
}

bool IsFullTurn(float angle) {
  // Only the positive turn counts: -2 pi is about 12.57 away and stays open, as does a NaN, whose
  // comparison is false.
  return std::fabs(double(angle) - double(kLatheFullTurn)) < 0.001;
}

void LatheObject::GetTypeName(char* buffer) {
  LoadResString(kLatheTypeName, buffer);
}

void LatheObject::WriteData(DataStream* stream, RemapTable*) {
  WriteNurbsInfo(stream, data.nurbs);
  stream->WriteReal(data.angle);
}

int32_t LatheObject::ReadData(DataStream* stream, int32_t level, RemapTable*) {
  if (level < 0) return 1;
  // The order must match WriteData, since the values are read back by position.
  ReadNurbsInfo(stream, &data.nurbs);
  stream->ReadReal(&data.angle);
  return 1;
}

void LatheObject::DrawIcon(DialogWindow* window, int32_t x, int32_t y) {
  DrawIconCell(window, x, y, 690, 0);
}

SceneObject* LatheObject::MakePolygonObject(SceneObject*, int32_t subdivisions, DeformerList* deformers) {
  Profile profile;
  if (!PrepareProfile(subdivisions, &profile)) return nullptr;
  const int32_t n = profile.subdivisions;
  // n samples span m intervals. With n = 5, a closed profile keeps 4 points per row, because a
  // fifth would repeat the first.
  const int32_t m = n - 1;
  const int32_t closedAcross = profile.curve.closed;
  const int32_t closedAlong = IsFullTurn(data.angle) ? 1 : 0;
  const int32_t perRow = closedAcross ? m : n;
  const int32_t rows = closedAlong ? m : n;
  Vector* points = AllocGridPoints(perRow, rows, closedAcross, closedAlong);
  if (!points) return nullptr;

  for (int32_t i = 0; i < perRow; ++i) {
    points[i] = MapPoint(profile.local, CurvePos(profile.curve, float(i) / float(m)));
  }
  for (int32_t j = 1; j < rows; ++j) {
    // For half a turn and n = 4 the rows lie at 0, 60, 120 and 180 degrees. In a full turn row m
    // would land on row 0, so it is left out and the mesh joins around instead.
    const double theta = double(j) * double(data.angle) / double(m);
    const double c = std::cos(theta), s = std::sin(theta);
    Vector* row = points + int64_t(j) * perRow;
    for (int32_t i = 0; i < perRow; ++i) {
      // Each row is turned from row 0, not from the row before, so rounding errors do not build
      // up.
      const Vector& p = points[i];
      row[i] = Vector(float(p.x * c - p.z * s), p.y, float(p.x * s + p.z * c));
    }
  }
  SceneObject* mesh = BuildNurbsMesh(points, perRow, rows, closedAcross, closedAlong,
                                     NURBS_UV_ARC | NURBS_UV_FIRST_ROW, nullptr, this, deformers);
  FreeGridPoints(&points);
  return mesh;
}

int32_t LatheObject::DrawIsoparms(ViewDraw* view, const Matrix& m) {
  SceneObject* spline = GetSplineChild();
  Matrix local;
  spline->GetLocalMatrix(local);
  SplineCurve curve;
  PrepareSplineCurve(spline, &curve);
  const int32_t steps = data.nurbs.sub_iso;
  for (int64_t k = 0; k <= steps; ++k) {
    const Vector p = MapPoint(local, CurvePos(curve, StepFraction(k, steps)));
    DrawLatheArc(view, p, data.angle, m);
  }
  return 1;
}

void DrawLatheArc(ViewDraw* view, const Vector& point, float angle, const Matrix& m) {
  const double s = double(angle) * kTensOfDegreesPerRadian;
  // Written as a negation so that a NaN is turned away along with negative angles.
  if (!(s >= 0.0)) return;
  // The limit is tested before the cast, as a huge angle such as 1e30 would not fit an int64_t. 45
  // degrees gives s = 4.5 and so 4 steps.
  const int64_t steps = s >= double(kStepsPerTurn) ? kStepsPerTurn : int64_t(s);
  float a = point.x, c = point.z;
  Vector previous;
  for (int64_t i = 0; i <= steps; ++i) {
    const Vector p = MapPoint(m, Vector(a, point.y, c));
    if (i > 0) view->DrawLine(previous, p);
    previous = p;
    // The factors are the cosine and sine of 10 degrees. The new a waits in turned because c still
    // needs the old one.
    const float turned = a * 0.9848077f - c * 0.17364818f;
    c = c * 0.9848077f + a * 0.17364818f;
    a = turned;
  }
}

}  // namespace vorlan
