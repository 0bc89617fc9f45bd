#pragma once
// What both VRML readers' tests check of a mesh they built.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "scene/polygon_elements.h"
#include "scene/scene_object.h"

namespace vorlan::testing {

// Every side of every triangle and quadrangle is one of the object's edges.
inline void ExpectEverySideHasAnEdge(SceneObject* object) {
  std::set<std::pair<int32_t, int32_t>> edges;
  const Edge* e = object->GetEdges();
  for (int32_t i = 0; e && i < object->GetEdgeCount(); ++i) edges.insert(std::minmax(e[i].a, e[i].b));
  auto side = [&](int32_t a, int32_t b) { EXPECT_TRUE(edges.count(std::minmax(a, b))) << a << "-" << b; };
  const Triangle* t = object->GetTriangles();
  for (int32_t i = 0; t && i < object->GetTriangleCount(); ++i) {
    side(t[i].a, t[i].b);
    side(t[i].b, t[i].c);
    side(t[i].c, t[i].a);
  }
  const Quadrangle* q = object->GetQuadrangles();
  for (int32_t i = 0; q && i < object->GetQuadrangleCount(); ++i) {
    side(q[i].a, q[i].b);
    side(q[i].b, q[i].c);
    side(q[i].c, q[i].d);
    side(q[i].d, q[i].a);
  }
}

}  // namespace vorlan::testing
