#include "render/shadow/shadow_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "render/context/render_context.h"
#include "render/trace/grid_picture_fixture.h"
#include "render/convert/render_light.h"
#include "render/convert/render_object.h"
#include "render/convert/texture_layer.h"
#include "render/render_progress.h"
#include "render/render_test_support.h"
#include "render/shade/illumination.h"
#include "render/shadow/sphere_tessellation.h"
#include "platform/math/rotation.h"
#include "platform/os/memory.h"
#include "platform/pictures/outside_tool_support.h"
#include "platform/bitmaps/bitmap.h"
#include "scene/debug_flags.h"
#include "scene/material.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace shadow_map_test {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A frame looking along the given axis; the other two complete it.
Matrix Looking(const Vector& position, const Vector& first, const Vector& second, const Vector& third) {
  return Matrix(position, first, second, third);
}

// Straight down from the position.
Matrix LookingDown(const Vector& position) { return Looking(position, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}); }

RenderObject Sphere(const Vector& centre, float radius) {
  RenderObject o{};
  o.kind = RENDER_SPHERE;
  o.centre = centre;
  o.halfSize = Vector(radius, radius, radius);
  o.castsShadows = 1;
  return o;
}

// A square mesh in the plane y = height, centred on (x, z).
struct Square {
  Square(float x, float height, float z, float half) {
    points = {{x - half, height, z - half}, {x + half, height, z - half}, {x + half, height, z + half},
              {x - half, height, z + half}};
    quadrangle = {0, 1, 2, 3};
    record.kind = RENDER_MESH;
    record.points = points.data();
    record.pointCount = 4;
    record.quadrangles = &quadrangle;
    record.quadrangleCount = 1;
    record.centre = Vector(x, height, z);
    record.halfSize = Vector(half, 0.001f, half);
    record.castsShadows = 1;
  }
  std::vector<Vector> points;
  Quadrangle quadrangle;
  RenderObject record{};
};

// Twelve spheres and twelve squares below them, spread across the maps.
void AddSpheresAndSquares(std::vector<RenderObject>* objects, std::vector<std::unique_ptr<Square>>* squares) {
  for (int32_t i = 0; i < 12; ++i) {
    objects->push_back(Sphere({-60.0f + 11.0f * float(i), 40.0f * float(i % 3) - 40.0f, 30.0f + 5.0f * float(i)}, 9));
    squares->push_back(std::make_unique<Square>(-50.0f + 9.0f * float(i), -80.0f + float(i), 20.0f, 15.0f));
    objects->push_back(squares->back()->record);
  }
}

RenderLight SoftLight(const Matrix& matrix, int32_t spot, float angle = 1.0471976f) {
  RenderLight l{};
  l.colour = Vector(1, 1, 1);
  l.matrix = matrix;
  MatrixInvert(l.inverseMatrix, matrix);
  l.spot = uint8_t(spot);
  l.angle = angle;
  l.shadowType = 1;
  l.mapSize = 2;
  return l;
}

// The context of one picture's shadow-map pass over the given lights and objects.
struct MapScene {
  MapScene(std::vector<RenderLight> lightList, std::vector<RenderObject> objectList)
      : lights(std::move(lightList)), objects(std::move(objectList)) {
    context.scene.lights = lights.data();
    context.scene.lightCount = int32_t(lights.size());
    context.scene.objects = objects.empty() ? nullptr : objects.data();
    context.scene.objectCount = int32_t(objects.size());
  }
  ~MapScene() { context.ReleaseShadowMaps(); }
  float Factor(int32_t light, const Vector& p) {
    const RenderLight& l = lights[size_t(light)];
    return ShadowFactor(p, l.inverseMatrix, l.spot, l.shadowMaps);
  }
  std::vector<RenderLight> lights;
  std::vector<RenderObject> objects;
  RenderContext context;
};

float Focal(const ShadowMap& map) {
  const int32_t film = map.width - 2 * map.border + (map.border ? 3 : 0);
  return map.camera.scale.x / (0.02f * float(film));
}

TEST(ShadowMapTest, SphereMeshOf40SegmentsIsAClosedBallOfTheRadius) {
  RenderObject mesh{};
  ASSERT_EQ(TessellateSphere(&mesh, 10, -20, 30, 50, 40), 1);
  EXPECT_EQ(mesh.kind, RENDER_MESH);
  EXPECT_EQ(mesh.smooth, 1);
  ASSERT_EQ(mesh.pointCount, 762);
  ASSERT_EQ(mesh.triangleCount, 80);
  ASSERT_EQ(mesh.quadrangleCount, 720);
  EXPECT_FLOAT_EQ(mesh.points[0].y, -70.0f);
  EXPECT_FLOAT_EQ(mesh.points[1].y, 30.0f);
  for (int32_t i = 0; i < mesh.pointCount; ++i) {
    const Vector& p = mesh.points[i];
    const double d = std::sqrt(double(p.x - 10) * (p.x - 10) + double(p.y + 20) * (p.y + 20) +
                               double(p.z - 30) * (p.z - 30));
    ASSERT_NEAR(d / 50.0, 1.0, 1e-6) << i;
  }
  // Every edge is shared by exactly two faces, so V - E + F = 2.
  std::set<std::pair<int32_t, int32_t>> edges;
  std::multiset<std::pair<int32_t, int32_t>> uses;
  auto face = [&](std::vector<int32_t> c) {
    for (size_t k = 0; k < c.size(); ++k) {
      const int32_t a = c[k], b = c[(k + 1) % c.size()];
      ASSERT_NE(a, b);
      edges.insert({std::min(a, b), std::max(a, b)});
      uses.insert({std::min(a, b), std::max(a, b)});
    }
  };
  for (int32_t t = 0; t < mesh.triangleCount; ++t) face({mesh.triangles[t].a, mesh.triangles[t].b, mesh.triangles[t].c});
  for (int32_t q = 0; q < mesh.quadrangleCount; ++q) {
    const Quadrangle& f = mesh.quadrangles[q];
    face({f.a, f.b, f.c, f.d});
  }
  for (const auto& e : edges) ASSERT_EQ(uses.count(e), 2u);
  EXPECT_EQ(mesh.pointCount - int32_t(edges.size()) + mesh.triangleCount + mesh.quadrangleCount, 2);
  MemFreeBlock(&mesh.points);
  MemFreeBlock(&mesh.triangles);
  MemFreeBlock(&mesh.quadrangles);

  RenderObject untouched{};
  EXPECT_EQ(TessellateSphere(&untouched, 0, 0, 0, 1, 3), 0);
  EXPECT_EQ(untouched.points, nullptr);
}

// The count after a label in the text of `assimp info`, -1 when missing.
int32_t AssimpCount(const std::string& text, const std::string& label) {
  const size_t at = text.find(label);
  if (at == std::string::npos) return -1;
  std::istringstream in(text.substr(at + label.size()));
  int32_t n = -1;
  in >> n;
  return n;
}

TEST(ShadowMapTest, AssimpReadsTheSphereMeshAsOneClosedSurface) {
  if (!HaveTool("assimp")) GTEST_SKIP() << "assimp-utils missing";
  RenderObject mesh{};
  ASSERT_EQ(TessellateSphere(&mesh, 0, 0, 0, 3, 40), 1);
  const test::TempFolder folder("sphere");
  ASSERT_TRUE(folder.Made());
  const std::string path = folder.Path("sphere.obj");
  {
    std::ofstream out(path);
    for (int32_t i = 0; i < mesh.pointCount; ++i) out << "v " << mesh.points[i].x << " " << mesh.points[i].y << " " << mesh.points[i].z << "\n";
    for (int32_t t = 0; t < mesh.triangleCount; ++t) {
      const Triangle& f = mesh.triangles[t];
      out << "f " << f.a + 1 << " " << f.b + 1 << " " << f.c + 1 << "\n";
    }
    for (int32_t q = 0; q < mesh.quadrangleCount; ++q) {
      const Quadrangle& f = mesh.quadrangles[q];
      out << "f " << f.a + 1 << " " << f.b + 1 << " " << f.c + 1 << " " << f.d + 1 << "\n";
    }
  }
  MemFreeBlock(&mesh.points);
  MemFreeBlock(&mesh.triangles);
  MemFreeBlock(&mesh.quadrangles);
  const std::string info = folder.Path("info.txt");
  ASSERT_EQ(RunTool("assimp info " + path + " > " + info + " 2>&1"), 0);
  const std::string text = ReadFileText(info);
  EXPECT_EQ(AssimpCount(text, "Vertices:"), 762) << text;
  // Triangulated: 80 + 2 x 720.
  EXPECT_EQ(AssimpCount(text, "Faces:"), 1520) << text;
  ASSERT_EQ(RunTool("assimp info " + path + " -r > " + info + " 2>&1"), 0);
  EXPECT_EQ(AssimpCount(ReadFileText(info), "Faces:"), 800);
}

TEST(ShadowMapTest, InitLimitsSizeRadiusAndBiasAndSetsTheLightCamera) {
  ShadowMap map;
  ASSERT_EQ(map.Init(Matrix(), 25.0f, 768, 3, 0.1f, 1), 1);
  EXPECT_EQ(map.width, 768);
  EXPECT_EQ(map.border, 7);
  EXPECT_EQ(map.camera.left, -7);
  EXPECT_EQ(map.camera.top, -7);
  EXPECT_EQ(map.camera.right, 760);
  // The film of a cube face is 757 texels wide.
  EXPECT_FLOAT_EQ(map.camera.scale.x, 25.0f * 757.0f * 0.02f);
  EXPECT_FLOAT_EQ(map.camera.centre.x, 757.0f / 2.0f);
  EXPECT_FLOAT_EQ(map.filterNormaliser, 7.0f * 7.0f * 4.0f);

  struct Case {
    int32_t size, radius;
    float bias;
    int32_t width, usedRadius;
    float usedBias;
  };
  const Case cases[] = {{100, 0, -1.0f, 128, 1, 0.0f},  {5000, 9, 0.9f, 1024, 4, 0.5f},
                        {300, 2, kNaN, 300, 2, 0.0f},   {128, 4, 0.25f, 128, 4, 0.25f}};
  for (const Case& c : cases) {
    ASSERT_EQ(map.Init(Matrix(), 25.0f, c.size, c.radius, c.bias, 0), 1);
    EXPECT_EQ(map.width, c.width) << c.size;
    EXPECT_EQ(map.height, c.width) << c.size;
    EXPECT_EQ(map.border, 0);
    EXPECT_EQ(map.filterRadius, c.usedRadius) << c.radius;
    EXPECT_EQ(map.bias, c.usedBias) << c.bias;
    EXPECT_EQ(map.depthBuffer[c.width * c.width - 1], ShadowMap::kEmptyDepth);
  }
}

// A map of 128 texels with one occluding texel at (64, 64).
struct OneTexelMap {
  explicit OneTexelMap(int32_t radius) {
    map.Init(Matrix(), 25.0f, 128, radius, 0.0f, 0);
    map.depthBuffer[64 * 128 + 64] = -100.0f;
    map.Finish(nullptr, nullptr);
  }
  ShadowMap map;
};

TEST(ShadowMapTest, FilterWindowsReachRadiusPlusOneTexels) {
  for (int32_t r = 1; r <= 4; ++r) {
    OneTexelMap one(r);
    const float side = float(2 * r + 1);
    // On the texel every window around it holds it once: 4 of 4 (2r + 1)^2.
    EXPECT_FLOAT_EQ(one.map.Lookup(64, 64, 0), 1.0f - 1.0f / (side * side)) << r;
    // The windows of the neighbours reach r + 1 texels; one further sees nothing.
    EXPECT_LT(one.map.Lookup(64.5f + float(r + 1), 64.5f, 0), 1.0f) << r;
    EXPECT_EQ(one.map.Lookup(64.5f + float(r + 2), 64.5f, 0), 1.0f) << r;
    EXPECT_LT(one.map.Lookup(64.5f, 64.5f - float(r), 0), 1.0f) << r;
    EXPECT_EQ(one.map.Lookup(64.5f, 64.5f - float(r + 2), 0), 1.0f) << r;
    // A point nearer the light than the occluder is lit.
    EXPECT_EQ(one.map.Lookup(64, 64, -200.0f), 1.0f) << r;
  }
  OneTexelMap one(2);
  EXPECT_NEAR(one.map.LookupCoarse(65.7f, 62.2f, 0), 0.96f, 1e-6f);
  EXPECT_EQ(one.map.LookupCoarse(67.0f, 64.0f, 0), 1.0f);
}

TEST(ShadowMapTest, FullyCoveredWindowIsDarkAndEdgesOfTheMapAreSafe) {
  ShadowMap map;
  map.Init(Matrix(), 25.0f, 128, 3, 0.0f, 0);
  std::fill(map.depthBuffer, map.depthBuffer + 128 * 128, -100.0f);
  map.Finish(nullptr, nullptr);
  EXPECT_EQ(map.Lookup(60.3f, 70.8f, 0), 0.0f);
  EXPECT_NEAR(map.LookupCoarse(60.3f, 70.8f, 0), 0.0f, 1e-6f);
  // Corners and far outside: clipped windows, no reads beyond the buffer.
  const float places[][2] = {{0, 0}, {127.9f, 127.9f}, {-0.5f, 3}, {-50, -50}, {1e30f, 2}, {kNaN, 5}, {5, -kNaN}};
  for (const auto& p : places) {
    const float f = map.Lookup(p[0], p[1], 0);
    EXPECT_TRUE(f >= 0.0f && f <= 1.0f) << p[0] << " " << p[1];
    const float c = map.LookupCoarse(p[0], p[1], 0);
    EXPECT_TRUE(c >= 0.0f && c <= 1.0f) << p[0] << " " << p[1];
  }
  EXPECT_EQ(map.Lookup(60, 60, kNaN), 1.0f);
}

// The squares' nearest depths only spare reading windows that nothing
// occludes: every lookup answers what the whole window gives.
TEST(ShadowMapTest, LookupsAnswerAlikeWithAndWithoutTheNearestDepthsOfSquares) {
  MapScene scene({SoftLight(LookingDown({0, 200, 0}), 1)},
                 {Sphere({0, 100, 0}, 30), Sphere({-60, 60, 20}, 12), Sphere({50, 20, -40}, 25)});
  scene.lights[0].mapSize = 0;
  ASSERT_EQ(scene.context.BuildShadowMaps(), 1);
  ShadowMap& map = *scene.lights[0].shadowMaps[0];
  ASSERT_NE(map.depthBuffer, nullptr);
  ASSERT_NE(map.blockNearest, nullptr);
  EXPECT_EQ(map.blockColumns, 128 / ShadowMap::kBlockTexels);
  std::vector<float> withTable, whole;
  int32_t lit = 0, shadowed = 0;
  for (const bool table : {true, false}) {
    float* kept = map.blockNearest;
    if (!table) map.blockNearest = nullptr;
    std::vector<float>& answers = table ? withTable : whole;
    for (float y = -9.5f; y < 140.0f; y += 1.3f) {
      for (float x = -9.5f; x < 140.0f; x += 1.7f) {
        const int32_t column = std::clamp(int32_t(x), 0, 127), row = std::clamp(int32_t(y), 0, 127);
        const float stored = map.depthBuffer[row * 128 + column];
        for (const float depth : {stored - 1.0f, stored, stored + 1.0f, -90000.0f, -40000.0f, 0.0f, kNaN}) {
          answers.push_back(map.Lookup(x, y, depth));
          answers.push_back(map.LookupCoarse(x, y, depth));
          if (table) (answers.back() == 1.0f ? lit : shadowed) += 1;
        }
      }
    }
    map.blockNearest = kept;
  }
  EXPECT_EQ(withTable, whole);
  EXPECT_GT(lit, 1000);
  EXPECT_GT(shadowed, 1000);
}

TEST(ShadowMapTest, DebugFlagDrawsTheMapInRedLevels) {
  ShadowMap map;
  map.Init(Matrix(), 25.0f, 128, 2, 0.0f, 0);
  map.depthBuffer[0] = -1000.0f;
  map.depthBuffer[1] = -500.0f;
  map.depthBuffer[128] = -750.0f;
  Bitmap picture;
  ASSERT_GT(picture.Init(100, 90, 24), 0);
  picture.Clear(0, 0, 200);
  testing::RecordingWindow window;
  DebugFlags = 1;
  map.Finish(&picture, &window);
  DebugFlags = 0;
  int16_t r, g, b;
  picture.GetRgb(0, 0, &r, &g, &b);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(b, 0);
  picture.GetRgb(0, 1, &r, &g, &b);
  EXPECT_EQ(r, 127);
  picture.GetRgb(1, 0, &r, &g, &b);
  EXPECT_EQ(r, 255);
  // Empty texels show at the top level; only the part that fits is drawn.
  picture.GetRgb(99, 89, &r, &g, &b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(b, 0);
  // The map still filters afterwards.
  EXPECT_LT(map.Lookup(0, 0, 0), 1.0f);
}

TEST(ShadowMapTest, SpotWithoutObjectsInItsConeKeepsNoDepthsAndIsLitEverywhere) {
  // The sphere lies beside the cone of the light looking down.
  MapScene scene({SoftLight(LookingDown({0, 200, 0}), 1)}, {Sphere({500, 100, 0}, 20)});
  ASSERT_EQ(scene.context.BuildShadowMaps(), 1);
  ShadowMap* map = scene.lights[0].shadowMaps[0];
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->depthBuffer, nullptr);
  EXPECT_EQ(scene.lights[0].shadowMaps[1], nullptr);
  EXPECT_EQ(scene.Factor(0, {0, 0, 0}), 1.0f);
  EXPECT_EQ(map->Lookup(10, 10, -1e30f), 1.0f);
  // Behind the light: no light at all.
  EXPECT_EQ(scene.Factor(0, {0, 300, 0}), 0.0f);
  EXPECT_EQ(scene.Factor(0, {0, 200, 0}), 0.0f);
}

// A map made to be filled at its first drawing writes no texel until an
// object it can see comes: one that sees nothing is dropped untouched.
TEST(ShadowMapTest, AMapFilledAtItsFirstDrawingWritesNothingUntilItSeesAnObject) {
  const RenderObject beside = Sphere({500, 100, 0}, 20), below = Sphere({0, 100, 0}, 20);
  ShadowMap empty, drawn;
  for (ShadowMap* map : {&empty, &drawn}) {
    ASSERT_EQ(map->Init(LookingDown({0, 200, 0}), 25.0f, 128, 3, 0.0f, 0, true), 1);
    // What the allocator left stays: no texel is set empty yet.
    std::fill(map->depthBuffer, map->depthBuffer + 128 * 128, -7.0f);
    map->DrawObject(&beside);
    EXPECT_TRUE(map->unfilled.load());
    EXPECT_EQ(std::count(map->depthBuffer, map->depthBuffer + 128 * 128, -7.0f), 128 * 128);
  }
  empty.Finish(nullptr, nullptr);
  EXPECT_EQ(empty.depthBuffer, nullptr);
  EXPECT_EQ(empty.Lookup(64, 64, -1e30f), 1.0f);
  drawn.DrawObject(&below);
  EXPECT_FALSE(drawn.unfilled.load());
  drawn.Finish(nullptr, nullptr);
  ASSERT_NE(drawn.depthBuffer, nullptr);
  const float* begin = drawn.depthBuffer;
  const float* end = begin + 128 * 128;
  EXPECT_EQ(std::count(begin, end, -7.0f), 0);
  const auto covered = std::count_if(begin, end, [](float d) { return d < ShadowMap::kEmptyDepth; });
  EXPECT_GT(covered, 100);
  EXPECT_EQ(covered + std::count(begin, end, ShadowMap::kEmptyDepth), 128 * 128);
}

TEST(ShadowMapTest, SoftSpotShadowOfASphereHasACoreAndAGraduatedEdge) {
  MapScene scene({SoftLight(LookingDown({0, 200, 0}), 1)}, {Sphere({0, 100, 0}, 30)});
  ASSERT_EQ(scene.context.BuildShadowMaps(), 1);
  ASSERT_NE(scene.lights[0].shadowMaps[0]->depthBuffer, nullptr);
  EXPECT_NEAR(Focal(*scene.lights[0].shadowMaps[0]), 25.0f / std::tan(0.5235988f), 1e-3f);
  EXPECT_EQ(scene.Factor(0, {0, 0, 0}), 0.0f);
  EXPECT_EQ(scene.Factor(0, {40, 0, -20}), 0.0f);
  EXPECT_EQ(scene.Factor(0, {80, 0, 0}), 1.0f);
  // The shadow's edge lies at 200 tan(asin(0.3)), about 62.9, from the centre.
  int32_t between = 0;
  float last = 0.0f;
  for (float x = 55.0f; x <= 71.0f; x += 0.1f) {
    const float f = scene.Factor(0, {x, 0, 0});
    EXPECT_GE(f, last - 0.02f) << x;
    between += f > 0.05f && f < 0.95f ? 1 : 0;
    last = f;
  }
  EXPECT_GT(between, 5);
  EXPECT_EQ(last, 1.0f);
  // The sphere's lit top is not shadowed by itself.
  EXPECT_GT(scene.Factor(0, {0, 130.5f, 0}), 0.9f);
}

TEST(ShadowMapTest, LightContributionTakesItsShadowFromTheMaps) {
  RenderLight soft = SoftLight(LookingDown({0, 200, 0}), 1);
  soft.coneValue = -std::cos(soft.angle / 2);
  soft.sceneLight = 1;
  MapScene scene({soft}, {Sphere({0, 100, 0}, 30)});
  const Vector under(0, 0, 0), beside(80, 0, 0), up(0, 1, 0);
  auto light = [&](const Vector& p, int32_t shadows) {
    Vector colour, l;
    const int32_t answer =
        LightContribution(&colour, nullptr, &l, &p, &up, &scene.lights[0], nullptr, shadows, 0, &scene.context);
    return answer ? colour.x : -1.0f;
  };
  // Before the maps are made a soft light casts no shadow.
  EXPECT_GT(light(under, 1), 0.9f);
  ASSERT_EQ(scene.context.BuildShadowMaps(), 1);
  EXPECT_EQ(light(under, 1), 0.0f);  // still answered: the shadow leaves no light
  EXPECT_GT(light(under, 0), 0.9f);
  EXPECT_GT(light(beside, 1), 0.5f);
  EXPECT_EQ(light(beside, 1), light(beside, 0));
}

TEST(ShadowMapTest, BiasMovesTheComparedDepthTowardsTheLight) {
  for (const float bias : {0.0f, 0.1f}) {
    RenderLight light = SoftLight(LookingDown({0, 200, 0}), 1);
    light.bias = bias;
    Square occluder(0, 100, 0, 40);
    MapScene scene({light}, {occluder.record});
    ASSERT_EQ(scene.context.BuildShadowMaps(), 1);
    // 105 below the light: 94.5 with the bias, in front of the square at 100.
    EXPECT_EQ(scene.Factor(0, {0, 95, 0}), bias > 0.0f ? 1.0f : 0.0f) << bias;
    EXPECT_EQ(scene.Factor(0, {0, 85, 0}), 0.0f) << bias;
    EXPECT_EQ(scene.Factor(0, {0, 105, 0}), 1.0f) << bias;
  }
}

TEST(ShadowMapTest, PointLightShadowsInEveryCubeFaceAndAcrossTheirEdges) {
  const Vector directions[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0},         {-1, 0, 0},
                               {0, 1, 0}, {0, -1, 0}, {0.7f, 0.7f, 0.14f}, {-0.6f, 0.1f, 0.79f}};
  for (const Vector& raw : directions) {
    Vector d;
    Vector::Normalized(d, raw);
    RenderLight light = SoftLight(Looking({10, 20, 30}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 0);
    light.mapSize = 1;
    MapScene scene({light}, {Sphere({10 + 50 * d.x, 20 + 50 * d.y, 30 + 50 * d.z}, 8)});
    ASSERT_EQ(scene.context.BuildShadowMaps(), 1);
    for (ShadowMap* map : scene.lights[0].shadowMaps) {
      ASSERT_NE(map, nullptr);
      EXPECT_EQ(map->width, 256);
      EXPECT_NEAR(Focal(*map), 25.0f, 1e-4f);
    }
    EXPECT_EQ(scene.Factor(0, {10 + 100 * d.x, 20 + 100 * d.y, 30 + 100 * d.z}), 0.0f) << d.x << d.y << d.z;
    EXPECT_EQ(scene.Factor(0, {10 - 100 * d.x, 20 - 100 * d.y, 30 - 100 * d.z}), 1.0f) << d.x << d.y << d.z;
    EXPECT_EQ(scene.Factor(0, {10 + 30 * d.x, 20 + 30 * d.y, 30 + 30 * d.z}), 1.0f) << d.x << d.y << d.z;
  }
}

TEST(ShadowMapTest, CubeFaceMatrixTurnsTheLightFrameTowardsEachFace) {
  const Matrix light({5, 6, 7}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0});
  // Each face looks along its direction in light space.
  const Vector looks[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  for (int32_t face = 0; face < 6; ++face) {
    const Matrix m = CubeFaceMatrix(face, light);
    EXPECT_EQ(m.offset.x, 5.0f);
    Vector world;
    Vector::MulMatrixDirection(world, looks[face], light);
    EXPECT_NEAR(VectorDot(world, m.v3), 1.0f, 1e-6f) << face;
    // Right-handed like the light's own frame.
    Vector cross;
    VectorCross(cross, m.v1, m.v2);
    EXPECT_NEAR(VectorDot(cross, m.v3), 1.0f, 1e-6f) << face;
    // A point straight ahead lies on the face's axis.
    Vector f;
    EXPECT_EQ(CubeFaceOf(Vector(looks[face].x * 3, looks[face].y * 3, looks[face].z * 3), 0, &f), face);
    EXPECT_FLOAT_EQ(f.z, 3.0f);
    EXPECT_FLOAT_EQ(f.x, 0.0f);
  }
  // Any point's face coordinates are those the face's camera sees it at.
  const Vector points[] = {{0.3f, -0.2f, 2.0f}, {-0.5f, 0.4f, -1.5f}, {4.0f, 1.0f, -3.0f}, {-2.5f, 0.7f, 1.1f},
                           {0.2f, 5.0f, -0.9f}, {-1.2f, -3.0f, 0.4f}};
  for (const Vector& p : points) {
    Vector f;
    const Matrix m = CubeFaceMatrix(CubeFaceOf(p, 0, &f), Matrix());
    EXPECT_EQ(f.x, VectorDot(p, m.v1)) << p.x << " " << p.y << " " << p.z;
    EXPECT_EQ(f.y, VectorDot(p, m.v2)) << p.x << " " << p.y << " " << p.z;
    EXPECT_EQ(f.z, VectorDot(p, m.v3)) << p.x << " " << p.y << " " << p.z;
  }
}

TEST(ShadowMapTest, MapSizeBytesAndStatusLinesOfTheLights) {
  EXPECT_EQ(ShadowMapSize(0), 128);
  EXPECT_EQ(ShadowMapSize(1), 256);
  EXPECT_EQ(ShadowMapSize(2), 512);
  EXPECT_EQ(ShadowMapSize(3), 768);
  EXPECT_EQ(ShadowMapSize(7), 768);
  EXPECT_EQ(ShadowMapSize(99), 768);

  // One status line per light, in light order, however many threads draw.
  for (const int32_t workers : {1, 4}) {
    RenderLight point = SoftLight(Matrix(), 0);
    point.mapSize = 99;
    RenderLight hard = SoftLight(LookingDown({0, 9, 0}), 1);
    hard.shadowType = 2;
    RenderLight spot = SoftLight(LookingDown({0, 9, 0}), 1);
    spot.mapSize = 0;
    MapScene scene({point, hard, spot, point}, {Sphere({0, 0, 0}, 1)});
    scene.context.workerCount = workers;
    testing::RecordingWindow window;
    RenderProgress progress;
    progress.Begin(&window, Time(), Time(), 0, nullptr);
    scene.context.progress = &progress;
    ASSERT_EQ(scene.context.BuildShadowMaps(), 1);
    EXPECT_EQ(scene.lights[0].shadowMaps[5]->width, 768);
    EXPECT_EQ(scene.lights[1].shadowMaps[0], nullptr);
    EXPECT_EQ(scene.lights[2].shadowMaps[0]->width, 128);
    EXPECT_EQ(scene.lights[2].shadowMaps[1], nullptr);
    std::vector<int32_t> shown;
    for (const std::string& call : window.calls) {
      for (int32_t n = 1; n <= 4; ++n) {
        if (call.find("Rendering shadow map " + std::to_string(n) + "...") != std::string::npos) shown.push_back(n);
      }
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{1, 2, 3})) << workers;
  }
}

// Answers a fixed transparency channel colour.
class SeeThroughMaterial : public RenderMaterial {
 public:
  explicit SeeThroughMaterial(float t) : level(t) {}
  Vector* GetChannelColor(Vector* out, int32_t index) override {
    *out = index == 2 ? Vector(level, level, level) : Vector();
    return out;
  }
  float level;
};

TEST(ShadowMapTest, WhichObjectsAndLightsMakeShadows) {
  SeeThroughMaterial clear(0.8f), solid(0.2f);
  TextureLayer clearLast[2] = {}, solidLast[2] = {};
  clearLast[0].material = &clear;  // the last texture tag comes first
  clearLast[1].material = &solid;
  solidLast[0].material = &solid;
  solidLast[1].material = &clear;
  struct Case {
    const char* what;
    TextureLayer* layers;
    uint8_t kind, casts;
    bool shadows;
  };
  const Case cases[] = {{"no layers", nullptr, RENDER_SPHERE, 1, true},
                        {"clear last layer", clearLast, RENDER_SPHERE, 1, false},
                        {"solid last layer", solidLast, RENDER_SPHERE, 1, true},
                        {"casts no shadows", nullptr, RENDER_SPHERE, 0, false},
                        {"a floor", nullptr, RENDER_PLANE, 1, false}};
  for (const Case& c : cases) {
    RenderObject o = Sphere({0, 100, 0}, 30);
    o.kind = c.kind;
    o.castsShadows = c.casts;
    o.layers = c.layers;
    o.layerCount = c.layers ? 2 : 0;
    MapScene scene({SoftLight(LookingDown({0, 200, 0}), 1)}, {o});
    RenderObject sky = Sphere({0, 100, 0}, 30);
    scene.context.scene.sky = scene.context.scene.background = scene.context.scene.foreground = &sky;
    ASSERT_EQ(scene.context.BuildShadowMaps(), 1);
    EXPECT_EQ(scene.Factor(0, {0, 0, 0}), c.shadows ? 0.0f : 1.0f) << c.what;
  }

  // A black light shadows only the volume of its volumetric visible light.
  for (const uint8_t decay : {0, 1}) {
    RenderLight dark = SoftLight(LookingDown({0, 200, 0}), 1);
    dark.colour = Vector();
    dark.volumetric = 1;
    dark.visibleMode = decay;
    MapScene scene({dark}, {Sphere({0, 100, 0}, 30)});
    ASSERT_EQ(scene.context.BuildShadowMaps(), 1);
    EXPECT_EQ(scene.lights[0].shadowMaps[0] != nullptr, decay != 0);
  }
}

// Lets everything through, noting the threads that ask; the first question,
// whichever thread asks it, waits (at most 10 s) until another thread has
// asked, so that one busy thread cannot draw every band before the others
// start.
class ThreadNotingMaterial : public RenderMaterial {
 public:
  Vector* GetChannelColor(Vector* out, int32_t) override {
    *out = Vector();
    std::unique_lock<std::mutex> lock(mutex);
    threads.insert(std::this_thread::get_id());
    if (waitForOthers && !waited) {
      waited = true;
      seen.wait_for(lock, std::chrono::seconds(10), [this] { return threads.size() > 1; });
    }
    seen.notify_all();
    return out;
  }
  std::mutex mutex;
  std::condition_variable seen;
  std::set<std::thread::id> threads;
  bool waitForOthers = false;
  bool waited = false;
};

// A point light among the spheres and squares and a wide spot above them,
// with maps of the given size bytes.
std::vector<RenderLight> PointAndSpot(uint8_t pointSize, uint8_t spotSize) {
  RenderLight point = SoftLight(Looking({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 0);
  point.mapSize = pointSize;
  RenderLight spot = SoftLight(LookingDown({0, 150, 40}), 1, 1.6f);
  spot.mapSize = spotSize;
  return {point, spot};
}

// Each thread draws bands of a map's rows, so the maps of several threads are
// those of one, texel for texel.
TEST(ShadowMapTest, MapsDrawnOnSeveralThreadsAreThoseOfOne) {
  std::vector<RenderObject> objects;
  std::vector<std::unique_ptr<Square>> squares;
  AddSpheresAndSquares(&objects, &squares);
  std::vector<std::vector<float>> single;
  for (const int32_t workers : {1, 3, 8}) {
    ThreadNotingMaterial noting;
    noting.waitForOthers = workers > 1;
    TextureLayer layer{};
    layer.material = &noting;
    for (RenderObject& o : objects) {
      o.layers = &layer;
      o.layerCount = 1;
    }
    MapScene scene(PointAndSpot(1, 2), objects);
    scene.context.workerCount = workers;
    ASSERT_EQ(scene.context.BuildShadowMaps(), 1) << workers;
    std::vector<std::vector<float>> maps;
    int32_t drawn = 0;
    for (const RenderLight& light : scene.lights) {
      for (int32_t face = 0; face < (light.spot ? 1 : 6); ++face) {
        const ShadowMap* map = light.shadowMaps[face];
        ASSERT_NE(map, nullptr);
        maps.emplace_back(map->depthBuffer, map->depthBuffer ? map->depthBuffer + map->width * map->height : nullptr);
        // The squares' nearest depths, each band's made by its thread.
        maps.emplace_back(map->blockNearest,
                          map->blockNearest ? map->blockNearest + map->blockColumns * map->blockRows : nullptr);
        drawn += map->depthBuffer ? 1 : 0;
      }
      EXPECT_EQ(light.shadowMaps[light.spot ? 1 : 5] != nullptr, !light.spot);
    }
    EXPECT_GE(drawn, 4);
    if (workers == 1) {
      single = maps;
      EXPECT_EQ(noting.threads.size(), 1u);
    } else {
      EXPECT_EQ(maps, single) << workers;
      EXPECT_GT(noting.threads.size(), 1u) << workers;
    }
  }
}

// The pass's maps draw into one block, which the next picture takes back;
// refused that block, each map draws into a buffer of its own, alike.
TEST(ShadowMapTest, MapsInOneBlockOrInBuffersOfTheirOwnAreAlike) {
  std::vector<RenderObject> objects;
  std::vector<std::unique_ptr<Square>> squares;
  AddSpheresAndSquares(&objects, &squares);
  std::vector<std::vector<float>> first;
  const void* firstBlock = nullptr;
  for (const int32_t picture : {0, 1, 2}) {
    const bool refused = picture == 2;
    if (refused) SetSystemAllocRefusals(1);
    MapScene scene(PointAndSpot(3, 1), objects);
    ASSERT_EQ(scene.context.BuildShadowMaps(), 1) << picture;
    SetSystemAllocRefusals(0);
    const auto* block = static_cast<const char*>(scene.context.shadowTexels);
    EXPECT_EQ(block == nullptr, refused) << picture;
    if (picture == 0) {
      firstBlock = block;
    } else if (picture == 1) {
      EXPECT_EQ(block, firstBlock);
    }
    std::vector<std::vector<float>> maps;
    for (const RenderLight& light : scene.lights) {
      for (const ShadowMap* map : light.shadowMaps) {
        if (!map || !map->depthBuffer) continue;
        const float* texels = map->depthBuffer;
        const size_t count = size_t(map->width) * size_t(map->height);
        if (block) {
          EXPECT_GE(static_cast<const void*>(texels), static_cast<const void*>(block));
          EXPECT_LE(static_cast<const void*>(texels + count),
                    static_cast<const void*>(block + scene.context.shadowTexelsMapped));
        }
        maps.emplace_back(texels, texels + count);
      }
    }
    EXPECT_GE(maps.size(), 4u);
    if (picture == 0) {
      first = maps;
    } else {
      EXPECT_EQ(maps, first) << picture;
    }
    scene.context.ReleaseShadowMaps();
    EXPECT_EQ(scene.context.shadowTexels, nullptr);
  }
}

// Answers a stop from the given call of its stop test on.
class StopAfter : public Thread {
 public:
  explicit StopAfter(int32_t calls) : left(calls) {}
  int32_t TestBreak() override { return --left < 0 ? 1 : 0; }
  int32_t left;
};

TEST(ShadowMapTest, StopBetweenCubeFacesLeavesTheLaterSlotsEmpty) {
  MapScene scene({SoftLight(Matrix(), 0), SoftLight(Matrix(), 0)}, {Sphere({0, 0, 50}, 5)});
  // Asked before face 0 and before its one object; the third question,
  // before face 1, stops.
  StopAfter stop(2);
  scene.context.SetOwner(&stop);
  EXPECT_EQ(scene.context.BuildShadowMaps(), 0);
  ASSERT_NE(scene.lights[0].shadowMaps[0], nullptr);
  EXPECT_NE(scene.lights[0].shadowMaps[0]->depthBuffer, nullptr);
  for (int32_t k = 1; k < 6; ++k) EXPECT_EQ(scene.lights[0].shadowMaps[k], nullptr) << k;
  EXPECT_EQ(scene.lights[1].shadowMaps[0], nullptr);
  scene.context.ReleaseShadowMaps();
  EXPECT_EQ(scene.lights[0].shadowMaps[0], nullptr);
}

TEST(ShadowMapTest, DamagedLightsAndObjectsGiveFiniteFactors) {
  Matrix broken = LookingDown({0, 200, 0});
  broken.v1.x = kNaN;
  Matrix nowhere;
  nowhere.offset = Vector(kNaN, 0, 0);
  std::vector<RenderLight> lights = {SoftLight(broken, 1), SoftLight(nowhere, 0), SoftLight(LookingDown({0, 200, 0}), 1, 0.0f),
                                     SoftLight(LookingDown({0, 200, 0}), 1, kNaN)};
  lights[0].mapSize = 99;
  lights[1].bias = kNaN;
  RenderObject nanSphere = Sphere({kNaN, 100, 0}, 30);
  RenderObject zeroSphere = Sphere({0, 100, 0}, 0);
  Square flat(0, 100, 0, 40);
  flat.points[2] = Vector(kNaN, 100, 1e30f);
  MapScene scene(lights, {nanSphere, zeroSphere, flat.record, Sphere({0, 100, 0}, 30)});
  scene.context.BuildShadowMaps();
  const Vector points[] = {{0, 0, 0}, {kNaN, 0, 0}, {1e30f, -1e30f, 0}, {0, 199.9f, 0}};
  for (int32_t k = 0; k < int32_t(lights.size()); ++k) {
    for (const Vector& p : points) {
      const float f = scene.Factor(k, p);
      EXPECT_TRUE(f >= 0.0f && f <= 1.0f) << k << " " << p.x;
      const float v = VisibleLightShadow(p, scene.lights[size_t(k)].spot, scene.lights[size_t(k)].shadowMaps);
      EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << k << " " << p.x;
    }
  }
}

Vector Minus(const Vector& a, const Vector& b) { return Vector(a.x - b.x, a.y - b.y, a.z - b.z); }

// Quadrangles given by their corners, as one mesh.
struct Quads {
  void Add(const Vector& a, const Vector& b, const Vector& c, const Vector& d) {
    const int32_t first = int32_t(points.size());
    points.insert(points.end(), {a, b, c, d});
    quadrangles.push_back({first, first + 1, first + 2, first + 3});
  }
  // The six faces of the box between the two corners.
  void AddBox(const Vector& low, const Vector& high) {
    const Vector l = low, h = high;
    Add({l.x, l.y, l.z}, {h.x, l.y, l.z}, {h.x, l.y, h.z}, {l.x, l.y, h.z});
    Add({l.x, h.y, l.z}, {h.x, h.y, l.z}, {h.x, h.y, h.z}, {l.x, h.y, h.z});
    Add({l.x, l.y, l.z}, {h.x, l.y, l.z}, {h.x, h.y, l.z}, {l.x, h.y, l.z});
    Add({l.x, l.y, h.z}, {h.x, l.y, h.z}, {h.x, h.y, h.z}, {l.x, h.y, h.z});
    Add({l.x, l.y, l.z}, {l.x, h.y, l.z}, {l.x, h.y, h.z}, {l.x, l.y, h.z});
    Add({h.x, l.y, l.z}, {h.x, h.y, l.z}, {h.x, h.y, h.z}, {h.x, l.y, h.z});
  }
  RenderObject Record() {
    RenderObject o{};
    o.kind = RENDER_MESH;
    o.points = points.data();
    o.pointCount = int32_t(points.size());
    o.quadrangles = quadrangles.data();
    o.quadrangleCount = int32_t(quadrangles.size());
    Vector low = points[0], high = points[0];
    for (const Vector& p : points) {
      low = Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
      high = Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    o.centre = Vector((low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2);
    o.halfSize = Vector((high.x - low.x) / 2, (high.y - low.y) / 2, (high.z - low.z) / 2);
    o.castsShadows = 1;
    return o;
  }
  // What a traced hard shadow answers: whether the segment from the light to
  // the point meets a quadrangle (each a planar parallelogram or rectangle).
  bool Blocks(const Vector& from, const Vector& to) const {
    for (const Quadrangle& q : quadrangles) {
      const Vector& a = points[size_t(q.a)];
      const Vector e1 = Minus(points[size_t(q.b)], a), e2 = Minus(points[size_t(q.d)], a), d = Minus(to, from);
      Vector n;
      VectorCross(n, e1, e2);
      const float denominator = VectorDot(n, d);
      if (denominator == 0.0f) continue;
      const float t = VectorDot(n, Minus(a, from)) / denominator;
      if (!(t > 1e-4f && t < 1.0f - 1e-4f)) continue;
      const Vector hit = Minus(Vector(from.x + d.x * t, from.y + d.y * t, from.z + d.z * t), a);
      const float u = VectorDot(hit, e1) / VectorDot(e1, e1), v = VectorDot(hit, e2) / VectorDot(e2, e2);
      if (u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f) return true;
    }
    return false;
  }
  std::vector<Vector> points;
  std::vector<Quadrangle> quadrangles;
};

// A wall beside a spot light that rises above it crosses the map's plane: the
// texels of its visible part hold its true depth, within a texel, and it
// shadows every floor point a traced shadow finds behind it.
TEST(ShadowMapTest, AWallCrossingTheMapsPlaneKeepsItsTrueDepth) {
  Quads wall;
  wall.Add({20, 0, -50}, {20, 300, -50}, {20, 300, 50}, {20, 0, 50});
  const Vector light(0, 200, 0);
  MapScene scene({SoftLight(LookingDown(light), 1, 2.6f)}, {wall.Record()});
  ASSERT_EQ(scene.context.BuildShadowMaps(), 1);
  const ShadowMap& map = *scene.lights[0].shadowMaps[0];
  ASSERT_NE(map.depthBuffer, nullptr);
  // The wall is x = 20 in the light's frame: column c sees it at camera depth
  // 20 scale / (c - centre) - 0.05.
  const float scale = map.camera.scale.x, centre = map.camera.centre.x;
  auto depthAt = [&](float column) { return ShadowMap::StoredDepth(20.0f * scale / (column - centre) - 0.05f); };
  int32_t checked = 0;
  for (const float height : {190.0f, 150.0f, 80.0f, 10.0f}) {
    Vector s;
    map.camera.CameraToScreen(&s, 20.0f, 0.0f, light.y - height, 0);
    const int32_t column = int32_t(s.x), row = int32_t(s.y);
    if (column <= int32_t(centre) + 1 || column >= map.width - 1) continue;
    const float stored = map.depthBuffer[row * map.width + column];
    // Depths fall towards the light as the columns grow.
    EXPECT_LE(stored, depthAt(float(column) - 1.0f)) << height;
    EXPECT_GE(stored, depthAt(float(column) + 1.0f)) << height;
    ++checked;
  }
  EXPECT_GE(checked, 3);
  int32_t shadowed = 0;
  for (float x = 24.0f; x <= 400.0f; x += 4.0f) {
    for (float z = -60.0f; z <= 60.0f; z += 4.0f) {
      const Vector p(x, 0, z);
      // Well inside the shadow: the ray meets the wall beyond the filter's
      // reach from its edges (the floor is not in the map).
      const float t = 20.0f / x;
      if (std::fabs(z * t) > 30.0f || light.y * (1.0f - t) < 100.0f || !wall.Blocks(light, p)) continue;
      ++shadowed;
      EXPECT_EQ(scene.Factor(0, p), 0.0f) << x << " " << z;
    }
  }
  EXPECT_GT(shadowed, 100);
}

// A point light and a wide spot inside a closed box: nothing of the floor
// outside is lit, as with traced shadows, though every wall crosses the
// planes of some of the maps.
TEST(ShadowMapTest, ALightInsideAClosedBoxLightsNothingOutside) {
  Quads box;
  box.AddBox({-100, 0, -100}, {100, 120, 100});
  const Vector light(40, 60, -30);
  const float cone = 170.0f * 3.14159265f / 180.0f;
  for (const int32_t spot : {0, 1}) {
    for (const uint8_t size : {uint8_t(0), uint8_t(2), uint8_t(3)}) {
      // The wide spot's texels are too coarse at the smallest size.
      if (spot && size == 0) continue;
      RenderLight soft = SoftLight(LookingDown(light), spot, cone);
      soft.mapSize = size;
      MapScene scene({soft}, {box.Record()});
      ASSERT_EQ(scene.context.BuildShadowMaps(), 1);
      int32_t outside = 0, lit = 0, traced = 0;
      // A texel's width in the map's film, as the tangent of its angle.
      const int32_t side = ShadowMapSize(size);
      const float texel = spot ? 2.0f * std::tan(cone / 2) / float(side) : 2.0f / float(side - 11);
      for (float x = -300.0f; x <= 300.0f; x += 3.0f) {
        for (float z = -300.0f; z <= 300.0f; z += 3.0f) {
          const Vector p(x, -0.5f, z);
          const Vector d = Minus(p, light);
          const float distance = std::sqrt(VectorDot(d, d));
          if (spot && -d.y / distance < std::cos(cone / 2)) continue;
          // Beyond the filter's reach (4 texels) from the walls, as the floor
          // meets it: a window at a wall's foot takes in the floor inside.
          const float reach = 4.0f * texel * distance * distance / -d.y;
          if (std::max(std::fabs(x), std::fabs(z)) - 100.0f < reach) continue;
          ++outside;
          traced += box.Blocks(light, p) ? 0 : 1;
          lit += scene.Factor(0, p) > 0.0f ? 1 : 0;
        }
      }
      EXPECT_GT(outside, 1500) << "spot " << spot << " size " << int32_t(size);
      EXPECT_EQ(traced, 0);
      EXPECT_EQ(lit, 0) << "spot " << spot << " size " << int32_t(size);
      // Inside, the floor away from the walls stays lit.
      EXPECT_EQ(scene.Factor(0, {0, 0.5f, 0}), 1.0f) << spot;
    }
  }
}

// The closed box rendered from above with its light's shadows traced, from
// maps, and not at all: wherever the traced shadows darken the picture (the
// floor around the box), the maps darken it exactly as much.
class BoxPictureTest : public testing::GridPictureFixture {
 protected:
  void SetUp() override {
    GridPictureFixture::SetUp();
    StandardMaterial* grey = AddReflectingMaterial(Vector(0.7f, 0.7f, 0.7f));
    ASSERT_NE(grey, nullptr);
    grey->used[CHANNEL_REFLECTION] = 0;
    Quads box;
    box.AddBox({-100, 0, -100}, {100, 120, 100});
    SceneObject* mesh = Add(testing::MakeMesh(box.points, {}, box.quadrangles).release(), nullptr, "Box");
    SceneObject* floor = AddType(OBJECT_FLOOR);
    ASSERT_TRUE(mesh->SetTextureMaterial(grey) && floor->SetTextureMaterial(grey));
    SceneObject* light = AddType(OBJECT_LIGHT);
    light->SetPosition(40.0f, 60.0f, -30.0f);
    static_cast<LightData*>(light->GetData())->shadowmap = SHD_HARD;
    static_cast<LightData*>(light->GetData())->mapsize = 2;
    ASSERT_EQ(Convert(), 1);
    ASSERT_EQ(frame.ConvertLights(), 1);
    ASSERT_EQ(frame.lightCount, 1);
    FillRenderParams(&frame.params, settings, 1, 0, -1, 0, 0, 0, 0, 0, 0.0f, 0.0f);
    frame.params.glow = 0;
    // From 700 above, looking down with the picture's top towards +z.
    frame.camera = Matrix(Vector(0, 700, 0), Vector(1, 0, 0), Vector(0, 0, 1), Vector(0, -1, 0));
    frame.firstMaterial = document.GetFirstMaterial();
  }
  std::vector<uint8_t> RenderWith(uint8_t shadowType) {
    frame.lights[0].shadowType = shadowType;
    return Render(2);
  }
};

TEST_F(BoxPictureTest, MapShadowsOfALightInAClosedBoxCoverWhatTracedOnesCover) {
  const std::vector<uint8_t> open = RenderWith(SHD_NONE);
  const std::vector<uint8_t> traced = RenderWith(SHD_HARD);
  const std::vector<uint8_t> mapped = RenderWith(SHD_SOFT);
  int32_t shadowed = 0, lit = 0;
  for (size_t i = 0; i < open.size(); ++i) {
    if (open[i] <= traced[i]) continue;
    ++shadowed;
    lit += mapped[i] > traced[i] ? 1 : 0;
  }
  EXPECT_GT(shadowed, 3000) << "the floor around the box";
  EXPECT_EQ(lit, 0) << shadowed;
}


// Spheres on a floor under a point light and a spot light with soft shadows.
class SoftShadowPictureTest : public testing::GridPictureFixture {
 protected:
  void SetUp() override {
    GridPictureFixture::SetUp();
    StandardMaterial* grey = AddReflectingMaterial(Vector(0.6f, 0.6f, 0.6f));
    ASSERT_NE(grey, nullptr);
    for (int32_t i = 0; i < 9; ++i) {
      SceneObject* sphere = AddSphere(30.0f);
      sphere->SetPosition(-100.0f + 100.0f * float(i % 3), 0.0f, -100.0f + 100.0f * float(i / 3));
      ASSERT_TRUE(sphere->SetTextureMaterial(grey));
    }
    SceneObject* spot = AddType(OBJECT_LIGHT);
    spot->SetPosition(50.0f, 400.0f, 0.0f);
    Vector hpb;
    VectorToHpb(hpb, 0.0f, -1.0f, 0.0f);
    spot->SetRotation(hpb.x, hpb.y, 0.0f);
    auto* data = static_cast<LightData*>(spot->GetData());
    data->spot = 1;
    data->angle = 1.2f;
    data->color = Vector(0.5f, 0.5f, 0.5f);
    FinishScene(0.0f);
    ASSERT_EQ(frame.ConvertLights(), 1);
    ASSERT_EQ(frame.lightCount, 2);
    // From 700 above, looking down with the picture's top towards +z.
    frame.camera = Matrix(Vector(0, 700, 0), Vector(1, 0, 0), Vector(0, 0, 1), Vector(0, -1, 0));
  }
  std::vector<uint8_t> RenderWith(int32_t processors, uint8_t shadowType) {
    for (int32_t k = 0; k < frame.lightCount; ++k) {
      frame.lights[k].shadowType = shadowType;
      frame.lights[k].mapSize = 1;
    }
    return Render(processors);
  }
};

// With one worker the building thread draws every map; with several the
// workers' threads draw them beside it.
TEST_F(SoftShadowPictureTest, PicturesAreByteIdenticalForEveryWorkerCount) {
  const std::vector<uint8_t> open = RenderWith(1, SHD_NONE);
  const std::vector<uint8_t> single = RenderWith(1, SHD_SOFT);
  ASSERT_EQ(frame.lights[0].spot + frame.lights[1].spot, 1);
  int32_t shadowed = 0;
  for (size_t i = 0; i < open.size(); ++i) shadowed += single[i] < open[i] ? 1 : 0;
  EXPECT_GT(shadowed, 1000);
  EXPECT_NE(single, RenderWith(1, SHD_HARD));
  for (const int32_t processors : {2, 4, 8, 16}) EXPECT_EQ(RenderWith(processors, SHD_SOFT), single) << processors;
}

// FNV-1a over the bytes of the values.
template <class T>
uint32_t Fnv(uint32_t hash, const T* values, size_t count) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(values);
  for (size_t i = 0; i < count * sizeof(T); ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

// Triangles of few rows take an unrolled fill and taller ones step their
// edges; both give every texel the same bits. Random triangles of every shape
// up to a little past the unrolled heights (corners on a shared row above,
// below or in the middle), many reaching over the map's edges, depths
// including ones no number and infinite, drawn over each other.
TEST(ShadowMapTest, ShortAndSteppedTriangleFillsGiveTheSameTexels) {
  ShadowMap unrolled, stepped;
  ASSERT_EQ(unrolled.Init(Matrix(), 25.0f, 128, 2, 0.05f, 0), 1);
  ASSERT_EQ(stepped.Init(Matrix(), 25.0f, 128, 2, 0.05f, 0), 1);
  const int32_t size = unrolled.width;
  std::mt19937 random(7);
  const auto within = [&](int32_t low, int32_t high) {
    return int32_t(std::uniform_int_distribution<int32_t>(low, high)(random));
  };
  const float special[] = {kNaN, std::numeric_limits<float>::infinity(), -0.0f, 0.0f};
  const size_t texels = size_t(size) * size_t(size);
  // Rounds of few triangles, so a wrong texel is seldom hidden by a nearer one.
  int64_t written = 0;
  for (int32_t round = 0; round < 300; ++round) {
    unrolled.FillRows(0, size - 1);
    stepped.FillRows(0, size - 1);
    for (int32_t i = 0; i < 200; ++i) {
      const int32_t height = within(1, ShadowMap::kShortTriangleRows + 2);
      const int32_t x = within(-6, size + 2), y = within(-3, size), spread = within(1, 9);
      Vector corners[3];
      for (Vector& c : corners) {
        c.x = float(x + within(-spread, spread));
        c.y = float(y + within(0, height));
        c.z = -float(within(1000, 1000000)) / float(within(1, 97));
      }
      // The corners' rows: one at the top, one at the bottom, the third anywhere.
      corners[0].y = float(y);
      corners[1].y = float(y + height);
      if (i % 50 == 0) corners[within(0, 2)].z = special[within(0, 3)];
      std::shuffle(corners, corners + 3, random);
      unrolled.FillTriangle(&corners[0], &corners[1], &corners[2]);
      stepped.FillTriangleStepped(&corners[0], &corners[1], &corners[2]);
    }
    ASSERT_EQ(std::memcmp(unrolled.depthBuffer, stepped.depthBuffer, sizeof(float) * texels), 0) << round;
    written += std::count_if(stepped.depthBuffer, stepped.depthBuffer + texels,
                             [](float d) { return d != ShadowMap::kEmptyDepth; });
  }
  EXPECT_GT(written, 300 * 1000);
}

// A span keeps in each of its texels the nearer of the old depth and d0 +
// step (column - c0), taken one texel at a time, whether the texels are
// drawn four at a time or not: spans starting and ending anywhere in a group
// of four, at and across the row's ends, with depths and texels that are no
// number, infinite or zeros of either sign. Other texels keep their bits.
TEST(ShadowMapTest, SpansKeepTheNearerOfEachTexelAndTheirDepthsOneByOne) {
  ShadowMap map;
  ASSERT_EQ(map.Init(Matrix(), 25.0f, 128, 2, 0.05f, 0), 1);
  const int32_t size = map.width;
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> old(size_t(size) * 3);
  for (size_t i = 0; i < old.size(); ++i) {
    const float special[] = {kNaN, -0.0f, 0.0f, -inf, -3.0f};
    old[i] = i % 7 == 3 ? special[i / 7 % 5] : -float((i * 7919) % 2000);
  }
  const int32_t ends[][2] = {{0, 1}, {5, 6}, {4, 7}, {5, 9}, {6, 13}, {3, 20}, {-3, 2}, {-10, 200},
                             {120, 127}, {124, 127}, {125, 126}, {126, 140}, {0, 127}};
  const float depths[][2] = {{-1500.0f, -10.0f}, {-3.5f, -1999.25f}, {kNaN, -5.0f}, {-inf, 0.0f}, {-0.0f, 0.0f}};
  for (const auto& end : ends) {
    for (const auto& depth : depths) {
      std::copy(old.begin(), old.end(), map.depthBuffer);
      map.FillSpan(1, end[0] * 256 + 17, end[1] * 256 + 255, depth[0], depth[1]);
      std::vector<float> expected = old;
      const float step = (depth[1] - depth[0]) / float(end[1] - end[0]);
      for (int32_t column = std::max(end[0], 0); column <= std::min(end[1], size - 1); ++column) {
        float& texel = expected[size_t(size + column)];
        const float d = depth[0] + step * float(column - end[0]);
        texel = d < texel ? d : texel;
      }
      EXPECT_EQ(std::memcmp(map.depthBuffer, expected.data(), sizeof(float) * expected.size()), 0)
          << end[0] << " " << end[1] << " " << depth[0];
    }
  }
}

// The maps' depths and the factors looked up in them keep every bit from
// release to release, so pictures with soft shadows stay byte for byte the
// same: spheres and squares around a point light (some across its faces'
// planes and edges), a closed box around both lights and a spot, at a small
// and the largest map size.
TEST(ShadowMapTest, DepthsAndFactorsKeepTheirBits) {
  Quads box;
  box.AddBox({-100, -90, -100}, {100, 120, 100});
  std::vector<RenderObject> objects;
  std::vector<std::unique_ptr<Square>> squares;
  AddSpheresAndSquares(&objects, &squares);
  objects.push_back(Sphere({8, -2, -4}, 6));
  objects.push_back(box.Record());
  struct Expected {
    uint8_t size;
    uint32_t depths, factors;
  };
  const Expected cases[] = {{1, 0xf5a12242u, 0xe321a8d7u}, {3, 0xf1050597u, 0x36e633fdu}};
  // Several threads draw each map in bands of rows, cutting the box around
  // the point light and the objects across the faces' borders.
  for (const int32_t workers : {1, 5}) {
    for (const Expected& expected : cases) {
      RenderLight point = SoftLight(Looking({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 0);
      RenderLight spot = SoftLight(LookingDown({0, 110, 40}), 1, 1.6f);
      RenderLight turned = SoftLight(Looking({-20, 30, 10}, {0.6f, 0, 0.8f}, {0, 1, 0}, {-0.8f, 0, 0.6f}), 0);
      point.mapSize = spot.mapSize = turned.mapSize = expected.size;
      spot.bias = 0.1f;
      MapScene scene({point, spot, turned}, objects);
      scene.context.workerCount = workers;
      ASSERT_EQ(scene.context.BuildShadowMaps(), 1);
      uint32_t depths = 2166136261u, factors = 2166136261u;
      int32_t shadowed = 0, partly = 0;
      for (const RenderLight& light : scene.lights) {
        for (const ShadowMap* map : light.shadowMaps) {
          if (!map || !map->depthBuffer) continue;
          depths = Fnv(depths, map->depthBuffer, size_t(map->width) * size_t(map->height));
        }
      }
      for (int32_t k = 0; k < 3; ++k) {
        const RenderLight& light = scene.lights[size_t(k)];
        for (float x = -97.0f; x < 100.0f; x += 2.9f) {
          for (float y = -87.0f; y < 118.0f; y += 3.7f) {
            for (float z = -97.0f; z < 100.0f; z += 3.3f) {
              const Vector p(x, y, z);
              const float f = scene.Factor(k, p);
              Vector q;
              Vector::MulMatrixTo(q, p, light.inverseMatrix);
              const float coarse = VisibleLightShadow(q, light.spot, light.shadowMaps);
              factors = Fnv(factors, &f, 1);
              factors = Fnv(factors, &coarse, 1);
              shadowed += f == 0.0f ? 1 : 0;
              partly += f > 0.0f && f < 1.0f ? 1 : 0;
            }
          }
        }
      }
      EXPECT_GT(shadowed, 1000) << int(expected.size);
      EXPECT_GT(partly, 1000) << int(expected.size);
      EXPECT_EQ(depths, expected.depths) << std::hex << int(expected.size) << " " << depths << " " << workers;
      EXPECT_EQ(factors, expected.factors) << std::hex << int(expected.size) << " " << factors << " " << workers;
    }
  }
}

}  // namespace shadow_map_test
}  // namespace
}  // namespace vorlan
