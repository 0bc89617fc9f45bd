// The nearest-hit query through our grids against Embree 3 (rtcIntersect1) on
// random meshes of 10,000 faces (triangles and planar quadrangles) and spheres
// with 100,000 rays: hit or miss and distance must agree, apart from rays that
// graze an edge. Prints both rates and their ratio; exits with 1 when more than
// one ray in a thousand disagrees.
#include <embree3/rtcore.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "render/intersect/ray_queries.h"
#include "render/intersect/ray_test_scene.h"

namespace {

using namespace vorlan;

// Builds the same random scene twice, as a RayTestScene and as an Embree scene, and sends the same
// rays through both. Fill writes each face and sphere to both sides, AddBuffer turns the flat
// arrays into Embree geometries, and main times the two query loops separately before comparing
// distances ray by ray. In both result arrays a negative distance means a miss. The fixed seed
// makes the scene and rays repeatable from run to run.
constexpr int32_t kMeshes = 10;
constexpr int32_t kFacesPerMesh = 1000;
constexpr int32_t kSpheres = 20;
constexpr int32_t kRays = 100000;

// The scene in the flat layout Embree takes. Triangles and quadrangles index the one shared vertex
// array, across all meshes.
struct Geometry {
  std::vector<float> vertices;  // x, y, z
  std::vector<unsigned> triangles, quadrangles;
  std::vector<float> spheres;  // x, y, z, r
};

void Fill(testing::RayTestScene& scene, Geometry& g, std::mt19937& random) {
  std::uniform_real_distribution<float> coordinate(-60.0f, 60.0f), unit(-1.0f, 1.0f), size(0.3f, 3.0f);
  auto randomVector = [&](std::uniform_real_distribution<float>& d) { return Vector(d(random), d(random), d(random)); };
  for (int32_t m = 0; m < kMeshes; ++m) {
    std::vector<Vector> points;
    std::vector<Triangle> triangles;
    std::vector<Quadrangle> quadrangles;
    const Vector centre = randomVector(coordinate);
    for (int32_t f = 0; f < kFacesPerMesh; ++f) {
      const Vector c(centre.x + 15 * unit(random), centre.y + 15 * unit(random), centre.z + 15 * unit(random));
      Vector u = randomVector(unit), v = randomVector(unit);
      // One scale for both edges, so a face is sized as a whole.
      const float s = size(random);
      u.Scale(s);
      v.Scale(s);
      // The first index of this face within its mesh, while global counts over all meshes. Both
      // are read before the face's points are added. A mesh has 667 triangles and 333 quadrangles,
      // so 2001 + 1332 = 3333 points: the second mesh starts again at base 0 but at global 3333.
      const int32_t base = int32_t(points.size());
      const unsigned global = unsigned(g.vertices.size() / 3);
      points.push_back(c);
      points.emplace_back(c.x + u.x, c.y + u.y, c.z + u.z);
      if (f % 3 == 2) {
        // The corners c, c+u, c+u+v and c+v form a parallelogram, which is flat apart from
        // rounding, so the way a side splits it into triangles hardly affects the distance.
        points.emplace_back(c.x + u.x + v.x, c.y + u.y + v.y, c.z + u.z + v.z);
        points.emplace_back(c.x + v.x, c.y + v.y, c.z + v.z);
        quadrangles.push_back({base, base + 1, base + 2, base + 3});
        g.quadrangles.insert(g.quadrangles.end(), {global, global + 1, global + 2, global + 3});
      } else {
        points.emplace_back(c.x + v.x, c.y + v.y, c.z + v.z);
        triangles.push_back({base, base + 1, base + 2});
        g.triangles.insert(g.triangles.end(), {global, global + 1, global + 2});
      }
      // Copies just the points this face added, which keeps the flat array in step with the global
      // indices.
      for (size_t k = size_t(base); k < points.size(); ++k) {
        g.vertices.insert(g.vertices.end(), {points[k].x, points[k].y, points[k].z});
      }
    }
    scene.AddMesh(points, triangles, quadrangles);
  }
  for (int32_t k = 0; k < kSpheres; ++k) {
    const Vector c = randomVector(coordinate);
    const float r = 2 * size(random);
    scene.AddSphere(c, r);
    g.spheres.insert(g.spheres.end(), {c.x, c.y, c.z, r});
  }
}

// Four floats per vertex serve the spheres, whose fourth value is the radius and which need no
// index buffer; the meshes use three. Embree allocates the buffers and the data is copied in, so
// the vectors need not outlive the call.
void AddBuffer(RTCDevice device, RTCScene scene, enum RTCGeometryType type, const std::vector<float>& vertices,
               int32_t vertexFloats, const std::vector<unsigned>* indices, int32_t perFace) {
  RTCGeometry geometry = rtcNewGeometry(device, type);
  const size_t vertexCount = vertices.size() / size_t(vertexFloats);
  auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0,
                                                        vertexFloats == 4 ? RTC_FORMAT_FLOAT4 : RTC_FORMAT_FLOAT3,
                                                        sizeof(float) * size_t(vertexFloats), vertexCount));
  std::copy(vertices.begin(), vertices.end(), v);
  if (indices) {
    auto* i = static_cast<unsigned*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0,
                                                             perFace == 4 ? RTC_FORMAT_UINT4 : RTC_FORMAT_UINT3,
                                                             sizeof(unsigned) * size_t(perFace),
                                                             indices->size() / size_t(perFace)));
    std::copy(indices->begin(), indices->end(), i);
  }
  rtcCommitGeometry(geometry);
  rtcAttachGeometry(scene, geometry);
  // Attaching gave the scene its own reference, so the one held here can be dropped.
  rtcReleaseGeometry(geometry);
}

}  // namespace

int main() {
  std::mt19937 random(3);
  testing::RayTestScene ours(64);
  Geometry g;
  Fill(ours, g, random);
  ours.Finish();

  RTCDevice device = rtcNewDevice(nullptr);
  RTCScene peer = rtcNewScene(device);
  AddBuffer(device, peer, RTC_GEOMETRY_TYPE_TRIANGLE, g.vertices, 3, &g.triangles, 3);
  AddBuffer(device, peer, RTC_GEOMETRY_TYPE_QUAD, g.vertices, 3, &g.quadrangles, 4);
  AddBuffer(device, peer, RTC_GEOMETRY_TYPE_SPHERE_POINT, g.spheres, 4, nullptr, 0);
  // Embree builds its search structure here, outside the timed part.
  rtcCommitScene(peer);

  std::uniform_real_distribution<float> coordinate(-60.0f, 60.0f);
  std::vector<Ray> rays;
  for (int32_t r = 0; r < kRays; ++r) {
    // Origins spread over twice the range of the targets, so many rays enter from outside the
    // scene while aiming into it.
    const Vector from(2 * coordinate(random), 2 * coordinate(random), 2 * coordinate(random));
    const Vector to(coordinate(random), coordinate(random), coordinate(random));
    rays.push_back(testing::MakeRay(from, Vector(to.x - from.x, to.y - from.y, to.z - from.z)));
  }

  // Ours, building the grids on the way (as a picture does).
  std::vector<double> ourT(rays.size(), -1.0);
  RenderContext& context = ours.Context();
  auto start = std::chrono::steady_clock::now();
  for (size_t r = 0; r < rays.size(); ++r) {
    // The query gets a copy through a pointer, leaving the stored rays as they were for the Embree
    // loop.
    Ray ray = rays[r];
    HitRecord hit;
    if (FindNearestHit(&context, &ray, &hit, 0, 0, 0)) {
      ourT[r] = std::hypot(hit.point.x - ray.origin.x, hit.point.y - ray.origin.y, hit.point.z - ray.origin.z);
    }
  }
  const double ourSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::vector<double> peerT(rays.size(), -1.0);
  RTCIntersectContext intersect;
  rtcInitIntersectContext(&intersect);
  start = std::chrono::steady_clock::now();
  for (size_t r = 0; r < rays.size(); ++r) {
    RTCRayHit q{};
    q.ray.org_x = float(rays[r].origin.x);
    q.ray.org_y = float(rays[r].origin.y);
    q.ray.org_z = float(rays[r].origin.z);
    q.ray.dir_x = float(rays[r].direction.x);
    q.ray.dir_y = float(rays[r].direction.y);
    q.ray.dir_z = float(rays[r].direction.z);
    q.ray.tnear = 0.0001f;
    q.ray.tfar = INFINITY;
    q.ray.mask = 0xFFFFFFFFu;
    // Embree leaves this field alone on a miss, so it must be set before each query for the test
    // below to work.
    q.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(peer, &intersect, &q);
    // After a hit tfar holds the distance in multiples of the direction's length. Comparing it
    // with a distance in scene units relies on MakeRay giving directions of unit length.
    if (q.hit.geomID != RTC_INVALID_GEOMETRY_ID) peerT[r] = q.ray.tfar;
  }
  const double peerSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  int32_t disagreements = 0, hits = 0;
  for (size_t r = 0; r < rays.size(); ++r) {
    if (peerT[r] >= 0.0) ++hits;
    // Both must hit or both miss, and two hits must agree within a tolerance that grows with
    // distance: at 99 units it is 0.0001 * 100 = 0.01.
    const bool same = (ourT[r] < 0.0) == (peerT[r] < 0.0) &&
                      (ourT[r] < 0.0 || std::fabs(ourT[r] - peerT[r]) <= 1e-4 * (1.0 + peerT[r]));
    if (!same) ++disagreements;
  }
  rtcReleaseScene(peer);
  rtcReleaseDevice(device);

  std::printf("embree_check: %d rays, %d hits, %d disagree (edges and float rounding)\n", kRays, hits, disagreements);
  std::printf("  vorlan grids  %10.0f rays/s (grids built lazily)\n", kRays / ourSeconds);
  std::printf("  Embree 3      %10.0f rays/s (BVH built before)\n", kRays / peerSeconds);
  // Time of Embree over ours, which equals our rate over Embree's: 0.5 means half as many rays per
  // second.
  std::printf("  ratio         %10.2f\n", peerSeconds / ourSeconds);
  // In integers, 100 disagreements among 100,000 rays still pass and 101 fail.
  return disagreements * 1000 > kRays ? 1 : 0;
}
