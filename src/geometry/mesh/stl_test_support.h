#pragma once
// ASCII STL of a polygon object for admesh, and reading admesh's report.
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>

#include "geometry/mesh/mesh_test_support.h"
#include "platform/math/vector.h"

namespace vorlan::testing {

// The object's triangles, quadrangles split along a-c.
inline void WriteStl(SceneObject* object, const std::string& path) {
  std::ofstream out(path);
  out << "solid test\n";
  const Vector* p = object->GetPoints();
  auto facet = [&](int32_t a, int32_t b, int32_t c) {
    Vector u, v, n, unit;
    VectorCross(n, VectorSub(u, p[b], p[a]), VectorSub(v, p[c], p[a]));
    Vector::Normalized(unit, n);
    char line[256];
    std::snprintf(line, sizeof line, "facet normal %.9g %.9g %.9g\nouter loop\n", unit.x, unit.y, unit.z);
    out << line;
    for (int32_t i : {a, b, c}) {
      std::snprintf(line, sizeof line, "vertex %.9g %.9g %.9g\n", p[i].x, p[i].y, p[i].z);
      out << line;
    }
    out << "endloop\nendfacet\n";
  };
  for (const auto& polygon : PolygonsOf(object)) {
    facet(polygon[0], polygon[1], polygon[2]);
    if (polygon.size() == 4) facet(polygon[0], polygon[2], polygon[3]);
  }
  out << "endsolid test\n";
}

// The number after "label :" in admesh's report, or -1.
inline double StatFrom(const std::string& report, const std::string& label) {
  std::smatch match;
  const std::regex pattern(label + R"(\s*:\s*(-?[0-9.]+))");
  return std::regex_search(report, match, pattern) ? std::stod(match[1]) : -1.0;
}

}  // namespace vorlan::testing
