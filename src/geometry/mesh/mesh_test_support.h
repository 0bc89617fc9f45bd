#pragma once
// Checks of mesh shape shared by the mesh and solid tests.
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "geometry/mesh/mesh_view.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"

namespace vorlan::testing {

// Every polygon's corners in order, triangles first.
inline std::vector<std::vector<int32_t>> PolygonsOf(SceneObject* object) {
  const MeshView mesh = ViewMesh(object);
  std::vector<std::vector<int32_t>> polygons;
  for (int32_t i = 0; i < mesh.triangleCount; ++i) {
    const Triangle& t = mesh.triangles[i];
    polygons.push_back({t.a, t.b, t.c});
  }
  for (int32_t i = 0; i < mesh.quadrangleCount; ++i) {
    const Quadrangle& q = mesh.quadrangles[i];
    polygons.push_back({q.a, q.b, q.c, q.d});
  }
  return polygons;
}

// How often each directed side occurs.
inline std::map<std::pair<int32_t, int32_t>, int32_t> DirectedSides(SceneObject* object) {
  std::map<std::pair<int32_t, int32_t>, int32_t> sides;
  for (const auto& p : PolygonsOf(object)) {
    for (size_t k = 0; k < p.size(); ++k) ++sides[{p[k], p[(k + 1) % p.size()]}];
  }
  return sides;
}

// Every side lies on exactly two polygons that run along it in opposite directions.
inline bool IsClosedAndConsistent(SceneObject* object) {
  const auto sides = DirectedSides(object);
  for (const auto& [side, count] : sides) {
    auto back = sides.find({side.second, side.first});
    if (count != 1 || back == sides.end() || back->second != 1) return false;
  }
  return !sides.empty();
}

// No side is run along twice in the same direction.
inline bool IsConsistent(SceneObject* object) {
  for (const auto& [side, count] : DirectedSides(object)) {
    if (count != 1) return false;
  }
  return true;
}

// Volume enclosed by the polygons (quadrangles split along a-c), by the
// divergence theorem; positive when the polygons face outward.
inline double EnclosedVolume(SceneObject* object) {
  const MeshView mesh = ViewMesh(object);
  double volume = 0;
  auto add = [&](int32_t a, int32_t b, int32_t c) {
    const Vector& p = mesh.points[a];
    const Vector& q = mesh.points[b];
    const Vector& r = mesh.points[c];
    volume += (double(p.x) * (double(q.y) * r.z - double(q.z) * r.y) - double(p.y) * (double(q.x) * r.z - double(q.z) * r.x) +
               double(p.z) * (double(q.x) * r.y - double(q.y) * r.x)) / 6.0;
  };
  for (const auto& p : PolygonsOf(object)) {
    add(p[0], p[1], p[2]);
    if (p.size() == 4) add(p[0], p[2], p[3]);
  }
  return volume;
}

// Tag types, flags, counts and element bytes in list order.
inline std::string TagSnapshot(SceneObject* object) {
  std::string s;
  for (Tag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
    s += std::to_string(tag->GetType()) + "/" + std::to_string(tag->GetFlags()) + "/" + std::to_string(tag->GetCount()) + ":";
    if (const auto* data = static_cast<const char*>(tag->GetData())) {
      s.append(data, size_t(tag->GetCount()) * size_t(tag->GetElementSize()));
    }
    s += ";";
  }
  return s;
}

}  // namespace vorlan::testing
