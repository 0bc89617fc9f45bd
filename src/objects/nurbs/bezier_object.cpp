/*
 * Evaluates a quadratic surface over an n by m grid of control points, builds the starting grid
 * and turns the surface into a polygon mesh. A parameter goes through FindSpan, which picks three
 * rows or columns, and QuadraticBasis, which weighs them; EvaluateBezierSurface combines both
 * directions over nine points. Points are stored row by row, with u running along the n columns
 * and v along the m rows. BuildGrid has to run after the counts in data change, because
 * BezierControlPoints refuses an object with fewer than n * m points.
 */
#include "objects/nurbs/bezier_object.h"

#include <cmath>

#include "objects/nurbs/nurbs_mesh.h"
#include "objects/object_type_kit.h"
#include "platform/os/res_string.h"
#include "scene/documents/application.h"
#include "scene/files/data_stream.h"
#include "scene/tags/tag.h"

namespace vorlan {

namespace {

constexpr int32_t kBezierTypeName = 6413;
constexpr double kTwoPi = 6.28318530718;
// The largest parameter a surface is evaluated at (0.9999 as a 32-bit real).
constexpr float kLastParameter = 0.99989998f;

// One direction's span at a parameter: the three rows or columns it weighs,
// where in the span the parameter lies and which basis applies.
struct Span {
  // Indices of the rows or columns, already wrapped or clamped to the grid.
  int32_t index[3];
  float x;
  // Whether the span touches an open end, and whether the direction has just three points.
  bool first, last, three;
};

// An open direction has count - 2 spans, a closed one has count. Open with 5 points, t = 0.5 gives
// 3 * 0.5 = 1.5: span 1, x = 0.5, points 1, 2 and 3. Closed with 4 points, t = 0.9 gives 3.6: span
// 3, whose points wrap to 3, 0 and 1.
Span FindSpan(float t, int32_t count, int32_t closed) {
  // Written as a negation so that a value that is not a number also becomes 0.
  if (!(t >= 0.0f)) t = 0.0f;
  // At exactly 1 the span number would lie one past the last span, so the end is approached but
  // not quite reached.
  if (t >= 1.0f) t = kLastParameter;
  const int32_t spans = closed ? count : count - 2;
  const float at = float(spans > 0 ? spans : 0) * t;
  const int32_t g = int32_t(at);
  Span s;
  s.x = at - float(g);
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t i = g + k;
    // Clamping matters for an open direction of two points, which gives the indices 0, 1 and 1.
    s.index[k] = closed ? i % count : (i < count - 1 ? i : count - 1);
  }
  s.first = !closed && g == 0;
  s.last = !closed && g + 2 == count - 1;
  s.three = count == 3;
  return s;
}

}  // namespace

// In each branch the three weights add up to 1; in an inner span x = 0.5 gives 0.125, 0.75 and
// 0.125. A first span puts the full weight on the first point at x = 0, and a last span on the
// last point at x = 1, so an open surface is drawn towards its border points. Three open points
// form one span that is both first and last, which is why that case is tested before the others.
float QuadraticBasis(int32_t k, float x, bool first, bool last, bool three) {
  const float s = 1.0f - x;
  float w[3];
  if (first && three) {
    w[0] = s * s, w[1] = 2.0f * x * s, w[2] = x * x;
  } else if (first) {
    w[0] = s * s, w[1] = x * (2.0f - 1.5f * x), w[2] = 0.5f * x * x;
  } else if (last) {
    w[0] = 0.5f * s * s, w[1] = 2.0f * s - 1.5f * s * s, w[2] = x * x;
  } else {
    w[0] = 0.5f * s * s, w[1] = 1.5f - x - s * s, w[2] = 0.5f * x * x;
  }
  return k >= 0 && k < 3 ? w[k] : 0.0f;
}

Vector& EvaluateBezierSurface(Vector& out, float u, float v, int32_t n, int32_t m, int32_t closedN,
                              int32_t closedM, const Vector* points) {
  out = Vector();
  // Without points or with fewer than two in a direction the result is the zero vector.
  if (!points || n < 2 || m < 2) return out;
  const Span su = FindSpan(u, n, closedN), sv = FindSpan(v, m, closedM);
  for (int32_t kr = 0; kr < 3; ++kr) {
    const float wv = QuadraticBasis(kr, sv.x, sv.first, sv.last, sv.three);
    const Vector* row = points + int64_t(sv.index[kr]) * n;
    for (int32_t kc = 0; kc < 3; ++kc) {
      const float w = wv * QuadraticBasis(kc, su.x, su.first, su.last, su.three);
      const Vector& p = row[su.index[kc]];
      out.x += w * p.x;
      out.y += w * p.y;
      out.z += w * p.z;
    }
  }
  return out;
}

// Gives null unless the object holds at least n * m points, so callers can index the whole grid
// after one check. Surplus points are accepted.
const Vector* BezierControlPoints(SceneObject* object, const BezierInfo& info) {
  const Vector* points = object ? object->GetPoints() : nullptr;
  if (!points || info.n < 2 || info.m < 2) return nullptr;
  return object->GetPointCount() >= int64_t(info.n) * info.m ? points : nullptr;
}

void BezierObject::GetInfo(ObjectInfo* info) {
  *info = ObjectInfo{};
}

void BezierObject::GetTypeName(char* buffer) {
  LoadResString(kBezierTypeName, buffer);
}

// ReadData takes the fields in this same order, so the two must change together.
void BezierObject::WriteData(DataStream* stream, RemapTable*) {
  stream->WriteLong(data.n);
  stream->WriteLong(data.m);
  WriteNurbsInfo(stream, data.nurbs);
  stream->WriteChar(data.closed_n ? 1 : 0);
  stream->WriteChar(data.closed_m ? 1 : 0);
}

int32_t BezierObject::ReadData(DataStream* stream, int32_t level, RemapTable*) {
  // A negative level reads nothing, leaves the present values and still counts as success.
  if (level < 0) return 1;
  stream->ReadLong(&data.n);
  stream->ReadLong(&data.m);
  ReadNurbsInfo(stream, &data.nurbs);
  stream->ReadBool(&data.closed_n);
  stream->ReadBool(&data.closed_m);
  return 1;
}

void BezierObject::DrawIcon(DialogWindow* window, int32_t x, int32_t y) {
  DrawIconCell(window, x, y, 115, 23);
}

int32_t BezierObject::BuildGrid() {
  const int32_t n = data.n, m = data.m;
  // The product is tested in 64 bits first, so that n * m in the tag call below stays within the
  // limit.
  if (n < 2 || m < 2 || int64_t(n) * m > kMaxBezierControlPoints) return 0;
  // The new tag replaces the old one only once it is made.
  if (!MakeTag(TAG_POINT, n * m, nullptr)) return 0;
  // Fetched only after the new tag is in place, since the old points are replaced by it.
  Vector* points = GetPoints();
  const bool aroundU = data.closed_n != 0, aroundV = data.closed_m != 0;
  for (int32_t r = 0; r < m; ++r) {
    for (int32_t c = 0; c < n; ++c) {
      // Angles divide by the full count, so a closed direction does not repeat its first point: 4
      // columns stand at 0, 90, 180 and 270 degrees.
      const double a = double(r) / m * kTwoPi, b = double(c) / n * kTwoPi;
      // Open directions divide by one less and reach both ends: 5 columns stand at -200, -100, 0,
      // 100 and 200.
      const double along = (double(c) / (n - 1) - 0.5) * 400.0, across = (double(r) / (m - 1) - 0.5) * 400.0;
      double x, y, z;
      // Closed both ways gives a torus with a ring radius of 300 and a tube of 100. Closed one way
      // gives a cylinder of radius 400, about y for closed columns and about x for closed rows.
      // Open both ways gives a flat square of side 400.
      if (aroundU && aroundV) {
        const double d = 300.0 + 100.0 * std::cos(b);
        x = d * std::cos(a), y = 100.0 * std::sin(b), z = d * std::sin(a);
      } else if (aroundU) {
        x = 400.0 * std::sin(b), y = across, z = 400.0 * std::cos(b);
      } else if (aroundV) {
        x = along, y = 400.0 * std::sin(a), z = 400.0 * std::cos(a);
      } else {
        x = along, y = across, z = 0.0;
      }
      points[int64_t(r) * n + c] = Vector(float(x), float(y), float(z));
    }
  }
  Update();
  return 1;
}

int32_t BezierObject::Update() {
  return FitBoxToPoints();
}

SceneObject* BezierObject::MakePolygonObject(SceneObject* source, int32_t subdivisions, DeformerList* deformers) {
  const Vector* control = BezierControlPoints(source ? source : this, data);
  if (!control) return nullptr;
  // An open direction takes a samples from 0 to 1, a closed one leaves out the last, which would
  // fall on the seam. With a = 11 that is 11 samples up to 1.0, or 10 up to 0.9.
  const int32_t a = EffectiveSubdivision(data.nurbs, subdivisions), b = a - 1;
  const int32_t closedN = data.closed_n ? 1 : 0, closedM = data.closed_m ? 1 : 0;
  const int32_t perRow = closedN ? b : a, rows = closedM ? b : a;
  Vector* points = AllocGridPoints(perRow, rows, closedN, closedM);
  if (!points) return nullptr;
  for (int32_t r = 0; r < rows; ++r) {
    Vector* row = points + int64_t(r) * perRow;
    for (int32_t i = 0; i < perRow; ++i) {
      EvaluateBezierSurface(row[i], float(i) / float(b), float(r) / float(b), data.n, data.m, closedN, closedM,
                            control);
    }
  }
  // The sample grid is freed whether or not a mesh came out. The mesh, or null, goes to the
  // caller, who has to delete it.
  SceneObject* mesh = BuildNurbsMesh(points, perRow, rows, closedN, closedM, NURBS_UV_ARC | NURBS_UV_FIRST_ROW,
                                     nullptr, this, deformers);
  FreeGridPoints(&points);
  return mesh;
}

}  // namespace vorlan
