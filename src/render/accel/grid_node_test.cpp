#include "render/accel/grid_node.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <thread>
#include <vector>

#include "geometry/triangulation/triangulator_debug.h"
#include "platform/os/thread.h"
#include "render/intersect/ray_queries.h"
#include "render/intersect/ray_test_scene.h"
#include "render/prepare/face_normals.h"
#include "scene/documents/application.h"
#include "scene/debug_flags.h"
#include "scene/documents/document.h"
#include "scene/documents/document_test_support.h"

namespace vorlan {
namespace {
namespace grid_node_test {

using testing::MakeRay;
using testing::RayTestScene;

// A closed cube mesh of two triangles per side, from lo to hi.
RenderObject& AddBox(RayTestScene& scene, const Vector& lo, const Vector& hi) {
  std::vector<Vector> p;
  for (int32_t i = 0; i < 8; ++i) p.emplace_back(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
  return scene.AddMesh(p, {{0, 1, 3}, {0, 3, 2}, {4, 7, 5}, {4, 6, 7}, {0, 4, 5}, {0, 5, 1},
                           {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}});
}

TEST(ChooseGridResolution, AboutOneCellPerItemOfCubicShape) {
  struct Case {
    int32_t n;
    float sx, sy, sz;
    int32_t nx, ny, nz;
  } cases[] = {
      {1000, 1, 1, 1, 10, 10, 10},
      {0, 1, 1, 1, 1, 1, 1},
      {0, 5, 0, 0, 1, 1, 1},
      // A zero extent counts as 0.0001; the shares are clamped to 0.001 .. 1000.
      {2000, 0.01f, 0.01f, 0, 59, 59, 2},
      {8, 2, 2, 2, 2, 2, 2},
  };
  for (const Case& c : cases) {
    int32_t nx, ny, nz;
    ChooseGridResolution(c.n, c.sx, c.sy, c.sz, &nx, &ny, &nz);
    EXPECT_EQ(nx, c.nx) << c.n;
    EXPECT_EQ(ny, c.ny) << c.n;
    EXPECT_EQ(nz, c.nz) << c.n;
  }
}

// Faces count four times toward a node's grid, children ten times; a grid that
// would pass 2^24 cells so counts its faces once: a mesh of millions of faces,
// flat ones above all (ten cells an item), keeps the grid and the block limit
// it had with one cell a face.
TEST(ChooseNodeResolution, FacesWeighFourUntilTheGridGrowsLarge) {
  struct Case {
    int64_t faces;
    int32_t children;
    float sx, sy, sz;
    int32_t itemsAsked;  // what ChooseGridResolution is given
  } cases[] = {
      {960, 0, 1, 1, 1, 3840},
      {250, 0, 1, 1, 1, 1000},
      {0, 100, 1, 1, 1, 1000},
      {100, 10, 1, 1, 1, 500},
      {3'000'000, 0, 1, 1, 1, 12'000'000},
      {5'000'000, 0, 1, 1, 1, 5'000'000},
      {1'000'000, 0, 100, 100, 0, 1'000'000},
      {7'000'000, 0, 100, 100, 0, 7'000'000},
  };
  for (const Case& c : cases) {
    int32_t nx, ny, nz, ex, ey, ez;
    ChooseNodeResolution(c.faces, c.children, c.sx, c.sy, c.sz, &nx, &ny, &nz);
    ChooseGridResolution(c.itemsAsked, c.sx, c.sy, c.sz, &ex, &ey, &ez);
    EXPECT_EQ(nx, ex) << c.faces;
    EXPECT_EQ(ny, ey) << c.faces;
    EXPECT_EQ(nz, ez) << c.faces;
    EXPECT_LT(int64_t(nx) * ny * nz * int64_t(sizeof(int32_t)), int64_t(1) << 30) << c.faces;
  }
}

TEST(GridNodeClipSegment, TouchingSurvivesAndBothBeyondOnePlaneIsRefused) {
  GridNode node;
  node.min = Vector(0, 0, 0);
  node.max = Vector(1, 1, 1);
  Vector a(-1, 1, 0.5f), b(2, 1, 0.5f);  // runs along the top face
  EXPECT_EQ(node.ClipSegment(&a, &b), 1);
  EXPECT_EQ(a.x, 0.0f);
  EXPECT_EQ(b.x, 1.0f);
  Vector c(2, -1, 0.5f), d(3, 2, 0.5f);  // both beyond x max
  EXPECT_EQ(node.ClipSegment(&c, &d), 0);
}

// A scene's node set as the first context builds it.
struct NodeSet {
  int32_t count;
  std::vector<int32_t> nodeOf;  // per object, index of its enclosing node
};

NodeSet Nodes(RayTestScene& scene) {
  RenderContext& context = scene.Context();
  NodeSet set{context.gridNodeCount, {}};
  for (int32_t k = 0; k < scene.ObjectCount(); ++k) {
    const GridNode* node = scene.Object(k).gridNode;
    set.nodeOf.push_back(node ? int32_t(node - context.gridNodes) : -1);
  }
  return set;
}

TEST(AccelerationStructure, OneObjectFillsTheRootAndIsDropped) {
  RayTestScene scene;
  AddBox(scene, Vector(0, 0, 0), Vector(1, 1, 1));
  scene.Finish();
  const NodeSet set = Nodes(scene);
  EXPECT_EQ(set.count, 1);
  EXPECT_EQ(set.nodeOf[0], 0);
  // The root's grid holds the object's faces.
  HitRecord hit;
  Ray ray = MakeRay(Vector(0.5f, 0.5f, -5), Vector(0, 0, 1));
  ASSERT_EQ(FindNearestHit(&scene.Context(), &ray, &hit, 0, 0, 0), 1);
  EXPECT_NEAR(hit.point.z, 0.0, 1e-6);
}

TEST(AccelerationStructure, FarApartObjectsStaySeparateAndOverlappingOnesMerge) {
  RayTestScene scene;
  AddBox(scene, Vector(0, 0, 0), Vector(1, 1, 1));
  AddBox(scene, Vector(0.5f, 0.5f, 0.5f), Vector(1.5f, 1.5f, 1.5f));  // union 3.375 <= 2 x 2
  AddBox(scene, Vector(100, 100, 100), Vector(101, 101, 101));
  scene.Finish();
  const NodeSet set = Nodes(scene);
  ASSERT_EQ(set.count, 3);
  EXPECT_EQ(set.nodeOf[0], set.nodeOf[1]);
  EXPECT_NE(set.nodeOf[0], set.nodeOf[2]);
  RenderContext& context = scene.Context();
  const GridNode& merged = context.gridNodes[set.nodeOf[0]];
  EXPECT_NEAR(merged.min.x, 0.0f, 0.001f);
  EXPECT_NEAR(merged.max.x, 1.5f, 0.001f);
  for (int32_t i = 1; i < 3; ++i) EXPECT_EQ(context.gridNodes[i].parent, &context.gridNodes[0]);
}

TEST(AccelerationStructure, UnionsTooLooseOrTooLargeDoNotMerge) {
  struct Case {
    const char* what;
    Vector lo2, hi2;
  } cases[] = {
      // Touching at a corner: the union is 8 times each box.
      {"loose", Vector(1, 1, 1), Vector(2, 2, 2)},
  };
  for (const Case& c : cases) {
    RayTestScene scene;
    AddBox(scene, Vector(0, 0, 0), Vector(1, 1, 1));
    AddBox(scene, c.lo2, c.hi2);
    AddBox(scene, Vector(100, 100, 100), Vector(101, 101, 101));
    scene.Finish();
    EXPECT_EQ(Nodes(scene).count, 4) << c.what;
  }
  // Two overlapping boxes that make up most of the scene stay with the root.
  RayTestScene big;
  AddBox(big, Vector(0, 0, 0), Vector(1, 1, 1));
  AddBox(big, Vector(0.5f, 0.5f, 0.5f), Vector(1.5f, 1.5f, 1.5f));
  big.Finish();
  EXPECT_EQ(Nodes(big).count, 1);
}

TEST(AccelerationStructure, SpheresOnlyGiveAOneCellGrid) {
  RayTestScene scene;
  scene.AddSphere(Vector(0, 0, 0), 1);
  scene.AddSphere(Vector(50, 0, 0), 1);
  scene.AddSphere(Vector(50, 50, 50), 1);
  scene.Finish();
  RenderContext& context = scene.Context();
  ASSERT_EQ(context.gridNodeCount, 4);
  for (int32_t i = 1; i < 4; ++i) {
    GridNode& node = context.gridNodes[i];
    ASSERT_EQ(node.Build(&context), 1);
    EXPECT_EQ(node.nx * node.ny * node.nz, 1);
  }
  // The root counts its three children.
  ASSERT_EQ(context.gridNodes[0].Build(&context), 1);
  EXPECT_GT(context.gridNodes[0].nx * context.gridNodes[0].ny * context.gridNodes[0].nz, 1);
}

TEST(AccelerationStructure, ABuildInProgressIsLeftToItsBuilderOrBuiltAgain) {
  RayTestScene scene;
  scene.AddSphere(Vector(0, 0, 0), 1);
  scene.AddSphere(Vector(50, 0, 0), 1);
  AddBox(scene, Vector(0, 50, 0), Vector(1, 51, 1));
  scene.Finish();
  RenderContext& context = scene.Context();
  ASSERT_EQ(context.gridNodeCount, 4);
  // Another worker holds a node: building ahead passes it by either way.
  GridNode& sphere = context.gridNodes[1];
  GridNode& mesh = context.gridNodes[3];
  ASSERT_TRUE(MayBuildTwice(sphere, context.scene));
  ASSERT_FALSE(MayBuildTwice(mesh, context.scene));
  sphere.buildLock.lock();
  EXPECT_EQ(sphere.TryBuild(&context), -1);
  EXPECT_EQ(sphere.cells.load(), nullptr);
  // A query builds a node of spheres itself rather than wait for the holder,
  // whose own build then finds the cells.
  EXPECT_EQ(sphere.Build(&context), 1);
  ASSERT_NE(sphere.cells.load(), nullptr);
  EXPECT_EQ(sphere.BuildLocked(&context), 1);
  sphere.buildLock.unlock();
  // A node of a mesh (its records and shared blocks are the lock's) is waited for.
  mesh.buildLock.lock();
  EXPECT_EQ(mesh.TryBuild(&context), -1);
  std::atomic<int32_t> waited{-1};
  std::thread query([&] { waited = mesh.Build(&context); });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(waited.load(), -1);
  mesh.buildLock.unlock();
  query.join();
  EXPECT_EQ(waited.load(), 1);
  ASSERT_NE(mesh.cells.load(), nullptr);
  // A built node answers at once, even while its lock is held.
  mesh.buildLock.lock();
  EXPECT_EQ(mesh.TryBuild(&context), 1);
  EXPECT_EQ(mesh.Build(&context), 1);
  mesh.buildLock.unlock();
}

// The words of a node's built grid: the cell table and every list.
std::vector<int32_t> GridWords(const GridNode& node) {
  const int32_t* table = node.cells.load();
  const int64_t cells = int64_t(node.nx) * node.ny * node.nz;
  int64_t words = cells;
  for (int64_t c = 0; c < cells; ++c) {
    if (table[c]) words = std::max<int64_t>(words, table[c] + 1 + table[table[c]]);
  }
  return std::vector<int32_t>(table, table + words);
}

// Spheres in clusters, so that some nodes hold child nodes, apart enough for
// many nodes.
void AddSphereClusters(RayTestScene& scene) {
  for (int32_t x = 0; x < 5; ++x) {
    for (int32_t z = 0; z < 5; ++z) {
      const Vector c(30.0f * x, 0.0f, 30.0f * z);
      scene.AddSphere(c, 4.0f);
      for (int32_t k = 0; k < 4; ++k) scene.AddSphere(Vector(c.x + (k & 1 ? 2.5f : -2.5f), 0.3f * k, c.z + (k & 2 ? 2.5f : -2.5f)), 0.5f + 0.1f * k);
    }
  }
}

TEST(AccelerationStructure, NodesBuiltTwiceAtOncePublishOneGridOfTheSameWordsAndHits) {
  constexpr int32_t kThreads = 4;
  RayTestScene alone(160), twice(160);
  AddSphereClusters(alone);
  AddSphereClusters(twice);
  alone.Finish(1);
  twice.Finish(kThreads);
  RenderContext& reference = alone.Context();
  const int32_t count = twice.Context().gridNodeCount;
  ASSERT_EQ(count, reference.gridNodeCount);
  ASSERT_GT(count, 25);
  for (int32_t i = 0; i < count; ++i) ASSERT_EQ(reference.gridNodes[i].Build(&reference), 1);
  // Every thread builds every node at once from a common start: each node is
  // published by exactly one of them, the others give their tables back.
  std::atomic<int32_t> ready{0};
  std::vector<std::vector<int32_t>> results(kThreads, std::vector<int32_t>(size_t(count), -1));
  std::vector<std::thread> threads;
  for (int32_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      RenderContext& context = twice.Context(t);
      for (int32_t i = 0; i < count; ++i) {
        GridNode& node = context.gridNodes[(i + t * 7) % count];
        results[size_t(t)][size_t((i + t * 7) % count)] = node.BuildTwice(&context);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  RenderContext& context = twice.Context();
  for (int32_t i = 0; i < count; ++i) {
    int32_t published = 0;
    for (int32_t t = 0; t < kThreads; ++t) {
      EXPECT_NE(results[size_t(t)][size_t(i)], 0) << i;
      published += results[size_t(t)][size_t(i)] == 1 ? 1 : 0;
    }
    EXPECT_EQ(published, 1) << "node " << i;
    const GridNode& a = reference.gridNodes[i];
    const GridNode& b = context.gridNodes[i];
    ASSERT_NE(b.cells.load(), nullptr);
    EXPECT_EQ(std::vector<int32_t>({a.nx, a.ny, a.nz}), std::vector<int32_t>({b.nx, b.ny, b.nz})) << i;
    EXPECT_EQ(GridWords(a), GridWords(b)) << "node " << i;
  }
  // The same hits, bit for bit.
  for (int32_t k = 0; k < 400; ++k) {
    const Vector origin(-20.0f + 0.37f * k, 40.0f, -20.0f + 0.41f * float((k * 7) % 400));
    const Vector direction(0.1f * float(k % 5 - 2), -1.0f, 0.07f * float(k % 7 - 3));
    Ray r1 = MakeRay(origin, direction), r2 = MakeRay(origin, direction);
    HitRecord h1, h2;
    const int32_t hit1 = FindNearestHit(&reference, &r1, &h1, 0, 0, 0);
    ASSERT_EQ(hit1, FindNearestHit(&context, &r2, &h2, 0, 0, 0)) << k;
    if (!hit1) continue;
    EXPECT_EQ(h1.element, h2.element) << k;
    EXPECT_EQ(std::memcmp(&h1.point, &h2.point, sizeof(h1.point)), 0) << k;
    EXPECT_EQ(std::memcmp(&h1.normal, &h2.normal, sizeof(h1.normal)), 0) << k;
  }
}

TEST(AccelerationStructure, TheCallingThreadBuildsTheNodesLeftUnderWayAhead) {
  RayTestScene scene(160);
  AddSphereClusters(scene);
  AddBox(scene, Vector(0, 50, 0), Vector(1, 51, 1));
  scene.Finish(3);
  RenderContext& context = scene.Context();
  GridsAhead& ahead = *context.gridsAhead;
  const int32_t count = context.gridNodeCount;
  ASSERT_GT(count, 40);
  // Worker 2 took the second batch and is building its first node when it is
  // put aside; worker 1 took the third and has begun none. Nothing else is left.
  GridNode& held = context.gridNodes[16];
  held.buildLock.lock();
  ahead.batchOf[2].store(16);
  ahead.batchOf[1].store(32);
  ahead.handedOut.store(count);
  BuildGridsAhead(&context);
  held.buildLock.unlock();
  for (int32_t i = 0; i < count; ++i) {
    // The calling thread builds the root first, then what was handed out to
    // others; batches nobody took stay unbuilt.
    const bool handed = i == 0 || (i >= 16 && i < 48);
    const bool ahead = context.gridNodes[i].listed && !GridListsMeshes(context.gridNodes[i], context.scene);
    EXPECT_EQ(context.gridNodes[i].cells.load() != nullptr, handed && ahead) << i;
  }
}

TEST(AccelerationStructure, OnlyTheCallingThreadBuildsTheRootAhead) {
  RayTestScene scene(160);
  AddSphereClusters(scene);
  scene.Finish(2);
  RenderContext& helper = scene.Context(1);
  // Timed nodes so slow that a helper joins for a single batch.
  helper.gridsAhead->nodeNanos.store(std::numeric_limits<int32_t>::max());
  BuildGridsAhead(&helper);
  EXPECT_EQ(helper.gridNodes[0].cells.load(), nullptr);
  for (int32_t i = 1; i < helper.gridNodeCount; ++i) EXPECT_NE(helper.gridNodes[i].cells.load(), nullptr) << i;
  BuildGridsAhead(&scene.Context(0));
  EXPECT_NE(helper.gridNodes[0].cells.load(), nullptr);
}

TEST(AccelerationStructure, FlatSceneKeepsOnlyTheRoot) {
  RayTestScene scene;
  scene.AddMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}});
  scene.AddMesh({{50, 0, 50}, {51, 0, 50}, {50, 0, 51}}, {{0, 1, 2}});
  scene.Finish();
  const NodeSet set = Nodes(scene);
  EXPECT_EQ(set.count, 1);
  EXPECT_EQ(set.nodeOf[1], 0);
  HitRecord hit;
  Ray ray = MakeRay(Vector(50.2f, 5, 50.2f), Vector(0, -1, 0));
  ASSERT_EQ(FindNearestHit(&scene.Context(), &ray, &hit, 0, 0, 0), 1);
  EXPECT_EQ(hit.element, 2);
}

TEST(AccelerationStructure, WithoutObjectsThereAreNoNodes) {
  RayTestScene scene;
  scene.Finish();
  EXPECT_EQ(scene.Context().gridNodes, nullptr);
  EXPECT_EQ(scene.Context().gridNodeCount, 0);
}

TEST(GridNodeBuild, AFacePlaneThroughCellCornersEntersTheCellsOnBothSides) {
  // Two faces in the plane x = y (eight items) give a 2 x 2 x 2 grid whose
  // middle corners lie on the plane; the cells beside the diagonal touch it
  // only there.
  RayTestScene scene;
  std::vector<Triangle> faces(2, Triangle{0, 1, 2});
  RenderObject& mesh = scene.AddMesh({{0, 0, 0}, {1, 1, 0}, {0, 0, 1}}, faces);
  scene.Finish(1, false);
  GridNode node;
  node.min = Vector(0, 0, 0);
  node.max = node.size = Vector(1, 1, 1);
  mesh.gridNode = &node;
  RenderContext& context = scene.Context();
  ASSERT_EQ(node.Build(&context), 1);
  ASSERT_EQ(node.nx * node.ny * node.nz, 8);
  const int32_t* cells = node.cells.load();
  for (int32_t c = 0; c < 8; ++c) {
    ASSERT_NE(cells[c], 0) << c;
    EXPECT_EQ(cells[cells[c]], 2) << c;
  }
}

// The lists of a mesh's grid by the rule itself: every face enters each cell of
// its range (its box grown by 0.0005 of its extent) unless all eight corners,
// each the plane's value summed over per-axis terms, lie strictly on one side.
std::vector<std::vector<int32_t>> ExpectedGridLists(const GridNode& node, const RenderObject& mesh) {
  std::vector<std::vector<int32_t>> lists(size_t(node.nx) * node.ny * node.nz);
  for (int32_t f = 0; f < mesh.triangleCount; ++f) {
    const Triangle& t = mesh.triangles[f];
    Vector lo(9e18f, 9e18f, 9e18f), hi(-9e18f, -9e18f, -9e18f);
    for (int32_t corner : {t.a, t.b, t.c}) {
      const Vector& p = mesh.points[corner];
      if (p.x < lo.x) lo.x = p.x;
      if (p.y < lo.y) lo.y = p.y;
      if (p.z < lo.z) lo.z = p.z;
      if (p.x > hi.x) hi.x = p.x;
      if (p.y > hi.y) hi.y = p.y;
      if (p.z > hi.z) hi.z = p.z;
    }
    const Vector grow(0.0005f * (hi.x - lo.x), 0.0005f * (hi.y - lo.y), 0.0005f * (hi.z - lo.z));
    lo = Vector(lo.x - grow.x, lo.y - grow.y, lo.z - grow.z);
    hi = Vector(hi.x + grow.x, hi.y + grow.y, hi.z + grow.z);
    int32_t x0, y0, z0, x1, y1, z1;
    node.CellRange(lo, &x0, &y0, &z0);
    node.CellRange(hi, &x1, &y1, &z1);
    const float* plane = mesh.trianglePlanes + kTrianglePlaneReals * f;
    auto value = [&](int32_t i, int32_t j, int32_t k) {
      const float x = node.min.x + float(i) * node.cellSize.x, y = node.min.y + float(j) * node.cellSize.y,
                  z = node.min.z + float(k) * node.cellSize.z;
      return double(plane[0]) * x + double(plane[1]) * y + (double(plane[2]) * z - double(plane[3]));
    };
    for (int32_t z = z0; z <= z1; ++z) {
      for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
          int32_t above = 0, below = 0;
          for (int32_t c = 0; c < 8; ++c) {
            const double v = value(x + (c & 1), y + ((c >> 1) & 1), z + (c >> 2));
            above += v > 0.0;
            below += v < 0.0;
          }
          if (above < 8 && below < 8) lists[size_t(z + node.nz * (y + node.ny * x))].push_back(mesh.firstTriangleIndex + f);
        }
      }
    }
  }
  return lists;
}

TEST(GridNodeBuild, ListsFollowTheCornerRuleForSmallLargeFlatAndBrokenFaces) {
  // Two meshes built one after the other by the same worker, so the second
  // reuses the first one's scratch: a fine sphere (faces of one or two cells),
  // large faces across the whole box (more entries than the build first
  // reserves), faces on the cell walls (corners on the plane) and faces whose
  // planes are not numbers or infinite.
  RayTestScene scene;
  std::vector<RenderObject*> meshes;
  for (int32_t m = 0; m < 2; ++m) {
    const float r = m ? 3.0f : 1.0f, shift = m ? 10.0f : 0.0f;
    const int32_t rings = m ? 7 : 12, segments = m ? 11 : 24;
    std::vector<Vector> p;
    std::vector<Triangle> faces;
    for (int32_t i = 0; i <= rings; ++i) {
      for (int32_t j = 0; j < segments; ++j) {
        const float a = 3.14159265f * float(i) / float(rings), b = 6.2831853f * float(j) / float(segments);
        p.emplace_back(shift + r * std::sin(a) * std::cos(b), r * std::sin(a) * std::sin(b), r * std::cos(a));
      }
    }
    for (int32_t i = 0; i < rings; ++i) {
      for (int32_t j = 0; j < segments; ++j) {
        const int32_t a = i * segments + j, b = i * segments + (j + 1) % segments;
        faces.push_back(Triangle{a, b, b + segments});
        faces.push_back(Triangle{a, b + segments, a + segments});
      }
    }
    const int32_t n = int32_t(p.size());
    for (const Vector& q : {Vector(-r, -r, -r), Vector(r, r, r), Vector(r, -r, 0), Vector(-r, r, 0), Vector(0, 0, 0),
                            Vector(0, r, 0), Vector(0, 0, r)}) {
      p.emplace_back(shift + q.x, q.y, q.z);
    }
    faces.push_back(Triangle{n, n + 1, n + 2});      // across the box
    faces.push_back(Triangle{n, n + 1, n + 3});
    faces.push_back(Triangle{n + 2, n + 3, n + 1});
    faces.push_back(Triangle{n + 4, n + 5, n + 6});  // in the plane x = shift
    faces.push_back(Triangle{n + 4, n + 2, n + 3});  // in the plane z = 0
    faces.push_back(Triangle{n, n + 4, n + 5});      // plane made a NaN below
    faces.push_back(Triangle{n + 1, n + 4, n + 6});  // plane made infinite below
    meshes.push_back(&scene.AddMesh(p, faces));
  }
  scene.Finish(1, false);
  RenderContext& context = scene.Context();
  GridNode nodes[2];
  for (int32_t m = 0; m < 2; ++m) {
    RenderObject& mesh = *meshes[size_t(m)];
    float* planes = mesh.trianglePlanes + kTrianglePlaneReals * (mesh.triangleCount - 2);
    planes[0] = std::numeric_limits<float>::quiet_NaN();
    planes[kTrianglePlaneReals + 3] = std::numeric_limits<float>::infinity();
    GridNode& node = nodes[m];
    const Vector& c = mesh.centre;
    const float h = mesh.halfSize.x * 1.001f;
    node.min = Vector(c.x - h, c.y - h, c.z - h);
    node.max = Vector(c.x + h, c.y + h, c.z + h);
    node.size = Vector(2 * h, 2 * h, 2 * h);
    mesh.gridNode = &node;
  }
  for (int32_t m = 0; m < 2; ++m) {
    GridNode& node = nodes[m];
    ASSERT_EQ(node.Build(&context), 1) << m;
    const std::vector<std::vector<int32_t>> expected = ExpectedGridLists(node, *meshes[size_t(m)]);
    const int32_t* cells = node.cells.load();
    size_t entries = 0;
    for (size_t cell = 0; cell < expected.size(); ++cell) {
      entries += expected[cell].size();
      std::vector<int32_t> got;
      if (cells[cell]) got.assign(cells + cells[cell] + 1, cells + cells[cell] + 1 + cells[cells[cell]]);
      EXPECT_EQ(got, expected[cell]) << "mesh " << m << " cell " << cell;
    }
    EXPECT_GT(node.nx * node.ny * node.nz, 100) << m;
    EXPECT_GT(entries, size_t(2 * meshes[size_t(m)]->triangleCount)) << m;
  }
}

TEST(GridNodeTraverse, TiesStepTheLaterAxis) {
  // Two far spheres sit in the cells a tie could step into; the walk tests
  // (marks in the mailbox) only the one in the cell it enters.
  struct Case {
    const char* what;
    Vector direction;
    int32_t taken[3], passed[3];
  } cases[] = {
      {"x and y", Vector(1, 1, 0), {0, 1, 0}, {1, 0, 0}},
      {"y and z", Vector(0, 1, 1), {0, 0, 1}, {0, 1, 0}},
      {"all three", Vector(1, 1, 1), {0, 0, 1}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    RayTestScene scene;
    scene.AddSphere(Vector(500, -500, 500), 1);
    scene.AddSphere(Vector(-500, 500, 500), 1);
    scene.Finish(1, false);
    RenderContext& context = scene.Context();
    GridNode node;
    node.min = Vector(0, 0, 0);
    node.max = node.size = Vector(2, 2, 2);
    node.nx = node.ny = node.nz = 2;
    node.cellSize = Vector(1, 1, 1);
    node.cellsPerUnit = Vector(1, 1, 1);
    // Eight cell words, then the two lists: one item each.
    int32_t cells[12] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2};
    auto at = [](const int32_t* xyz) { return xyz[2] + 2 * (xyz[1] + 2 * xyz[0]); };
    cells[at(c.taken)] = 8;
    cells[at(c.passed)] = 10;
    node.cells.store(cells);
    Ray ray = MakeRay(Vector(0.5f, 0.5f, 0.5f), c.direction);
    HitRecord hit;
    context.BeginQuery(9e18, 0, 0, 0);
    const Vector p0(0.5f, 0.5f, 0.5f);
    const Vector p1(0.5f + 1.2f * c.direction.x, 0.5f + 1.2f * c.direction.y, 0.5f + 1.2f * c.direction.z);
    EXPECT_EQ(node.Traverse(&ray, &hit, p0, p1, &context), 0) << c.what;
    EXPECT_EQ(context.mailbox[0], context.query.stamp) << c.what;
    EXPECT_NE(context.mailbox[1], context.query.stamp) << c.what;
  }
}

class RecordingPane : public TriangulatorDebugView {
 public:
  void SetColor(float r, float, float) override { red = r; }
  void DrawLine(const Vector& a, const Vector& b) override { lines.push_back({red, a, b}); }
  void DrawPoint(const Vector&) override {}
  void Finish() override { ++finished; }
  struct Line {
    float red;
    Vector a, b;
  };
  std::vector<Line> lines;
  float red = -1.0f;
  int32_t finished = 0;
};

RecordingPane* recordingPane = nullptr;

TEST(DrawGridNodes, TheBitDrawsEachBoxInRedByDepthIntoTheShownPane) {
  InitThreads();
  RecordingPane pane;
  recordingPane = &pane;
  SetTriangulatorPaneHook([]() -> TriangulatorDebugView* { return recordingPane; });
  DebugFlags.store(8);
  auto build = [] {
    // A box, a small sphere inside it and a far sphere: three levels.
    RayTestScene scene;
    AddBox(scene, Vector(0, 0, 0), Vector(10, 10, 10));
    scene.AddSphere(Vector(5, 5, 5), 0.5f);
    scene.AddSphere(Vector(100, 100, 100), 1);
    scene.Finish();
    return scene.Context().gridNodeCount;
  };
  // Without an active document nothing is drawn.
  build();
  EXPECT_TRUE(pane.lines.empty());

  ASSERT_NE(CreateApplication(), nullptr);
  const OpenFileHook previous = InstallDocumentOperations();
  AddDocument(new (testing::kDocumentTestMemoryTag) Document());
  const int32_t nodes = build();
  DebugFlags.store(0);
  SetTriangulatorPaneHook(nullptr);
  SetOpenFileHook(previous);
  FreeApplication();
  recordingPane = nullptr;

  ASSERT_EQ(nodes, 4);
  ASSERT_EQ(pane.lines.size(), size_t(12 * nodes));
  EXPECT_EQ(pane.finished, 1);
  std::set<float> reds;
  bool innerBox = false;
  for (const RecordingPane::Line& line : pane.lines) {
    reds.insert(line.red);
    // The inner sphere's box, scaled by 1.1 about its centre, before growing.
    innerBox = innerBox || (std::fabs(line.a.x - 4.45f) < 1e-5f && std::fabs(line.a.y - 4.45f) < 1e-5f);
  }
  EXPECT_EQ(reds, (std::set<float>{1.0f, 1.2f - 0.2f * 2.0f}));
  EXPECT_TRUE(innerBox);
}

}  // namespace grid_node_test
}  // namespace
}  // namespace vorlan
