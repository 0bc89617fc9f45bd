/*
 * Builds frames along a path by carrying an up axis from each frame to the next. BuildPathFrames
 * stores ten frames per point, and GetPathFrame starts from the stored frame at or just before t,
 * carries it on to t and spreads the twist of a closed path. The table keeps a pointer to the
 * spline and evaluates it again at each lookup, so the spline must outlive the table, and a change
 * to its points calls for a new one. GetRailFrame uses no table and aims its frame at a second
 * spline.
 */
#include "geometry/spline/path_frames.h"

#include <cmath>

#include "geometry/outline_normal.h"
#include "geometry/spline/spline_curve.h"
#include "geometry/spline/spline_eval.h"
#include "platform/os/memory.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

constexpr int32_t kTableMemoryTag = 923120;
constexpr int32_t kFramesMemoryTag = 923121;
constexpr int32_t kFramesPerPoint = 10;
constexpr float kSmoothingStep = 0.0001f;
constexpr float kPi = 3.1415927f;
constexpr float kLeastRailWidth = 0.001f;

Vector Smooth(const SplineCurve& curve, float t) {
  float a = t - kSmoothingStep, b = t + kSmoothingStep;
  // A closed curve wraps round, so t = 0 samples 0.9999 and 0.0001 and the direction is the same
  // at both ends. An open curve stops at its ends.
  if (curve.closed) {
    if (a < 0.0f) a += 1.0f;
    if (b > 1.0f) b -= 1.0f;
  } else {
    if (a < 0.0f) a = 0.0f;
    if (b > 1.0f) b = 1.0f;
  }
  Vector s;
  VectorAdd(s, CurveTangent(curve, b), CurveTangent(curve, a));
  // Opposite tangents cancel out, as at a point where the path doubles back.
  if (IsZeroVector(s)) s = CurveTangent(curve, t);
  Vector out;
  return Vector::Normalized(out, s);
}

Vector Unit(const Vector& v) {
  Vector out;
  return Vector::Normalized(out, v);
}

Vector Cross(const Vector& a, const Vector& b) {
  Vector out;
  return VectorCross(out, a, b);
}

// Takes out of the previous up axis its part along the new direction. With d = (0, 0, 1) and an up
// axis of (0, 0.8, 0.6), h is (0.8, 0, 0), v2 becomes (0, 1, 0) and v1 (1, 0, 0).
Matrix Carry(const SplineCurve& curve, float t, const Matrix& previous) {
  const Vector d = Smooth(curve, t);
  Vector h = Cross(previous.v2, d);
  // An up axis along the direction gives no side axis, so the previous one is kept, or x if there
  // is none.
  if (IsZeroVector(h)) h = IsZeroVector(previous.v1) ? Vector(1.0f, 0.0f, 0.0f) : previous.v1;
  Matrix m;
  m.v2 = Unit(Cross(d, h));
  m.v1 = Unit(Cross(m.v2, d));
  m.v3 = d;
  m.offset = CurvePos(curve, t);
  return m;
}

// Closed paths: the signed angle between the first and last up axes.
float Twist(const Matrix& first, const Matrix& last) {
  const float c = VectorDot(first.v2, last.v2);
  // Rounding can push the cosine just past 1 or -1, where acos gives no number.
  float twist = c >= 1.0f ? 0.0f : c <= -1.0f ? kPi : std::acos(c);
  if (VectorDot(last.v1, first.v2) < 0.0f) twist = -twist;
  return twist;
}

}  // namespace

Vector SmoothSplineTangent(SceneObject* spline, float t) {
  SplineCurve curve;
  PrepareSplineCurve(spline, &curve);
  return Smooth(curve, LimitUnit(t));
}

Matrix CarryPathFrame(SceneObject* spline, float t, const Matrix& previous) {
  SplineCurve curve;
  PrepareSplineCurve(spline, &curve);
  return Carry(curve, LimitUnit(t), previous);
}

PathFrames* BuildPathFrames(SceneObject* path) {
  if (!path) return nullptr;
  const int32_t n = path->GetPointCount();
  // The last test keeps n * kFramesPerPoint within int32_t.
  if (n < 2 || !path->GetPoints() || n > INT32_MAX / kFramesPerPoint) return nullptr;
  auto* table = static_cast<PathFrames*>(MemAlloc(int32_t(sizeof(PathFrames)), kTableMemoryTag));
  if (!table) return nullptr;
  const int32_t count = n * kFramesPerPoint;
  table->frames = static_cast<Matrix*>(MemAllocArray(count, int32_t(sizeof(Matrix)), kFramesMemoryTag));
  if (!table->frames) {
    MemFreePtr(&table);
    return nullptr;
  }
  table->spline = path;
  table->pointCount = n;
  table->frameCount = count;
  table->twist = 0.0f;

  SplineCurve curve;
  PrepareSplineCurve(path, &curve);
  Matrix start;
  start.offset = Vector();
  // On a flat path the outline's normal is at right angles to every direction, so the up axis
  // stays the same all the way.
  start.v2 = ComputeOutlineNormal(curve.points, n);
  start.v3 = Smooth(curve, 0.0f);
  start.v1 = Cross(start.v2, start.v3);
  // The normal along the start direction (or no normal at all) gives no frame.
  if (IsZeroVector(start.v1)) start = Matrix();
  for (int32_t i = 0; i < count; ++i) {
    // Each frame needs its predecessor, so the table can only be filled in ascending order.
    table->frames[i] = Carry(curve, float(i) / float(count - 1), i == 0 ? start : table->frames[i - 1]);
  }
  if (curve.closed) table->twist = Twist(table->frames[0], table->frames[count - 1]);
  return table;
}

Matrix GetPathFrame(const PathFrames* table, float t) {
  if (!table || !table->frames || table->frameCount <= 0) return Matrix();
  t = LimitUnit(t);
  // Rounds down: with 40 frames, t = 0.5 gives 19, whose parameter 19 / 39 = 0.487 lies just
  // before t.
  int32_t k = int32_t(float(table->frameCount - 1) * t);
  if (k > table->frameCount - 1) k = table->frameCount - 1;
  SplineCurve curve;
  PrepareSplineCurve(table->spline, &curve);
  const Matrix m = Carry(curve, t, table->frames[k]);
  if (table->twist == 0.0f) return m;
  // Turn about the path direction by the share t of the twist, so that a closed
  // path's last frame meets its first.
  Matrix turn, out;
  MatrixRotZ(turn, t * table->twist);
  return MatrixMul(out, m, turn);
}

Matrix& GetPathFrame(Matrix& out, const PathFrames* table, float t) {
  out = GetPathFrame(table, t);
  return out;
}

void FreePathFrames(PathFrames** table) {
  if (!table || !*table) return;
  // The frames go first, because their pointer is stored in the table.
  MemFreePtr(&(*table)->frames);
  MemFreePtr(table);
}

Matrix GetRailFrame(SceneObject* path, SceneObject* rail, float t, float x0, float x1, const Matrix& pathMatrix,
                    const Matrix& railMatrix) {
  const Vector direction = SmoothSplineTangent(path, t);
  Vector d;
  d = Unit(Vector::MulMatrixDirection(d, direction, pathMatrix));
  Vector p, r, pathPoint = GetSplinePos(path, t), railPoint = GetSplinePos(rail, t);
  MatrixMulVector(p, pathMatrix, pathPoint);
  MatrixMulVector(r, railMatrix, railPoint);
  Vector between;
  VectorSub(between, r, p);
  const float dist = Vector::Length(between);
  Matrix m;
  m.v1 = Unit(between);
  m.v2 = Unit(Cross(d, m.v1));
  // At right angles to the line from path to rail, so it leaves the path's direction where the
  // rail runs ahead or behind.
  m.v3 = Cross(m.v1, m.v2);
  const float width = x1 - x0 > kLeastRailWidth ? x1 - x0 : kLeastRailWidth;
  const float s = dist / width;
  m.v1.Scale(s);
  m.v2.Scale(s);
  m.v3.Scale(s);
  // Puts x = x0 on the path. With x0 = 2, x1 = 4 and a distance of 4 the scale is 2, so the origin
  // lies 4 before p: x = 2 lands on p and x = 4 on the rail.
  m.offset = Vector(p.x - x0 * m.v1.x, p.y - x0 * m.v1.y, p.z - x0 * m.v1.z);
  return m;
}

Matrix& GetRailFrame(Matrix& out, SceneObject* path, SceneObject* rail, float t, float x0, float x1,
                     const Matrix& pathMatrix, const Matrix& railMatrix) {
  out = GetRailFrame(path, rail, t, x0, x1, pathMatrix, railMatrix);
  return out;
}

}  // namespace vorlan
