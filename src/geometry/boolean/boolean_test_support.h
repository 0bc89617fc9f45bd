#pragma once
// Operands and checks of result trees for the Boolean tests: world triangles of
// a result, their signed volume, and closedness with vertices matched by position.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "geometry/mesh/mesh_test_support.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_test_support.h"
#include "geometry/primitives/solid_commands.h"
#include "geometry/primitives/solid_shapes.h"
#include "platform/math/matrix.h"
#include "scene/document.h"

namespace vorlan::testing {

using WorldTriangle = std::array<Vector, 3>;

// A cube of edge 200 (six quadrangles with their edges) centred at the position.
inline SceneObject* MakeCube(const char* name, float x, float y, float z, float edge = 200.0f) {
  RegisterPolygonTestTypes();
  SceneObject* cube = BuildSolid(SOLID_HEXAHEDRON, name, edge);
  cube->SetPosition(x, y, z);
  return cube;
}

inline SceneObject* MakeIcosahedron(const char* name, float x, float y, float z, float edge) {
  RegisterPolygonTestTypes();
  SceneObject* solid = BuildSolid(SOLID_ICOSAHEDRON, name, edge);
  solid->SetPosition(x, y, z);
  return solid;
}

// The triangles (quadrangles split a-c) of every object of the tree in world
// coordinates; reversed turns each one round.
inline void CollectWorldTriangles(SceneObject* object, bool reversed, std::vector<WorldTriangle>* out) {
  Matrix global;
  object->GetGlobalMatrix(global);
  const Vector* points = object->GetPoints();
  for (const auto& polygon : PolygonsOf(object)) {
    for (size_t k = 1; k + 1 < polygon.size(); ++k) {
      WorldTriangle t;
      MatrixMulVector(t[0], global, points[polygon[0]]);
      MatrixMulVector(t[1], global, points[polygon[k]]);
      MatrixMulVector(t[2], global, points[polygon[k + 1]]);
      if (reversed) std::swap(t[1], t[2]);
      out->push_back(t);
    }
  }
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
    CollectWorldTriangles(child, reversed, out);
  }
}

inline double SignedVolume(const std::vector<WorldTriangle>& triangles) {
  double volume = 0;
  for (const WorldTriangle& t : triangles) {
    const Vector &p = t[0], &q = t[1], &r = t[2];
    volume += (double(p.x) * (double(q.y) * r.z - double(q.z) * r.y) -
               double(p.y) * (double(q.x) * r.z - double(q.z) * r.x) +
               double(p.z) * (double(q.x) * r.y - double(q.y) * r.x)) /
              6.0;
  }
  return volume;
}

// Vertices matched by position within the tolerance; then every side must lie on
// exactly two triangles, once in each direction. Answers the sides that do not.
inline std::vector<std::pair<Vector, Vector>> OpenSides(const std::vector<WorldTriangle>& triangles,
                                                        double tolerance = 1e-3) {
  std::vector<Vector> unique;
  std::map<std::tuple<long, long, long>, std::vector<int32_t>> buckets;
  auto key = [&](const Vector& v, long dx, long dy, long dz) {
    return std::make_tuple(long(std::floor(v.x / tolerance)) + dx, long(std::floor(v.y / tolerance)) + dy,
                           long(std::floor(v.z / tolerance)) + dz);
  };
  auto idOf = [&](const Vector& v) {
    for (long dx = -1; dx <= 1; ++dx) {
      for (long dy = -1; dy <= 1; ++dy) {
        for (long dz = -1; dz <= 1; ++dz) {
          auto found = buckets.find(key(v, dx, dy, dz));
          if (found == buckets.end()) continue;
          for (int32_t id : found->second) {
            const Vector& u = unique[size_t(id)];
            if (std::fabs(u.x - v.x) <= tolerance && std::fabs(u.y - v.y) <= tolerance &&
                std::fabs(u.z - v.z) <= tolerance) {
              return id;
            }
          }
        }
      }
    }
    unique.push_back(v);
    buckets[key(v, 0, 0, 0)].push_back(int32_t(unique.size() - 1));
    return int32_t(unique.size() - 1);
  };
  std::map<std::pair<int32_t, int32_t>, int32_t> sides;
  for (const WorldTriangle& t : triangles) {
    const int32_t ids[3] = {idOf(t[0]), idOf(t[1]), idOf(t[2])};
    for (int32_t k = 0; k < 3; ++k) ++sides[{ids[k], ids[(k + 1) % 3]}];
  }
  std::vector<std::pair<Vector, Vector>> open;
  for (const auto& [side, count] : sides) {
    auto back = sides.find({side.second, side.first});
    if (count != 1 || back == sides.end() || back->second != 1) {
      open.push_back({unique[size_t(side.first)], unique[size_t(side.second)]});
    }
  }
  return open;
}

}  // namespace vorlan::testing
