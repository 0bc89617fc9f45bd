/*
 * Fires rays with answers worked out by hand at small scenes and compares hit, element, point and
 * distance. Each test adds objects to a RayTestScene, calls Finish and then queries through the
 * scene's context. The first tests call single primitives and must begin a query themselves before
 * each call; the later ones go through the nearest-hit and shadow queries, which are called one
 * after another without that step. Several tests run the same ray through two forms, such as
 * records against direct points or grid against all objects, and expect them to agree.
 */
#include "render/intersect/intersect_primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/convert/render_light.h"
#include "render/intersect/ray_queries.h"
#include "render/intersect/ray_test_scene.h"
#include "render/prepare/mesh_records.h"

namespace vorlan {
namespace {
namespace intersect_test {

using testing::MakeRay;
using testing::RayTestScene;

// Far enough that the query's maximum distance refuses nothing in these scenes.
constexpr double kFar = 9e18;

TEST(IntersectPlane, ParallelAndStartingOnTheFloorMiss) {
  RayTestScene scene;
  RenderObject& floor = scene.AddFloor(Vector(0, 0, 0), Vector(0, 1, 0));
  scene.Finish();
  RenderContext& context = scene.Context();
  // The misses have different causes. The parallel ray has a zero denominator, the one behind
  // gives t -3, and the one starting on the floor gives t 0. The ray from 0.00005 above heads down
  // to the floor, but its t of 0.00005 is below kMinHitDistance.
  struct Case {
    const char* what;
    Vector origin, direction;
    int32_t hit;
    double t;
  } cases[] = {
      {"down onto it", Vector(1, 3, 2), Vector(0, -1, 0), 1, 3.0},
      {"from below", Vector(1, -2, 2), Vector(0, 1, 0), 1, 2.0},
      {"parallel", Vector(1, 3, 2), Vector(1, 0, 0), 0, 0},
      {"starting on it", Vector(1, 0, 2), Vector(0, 1, 0), 0, 0},
      {"just above, away", Vector(1, 0.00005f, 2), Vector(0, -1, 0), 0, 0},
      {"behind", Vector(1, 3, 2), Vector(0, 1, 0), 0, 0},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh query: an accepted hit lowers the nearest distance, and a farther
    // hit in a later case would be refused.
    context.BeginQuery(kFar, 0, 0, 0);
    Ray ray = MakeRay(c.origin, c.direction);
    HitRecord hit;
    ASSERT_EQ(IntersectPlane(&context, &ray, &hit, &floor), c.hit) << c.what;
    if (!c.hit) continue;
    EXPECT_NEAR(context.query.nearestDistance, c.t, 1e-9) << c.what;
    EXPECT_EQ(hit.element, floor.firstTriangleIndex);
    // The ray from below travels along the normal and the one from above against it, yet both must
    // report +y.
    EXPECT_EQ(hit.normal.y, 1.0) << "never turned towards the ray";
  }
}

TEST(IntersectSphere, NearRootOrFromInsideTheFarOne) {
  RayTestScene scene;
  RenderObject& sphere = scene.AddSphere(Vector(0, 0, 10), 2);
  scene.Finish();
  RenderContext& context = scene.Context();
  // For the sphere of radius 2 at z 10, the ray from outside has roots 8 and 12 and takes 8. From
  // the centre the roots are -2 and 2, so the exit is taken. The ray beside passes 2.5 from the
  // centre, which makes the discriminant 4 + 100 - 106.25, below zero.
  struct Case {
    const char* what;
    Vector origin, direction;
    int32_t hit;
    double t;
  } cases[] = {
      {"outside", Vector(0, 0, 0), Vector(0, 0, 1), 1, 8.0},
      {"inside", Vector(0, 0, 10), Vector(0, 0, 1), 1, 2.0},
      {"away", Vector(0, 0, 0), Vector(0, 0, -1), 0, 0},
      {"beside", Vector(0, 2.5f, 0), Vector(0, 0, 1), 0, 0},
  };
  for (const Case& c : cases) {
    context.BeginQuery(kFar, 0, 0, 0);
    Ray ray = MakeRay(c.origin, c.direction);
    HitRecord hit;
    ASSERT_EQ(IntersectSphere(&context, &ray, &hit, &sphere), c.hit) << c.what;
    if (!c.hit) continue;
    EXPECT_NEAR(context.query.nearestDistance, c.t, 1e-9) << c.what;
    EXPECT_NEAR(std::hypot(hit.normal.x, hit.normal.y, hit.normal.z), 1.0, 1e-12);
  }
}

TEST(IntersectSphere, ARayLeavingItsOwnSphereFindsTheExitOnlyBeyondOne) {
  // The way through the centre is twice the radius: 0.8 for the first sphere, which is not beyond
  // 1 and is dropped, and 2 for the second, which counts.
  for (const auto& [radius, hit] : {std::pair{0.4f, 0}, std::pair{1.0f, 1}}) {
    RayTestScene scene;
    RenderObject& sphere = scene.AddSphere(Vector(0, 0, 0), radius);
    scene.Finish();
    RenderContext& context = scene.Context();
    // A refracted ray starting on the surface, through the centre.
    Ray ray = MakeRay(Vector(-radius, 0, 0), Vector(1, 0, 0));
    HitRecord record;
    // Passing the sphere's own index marks it as the object the ray leaves. Without it the exit at
    // 0.8 would be an ordinary hit.
    EXPECT_EQ(FindNearestHit(&context, &ray, &record, 0, sphere.firstTriangleIndex, 0), hit) << radius;
    if (hit) {
      EXPECT_NEAR(record.point.x, radius, 1e-6);
    }
  }
}

// The unit square, wound both ways and split at the diagonal P0-P2, in each of
// the three axis planes: the doubled areas are taken over the two coordinates
// the face's dominant normal axis leaves.
TEST(IntersectQuadrangle, BothTrianglesAndTheDiagonalAreHit) {
  // The diagonal P0-P2 is the line x = y, so points with x > y fall in the triangle with P1 and
  // points with y > x in the one with P3. The points near P1 and P3 would be lost if just one half
  // were tested.
  struct Case {
    const char* what;
    float x, y;
    int32_t hit;
  } cases[] = {
      {"first triangle", 0.7f, 0.2f, 1}, {"second triangle", 0.2f, 0.7f, 1}, {"on the diagonal", 0.5f, 0.5f, 1},
      {"near P3", 0.01f, 0.98f, 1},      {"near P1", 0.98f, 0.01f, 1},     {"left", -0.1f, 0.5f, 0},
      {"above", 0.5f, 1.1f, 0},          {"right", 1.1f, 0.5f, 0},        {"below", 0.5f, -0.1f, 0},
  };
  // (u, v) in the square's plane and w along its normal, for a normal along z, x and y.
  const std::vector<Vector (*)(float, float, float)> planes = {
      [](float u, float v, float w) { return Vector(u, v, w); },
      [](float u, float v, float w) { return Vector(w, u, v); },
      [](float u, float v, float w) { return Vector(v, w, u); },
  };
  for (size_t axis = 0; axis < planes.size(); ++axis) {
    const auto place = planes[axis];
    const std::vector<Vector> points = {place(0, 0, 0), place(1, 0, 0), place(1, 1, 0), place(0, 1, 0)};
    // The second and third windings turn the normal round. All three keep P0 and P2 as first and
    // third corners, so the split stays on the same diagonal, but the third puts P3 in the first
    // triangle instead of P1.
    for (const Quadrangle& winding : {Quadrangle{0, 1, 2, 3}, Quadrangle{2, 1, 0, 3}, Quadrangle{0, 3, 2, 1}}) {
      RayTestScene scene;
      RenderObject& mesh = scene.AddMesh(points, {}, {winding});
      scene.Finish();
      RenderContext& context = scene.Context();
      for (const Case& c : cases) {
        // The ray starts 3 away on one side and then on the other, since a face must be hit from
        // both.
        for (const float dz : {1.0f, -1.0f}) {
          Ray ray = MakeRay(place(c.x, c.y, -3 * dz), place(0, 0, dz));
          HitRecord hit;
          context.BeginQuery(kFar, 0, 0, 0);
          EXPECT_EQ(IntersectQuadrangle(&context, &ray, &hit, &mesh, 0), c.hit)
              << c.what << " plane " << axis << " winding " << winding.a;
          if (c.hit) {
            EXPECT_EQ(hit.element, mesh.firstQuadrangleIndex);
            const Vector at = place(c.x, c.y, 0);
            EXPECT_NEAR(hit.point.x, at.x, 1e-6) << c.what << " plane " << axis;
            EXPECT_NEAR(hit.point.y, at.y, 1e-6) << c.what << " plane " << axis;
            EXPECT_NEAR(hit.point.z, at.z, 1e-6) << c.what << " plane " << axis;
          }
          // The direct form meets the square at the same distance, and an equal distance is
          // refused, so the query has to start again.
          context.BeginQuery(kFar, 0, 0, 0);
          EXPECT_EQ(IntersectQuadrangleDirect(&context, &ray, &hit, &mesh, 0), c.hit)
              << c.what << " plane " << axis << " winding " << winding.a;
        }
      }
    }
  }
}

TEST(IntersectTriangle, RecordAndDirectFormsAgreeForBothWindings) {
  // The third point is higher, so the face slopes along z = 5 + y / 2 and the ray at (0.5, 0.5)
  // hits at 5.25. Seen along z the long edge is x + y = 2: (1.5, 0.2) sums to 1.7 and is inside,
  // (1.2, 1.2) sums to 2.4 and is outside.
  const std::vector<Vector> points = {{0, 0, 5}, {2, 0, 5}, {0, 2, 6}};
  struct Case {
    float x, y;
    int32_t hit;
  } cases[] = {{0.5f, 0.5f, 1}, {1.5f, 0.2f, 1}, {1.2f, 1.2f, 0}, {-0.1f, 0.5f, 0}, {0.5f, -0.1f, 0}};
  for (const Triangle& winding : {Triangle{0, 1, 2}, Triangle{0, 2, 1}}) {
    RayTestScene scene;
    RenderObject& mesh = scene.AddMesh(points, {winding});
    scene.Finish();
    RenderContext& context = scene.Context();
    for (const Case& c : cases) {
      Ray ray = MakeRay(Vector(c.x, c.y, 0), Vector(0, 0, 1));
      HitRecord hit;
      context.BeginQuery(kFar, 0, 0, 0);
      EXPECT_EQ(IntersectTriangle(&context, &ray, &hit, &mesh, 0), c.hit) << c.x << " " << c.y;
      // Read before the next BeginQuery resets it. After a miss it is no hit's distance, so it is
      // compared only when a hit is expected.
      const double t = context.query.nearestDistance;
      context.BeginQuery(kFar, 0, 0, 0);
      EXPECT_EQ(IntersectTriangleDirect(&context, &ray, &hit, &mesh, 0), c.hit) << c.x << " " << c.y;
      if (c.hit) {
        EXPECT_NEAR(context.query.nearestDistance, t, 1e-6);
      }
    }
  }
}

TEST(FindNearestHit, AReflectedRayNeverMeetsItsOwnFaceButTheMeshsOthers) {
  // Two facing walls of one mesh; the ray starts a little behind the wall it
  // leaves, as rounding can put it, and heads through it to the other wall.
  RayTestScene scene;
  RenderObject& mesh = scene.AddMesh({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 3}, {4, 0, 3}, {0, 4, 3}},
                                     {{0, 1, 2}, {3, 4, 5}});
  scene.AddSphere(Vector(40, 40, 40), 1);  // keeps the mesh in a node of its own
  scene.Finish();
  RenderContext& context = scene.Context();
  // The wall being left is 0.01 ahead, far more than kMinHitDistance, so the distance limit alone
  // would not keep the ray from hitting it; the origin element has to.
  Ray ray = MakeRay(Vector(1, 1, -0.01f), Vector(0, 0, 1));
  HitRecord hit;
  ASSERT_EQ(FindNearestHit(&context, &ray, &hit, 0, mesh.firstTriangleIndex, 0), 1);
  EXPECT_EQ(hit.element, mesh.firstTriangleIndex + 1);
  EXPECT_NEAR(hit.point.z, 3.0, 1e-6);
  // Without an origin element the wall itself is met first.
  ASSERT_EQ(FindNearestHit(&context, &ray, &hit, 0, 0, 0), 1);
  EXPECT_EQ(hit.element, mesh.firstTriangleIndex);
}

TEST(FindNearestHit, SeeThroughObjectsAreSkippedOnRequestAndABreakAnswersNothing) {
  RayTestScene scene;
  scene.AddFloor(Vector(0, -5, 0), Vector(0, 1, 0));
  RenderObject& glass = scene.AddSphere(Vector(0, 0, 0), 1);
  glass.seeThrough = 1;
  scene.Finish();
  RenderContext& context = scene.Context();
  Ray ray = MakeRay(Vector(0, 10, 0), Vector(0, -1, 0));
  HitRecord hit;
  // The sphere's top at y 1 is 9 away and the floor at y -5 is 15 away, so the sphere is met
  // unless the query skips it.
  ASSERT_EQ(FindNearestHit(&context, &ray, &hit, 0, 0, 0), 1);
  EXPECT_EQ(hit.object, &glass);
  ASSERT_EQ(FindNearestHit(&context, &ray, &hit, 0, 0, 1), 1);
  EXPECT_EQ(hit.object, &scene.Object(0));
  // Planes only: the floor, without the grids.
  ASSERT_EQ(FindNearestHit(&context, &ray, &hit, 1, 0, 0), 1);
  EXPECT_EQ(hit.object, &scene.Object(0));
  // The same ray has just found hits, so the 0 comes from the latch and not from the scene.
  context.breakLatch = 1;
  EXPECT_EQ(FindNearestHit(&context, &ray, &hit, 0, 0, 0), 0);
}

class ShadowRayTest : public ::testing::Test {
 protected:
  // Starts from an initialised light and sets its position alone; a test that wants a parallel
  // light sets that flag itself.
  RenderLight PointLight(const Vector& at) {
    RenderLight light{};
    light.matrix.offset = at;
    return light;
  }
};

TEST_F(ShadowRayTest, SeeThroughBlockersMultiplyAndOpaqueOnesBlock) {
  RayTestScene scene;
  RenderObject& a = scene.AddSphere(Vector(0, 0, 5), 1);
  RenderObject& b = scene.AddSphere(Vector(0, 0, 10), 1);
  RenderObject& off = scene.AddSphere(Vector(30, 0, 10), 1);
  a.shadowTransparent = b.shadowTransparent = 1;
  // The two blockers together let 0.5 * 0.2 = 0.1 through. The third sphere stands 30 to the side
  // of the ray and must not change that.
  a.visibility = 0.5f;  // lets half through
  b.visibility = 0.8f;  // lets a fifth through
  scene.Finish();
  RenderContext& context = scene.Context();
  const RenderLight light = PointLight(Vector(0, 0, 20));
  Vector colour(1, 1, 1);
  TraceShadowRay(&context, &light, Vector(0, 0, 0), Vector(0, 0, 1), 20, 0, &colour);
  EXPECT_NEAR(colour.x, 0.1f, 1e-6f);
  EXPECT_NEAR(colour.z, 0.1f, 1e-6f);

  b.shadowTransparent = 0;
  // Set back to white before each trace, so that a result left by the one before cannot pass for
  // the new one.
  colour = Vector(1, 1, 1);
  TraceShadowRay(&context, &light, Vector(0, 0, 0), Vector(0, 0, 1), 20, 0, &colour);
  EXPECT_EQ(colour.x, 0.0f);
  EXPECT_EQ(colour.y, 0.0f);

  // A light in front of the blockers is not shadowed by them.
  const RenderLight nearLight = PointLight(Vector(0, 0, 3));
  colour = Vector(1, 1, 1);
  // The light is 3 away and the first sphere begins at z 4, so both blockers lie beyond the end of
  // the ray.
  TraceShadowRay(&context, &nearLight, Vector(0, 0, 0), Vector(0, 0, 1), 3, 0, &colour);
  EXPECT_EQ(colour.x, 1.0f);

  // The brute-force form agrees.
  Ray ray = MakeRay(Vector(0, 0, 0), Vector(0, 0, 1));
  // Made see-through again, so the form that tests all objects is held to the same 0.1 as the
  // first trace.
  b.shadowTransparent = 1;
  Vector all;
  TransmittanceAll(&context, all, &ray, 20);
  EXPECT_NEAR(all.x, 0.1f, 1e-6f);
  (void)off;
}

TEST_F(ShadowRayTest, ObjectsCastingNoShadowAreStillHitByNearestHitQueries) {
  RayTestScene scene;
  scene.AddFloor(Vector(0, 0, 0), Vector(0, 1, 0));
  RenderObject& ghost = scene.AddSphere(Vector(0, 5, 0), 1);
  scene.AddSphere(Vector(30, 5, 0), 1);
  scene.Finish();
  // The flags may change after Finish because the primitive tests read them from the object at
  // query time.
  ghost.castsShadows = 0;
  scene.Object(0).castsShadows = 0;
  RenderContext& context = scene.Context();
  const RenderLight light = PointLight(Vector(0, 20, 0));
  Vector colour(1, 1, 1);
  // From y -3 up to the light at y 20 the ray crosses both the floor and the sphere. Neither casts
  // a shadow, so the colour must stay white.
  TraceShadowRay(&context, &light, Vector(0, -3, 0), Vector(0, 1, 0), 23, 0, &colour);
  EXPECT_EQ(colour.x, 1.0f);
  Ray ray = MakeRay(Vector(0, 20, 0), Vector(0, -1, 0));
  HitRecord hit;
  // The flag matters to shadow queries alone: coming down from y 20, the ray must still stop at
  // the top of the sphere, above the floor.
  ASSERT_EQ(FindNearestHit(&context, &ray, &hit, 0, 0, 0), 1);
  EXPECT_EQ(hit.object, &ghost);
}

TEST_F(ShadowRayTest, ParallelLightsEndAtTheGivenDistanceAndFloorsBlock) {
  RayTestScene scene;
  scene.AddFloor(Vector(0, 10, 0), Vector(0, -1, 0));
  scene.Finish();
  RenderContext& context = scene.Context();
  // The position lies 1000 behind the ray, so it cannot mark the ray's end. The given distance
  // does: at 20 the floor at y 10 is crossed and blocks, at 5 the ray ends before it.
  RenderLight sun = PointLight(Vector(0, -1000, 0));
  sun.parallel = 1;
  for (const auto& [distance, through] : {std::pair{20.0f, 0.0f}, std::pair{5.0f, 1.0f}}) {
    Vector colour(1, 1, 1);
    TraceShadowRay(&context, &sun, Vector(0, 0, 0), Vector(0, 1, 0), distance, 0, &colour);
    EXPECT_EQ(colour.y, through) << distance;
  }
}

// Two meshes with the same square at z 5, so that their faces share every
// cell. Whether a query skips a mesh is settled once per mesh met in a cell:
// a skipped mesh's faces must not make the next mesh's skipped too, nor stay
// marked as tested for the next query.
TEST_F(ShadowRayTest, MeshesSkippedByAQueryLeaveTheOtherMeshesAndTheNextQueryAlone) {
  const std::vector<Vector> square{{-2, -2, 5}, {2, -2, 5}, {2, 2, 5}, {-2, 2, 5}};
  struct Case {
    uint8_t aCasts, bCasts;
    float through;
  };
  // One mesh that casts is enough to block, whichever of the two it is; light passes just when
  // both are skipped. Having each mesh skipped in turn covers both orders in which a cell can list
  // them.
  for (const Case& c : {Case{0, 1, 0.0f}, Case{1, 0, 0.0f}, Case{0, 0, 1.0f}, Case{1, 1, 0.0f}}) {
    RayTestScene scene;
    RenderObject& a = scene.AddMesh(square, {{0, 1, 2}, {0, 2, 3}});
    RenderObject& b = scene.AddMesh(square, {{0, 1, 2}, {0, 2, 3}});
    scene.Finish();
    a.castsShadows = c.aCasts;
    b.castsShadows = c.bCasts;
    RenderContext& context = scene.Context();
    const RenderLight light = PointLight(Vector(0.3f, 0.2f, 20));
    Vector colour(1, 1, 1);
    TraceShadowRay(&context, &light, Vector(0.3f, 0.2f, 0), Vector(0, 0, 1), 20, 0, &colour);
    EXPECT_EQ(colour.x, c.through) << int(c.aCasts) << int(c.bCasts);

    // The nearest hit after it still meets the square; a see-through mesh is
    // skipped on request and the other one met.
    Ray ray = MakeRay(Vector(0.3f, 0.2f, 0), Vector(0, 0, 1));
    HitRecord hit;
    ASSERT_EQ(FindNearestHit(&context, &ray, &hit, 0, 0, 0), 1);
    // The two squares coincide, so either mesh may be the one reported; the point alone is
    // certain.
    EXPECT_NEAR(hit.point.z, 5.0, 1e-6);
    for (RenderObject* glass : {&a, &b}) {
      glass->seeThrough = 1;
      ASSERT_EQ(FindNearestHit(&context, &ray, &hit, 0, 0, 1), 1);
      EXPECT_EQ(hit.object, glass == &a ? &b : &a);
      // Cleared again so that in the next round just the other mesh is see-through; with both set,
      // the ray would meet nothing.
      glass->seeThrough = 0;
    }
  }
}

TEST(FindNearestHitAll, MeshesBehindTheOriginAreStillTestedAndPlanesOnRequest) {
  RayTestScene scene;
  scene.AddFloor(Vector(0, 0, 0), Vector(0, 1, 0));
  // A mesh whose bounding sphere centre lies far behind the origin.
  scene.AddMesh({{-1, 2, 2}, {1, 2, 2}, {0, 4, 2}, {-1, 2, -100}, {1, 2, -100}, {0, 4, -100}},
                {{0, 1, 2}, {3, 4, 5}});
  // No grid is built here, as the query under test goes over all objects.
  scene.Finish(1, false);
  RenderContext& context = scene.Context();
  Ray ray = MakeRay(Vector(0, 3, 0), Vector(0, 0, 1));
  HitRecord hit;
  // The face at z 2 is ahead of the ray although the mesh reaches back to z -100 and its middle
  // lies near z -49. Dropping objects by the position of their centre would lose this hit.
  ASSERT_EQ(FindNearestHitAll(&context, &ray, &hit, 0), 1);
  EXPECT_EQ(hit.object, &scene.Object(1));
  EXPECT_NEAR(hit.point.z, 2.0, 1e-9);
  // Heading down between the two faces and parallel to both, the ray has only the floor to meet.
  // The last argument decides whether planes are tested, so the same ray first finds nothing and
  // then the floor.
  Ray down = MakeRay(Vector(0, 3, -50), Vector(0, -1, 0));
  EXPECT_EQ(FindNearestHitAll(&context, &down, &hit, 0), 0);
  ASSERT_EQ(FindNearestHitAll(&context, &down, &hit, 1), 1);
  EXPECT_EQ(hit.object, &scene.Object(0));
}

// Out-of-view meshes may reach the queries without plane records: the grid
// build of their node, or a query over all objects, makes them first, the
// same records as made ahead, and a mesh the ray passes by keeps waiting.
TEST(RayQueries, DeferredMeshRecordsAreMadeByTheQueryThatReachesThem) {
  for (const bool grid : {true, false}) {
    RayTestScene scene;
    for (const float x : {0.0f, 50.0f}) {
      // Each mesh has both a quadrangle at z 5 and a triangle rising to z 8, so both kinds of
      // record have to be made. The second mesh stands 50 to the side, out of the ray's way.
      scene.AddMesh({{x - 1, -1, 5}, {x + 1, -1, 5}, {x + 1, 1, 5}, {x - 1, 1, 5}, {x, 0, 8}},
                    {{0, 1, 4}}, {{0, 1, 2, 3}});
    }
    scene.Finish(1, grid);
    RenderContext& context = scene.Context();
    std::vector<float> ahead;
    for (const int32_t k : {0, 1}) {
      RenderObject& mesh = scene.Object(k);
      if (k == 0) {
        // Copied while the records made by Finish still exist, quadrangle first and triangle
        // second; the records made later are gathered in the same order for the comparison.
        ahead.assign(mesh.quadranglePlanes, mesh.quadranglePlanes + kQuadranglePlaneReals);
        ahead.insert(ahead.end(), mesh.trianglePlanes, mesh.trianglePlanes + kTrianglePlaneReals);
      }
      // The null pointers and the flag go together: they put the mesh in the state of one whose
      // records have not been made yet.
      mesh.trianglePlanes = mesh.quadranglePlanes = nullptr;
      mesh.recordsDeferred = 1;
    }
    Ray ray = MakeRay(Vector(0.2f, 0.3f, 0), Vector(0, 0, 1));
    HitRecord hit;
    ASSERT_EQ(grid ? FindNearestHit(&context, &ray, &hit, 0, 0, 0) : FindNearestHitAll(&context, &ray, &hit, 0), 1);
    const RenderObject& met = scene.Object(0);
    EXPECT_EQ(hit.object, &met);
    EXPECT_EQ(hit.element, met.firstQuadrangleIndex);
    EXPECT_EQ(met.recordsDeferred, 0);
    ASSERT_NE(met.quadranglePlanes, nullptr);
    ASSERT_NE(met.trianglePlanes, nullptr);
    std::vector<float> made(met.quadranglePlanes, met.quadranglePlanes + kQuadranglePlaneReals);
    made.insert(made.end(), met.trianglePlanes, met.trianglePlanes + kTrianglePlaneReals);
    // Compared without a tolerance, since both ways of making the records must give the same
    // numbers.
    EXPECT_EQ(made, ahead) << (grid ? "grid" : "all objects");
    // The ray does not come near the second mesh, so it must still be waiting, with no records
    // made for it.
    EXPECT_EQ(scene.Object(1).recordsDeferred, 1);
    EXPECT_EQ(scene.Object(1).trianglePlanes, nullptr);
    EXPECT_EQ(context.failed, 0);
  }
}

TEST(RayQueries, BadGeometryGivesNoHitAndNoCrash) {
  const float nan = std::nanf(""), inf = INFINITY;
  RayTestScene scene;
  // The corners lie on the line x = y, and the first ray below passes through (0.5, 0.5, 5) on
  // that line. It must miss all the same, because a face without area has no plane to hit.
  scene.AddMesh({{0, 0, 5}, {1, 1, 5}, {2, 2, 5}}, {{0, 1, 2}});          // zero area
  scene.AddMesh({{0, 0, 7}, {0, 0, 7}, {0, 0, 7}, {0, 0, 7}}, {}, {{0, 1, 2, 3}});  // a point
  scene.AddMesh({{nan, 0, 9}, {1, 0, 9}, {0, 1, 9}}, {{0, 1, 2}});
  scene.AddSphere(Vector(inf, 0, 0), 1);
  scene.AddSphere(Vector(0, 0, 12), nan);
  // A sound sphere among the bad objects, placed where none of the three rays comes near it, so it
  // adds no hit of its own.
  scene.AddSphere(Vector(5, 5, 5), 1);
  scene.Finish();
  RenderContext& context = scene.Context();
  for (const Vector& direction : {Vector(0, 0, 1), Vector(1, 1, 0), Vector(1, 0, 0)}) {
    Ray ray = MakeRay(Vector(0.5f, 0.5f, 0), direction);
    HitRecord hit;
    EXPECT_EQ(FindNearestHit(&context, &ray, &hit, 0, 0, 0), 0);
    // Repeated over all objects with planes included, so the bad shapes are also met without the
    // grid choosing which ones are tested.
    EXPECT_EQ(FindNearestHitAll(&context, &ray, &hit, 1), 0);
  }
  // Bad input has to end as a plain miss; it must not mark the context as failed.
  EXPECT_EQ(context.failed, 0);
}

}  // namespace intersect_test
}  // namespace
}  // namespace vorlan
