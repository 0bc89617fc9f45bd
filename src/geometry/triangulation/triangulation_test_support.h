#pragma once
// Checks shared by the triangulation tests: signed areas, windings and the
// containment of triangles in planar outlines.
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/math/vector.h"

namespace vorlan::test {

inline Vector TriangleNormal(const Vector& a, const Vector& b, const Vector& c) {
  const Vector u(b.x - a.x, b.y - a.y, b.z - a.z), v(c.x - a.x, c.y - a.y, c.z - a.z);
  return Vector(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
}

inline double TriangleArea(const Vector& a, const Vector& b, const Vector& c) {
  return 0.5 * Vector::Length(TriangleNormal(a, b, c));
}

inline double TrianglesArea(const std::vector<Vector>& points, const int32_t* triangles, int32_t count) {
  double sum = 0;
  for (int32_t t = 0; t < count; ++t) {
    sum += TriangleArea(points[triangles[3 * t]], points[triangles[3 * t + 1]], points[triangles[3 * t + 2]]);
  }
  return sum;
}

// Signed area in the x-y plane (counter-clockwise positive).
inline double ShoelaceArea(const std::vector<Vector>& points, size_t first, size_t count) {
  double sum = 0;
  for (size_t i = 0; i < count; ++i) {
    const Vector& a = points[first + i];
    const Vector& b = points[first + (i + 1) % count];
    sum += double(a.x) * b.y - double(b.x) * a.y;
  }
  return sum / 2;
}

// A regular n-gon of radius r around (cx, cy) in the x-y plane.
inline std::vector<Vector> RegularPolygon(int n, float r, float cx = 0, float cy = 0, bool clockwise = false) {
  std::vector<Vector> out;
  for (int i = 0; i < n; ++i) {
    const double a = (clockwise ? -1 : 1) * 2 * M_PI * i / n;
    out.emplace_back(cx + r * float(std::cos(a)), cy + r * float(std::sin(a)), 0.0f);
  }
  return out;
}

// The rectangle (x0, y0) - (x1, y1) counter-clockwise, or clockwise when reversed.
inline std::vector<Vector> Rect(float x0, float y0, float x1, float y1, bool reversed = false) {
  std::vector<Vector> r = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  if (reversed) r = {r[0], r[3], r[2], r[1]};
  return r;
}

}  // namespace vorlan::test
