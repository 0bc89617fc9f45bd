#pragma once
// Spline objects for the tests: registered types, points from a list, a record
// of the given type and closing, caches built as the owner would build them.
#include <cmath>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "scene/tags/data_tag_types.h"

namespace vorlan::testing {

struct SplineDeleter {
  void operator()(SceneObject* object) const { object->Delete(1); }
};
using SplinePtr = std::unique_ptr<SplineObject, SplineDeleter>;

inline void RegisterSplineTestTypes() {
  RegisterDataTagTypes();
  RegisterSplineTypes();
}

inline SplinePtr MakeSpline(const std::vector<Vector>& points, int32_t type, int32_t closed = 0) {
  RegisterSplineTestTypes();
  SplinePtr spline(CreateSplineObject("test", int32_t(points.size())));
  if (!spline) return spline;
  Vector* p = spline->GetPoints();
  for (size_t i = 0; i < points.size(); ++i) p[i] = points[i];
  SplineData data = spline->data;
  data.type = type;
  data.closed = closed;
  spline->data.type = SPL_LINEAR;  // so that a Hermite record gets default tangents
  SetSplineData(spline.get(), data);
  return spline;
}

inline void ExpectNear(const Vector& a, const Vector& b, float tolerance, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// n points on a circle of radius 1 in the x-y plane, starting on +x.
inline std::vector<Vector> RegularPolygon(int32_t n) {
  std::vector<Vector> points;
  for (int32_t i = 0; i < n; ++i) {
    const double a = 2.0 * 3.14159265358979323846 * i / n;
    points.emplace_back(float(std::cos(a)), float(std::sin(a)), 0.0f);
  }
  return points;
}

// The vectors as a JSON list of [x, y, z] lists, for the Python checks.
inline std::string JsonVectorList(const std::vector<Vector>& v) {
  std::ostringstream out;
  out << std::setprecision(9) << "[";
  for (size_t i = 0; i < v.size(); ++i) out << (i ? "," : "") << "[" << v[i].x << "," << v[i].y << "," << v[i].z << "]";
  out << "]";
  return out.str();
}

}  // namespace vorlan::testing
