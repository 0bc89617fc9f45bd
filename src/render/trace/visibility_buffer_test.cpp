// The scan-line visibility buffer: layer insertion, clipping, and the lines of
// the projection classes against the ray queries over the same scene.
#include "render/trace/visibility_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "materials/shading/shading_record.h"
#include "platform/math/vector.h"
#include "render/intersect/hit_record.h"
#include "render/intersect/ray_queries.h"
#include "render/prepare/material_preparation.h"
#include "render/prepare/mesh_records.h"
#include "render/trace/trace_test_scene.h"

namespace vorlan {
namespace {
namespace visibility_buffer_test {

using testing::TraceScene;

struct Layers {
  explicit Layers(int32_t count) : depths(size_t(count), kEmptyDepth), elements(size_t(count), 0) {
    insert.layers = count;
    insert.stride = 1;
  }
  void Insert(int32_t element, float depth) {
    insert.element = element;
    InsertVisibilityLayer(insert, depth, depths.data(), elements.data());
  }
  VisibilityInsert insert;
  std::vector<float> depths;
  std::vector<int32_t> elements;
};

TEST(VisibilityLayerTest, OneLayerKeepsTheNearestAndTheFirstOfEqualDepths) {
  Layers one(1);
  one.Insert(3, 5.0f);
  one.Insert(4, 5.0f);
  one.Insert(5, 7.0f);
  EXPECT_EQ(one.elements[0], 3);
  one.Insert(6, 2.0f);
  EXPECT_EQ(one.elements[0], 6);
  EXPECT_EQ(one.depths[0], 2.0f);
}

// Four transparent surfaces (elements 1..4, nearest first) in front of an
// opaque one (5): three layers keep 1, 2 and the opaque surface, whatever the
// order of insertion.
TEST(VisibilityLayerTest, ThreeLayersEndOnTheOpaqueSurfaceForEveryInsertionOrder) {
  std::vector<RenderObject> objects(6);
  for (int32_t k = 1; k <= 4; ++k) objects[size_t(k)].seeThrough = 1;
  std::vector<RenderObject*> table = {nullptr, &objects[1], &objects[2], &objects[3], &objects[4], &objects[5]};
  std::array<int32_t, 5> order = {1, 2, 3, 4, 5};
  int32_t orders = 0;
  do {
    Layers three(3);
    three.insert.table = table.data();
    for (int32_t element : order) three.Insert(element, float(element));
    EXPECT_EQ(three.elements, (std::vector<int32_t>{1, 2, 5}))
        << order[0] << order[1] << order[2] << order[3] << order[4];
    EXPECT_EQ(three.depths, (std::vector<float>{1.0f, 2.0f, 5.0f}));
    ++orders;
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(orders, 120);
}

TEST(VisibilityLayerTest, ClipSegmentAtCameraPlane) {
  struct Case {
    Vector a, b;
    int32_t result;
    Vector clippedA, clippedB;
  } cases[] = {
      {{0, 0, 1}, {2, 0, 3}, 1, {0, 0, 1}, {2, 0, 3}},
      {{0, 0, -1}, {2, 2, -3}, 0, {0, 0, -1}, {2, 2, -3}},
      {{0, 0, -1}, {4, 2, 1}, 1, {2, 1, 0}, {4, 2, 1}},
      {{4, 2, 3}, {0, 0, -1}, 1, {4, 2, 3}, {1, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    Vector a = c.a, b = c.b;
    EXPECT_EQ(ClipSegmentAtCameraPlane(&a, &b), c.result);
    EXPECT_FLOAT_EQ(a.x, c.clippedA.x);
    EXPECT_FLOAT_EQ(a.y, c.clippedA.y);
    EXPECT_EQ(a.z, c.clippedA.z);
    EXPECT_FLOAT_EQ(b.x, c.clippedB.x);
    EXPECT_FLOAT_EQ(b.y, c.clippedB.y);
    EXPECT_EQ(b.z, c.clippedB.z);
  }
}

// A floor, two spheres, a cube and a latitude sphere in front of the camera.
void FillScene(TraceScene& scene, RenderMaterial* material) {
  scene.Floor(Vector(0, -3, 0), Vector(0, 1, 0), material);
  scene.Sphere(Vector(-2, 0, 12), 2.0f, material);
  scene.Sphere(Vector(1.5f, 1, 9), 1.0f, material);
  testing::TestMesh cube = testing::Cube();
  for (Vector& p : cube.points) p = Vector(p.x + 3.0f, p.y - 1.0f, p.z + 14.0f);
  scene.Mesh(cube, material);
  testing::TestMesh ball = testing::LatitudeSphere(6, 8, [](int32_t) { return 1.5; });
  for (Vector& p : ball.points) p = Vector(p.x - 4.0f, p.y + 2.0f, p.z + 16.0f);
  scene.Mesh(ball, material);
}

// Every sample's first layer against the nearest hit of its primary ray over
// all objects: the same object at the same distance, but for a few samples on
// silhouettes. Depths behind the start of the rays are not compared.
// Rasterizes every sample line and calls check(x, y, found, hit, length) with
// the nearest hit of each sample's primary ray over all objects.
template <class Check>
void ForEachPrimaryHit(RenderContext* context, Check check) {
  for (int32_t y = 0; y < context->height; ++y) {
    RasterizeSampleLine(context, y);
    for (int32_t x = 0; x < context->width; ++x) {
      Ray ray;
      float length = 1.0f;
      context->projection->ScreenToRay(x, y, &ray, &length);
      HitRecord hit;
      const bool found = FindNearestHitAll(context, &ray, &hit, 1) != 0;
      check(x, y, found, hit, length);
    }
  }
}

void ExpectFirstLayerMatchesRays(RenderContext* context, const char* what) {
  int32_t compared = 0, differing = 0;
  ForEachPrimaryHit(context, [&](int32_t x, int32_t y, bool found, const HitRecord& hit, float length) {
    const int32_t element = context->elementLine[x];
    // The oblique class draws what lies behind the rays' start; the queries cannot see it.
    if (context->depthLine[x] < 0.0f) return;
    RenderObject* drawn = element ? context->elementTable[element] : nullptr;
    ++compared;
    if (!found || drawn != hit.object) {
      differing += found || element != 0 ? 1 : 0;
      return;
    }
    EXPECT_NEAR(double(context->depthLine[x]) * length, context->query.nearestDistance,
                1e-3 * context->query.nearestDistance)
        << what << " at " << x << ", " << y;
  });
  EXPECT_LE(differing, compared / 100) << what;
}

TEST(RasterizeLineTest, FirstLayerOfEveryClassMatchesTheNearestHits) {
  struct Case {
    const char* what;
    int32_t kind, axisView;
    float focal;
    Vector shear;
  } cases[] = {
      {"central", 0, 0, 25.0f, {}},
      {"parallel", 1, 0, 40.0f, {}},
      {"axis view", 1, 1, 40.0f, {}},
      {"oblique", 2, 1, 40.0f, {0.3f, 0.2f, 0.0f}},
  };
  for (const Case& c : cases) {
    TraceScene scene(48, 36);
    FillScene(scene, scene.AddMaterial(0));
    scene.Scene().focalLength = c.focal;
    scene.Scene().shear = c.shear;
    RenderContext* context = scene.Build(c.kind, c.axisView);
    ASSERT_NE(context, nullptr) << c.what;
    ExpectFirstLayerMatchesRays(context, c.what);
  }
}

// With transparent surfaces every layer holds the next crossing of the ray.
TEST(RasterizeLineTest, LayersHoldEveryCrossingInDepthOrder) {
  TraceScene scene(24, 18);
  scene.Params().rayDepth = 4;
  scene.Params().transparencyMode = 1;
  RenderMaterial* clear = scene.AddMaterial(VOL_TRANSPARENCY);
  scene.Floor(Vector(0, -2, 0), Vector(0, 1, 0), clear);
  scene.Sphere(Vector(0, 0, 10), 2.0f, clear);
  scene.Sphere(Vector(0.5f, 0, 15), 2.5f, clear);
  RenderContext* context = scene.Build();
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(context->rayDepth, 4);
  int32_t deep = 0;
  for (int32_t y = 0; y < context->height; ++y) {
    RasterizeSampleLine(context, y);
    for (int32_t x = 0; x < context->width; ++x) {
      Ray ray;
      float length = 1.0f;
      context->projection->ScreenToRay(x, y, &ray, &length);
      double travelled = 0.0;
      for (int32_t k = 0; k < 4; ++k) {
        HitRecord hit;
        const bool found = FindNearestHitAll(context, &ray, &hit, 1) != 0;
        const float depth = context->depthLine[k * context->width + x];
        if (!found) {
          EXPECT_EQ(depth, kEmptyDepth) << x << ", " << y << " layer " << k;
          break;
        }
        travelled += context->query.nearestDistance;
        EXPECT_NEAR(depth * length, travelled, 1e-3 * travelled) << x << ", " << y << " layer " << k;
        deep += k == 3 ? 1 : 0;
        ray.origin = hit.point;
      }
    }
  }
  EXPECT_GT(deep, 0);
}

TEST(RasterizeLineTest, FacesAreDrawnOnlyInFrontOfTheCameraPlane) {
  TraceScene scene(40, 30);
  RenderMaterial* material = scene.AddMaterial(0);
  testing::TestMesh mesh;
  // A wall crossing the camera plane (z from -4 to 6) at x = 1.5, and a
  // triangle wholly behind the camera.
  mesh.points = {{1.5f, -6, -4}, {1.5f, 6, -4}, {1.5f, 6, 6}, {1.5f, -6, 6}, {-1, -1, -3}, {1, -1, -3}, {0, 1, -3}};
  mesh.quadrangles = {{0, 1, 2, 3}};
  mesh.triangles = {{4, 5, 6}};
  scene.Mesh(mesh, material);
  RenderContext* context = scene.Build();
  ASSERT_NE(context, nullptr);
  int32_t drawn = 0;
  for (int32_t y = 0; y < context->height; ++y) {
    RasterizeSampleLine(context, y);
    for (int32_t x = 0; x < context->width; ++x) {
      if (context->elementLine[x] == 0) continue;
      ++drawn;
      EXPECT_EQ(context->elementLine[x], 2) << "only the wall: " << x << ", " << y;
      EXPECT_GE(context->depthLine[x], 0.0f);
      EXPECT_LE(context->depthLine[x], 6.0f);
    }
  }
  // Its part in front covers the right side of the picture.
  EXPECT_GT(drawn, context->width * context->height / 5);
}

TEST(RasterizeLineTest, ATriangleWithoutNormalKeepsTheNumberingOfTheFacesAfterIt) {
  TraceScene scene(24, 18);
  testing::TestMesh mesh;
  mesh.points = {{-3, -3, 10}, {0, -3, 10}, {-3, 3, 10}, {1, 0, 10}, {1, 0, 10}, {1, 0, 10},
                 {0, -3, 10}, {3, -3, 10}, {3, 3, 10}};
  mesh.triangles = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}};
  scene.Mesh(mesh, scene.AddMaterial(0));
  RenderContext* context = scene.Build();
  ASSERT_NE(context, nullptr);
  std::vector<int32_t> seen(4, 0);
  for (int32_t y = 0; y < context->height; ++y) {
    RasterizeSampleLine(context, y);
    for (int32_t x = 0; x < context->width; ++x) ++seen[size_t(context->elementLine[x])];
  }
  EXPECT_GT(seen[1], 0);
  EXPECT_EQ(seen[2], 0);
  EXPECT_GT(seen[3], 0);
}

// A mesh of 130 faces (four whole runs of faces and a part run) after a
// sphere: each sample's first layer names the very face the primary ray hits,
// so the runs a line steps over keep the numbering of the faces after them.
TEST(RasterizeLineTest, FacesOfALargeMeshKeepTheirElementNumbers) {
  TraceScene scene(48, 36);
  RenderMaterial* material = scene.AddMaterial(0);
  scene.Sphere(Vector(-3.5f, 2.5f, 14), 1.0f, material);
  testing::TestMesh ball = testing::LatitudeSphere(10, 13, [](int32_t ring) { return 2.0 + 0.05 * ring; });
  for (Vector& p : ball.points) p = Vector(p.x, p.y, p.z + 10.0f);
  ASSERT_GT(ball.triangles.size() + ball.quadrangles.size(), size_t(128));
  scene.Mesh(ball, material);
  RenderContext* context = scene.Build();
  ASSERT_NE(context, nullptr);
  int32_t compared = 0, differing = 0;
  ForEachPrimaryHit(context, [&](int32_t x, int32_t, bool found, const HitRecord& hit, float) {
    if (!found || hit.object->kind != RENDER_MESH) return;
    ++compared;
    differing += context->elementLine[x] != hit.element ? 1 : 0;
  });
  EXPECT_GT(compared, 200);
  // Only samples on the edges between faces may differ.
  EXPECT_LE(differing, compared / 20);
}

// A mesh in view keeps its points and its faces' normals in camera space from
// the preparation; its lines are the ones its corners and normals mapped on
// every line give, in view and across the camera plane.
TEST(RasterizeLineTest, PreparedCameraPointsDrawTheLinesOfCornersMappedPerLine) {
  for (const float z : {10.0f, 1.0f}) {
    TraceScene scene(48, 36);
    RenderMaterial* material = scene.AddMaterial(0);
    testing::TestMesh ball = testing::LatitudeSphere(10, 13, [](int32_t ring) { return 2.0 + 0.05 * ring; });
    for (Vector& p : ball.points) p = Vector(p.x + 0.5f, p.y, p.z + z);
    scene.Mesh(ball, material);
    RenderContext* context = scene.Build();
    ASSERT_NE(context, nullptr);
    RenderObject* mesh = nullptr;
    for (int32_t k = 0; k < context->scene.objectCount; ++k) {
      if (context->scene.objects[k].kind == RENDER_MESH) mesh = &context->scene.objects[k];
    }
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->cameraPoints, nullptr);
    ASSERT_NE(mesh->cameraNormals, nullptr);
    auto lines = [context] {
      std::vector<float> drawn;
      for (int32_t line = 0; line < context->height; ++line) {
        RasterizeSampleLine(context, line);
        for (int32_t x = 0; x < context->width; ++x) {
          drawn.push_back(float(context->elementLine[x]));
          drawn.push_back(context->depthLine[x]);
        }
      }
      return drawn;
    };
    const std::vector<float> prepared = lines();
    mesh->cameraNormals = nullptr;
    const std::vector<float> normalsMapped = lines();
    mesh->cameraPoints = nullptr;
    const std::vector<float> mapped = lines();
    EXPECT_EQ(prepared, mapped) << "mesh at " << z;
    EXPECT_EQ(normalsMapped, mapped) << "mesh at " << z;
    int32_t faces = 0;
    for (size_t i = 0; i < mapped.size(); i += 2) faces += mapped[i] >= float(mesh->firstTriangleIndex) ? 1 : 0;
    EXPECT_GT(faces, 100) << z;
  }
}

TEST(RasterizeLineTest, AFloorSeenEdgeOnLeavesItsLineEmpty) {
  TraceScene scene(24, 18);
  scene.Floor(Vector(0, -1, 0), Vector(0, 1, 0), scene.AddMaterial(0));
  RenderContext* context = scene.Build();
  ASSERT_NE(context, nullptr);
  // Line 9 holds the rays parallel to the floor.
  RasterizeSampleLine(context, 9);
  for (int32_t x = 0; x < context->width; ++x) {
    EXPECT_EQ(context->elementLine[x], 0);
    EXPECT_EQ(context->depthLine[x], kEmptyDepth);
  }
  RasterizeSampleLine(context, 12);
  for (int32_t x = 0; x < context->width; ++x) EXPECT_EQ(context->elementLine[x], 1);
}

TEST(RasterizeLineTest, AxisViewsDrawWhatLiesBehindTheCamera) {
  for (int32_t axisView : {0, 1}) {
    TraceScene scene(24, 18);
    scene.Sphere(Vector(0, 0, -5), 3.0f, scene.AddMaterial(0));
    RenderContext* context = scene.Build(1, axisView);
    ASSERT_NE(context, nullptr);
    RasterizeSampleLine(context, 9);
    int32_t drawn = 0;
    for (int32_t x = 0; x < context->width; ++x) drawn += context->elementLine[x] != 0;
    if (axisView) {
      EXPECT_GT(drawn, 0);
      EXPECT_NEAR(context->depthLine[12], -8.0f, 0.1f);
    } else {
      EXPECT_EQ(drawn, 0);
    }
  }
}

TEST(RasterizeLineTest, NeighbourLinesEqualSeparateRasterisations) {
  TraceScene scene(24, 18);
  scene.Params().surfaceMode = 1;
  FillScene(scene, scene.AddMaterial(0));
  RenderContext* context = scene.Build();
  ASSERT_NE(context, nullptr);
  ASSERT_NE(context->elementLineAbove, nullptr);
  const int32_t w = context->width;
  auto lineOf = [&](int32_t y) {
    RasterizeVisibility(context, y, 1);
    return std::vector<int32_t>(context->elementLine, context->elementLine + w);
  };
  // Upward through two pixel rows, as the line loop goes, and one jump.
  for (int32_t a : {31, 30, 29, 28, 27, 50, 10}) {
    RasterizeLineWithNeighbours(context, a);
    const std::vector<int32_t> own(context->elementLine, context->elementLine + w);
    const std::vector<int32_t> above(context->elementLineAbove, context->elementLineAbove + w);
    const std::vector<int32_t> below(context->elementLineBelow, context->elementLineBelow + w);
    EXPECT_EQ(above, lineOf(a - 1)) << a;
    EXPECT_EQ(below, lineOf(a + 1)) << a;
    EXPECT_EQ(own, lineOf(a)) << a;
    // The separate rasterisations moved the buffer on; start the next call afresh.
    RasterizeVisibility(context, a, 1);
    context->lastRasterizedLine = a;
  }
}

// Many small objects in rows, a run of them out of view: the lines that step
// over whole runs of objects draw what the walk over every object draws, and
// number the faces after a skipped run the same.
TEST(RasterizeLineTest, SkippedObjectRunsLeaveEveryLineAsTheFullWalk) {
  TraceScene scene(48, 36);
  scene.Params().rayDepth = 2;
  scene.Params().transparencyMode = 1;
  RenderMaterial* clear = scene.AddMaterial(VOL_TRANSPARENCY);
  scene.Floor(Vector(0, -7, 0), Vector(0, 1, 0), clear);
  const int32_t rows = 10, columns = 14;
  for (int32_t i = 0; i < rows * columns; ++i) {
    const int32_t row = i / columns, column = i % columns;
    // Row 3 lies behind the camera.
    const Vector at((column - 6.5f) * 1.3f, (row - 4.5f) * 1.2f, row == 3 ? -20.0f : 24.0f + float(column % 3));
    if (i % 2) {
      scene.Sphere(at, 0.5f, clear);
    } else {
      testing::TestMesh cube = testing::Cube();
      for (Vector& p : cube.points) p = Vector(at.x + p.x * 0.4f, at.y + p.y * 0.4f, at.z + p.z * 0.4f);
      scene.Mesh(cube, clear);
    }
  }
  RenderContext* context = scene.Build();
  ASSERT_NE(context, nullptr);
  const ObjectLineRun* runs = context->scene.lineRuns;
  ASSERT_NE(runs, nullptr);
  const int32_t runCount = (context->scene.objectCount + kLineRunObjects - 1) / kLineRunObjects;
  int32_t elements = 0, narrow = 0;
  for (int32_t r = 0; r < runCount; ++r) {
    elements += runs[r].elements;
    narrow += runs[r].firstLine > 0 || runs[r].lastLine < context->height - 1 ? 1 : 0;
  }
  int32_t expected = 0, ownElements = 0, ownNarrow = 0;
  const ObjectLineRun* lines = context->scene.objectLines;
  ASSERT_NE(lines, nullptr);
  for (int32_t k = 0; k < context->scene.objectCount; ++k) {
    const RenderObject& o = context->scene.objects[k];
    expected += o.kind == RENDER_MESH ? o.triangleCount + o.quadrangleCount : 1;
    ownElements += lines[k].elements;
    ownNarrow += lines[k].firstLine > runs[k / kLineRunObjects].firstLine ? 1 : 0;
  }
  EXPECT_EQ(elements, expected);
  EXPECT_EQ(ownElements, expected);
  // Objects whose own lines start below their run's let a line skip them inside a run it meets.
  EXPECT_GT(ownNarrow, 0);
  EXPECT_GT(narrow, 0);

  const size_t values = size_t(2 * context->width);
  int32_t drawn = 0;
  for (int32_t y = 0; y < context->height; ++y) {
    context->scene.lineRuns = nullptr;
    RasterizeSampleLine(context, y);
    const std::vector<float> depths(context->depthLine, context->depthLine + values);
    const std::vector<int32_t> ids(context->elementLine, context->elementLine + values);
    context->scene.lineRuns = const_cast<ObjectLineRun*>(runs);
    RasterizeSampleLine(context, y);
    EXPECT_EQ(std::vector<float>(context->depthLine, context->depthLine + values), depths) << y;
    EXPECT_EQ(std::vector<int32_t>(context->elementLine, context->elementLine + values), ids) << y;
    drawn += int32_t(std::count_if(ids.begin(), ids.end(), [](int32_t id) { return id > 1; }));
  }
  EXPECT_GT(drawn, 0);
}

// Meshes for the depth bounds: rows of spheres one behind another (their
// quadrangles bent by up to the split's tolerance), a strip of quadrangles
// seen nearly edge-on, a sphere close to the camera and one through the
// camera plane.
void DepthBoundScene(TraceScene& scene, RenderMaterial* material) {
  for (int32_t i = 0; i < 12; ++i) {
    const float x = float(i % 4) * 1.7f - 2.6f, z = 9.0f + float(i / 4) * 1.5f + float(i % 4) * 0.2f;
    testing::TestMesh ball = testing::LatitudeSphere(
        9, 12, [i](int32_t point) { return 0.8 + 0.12 * (i % 3) + 0.0004 * double((point * 7 + i) % 5); });
    for (Vector& p : ball.points) p = Vector(p.x + x, p.y - 0.3f + 0.15f * float(i / 4), p.z + z);
    scene.Mesh(ball, material);
  }
  testing::TestMesh strip;
  for (int32_t k = 0; k <= 24; ++k) {
    const float z = 2.0f + 1.5f * float(k), y = -0.05f - 0.004f * float(k) + (k % 2 ? 0.0015f : 0.0f);
    strip.points.emplace_back(-3.0f, y, z);
    strip.points.emplace_back(3.0f, y + 0.002f, z);
  }
  for (int32_t k = 0; k < 24; ++k) strip.quadrangles.push_back({2 * k, 2 * k + 2, 2 * k + 3, 2 * k + 1});
  scene.Mesh(strip, material);
  testing::TestMesh near = testing::LatitudeSphere(8, 10, [](int32_t) { return 0.5; });
  for (Vector& p : near.points) p = Vector(p.x + 0.6f, p.y + 0.4f, p.z + 1.2f);
  scene.Mesh(near, material);
  testing::TestMesh through = testing::LatitudeSphere(8, 10, [](int32_t) { return 1.0; });
  for (Vector& p : through.points) p = Vector(p.x - 1.4f, p.y - 0.5f, p.z + 0.3f);
  scene.Mesh(through, material);
}

// Each face with a depth bound, drawn alone on every line of its screen
// record, takes only columns within its bound's and no depth nearer than it:
// a face its bound hides can never have covered a sample.
TEST(RasterizeLineTest, AFaceDrawnAloneStaysWithinItsDepthBound) {
  TraceScene scene(96, 72);
  DepthBoundScene(scene, scene.AddMaterial(0));
  RenderContext* context = scene.Build();
  ASSERT_NE(context, nullptr);
  RenderSceneData& data = context->scene;
  std::vector<RenderObject*> meshes;
  for (int32_t k = 0; k < data.objectCount; ++k) {
    if (data.objects[k].kind == RENDER_MESH && data.objects[k].inView) meshes.push_back(&data.objects[k]);
  }
  ASSERT_EQ(meshes.size(), size_t(15));
  std::vector<int32_t> firstLines;
  for (RenderObject* mesh : meshes) firstLines.push_back(mesh->screen[0]);
  int32_t bounded = 0, unbounded = 0, drawnColumns = 0, tight = 0;
  for (RenderObject* mesh : meshes) {
    ASSERT_NE(mesh->faceDepthBounds, nullptr);
    const int32_t faces = mesh->triangleCount + mesh->quadrangleCount;
    const std::vector<int32_t> screen(mesh->screen, mesh->screen + MeshScreenWords(*mesh));
    const FaceDepthBound* bounds = mesh->faceDepthBounds;
    mesh->faceDepthBounds = nullptr;
    for (RenderObject* other : meshes) {
      if (other != mesh) other->screen[0] = -1;
    }
    for (int32_t f = 0; f < faces; ++f) {
      const int32_t first = screen[size_t(2 + 2 * f)], last = screen[size_t(3 + 2 * f)];
      if (first < 0) continue;
      const FaceDepthBound& bound = bounds[f];
      if (std::isnan(bound.nearest)) {
        ++unbounded;
        continue;
      }
      ++bounded;
      for (int32_t g = 0; g < faces; ++g) {
        mesh->screen[2 + 2 * g] = g == f ? first : -1;
        mesh->screen[3 + 2 * g] = g == f ? last : -1;
      }
      for (int32_t y = first; y <= last; ++y) {
        RasterizeSampleLine(context, y);
        for (int32_t x = 0; x < context->width; ++x) {
          if (context->elementLine[x] != mesh->firstTriangleIndex + f) continue;
          ++drawnColumns;
          EXPECT_GE(x, bound.firstColumn) << "face " << f << " line " << y;
          EXPECT_LE(x, bound.lastColumn) << "face " << f << " line " << y;
          EXPECT_GE(context->depthLine[x], bound.nearest) << "face " << f << " line " << y << " column " << x;
          tight += context->depthLine[x] < bound.nearest * 1.01f ? 1 : 0;
        }
      }
    }
    std::copy(screen.begin(), screen.end(), mesh->screen);
    mesh->faceDepthBounds = const_cast<FaceDepthBound*>(bounds);
    for (size_t k = 0; k < meshes.size(); ++k) meshes[k]->screen[0] = firstLines[k];
  }
  EXPECT_GT(bounded, 1000);
  // The faces with a corner behind the camera plane get none.
  EXPECT_GT(unbounded, 0);
  EXPECT_GT(drawnColumns, 2000);
  // The bounds are close enough to hide something.
  EXPECT_GT(tight, 100);
}

// Meshes behind nearer ones and the backs of meshes are stepped over on lines
// of one layer; every line is the one drawn without the bounds, with one layer
// and with several (where the bounds are not read).
TEST(RasterizeLineTest, FacesHiddenByTheirDepthBoundsLeaveEveryLineAsTheFullWalk) {
  for (const bool clear : {false, true}) {
    TraceScene scene(96, 72);
    scene.Params().rayDepth = 2;
    scene.Params().transparencyMode = 1;
    RenderMaterial* material = scene.AddMaterial(clear ? VOL_TRANSPARENCY : 0);
    scene.Floor(Vector(0, -1.2f, 0), Vector(0, 1, 0), material);
    DepthBoundScene(scene, material);
    RenderContext* context = scene.Build();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(VisibilityLayers(context) > 1, clear);
    RenderSceneData& data = context->scene;
    std::vector<std::pair<RenderObject*, FaceDepthBound*>> meshes;
    for (int32_t k = 0; k < data.objectCount; ++k) {
      RenderObject& o = data.objects[k];
      if (o.kind == RENDER_MESH && o.faceDepthBounds) meshes.emplace_back(&o, o.faceDepthBounds);
    }
    ASSERT_EQ(meshes.size(), size_t(15));
    const size_t values = size_t(VisibilityLayers(context)) * size_t(context->width);
    int32_t hidden = 0, drawn = 0;
    for (int32_t y = 0; y < context->height; ++y) {
      for (auto& [mesh, bounds] : meshes) mesh->faceDepthBounds = nullptr;
      RasterizeSampleLine(context, y);
      const std::vector<float> depths(context->depthLine, context->depthLine + values);
      const std::vector<int32_t> ids(context->elementLine, context->elementLine + values);
      for (auto& [mesh, bounds] : meshes) mesh->faceDepthBounds = bounds;
      RasterizeSampleLine(context, y);
      EXPECT_EQ(std::vector<float>(context->depthLine, context->depthLine + values), depths) << y;
      EXPECT_EQ(std::vector<int32_t>(context->elementLine, context->elementLine + values), ids) << y;
      drawn += int32_t(std::count_if(ids.begin(), ids.end(), [](int32_t id) { return id > 1; }));
      for (auto& [mesh, bounds] : meshes) {
        for (int32_t f = 0; f < mesh->triangleCount + mesh->quadrangleCount; ++f) {
          const int32_t* range = mesh->screen + 2 + 2 * f;
          if (range[0] < 0 || y < range[0] || y > range[1]) continue;
          hidden += FaceHiddenOnLine(bounds[f], context->depthLine, 0, context->width - 1) ? 1 : 0;
        }
      }
    }
    EXPECT_GT(drawn, 1000);
    // Faces the one-layer walk steps over: the backs of the spheres and those behind.
    EXPECT_GT(hidden, 1000);
  }
}

// Only transmitted rays and the lens lights' occlusion read the layers behind
// the first: a reflecting scene without transparency fills one layer, the
// first layer all of them hold (with two cubes at one depth, the first drawn in
// front), and a see-through scene fills them all.
TEST(RasterizeLineTest, OneLayerWithoutTransmittedRaysHoldsTheFirstOfAllLayers) {
  for (const bool clear : {false, true}) {
    TraceScene scene(48, 36);
    scene.Params().rayDepth = 4;
    scene.Params().reflectionMode = 1;
    scene.Params().transparencyMode = 1;
    RenderMaterial* material = scene.AddMaterial(RENDER_REFLECTS | (clear ? VOL_TRANSPARENCY : 0));
    FillScene(scene, material);
    testing::TestMesh cube = testing::Cube();
    for (Vector& p : cube.points) p = Vector(p.x - 0.5f, p.y - 2.0f, p.z + 7.0f);
    scene.Mesh(cube, material);
    scene.Mesh(cube, material);
    RenderContext* context = scene.Build();
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(context->rayDepth, 4);
    EXPECT_EQ(VisibilityLayers(context), clear ? 4 : 1) << clear;
    const int32_t w = context->width;
    int32_t first = 0, second = 0;
    const RenderObject* twins = context->scene.objects + context->scene.objectCount - 2;
    for (int32_t y = 0; y < context->height; ++y) {
      RasterizeVisibility(context, y, 4);
      const std::vector<float> depths(context->depthLine, context->depthLine + w);
      const std::vector<int32_t> elements(context->elementLine, context->elementLine + w);
      RasterizeSampleLine(context, y);
      EXPECT_EQ(std::vector<float>(context->depthLine, context->depthLine + w), depths) << y;
      EXPECT_EQ(std::vector<int32_t>(context->elementLine, context->elementLine + w), elements) << y;
      for (int32_t x = 0; x < w; ++x) {
        first += elements[size_t(x)] >= twins[0].firstTriangleIndex && elements[size_t(x)] < twins[1].firstTriangleIndex;
        second += elements[size_t(x)] >= twins[1].firstTriangleIndex;
      }
    }
    EXPECT_GT(first, 20) << clear;
    EXPECT_EQ(second, 0) << clear;
  }
}

}  // namespace visibility_buffer_test
}  // namespace
}  // namespace vorlan
