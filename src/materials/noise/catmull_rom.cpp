#include "materials/noise/catmull_rom.h"

#include <algorithm>

#include "platform/math/vector.h"

namespace vorlan {
namespace {

// The four table entries around x and the position t between the middle two;
// -1 (first entry) or -2 (last entry) when x lies at or beyond an end.
struct Span {
  int32_t index[4];
  float t;
};

int32_t SpanOf(float x, int32_t count, Span* span) {
  if (!(x > 0.0f)) return -1;
  if (x >= 1.0f) return -2;
  const float d = float(count - 1) * x;
  // Rounding may give d = count - 1; the neighbours stay inside the table.
  const int32_t k = std::min(int32_t(d), count - 1);
  span->t = d - float(k);
  span->index[0] = std::max(k - 1, 0);
  span->index[1] = k;
  span->index[2] = std::min(k + 1, count - 1);
  span->index[3] = std::min(k + 2, count - 1);
  return 0;
}

float Spline(float t, float p0, float p1, float p2, float p3) {
  const float c3 = -0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3;
  const float c2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
  const float c1 = 0.5f * (p2 - p0);
  return ((c3 * t + c2) * t + c1) * t + p1;
}

}  // namespace

float CatmullRomValue(float x, const float* table, int32_t count) {
  if (count <= 0) return 0.0f;
  Span s;
  const int32_t end = SpanOf(x, count, &s);
  if (end == -1) return table[0];
  if (end == -2) return table[count - 1];
  return Spline(s.t, table[s.index[0]], table[s.index[1]], table[s.index[2]], table[s.index[3]]);
}

Vector* CatmullRomColor(Vector* out, float x, const Vector* table, int32_t count) {
  if (count <= 0) {
    *out = Vector();
    return out;
  }
  Span s;
  const int32_t end = SpanOf(x, count, &s);
  if (end != 0) {
    *out = table[end == -1 ? 0 : count - 1];
    return out;
  }
  const Vector &p0 = table[s.index[0]], &p1 = table[s.index[1]];
  const Vector &p2 = table[s.index[2]], &p3 = table[s.index[3]];
  out->x = Spline(s.t, p0.x, p1.x, p2.x, p3.x);
  out->y = Spline(s.t, p0.y, p1.y, p2.y, p3.y);
  out->z = Spline(s.t, p0.z, p1.z, p2.z, p3.z);
  return out;
}

}  // namespace vorlan
