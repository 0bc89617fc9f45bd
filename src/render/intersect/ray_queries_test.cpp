#include "render/intersect/ray_queries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "render/convert/render_light.h"
#include "render/intersect/ray_test_scene.h"

namespace vorlan {
namespace {
namespace ray_queries_test {

using testing::MakeRay;
using testing::RayTestScene;

// A random scene: floors, spheres, and meshes of triangles and planar
// quadrangles (parallelograms), all within 100 of the centre.
void FillRandomScene(RayTestScene& scene, std::mt19937& random) {
  std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f), unit(-1.0f, 1.0f), size(0.2f, 8.0f);
  auto randomVector = [&](std::uniform_real_distribution<float>& d) { return Vector(d(random), d(random), d(random)); };
  scene.AddFloor(Vector(0, -100, 0), Vector(0, 1, 0));
  Vector tilted = randomVector(unit);
  Vector::Normalized(tilted, tilted);
  scene.AddFloor(randomVector(coordinate), tilted);
  for (int32_t k = 0; k < 12; ++k) scene.AddSphere(randomVector(coordinate), size(random));
  for (int32_t m = 0; m < 10; ++m) {
    const Vector centre = randomVector(coordinate);
    const float extent = size(random) * 3.0f;
    std::vector<Vector> points;
    std::vector<Triangle> triangles;
    std::vector<Quadrangle> quadrangles;
    for (int32_t f = 0; f < 30; ++f) {
      const Vector c(centre.x + extent * unit(random), centre.y + extent * unit(random), centre.z + extent * unit(random));
      // Faces of very different sizes, many spanning several cells.
      const float scale = f % 5 == 0 ? extent : 1.0f;
      Vector u = randomVector(unit), v = randomVector(unit);
      u.Scale(scale);
      v.Scale(scale);
      const int32_t base = int32_t(points.size());
      if (f % 2) {
        points.insert(points.end(), {Vector(c.x - u.x - v.x, c.y - u.y - v.y, c.z - u.z - v.z),
                                     Vector(c.x + u.x - v.x, c.y + u.y - v.y, c.z + u.z - v.z),
                                     Vector(c.x + u.x + v.x, c.y + u.y + v.y, c.z + u.z + v.z),
                                     Vector(c.x - u.x + v.x, c.y - u.y + v.y, c.z - u.z + v.z)});
        quadrangles.push_back({base, base + 1, base + 2, base + 3});
      } else {
        points.insert(points.end(), {c, Vector(c.x + u.x, c.y + u.y, c.z + u.z), Vector(c.x + v.x, c.y + v.y, c.z + v.z)});
        triangles.push_back({base, base + 1, base + 2});
      }
    }
    scene.AddMesh(points, triangles, quadrangles);
  }
}

// How close the hit point comes to an edge of the face (or the silhouette of
// a sphere) that was hit: rays there may go either way in the two forms.
double EdgeDistance(const HitRecord& hit, const Ray& ray) {
  const RenderObject* o = hit.object;
  auto distanceToSegment = [&](const Vector& a, const Vector& b) {
    const double ab[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double ap[3] = {hit.point.x - a.x, hit.point.y - a.y, hit.point.z - a.z};
    const double len2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
    const double s = len2 > 0 ? std::clamp((ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / len2, 0.0, 1.0) : 0.0;
    const double d[3] = {ap[0] - s * ab[0], ap[1] - s * ab[1], ap[2] - s * ab[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  };
  if (o->kind == RENDER_SPHERE) {
    // Grazing rays: the cosine between ray and normal.
    return std::fabs(hit.normal.x * ray.direction.x + hit.normal.y * ray.direction.y + hit.normal.z * ray.direction.z);
  }
  if (o->kind != RENDER_MESH) return 1.0;
  std::vector<Vector> corners;
  const int32_t local = hit.element - o->firstTriangleIndex;
  if (local < o->triangleCount) {
    const Triangle& t = o->triangles[local];
    corners = {o->points[t.a], o->points[t.b], o->points[t.c]};
  } else {
    const Quadrangle& q = o->quadrangles[local - o->triangleCount];
    corners = {o->points[q.a], o->points[q.b], o->points[q.c], o->points[q.d]};
  }
  double best = 1e30;
  for (size_t k = 0; k < corners.size(); ++k) best = std::min(best, distanceToSegment(corners[k], corners[(k + 1) % corners.size()]));
  return best;
}

double Distance(const HitRecord& hit, const Ray& ray) {
  return std::hypot(hit.point.x - ray.origin.x, hit.point.y - ray.origin.y, hit.point.z - ray.origin.z);
}

TEST(FindNearestHit, AgreesWithTheQueryOverAllObjects) {
  std::mt19937 random(65);
  std::uniform_real_distribution<float> coordinate(-150.0f, 150.0f), unit(-1.0f, 1.0f);
  int32_t compared = 0, hits = 0;
  for (int32_t s = 0; s < 10; ++s) {
    RayTestScene scene(64);
    FillRandomScene(scene, random);
    scene.Finish();
    RenderContext& context = scene.Context();
    for (int32_t r = 0; r < 10000; ++r) {
      Vector direction(unit(random), unit(random), unit(random));
      if (Vector::Length(direction) < 0.01f) continue;
      Ray ray = MakeRay(Vector(coordinate(random), coordinate(random), coordinate(random)), direction);
      Ray all = ray;
      HitRecord gridHit, allHit;
      const int32_t a = FindNearestHit(&context, &ray, &gridHit, 0, 0, 0);
      const int32_t b = FindNearestHitAll(&context, &all, &allHit, 1);
      if ((a && EdgeDistance(gridHit, ray) < 1e-5 * (1.0 + Distance(gridHit, ray))) ||
          (b && EdgeDistance(allHit, ray) < 1e-5 * (1.0 + Distance(allHit, ray)))) {
        continue;
      }
      ++compared;
      ASSERT_EQ(a, b) << "scene " << s << " ray " << r;
      if (!a) continue;
      ++hits;
      const double ta = Distance(gridHit, ray), tb = Distance(allHit, ray);
      // Float plane records against planes from the points: the records carry
      // the rounding of single-precision coordinates of the hit's size.
      const double scale = 1.0 + tb + std::hypot(allHit.point.x, allHit.point.y, allHit.point.z);
      ASSERT_NEAR(ta, tb, 1e-5 * scale) << "scene " << s << " ray " << r << " kinds " << int(gridHit.object->kind)
                                     << " " << int(allHit.object->kind) << " elements " << gridHit.element << " "
                                     << allHit.element << " node " << (allHit.object->gridNode - context.gridNodes)
                                     << " of " << context.gridNodeCount;
      // Two surfaces met at the same distance may be told apart either way.
      if (std::fabs(ta - tb) > 1e-7 * tb || gridHit.object == allHit.object) {
        ASSERT_EQ(gridHit.element, allHit.element) << "scene " << s << " ray " << r;
      }
    }
    EXPECT_EQ(context.failed, 0);
  }
  EXPECT_GT(compared, 95000);
  EXPECT_GT(hits, compared / 4);
}

// A node of one mesh skips the walk of a ray whose line misses the ball round
// the mesh's points; rays that graze the mesh where it reaches farthest from
// its box's centre (the ball's edge) must still hit it.
TEST(FindNearestHit, RaysGrazingAMeshAtItsFarthestCornerStillHitIt) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (const bool alone : {true, false}) {
    RayTestScene scene(8);
    // A fan of triangles round a far corner f, so that f lies on the ball.
    const Vector f(14.0f, 3.0f, -2.0f);
    std::vector<Vector> points = {f};
    std::vector<Triangle> fan;
    for (int32_t k = 0; k < 6; ++k) {
      const float a = 1.047f * float(k);
      points.emplace_back(std::cos(a), std::sin(a), 0.3f * float(k % 2));
      fan.push_back({0, 1 + k, 1 + (k + 1) % 6});
    }
    scene.AddMesh(points, fan);
    // Without the sphere the mesh's node is the root.
    if (!alone) scene.AddSphere(Vector(-40.0f, 0.0f, 0.0f), 2.0f);
    scene.Finish();
    RenderContext& context = scene.Context();
    int32_t hits = 0;
    for (int32_t face = 0; face < 6; ++face) {
      const Vector& b = points[size_t(fan[size_t(face)].b)];
      const Vector& c = points[size_t(fan[size_t(face)].c)];
      // A point of the face 0.5 % of the way from f towards each other corner.
      const Vector p(f.x + 0.005f * (b.x - f.x + c.x - f.x), f.y + 0.005f * (b.y - f.y + c.y - f.y),
                     f.z + 0.005f * (b.z - f.z + c.z - f.z));
      const Vector& centre = scene.Object(0).centre;
      for (int32_t r = 0; r < 200; ++r) {
        Vector d(unit(random), unit(random), unit(random));
        // Half the rays nearly square to the way out from the mesh, so that
        // their lines pass just inside the ball.
        if (r % 2) {
          const Vector out(p.x - centre.x, p.y - centre.y, p.z - centre.z);
          const float along = (d.x * out.x + d.y * out.y + d.z * out.z) / (out.x * out.x + out.y * out.y + out.z * out.z);
          d = Vector(d.x - along * out.x, d.y - along * out.y, d.z - along * out.z);
        }
        if (Vector::Length(d) < 0.05f) continue;
        Ray ray = MakeRay(p, d);
        ray.origin.Set(p.x - 30.0 * ray.direction.x, p.y - 30.0 * ray.direction.y, p.z - 30.0 * ray.direction.z);
        Ray all = ray;
        HitRecord gridHit, allHit;
        const int32_t a = FindNearestHit(&context, &ray, &gridHit, 0, 0, 0);
        const int32_t h = FindNearestHitAll(&context, &all, &allHit, 1);
        ASSERT_EQ(h, 1) << "face " << face << " ray " << r;
        if (EdgeDistance(allHit, all) < 1e-4) continue;
        ASSERT_EQ(a, 1) << "alone " << alone << " face " << face << " ray " << r;
        EXPECT_EQ(gridHit.element, allHit.element) << "alone " << alone << " face " << face << " ray " << r;
        ++hits;
      }
    }
    EXPECT_GT(hits, 1000);
    EXPECT_EQ(context.failed, 0);
  }
}

// Rays through a corner of an unbuilt mesh node's box that miss the ball
// round the mesh answer as a walk of its grid would, and leave it unbuilt; the
// first ray that meets the ball builds it.
TEST(GridNodeBuild, RaysMissingAnUnbuiltMeshNodesBallLeaveItsGridUnbuilt) {
  RayTestScene scene(8);
  // An octahedron of radius 5: its box's corners lie far outside its ball.
  const std::vector<Vector> points = {Vector(5, 0, 0), Vector(-5, 0, 0), Vector(0, 5, 0),
                                      Vector(0, -5, 0), Vector(0, 0, 5),  Vector(0, 0, -5)};
  std::vector<Triangle> faces;
  for (const int32_t x : {0, 1}) {
    for (const int32_t y : {2, 3}) {
      for (const int32_t z : {4, 5}) faces.push_back({x, y, z});
    }
  }
  scene.AddMesh(points, faces);
  // A sphere beyond a corner on a ray across it, and one far off, which also
  // gives the mesh's node a parent.
  const Vector corner(4.2f, 4.2f, 4.2f), across(1, -1, 0);
  scene.AddSphere(Vector(corner.x + 20, corner.y - 20, corner.z), 1.0f);
  scene.AddSphere(Vector(-60.0f, 0.0f, 0.0f), 2.0f);
  scene.Finish();
  RenderContext& context = scene.Context();
  const GridNode& node = *scene.Object(0).gridNode;
  ASSERT_NE(&node, &context.gridNodes[0]);
  struct Case {
    Vector through, direction;
    int32_t object;  // hit, -1 none
  };
  const Case cases[] = {
      {corner, across, 1},
      {Vector(4.2f, 4.2f, -4.2f), across, -1},
      {Vector(-4.4f, 4.4f, 4.4f), Vector(-55.6f, -4.4f, -4.4f), 2},
      {Vector(-4.4f, 4.4f, 4.4f), Vector(0.3f, 0.2f, -1.0f), -1},
      {Vector(-4.4f, -4.4f, -4.4f), Vector(1, -1, 1), -1},
  };
  for (const Case& c : cases) {
    Ray ray = MakeRay(c.through, c.direction);
    ray.origin.Set(c.through.x - 30.0 * ray.direction.x, c.through.y - 30.0 * ray.direction.y,
                   c.through.z - 30.0 * ray.direction.z);
    Ray all = ray;
    HitRecord hit, allHit;
    const int32_t found = FindNearestHit(&context, &ray, &hit, 0, 0, 0);
    ASSERT_EQ(FindNearestHitAll(&context, &all, &allHit, 1), c.object >= 0 ? 1 : 0);
    ASSERT_EQ(found, c.object >= 0 ? 1 : 0) << c.through.x << " " << c.through.z;
    if (found) {
      EXPECT_EQ(hit.object, &scene.Object(c.object));
      EXPECT_EQ(hit.element, allHit.element);
      EXPECT_NEAR(hit.point.x, allHit.point.x, 1e-5);
    }
    EXPECT_EQ(node.cells.load(), nullptr) << c.through.x << " " << c.through.z;
  }
  EXPECT_TRUE(node.ballKnown.load());
  EXPECT_GT(node.ballRadius, 5.0f);
  Ray ray = MakeRay(Vector(-30, 1, 1), Vector(1, 0, 0));
  HitRecord hit;
  ASSERT_EQ(FindNearestHit(&context, &ray, &hit, 0, 0, 0), 1);
  EXPECT_EQ(hit.object, &scene.Object(0));
  EXPECT_NE(node.cells.load(), nullptr);
  EXPECT_EQ(context.failed, 0);
}

// A sphere mesh round centre: quadrangle rings with triangle fans at the
// poles, faces wound outward. Snapped, its coordinates are multiples of 1/64,
// so that copies moved by whole numbers hold exactly moved points.
void AddSphereMesh(RayTestScene& scene, const Vector& centre, float radius, int32_t rings, int32_t segments,
                   bool snapped = false, bool reversed = false) {
  auto coordinate = [snapped](double v) { return snapped ? float(std::round(v * 64.0) / 64.0) : float(v); };
  std::vector<Vector> points = {Vector(centre.x, centre.y + radius, centre.z), Vector(centre.x, centre.y - radius, centre.z)};
  for (int32_t r = 1; r < rings; ++r) {
    const double a = 3.14159265358979 * r / rings;
    for (int32_t s = 0; s < segments; ++s) {
      const double b = 6.28318530717959 * s / segments;
      points.emplace_back(centre.x + coordinate(radius * std::sin(a) * std::cos(b)),
                          centre.y + coordinate(radius * std::cos(a)),
                          centre.z + coordinate(radius * std::sin(a) * std::sin(b)));
    }
  }
  auto at = [segments](int32_t r, int32_t s) { return 2 + (r - 1) * segments + (s % segments); };
  std::vector<Triangle> triangles;
  std::vector<Quadrangle> quadrangles;
  for (int32_t s = 0; s < segments; ++s) {
    triangles.push_back({0, at(1, s + 1), at(1, s)});
    triangles.push_back({1, at(rings - 1, s), at(rings - 1, s + 1)});
    for (int32_t r = 1; r + 1 < rings; ++r) quadrangles.push_back({at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)});
  }
  if (reversed) std::reverse(quadrangles.begin(), quadrangles.end());
  scene.AddMesh(points, triangles, quadrangles);
}

// Copies of one mesh placed apart share one grid block where their lists hold
// the same words (they name faces by their index in the mesh), a copy with
// its faces in another order keeps its own, and every query answers as with
// a block of each node's own, bit for bit.
TEST(GridNodeBuild, CopiesOfOneMeshShareTheirGridBlockWithoutChangingAHit) {
  constexpr int32_t kCopies = 6;
  auto build = [](RayTestScene& scene) {
    for (int32_t k = 0; k < kCopies; ++k) AddSphereMesh(scene, Vector(float(16 * k), 0, float(8 * (k % 2))), 5.0f, 8, 12, true, k == kCopies - 1);
    scene.AddSphere(Vector(40.0f, -30.0f, 0.0f), 3.0f);
    scene.Finish();
  };
  RayTestScene shared(16), own(16);
  build(shared);
  build(own);
  ASSERT_NE(shared.Context().sharedGrids, nullptr);
  own.Context().sharedGrids = nullptr;
  std::mt19937 random(167);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  int32_t hits = 0;
  for (int32_t r = 0; r < 4000; ++r) {
    // From around the row of copies towards one of them.
    const int32_t k = r % kCopies;
    const Vector target(float(16 * k) + 4.0f * unit(random), 4.0f * unit(random), float(8 * (k % 2)) + 4.0f * unit(random));
    const Vector from(target.x + 30.0f * unit(random), target.y + 30.0f * unit(random), target.z + 30.0f * unit(random));
    const Vector direction(target.x - from.x, target.y - from.y, target.z - from.z);
    if (Vector::Length(direction) < 0.01f) continue;
    Ray a = MakeRay(from, direction), b = a, all = a;
    HitRecord hitA, hitB, allHit;
    const int32_t foundA = FindNearestHit(&shared.Context(), &a, &hitA, 0, 0, 0);
    ASSERT_EQ(foundA, FindNearestHit(&own.Context(), &b, &hitB, 0, 0, 0)) << r;
    ASSERT_EQ(foundA, FindNearestHitAll(&shared.Context(), &all, &allHit, 1)) << r;
    if (!foundA) continue;
    ++hits;
    EXPECT_EQ(hitA.element, hitB.element) << r;
    // Which of two faces met on their shared edge the query over all objects
    // takes is its own choice; the mesh must be the same.
    EXPECT_EQ(hitA.object, allHit.object) << r;
    EXPECT_EQ(hitA.object - &shared.Object(0), hitB.object - &own.Object(0)) << r;
    EXPECT_EQ(hitA.point.x, hitB.point.x) << r;
    EXPECT_EQ(hitA.point.y, hitB.point.y) << r;
    EXPECT_EQ(hitA.point.z, hitB.point.z) << r;
  }
  EXPECT_GT(hits, 2000);
  // The words of each copy's block, from its own (unshared) grid.
  auto words = [](const GridNode& node) {
    const int32_t* cells = node.cells.load();
    const int32_t n = node.nx * node.ny * node.nz;
    int32_t end = n;
    for (int32_t c = 0; c < n; ++c) {
      if (cells[c]) end = std::max(end, cells[c] + 1 + cells[cells[c]]);
    }
    return std::vector<int32_t>(cells, cells + end);
  };
  int32_t sharing = 0;
  for (int32_t k = 0; k < kCopies; ++k) {
    const GridNode& node = *shared.Object(k).gridNode;
    ASSERT_NE(&node, &shared.Context().gridNodes[0]);
    ASSERT_EQ(node.localMesh, k);
    ASSERT_NE(node.cells.load(), nullptr);
    EXPECT_EQ(words(node), words(*own.Object(k).gridNode)) << k;
    for (int32_t j = 0; j < k; ++j) {
      const GridNode& other = *shared.Object(j).gridNode;
      EXPECT_EQ(node.cells.load() == other.cells.load(), words(node) == words(other)) << j << " " << k;
      sharing += node.cells.load() == other.cells.load();
    }
  }
  EXPECT_GE(sharing, 1);
  EXPECT_NE(words(*shared.Object(kCopies - 1).gridNode), words(*shared.Object(0).gridNode));
  EXPECT_EQ(shared.Context().failed, 0);
}

TEST(GridNodeBuild, EightWorkersEnteringOneUnbuiltNodeShareOneGrid) {
  std::mt19937 random(8);
  RayTestScene scene(64);
  FillRandomScene(scene, random);
  constexpr int32_t kWorkers = 8;
  scene.Finish(kWorkers);
  GridNode& root = scene.Context().gridNodes[0];
  ASSERT_EQ(root.cells.load(), nullptr);
  std::vector<Ray> rays;
  std::uniform_real_distribution<float> coordinate(-150.0f, 150.0f), unit(-1.0f, 1.0f);
  for (int32_t r = 0; r < 2000; ++r) {
    rays.push_back(MakeRay(Vector(coordinate(random), coordinate(random), coordinate(random)),
                           Vector(unit(random), unit(random), unit(random) + 0.001f)));
  }
  std::vector<std::vector<int32_t>> elements(kWorkers);
  std::atomic<int32_t> ready{0};
  std::vector<std::thread> threads;
  for (int32_t w = 0; w < kWorkers; ++w) {
    threads.emplace_back([&, w] {
      RenderContext& context = scene.Context(w);
      ++ready;
      while (ready.load() < kWorkers) std::this_thread::yield();
      for (Ray ray : rays) {
        HitRecord hit;
        elements[size_t(w)].push_back(FindNearestHit(&context, &ray, &hit, 0, 0, 0) ? hit.element : 0);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int32_t w = 1; w < kWorkers; ++w) EXPECT_EQ(elements[size_t(w)], elements[0]) << w;
  for (int32_t w = 0; w < kWorkers; ++w) EXPECT_EQ(scene.Context(w).failed, 0);
  EXPECT_NE(root.cells.load(), nullptr);
}

TEST(GridNodeBuild, AFailedBuildSetsTheFailureFlagAndALaterQueryBuildsAgain) {
  RayTestScene scene;
  scene.AddSphere(Vector(0, 0, 0), 1);
  scene.AddSphere(Vector(20, 0, 0), 1);
  scene.Finish();
  RenderContext& context = scene.Context();
  Ray ray = MakeRay(Vector(-5, 0, 0), Vector(1, 0, 0));
  HitRecord hit;
  SetAllocFailureCountdown(1, -1);
  EXPECT_EQ(FindNearestHit(&context, &ray, &hit, 0, 0, 0), 0);
  SetAllocFailureCountdown(0);
  EXPECT_EQ(context.failed, 1);
  EXPECT_EQ(context.gridNodes[0].cells.load(), nullptr);
  context.failed = 0;
  ASSERT_EQ(FindNearestHit(&context, &ray, &hit, 0, 0, 0), 1);
  EXPECT_NEAR(hit.point.x, -1.0, 1e-6);
  EXPECT_EQ(context.failed, 0);
}

TEST(GridNodeBuild, TinySpheresStayOutOfTheGridInsteadOfFailingIt) {
  RayTestScene scene;
  scene.AddSphere(Vector(0, 0, 0), 1e-6f);
  scene.AddSphere(Vector(30, 0, 0), 1);
  scene.Finish();
  RenderContext& context = scene.Context();
  // A hard-shadow light 0.0004 from the tiny sphere's centre: the ray enters
  // its node and builds the grid.
  RenderLight light{};
  light.matrix.offset = Vector(0.0004f, 0, 0);
  Vector colour(1, 1, 1);
  TraceShadowRay(&context, &light, Vector(-3, 0, 0), Vector(1, 0, 0), 3.0004f, 0, &colour);
  EXPECT_EQ(context.failed, 0);
  EXPECT_EQ(colour.x, 1.0f);
  EXPECT_NE(scene.Object(0).gridNode->cells.load(), nullptr);
}

// Faces lie on a surface, which crosses few of a grid's cells: a sphere
// mesh's grid is fine enough that each cell the surface crosses lists a few
// faces, so that a ray leaving the surface (every reflected and shadow ray)
// tests a few of its own faces. Rays into the mesh still meet its far side as
// the query over all objects does.
TEST(GridNodeBuild, ARayLeavingASphereMeshTestsFewOfItsOwnFaces) {
  const Vector centre(3.0f, 40.0f, -7.0f);
  RayTestScene scene;
  AddSphereMesh(scene, centre, 40.0f, 16, 32);
  scene.Finish();
  RenderContext& context = scene.Context();
  RenderObject& mesh = scene.Object(0);
  ASSERT_NE(mesh.gridNode, nullptr);
  ASSERT_EQ(mesh.gridNode->Build(&context), 1);
  const GridNode& node = *mesh.gridNode;
  const int32_t* cells = node.cells.load();
  int64_t crossed = 0, entries = 0;
  for (int32_t c = 0; c < node.nx * node.ny * node.nz; ++c) {
    if (!cells[c]) continue;
    ++crossed;
    entries += cells[cells[c]];
  }
  ASSERT_GT(crossed, 0);
  const double perCell = double(entries) / double(crossed);

  std::mt19937 random(1670);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const int32_t faces = mesh.triangleCount + mesh.quadrangleCount;
  int64_t tested = 0, leaving = 0, entering = 0;
  for (int32_t r = 0; r < 4000; ++r) {
    const int32_t local = r % faces;
    std::vector<Vector> corners;
    if (local < mesh.triangleCount) {
      const Triangle& t = mesh.triangles[local];
      corners = {mesh.points[t.a], mesh.points[t.b], mesh.points[t.c]};
    } else {
      const Quadrangle& q = mesh.quadrangles[local - mesh.triangleCount];
      corners = {mesh.points[q.a], mesh.points[q.b], mesh.points[q.c], mesh.points[q.d]};
    }
    Vector at(0, 0, 0);
    for (const Vector& c : corners) at = Vector(at.x + c.x, at.y + c.y, at.z + c.z);
    at = Vector(at.x / float(corners.size()), at.y / float(corners.size()), at.z / float(corners.size()));
    Vector out(at.x - centre.x, at.y - centre.y, at.z - centre.z);
    Vector::Normalized(out, out);
    // Within about 50 degrees of the face's outward direction, or as far into the mesh.
    Vector d(out.x + 0.6f * unit(random), out.y + 0.6f * unit(random), out.z + 0.6f * unit(random));
    const bool inward = r % 4 == 3;
    if (inward) d = Vector(-d.x, -d.y, -d.z);
    Ray ray = MakeRay(at, d), all = ray;
    HitRecord hit, allHit;
    const int32_t found = FindNearestHit(&context, &ray, &hit, 0, mesh.firstTriangleIndex + local, 0);
    if (!inward) {
      ASSERT_EQ(found, 0) << r;
      // The bits of the faces this query tested, its own face among them.
      int32_t bits = 0;
      for (int32_t w = 0; w < mesh.testedFacesBytes / 4; ++w) bits += __builtin_popcount(mesh.testedFaces[0][w]);
      tested += bits - 1;
      ++leaving;
      continue;
    }
    ASSERT_EQ(found, 1) << r;
    ASSERT_EQ(FindNearestHitAll(&context, &all, &allHit, 1), 1) << r;
    ++entering;
    EXPECT_EQ(hit.object, &mesh) << r;
    EXPECT_NEAR(Distance(hit, ray), Distance(allHit, ray), 1e-3) << r;
  }
  EXPECT_EQ(context.failed, 0);
  EXPECT_EQ(entering, 1000);
  // About 3.8 and 6 (7.5 and 14 at one cell a face).
  EXPECT_LT(perCell, 5.0);
  EXPECT_LT(double(tested) / double(leaving), 9.0);
}

}  // namespace ray_queries_test
}  // namespace
}  // namespace vorlan
