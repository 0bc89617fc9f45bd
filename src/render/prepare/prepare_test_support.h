#pragma once
// Small meshes built in code for the preparation tests, and a render object
// that points at their arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "render/convert/render_light.h"
#include "render/convert/render_object.h"
#include "render/convert/texture_layer.h"
#include "render/materials/material_test_support.h"
#include "platform/os/memory.h"
#include "render/prepare/face_normals.h"
#include "render/prepare/prepare_blocks.h"
#include "render/prepare/view_mapping.h"
#include "render/render_params.h"
#include "render/render_scene_data.h"

namespace vorlan::testing {

// A frame pool for the test; at the end no temporary block may be left.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override { pool = PoolCreate(); }
  void TearDown() override {
    PoolDestroy(&pool);
    EXPECT_EQ(MemGetTagUsage(kPrepareBlockTag).blocks, 0);
  }
  MemoryPool* pool = nullptr;
};

struct TestMesh {
  std::vector<Vector> points;
  std::vector<Triangle> triangles;
  std::vector<Quadrangle> quadrangles;

  // Plane records with the normals filled (the rest of each record as well).
  std::vector<float> triangleRecords, quadrangleRecords;

  void MakePlaneRecords() {
    triangleRecords.assign(triangles.size() * kTrianglePlaneReals, 0.0f);
    quadrangleRecords.assign(quadrangles.size() * kQuadranglePlaneReals, 0.0f);
    ComputeFaceNormals(points.data(), triangles.data(), int32_t(triangles.size()), quadrangles.data(),
                       int32_t(quadrangles.size()), triangleRecords.data(), quadrangleRecords.data(), 0);
  }

  // A render object of kind 3 over these arrays, box around the points.
  RenderObject AsObject() {
    RenderObject o{};
    o.kind = RENDER_MESH;
    o.points = points.data();
    o.pointCount = int32_t(points.size());
    o.triangles = triangles.data();
    o.triangleCount = int32_t(triangles.size());
    o.quadrangles = quadrangles.data();
    o.quadrangleCount = int32_t(quadrangles.size());
    o.visibility = 1.0f;
    return o;
  }
};

// The cube of half size 1 at the origin, point i at (+-1, +-1, +-1) with bit 0
// of i for x, bit 1 for y, bit 2 for z; six quadrangles wound so that
// (P1 - P0) x (P2 - P0) points outward.
inline TestMesh Cube() {
  TestMesh m;
  for (int32_t i = 0; i < 8; ++i) {
    m.points.emplace_back((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
  }
  m.quadrangles = {{4, 5, 7, 6}, {0, 2, 3, 1}, {1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}};
  return m;
}

// A closed latitude-longitude sphere: triangle fans at the poles, quadrangles
// between, each point's radius scaled by radius(index).
template <class Radius>
TestMesh LatitudeSphere(int32_t rings, int32_t segments, Radius radius) {
  TestMesh m;
  const double pi = 3.14159265358979323846;
  m.points.emplace_back(0.0f, float(radius(0)), 0.0f);
  for (int32_t r = 1; r < rings; ++r) {
    const double theta = pi * r / rings;
    for (int32_t s = 0; s < segments; ++s) {
      const double phi = 2.0 * pi * s / segments;
      const double k = radius(int32_t(m.points.size()));
      m.points.emplace_back(float(k * std::sin(theta) * std::cos(phi)), float(k * std::cos(theta)),
                            float(k * std::sin(theta) * std::sin(phi)));
    }
  }
  const int32_t south = int32_t(m.points.size());
  m.points.emplace_back(0.0f, float(-radius(south)), 0.0f);
  auto at = [&](int32_t r, int32_t s) { return 1 + (r - 1) * segments + (s % segments); };
  for (int32_t s = 0; s < segments; ++s) {
    m.triangles.push_back({0, at(1, s + 1), at(1, s)});
    m.triangles.push_back({south, at(rings - 1, s), at(rings - 1, s + 1)});
    for (int32_t r = 1; r + 1 < rings; ++r) {
      m.quadrangles.push_back({at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)});
    }
  }
  return m;
}

// A 640 x 480 view from the origin along +z: a pinhole of focal 100 whose
// divisor never falls below 0.05, as the perspective projection's; clip sets
// the clip flag (0: an axis view that projects points behind it as well).
inline ViewMapping PinholeView(int32_t clip = 1) {
  ViewMapping v;
  v.region = {0, 0, 639, 479};
  v.clip = clip;
  v.width = 640;
  v.height = 480;
  v.worldToCamera = [](const Vector& p) { return p; };
  v.cameraToScreen = [](const Vector& p) {
    const float q = p.z > 0.0f ? p.z + 0.05f : 0.05f;
    return Vector(320.0f + 100.0f * p.x / q, 240.0f - 100.0f * p.y / q, p.z);
  };
  v.isBoxVisible = [clip](const Vector& c, const Vector& h) { return int32_t(!clip || c.z + h.z >= 0.0f); };
  return v;
}

// The render data of one picture held in plain arrays: objects, lights, layer
// arrays and a list of scripted materials, linked by Scene().
struct PrepareScene {
  std::vector<RenderObject> objects;
  std::vector<RenderLight> lights;
  std::vector<std::vector<TextureLayer>> layerArrays;
  std::deque<ScriptedMaterial> materials;  // nodes keep their addresses
  RenderParams params;

  // A new material with that flag word, linked behind the last one.
  ScriptedMaterial* AddMaterial(int32_t flags) {
    materials.emplace_back(flags);
    if (materials.size() > 1) materials.back().InsertAfter(&materials[materials.size() - 2]);
    return &materials.back();
  }
  // A new layer array of the given projection kinds over one material.
  TextureLayer* AddLayers(std::vector<int32_t> kinds, RenderMaterial* material) {
    std::vector<TextureLayer> layers(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
      layers[i] = TextureLayer{};
      layers[i].projection = uint8_t(kinds[i]);
      layers[i].material = material;
      layers[i].lengthX = layers[i].lengthY = 1.0f;
    }
    layerArrays.push_back(std::move(layers));
    return layerArrays.back().data();
  }
  RenderObject& AddObject(uint8_t kind, float visibility = 1.0f) {
    RenderObject o{};
    o.kind = kind;
    o.visibility = visibility;
    objects.push_back(o);
    return objects.back();
  }
  RenderLight& AddLight(Vector colour, uint8_t shadowType, uint8_t parallel = 0) {
    RenderLight l{};
    l.colour = colour;
    l.shadowType = shadowType;
    l.parallel = parallel;
    lights.push_back(l);
    return lights.back();
  }
  RenderSceneData Scene() {
    RenderSceneData s;
    s.objects = objects.data();
    s.objectCount = int32_t(objects.size());
    s.lights = lights.data();
    s.lightCount = int32_t(lights.size());
    s.firstMaterial = materials.empty() ? nullptr : &materials.front();
    return s;
  }
};

}  // namespace vorlan::testing
