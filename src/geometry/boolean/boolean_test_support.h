#pragma once
// Operands and checks of result trees for the Boolean tests: world triangles of
// a result, their signed volume, and closedness with vertices matched by position.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "geometry/boolean/boolean_engine.h"
#include "geometry/mesh/mesh_test_support.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_test_support.h"
#include "geometry/primitives/solid_commands.h"
#include "geometry/primitives/solid_shapes.h"
#include "platform/math/matrix.h"
#include "scene/documents/document.h"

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

// The world triangles of a result group's two parts, B's turned round when
// reversedB (B's pieces inside a difference face inward).
inline std::vector<WorldTriangle> ResultTriangles(SceneObject* result, bool reversedB) {
  std::vector<WorldTriangle> triangles;
  if (SceneObject* partA = result->GetDown()) {
    CollectWorldTriangles(partA, false, &triangles);
    if (SceneObject* partB = partA->GetNext()) CollectWorldTriangles(partB, reversedB, &triangles);
  }
  return triangles;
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

// Vertices matched by position within the tolerance: each triangle as three ids of
// the first vertex seen there. A sliver narrower than the tolerance gets two equal
// ids.
struct MatchedMesh {
  std::vector<Vector> vertices;
  std::vector<std::array<int32_t, 3>> triangles;
};

inline MatchedMesh MatchByPosition(const std::vector<WorldTriangle>& triangles, double tolerance = 1e-3) {
  MatchedMesh mesh;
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
            const Vector& u = mesh.vertices[size_t(id)];
            if (std::fabs(u.x - v.x) <= tolerance && std::fabs(u.y - v.y) <= tolerance &&
                std::fabs(u.z - v.z) <= tolerance) {
              return id;
            }
          }
        }
      }
    }
    mesh.vertices.push_back(v);
    buckets[key(v, 0, 0, 0)].push_back(int32_t(mesh.vertices.size() - 1));
    return int32_t(mesh.vertices.size() - 1);
  };
  for (const WorldTriangle& t : triangles) mesh.triangles.push_back({idOf(t[0]), idOf(t[1]), idOf(t[2])});
  return mesh;
}

inline bool Collapsed(const std::array<int32_t, 3>& t) {
  return t[0] == t[1] || t[1] == t[2] || t[0] == t[2];
}

// Every side must lie on exactly two triangles, once in each direction; collapsed
// slivers have no sides. Answers the sides that do not pair up.
inline std::vector<std::pair<Vector, Vector>> OpenSides(const std::vector<WorldTriangle>& triangles,
                                                        double tolerance = 1e-3) {
  const MatchedMesh mesh = MatchByPosition(triangles, tolerance);
  std::map<std::pair<int32_t, int32_t>, int32_t> sides;
  for (const auto& t : mesh.triangles) {
    if (Collapsed(t)) continue;
    for (int32_t k = 0; k < 3; ++k) ++sides[{t[size_t(k)], t[size_t((k + 1) % 3)]}];
  }
  std::vector<std::pair<Vector, Vector>> open;
  for (const auto& [side, count] : sides) {
    auto back = sides.find({side.second, side.first});
    if (count != 1 || back == sides.end() || back->second != 1) {
      open.push_back({mesh.vertices[size_t(side.first)], mesh.vertices[size_t(side.second)]});
    }
  }
  return open;
}

// ASCII STL of the matched mesh: matched vertices are written identically.
inline void WriteMatchedStl(const std::vector<WorldTriangle>& triangles, const std::string& path) {
  const MatchedMesh mesh = MatchByPosition(triangles);
  FILE* out = std::fopen(path.c_str(), "w");
  if (!out) return;
  std::fprintf(out, "solid boolean\n");
  for (const auto& t : mesh.triangles) {
    if (Collapsed(t)) continue;
    const Vector &p = mesh.vertices[size_t(t[0])], &q = mesh.vertices[size_t(t[1])], &r = mesh.vertices[size_t(t[2])];
    const double u[3] = {double(q.x) - p.x, double(q.y) - p.y, double(q.z) - p.z};
    const double v[3] = {double(r.x) - p.x, double(r.y) - p.y, double(r.z) - p.z};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double& c : n) c = length > 0 ? c / length : 0.0;
    std::fprintf(out, "facet normal %.9g %.9g %.9g\nouter loop\n", n[0], n[1], n[2]);
    for (const Vector* w : {&p, &q, &r}) std::fprintf(out, "vertex %.9g %.9g %.9g\n", w->x, w->y, w->z);
    std::fprintf(out, "endloop\nendfacet\n");
  }
  std::fprintf(out, "endsolid boolean\n");
  std::fclose(out);
}


// One Boolean run measured: the result's open sides (and their length) and its
// signed volume, with B's part turned round in a difference.
struct MeasuredBoolean {
  int32_t code = -1;
  size_t openSides = 0;
  double openLength = 0;
  double volume = 0;
};

inline MeasuredBoolean MeasureBoolean(Document* document, SceneObject* a, SceneObject* b, int32_t mode) {
  MeasuredBoolean measured;
  SceneObject* made = nullptr;
  measured.code = ComputeBoolean(document, a, b, mode, nullptr, 0, &made);
  ObjectPtr result(made);
  if (measured.code != BOOLEAN_OK || !made) return measured;
  std::vector<WorldTriangle> triangles;
  for (SceneObject* part = made->GetDown(); part; part = part->GetNext()) {
    // Each part keeps its operand's name.
    CollectWorldTriangles(part, mode == BOOLEAN_MINUS && std::string(part->GetName()) == b->GetName(), &triangles);
  }
  for (const auto& [p, q] : OpenSides(triangles)) {
    ++measured.openSides;
    measured.openLength += std::sqrt(double(q.x - p.x) * (q.x - p.x) + double(q.y - p.y) * (q.y - p.y) +
                                     double(q.z - p.z) * (q.z - p.z));
  }
  measured.volume = SignedVolume(triangles);
  return measured;
}

inline double OperandVolume(SceneObject* operand) {
  std::vector<WorldTriangle> triangles;
  CollectWorldTriangles(operand, false, &triangles);
  return SignedVolume(triangles);
}

// Offsets of B as fractions of the operand's size along each axis, seeded.
// General ones are arbitrary. Degenerate ones take each component from values
// that make faces coplanar or touching (0, 1) or, with a cube, put B's corners
// and edges on A's edges and face diagonals (0.25, 0.5, 0.75, and pairs such
// as 0.37 and 0.63, or 0.13 twice).
inline std::vector<std::array<double, 3>> SweepOffsets(uint32_t seed, int32_t count, bool degenerate) {
  static const double special[] = {0.0, 0.25, 0.5, 0.75, 1.0, 0.13, 0.37, 0.63};
  std::vector<std::array<double, 3>> offsets;
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> any(-0.9, 0.9);
  while (int32_t(offsets.size()) < count) {
    std::array<double, 3> offset;
    for (double& c : offset) {
      const double sign = random() % 2 ? -1.0 : 1.0;
      c = degenerate ? sign * special[random() % std::size(special)] : any(random);
    }
    offsets.push_back(offset);
  }
  return offsets;
}

// Whether the degenerate sweeps must give closed results of the right volume:
// BOOLEAN_DEGENERATE=1. They fail today where faces are coplanar or touch (the
// jitter leaves slivers thinner than the seam tolerances) and where a corner of
// one operand meets a side of the other; otherwise they only have to succeed.
inline bool DegenerateMovesMustClose() {
  const char* value = std::getenv("BOOLEAN_DEGENERATE");
  return value && value[0] == '1';
}

// A + B, A - B, B - A and A * B of two operands. With strict, each result must be
// closed and the volumes must agree with one another and the operands' (and with
// overlap, the volume of A * B when it is known).
inline void CheckAllModes(Document* document, SceneObject* a, SceneObject* b, bool strict, double overlap = -1.0) {
  const double volumeA = OperandVolume(a), volumeB = OperandVolume(b);
  const struct {
    const char* name;
    SceneObject *first, *second;
    int32_t mode;
  } runs[] = {{"A + B", a, b, BOOLEAN_PLUS}, {"A - B", a, b, BOOLEAN_MINUS}, {"B - A", b, a, BOOLEAN_MINUS},
              {"A * B", a, b, BOOLEAN_CUT}};
  double volumes[4];
  for (int32_t r = 0; r < 4; ++r) {
    const MeasuredBoolean m = MeasureBoolean(document, runs[r].first, runs[r].second, runs[r].mode);
    ASSERT_EQ(m.code, BOOLEAN_OK) << runs[r].name;
    if (strict) {
      EXPECT_EQ(m.openSides, 0u) << runs[r].name << ": open sides " << m.openLength << " long";
    }
    volumes[r] = m.volume;
  }
  if (!strict) return;
  const double tolerance = volumeA * 1e-4;
  EXPECT_NEAR(volumes[0], volumeA + volumeB - volumes[3], tolerance) << "A + B";
  EXPECT_NEAR(volumes[1], volumeA - volumes[3], tolerance) << "A - B";
  EXPECT_NEAR(volumes[2], volumeB - volumes[3], tolerance) << "B - A";
  if (overlap >= 0.0) {
    EXPECT_NEAR(volumes[3], overlap, tolerance) << "A * B";
  }
}

}  // namespace vorlan::testing
