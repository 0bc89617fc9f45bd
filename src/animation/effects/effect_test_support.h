#pragma once
// Owners with children, polygon meshes and plain objects in a 25 fps document,
// for the effect tests; caches are read back as point lists.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animation/animation_test_support.h"
#include "animation/effect_tracks.h"
#include "animation/effects/effect_deformers.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/polygon/polygon_test_support.h"

namespace vorlan::testing {

// An object without points of a type no effect treats specially.
class PointlessObject : public SceneObject {
 public:
  int32_t GetType() override { return 5199; }
};

// The corners of a cube from -h to h as six quadrangles.
inline std::vector<Vector> CubePoints(float h) {
  return {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}};
}
inline std::vector<Quadrangle> CubeFaces() {
  return {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
}

inline std::vector<Vector> PointsOf(const SceneObject* object) {
  const Vector* p = object->GetPoints();
  return p ? std::vector<Vector>(p, p + object->GetPointCount()) : std::vector<Vector>();
}

inline bool SameBits(const std::vector<Vector>& a, const std::vector<Vector>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
  }
  return true;
}

inline bool AllFinite(const std::vector<Vector>& points) {
  for (const Vector& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  }
  return true;
}

inline SceneObject* AllocPointless() {
  return new (4713) PointlessObject();
}

class EffectTest : public AnimationTypesTest {
 protected:
  static void SetUpTestSuite() {
    AnimationTypesTest::SetUpTestSuite();
    RegisterPolygonTestTypes();
    TypeEntry* entry = nullptr;
    if (!TypeRegistry::Find(5199, &entry, TYPE_OBJECT)) {
      TypeRegistry::Register(5199, TYPE_OBJECT, 0, reinterpret_cast<void*>(&AllocPointless));
    }
  }

  // A polygon object in the document, under parent when given.
  SceneObject* AddMesh(const char* name, const std::vector<Vector>& points, const std::vector<Triangle>& triangles,
                       const std::vector<Quadrangle>& quadrangles = {}, SceneObject* parent = nullptr) {
    ObjectPtr mesh = MakeMesh(points, triangles, quadrangles);
    mesh->SetName(name);
    SceneObject* raw = mesh.release();
    document.InsertObject(raw, parent, nullptr, 0);
    return raw;
  }
  SceneObject* AddCube(const char* name, float h, SceneObject* parent = nullptr) {
    return AddMesh(name, CubePoints(h), {}, CubeFaces(), parent);
  }
  SceneObject* AddPointless(const char* name, SceneObject* parent) {
    SceneObject* plain = new (4713) PointlessObject();
    plain->SetName(name);
    document.InsertObject(plain, parent, nullptr, 0);
    return plain;
  }
  // A track of the type on the object, one sequence 0..to frames, and keys at
  // the frames with fill setting each one's record.
  template <class K, class Fill>
  Track* AddEffectTrack(SceneObject* on, int32_t type, double to, std::vector<double> frames, Fill fill) {
    Track* track = AllocTrack(type);
    on->InsertTrack(track, 0);
    Sequence* sequence = AddSequence(track, 0, to);
    for (size_t i = 0; i < frames.size(); ++i) AddKeyOf<K>(track, sequence, frames[i], [&](K* key) { fill(key, i); });
    return track;
  }
  void SetSeconds(double seconds, int32_t restricted = 0) {
    Time t;
    t.SetSeconds(seconds);
    document.SetTime(t, 0, 1, restricted, 0);
  }
};

}  // namespace vorlan::testing
