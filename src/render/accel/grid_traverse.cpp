// The walk of a ray segment through a node's cells (a 3D digital differential
// analyser) and the tests of the items of one cell.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "materials/shading/shading_record.h"
#include "render/accel/grid_node.h"
#include "render/context/render_context.h"
#include "render/convert/render_object.h"
#include "render/intersect/hit_record.h"
#include "render/intersect/intersect_primitives.h"
#include "render/prepare/face_normals.h"

namespace vorlan {
namespace {

// The cell of a point along one axis, before any clamping.
int32_t CellOf(float p, float lo, float perUnit) {
  const float c = (p - lo) * perUnit;
  // Points that are not numbers, or far outside, land outside the grid.
  if (!(c > -1e9f && c < 1e9f)) return -1;
  return int32_t(c);
}

// Beyond this distance from its origin the ray lies outside the node's box.
double LeavingDistance(const GridNode& node, const Ray* ray) {
  const double cx = 0.5 * (double(node.min.x) + node.max.x) - ray->origin.x;
  const double cy = 0.5 * (double(node.min.y) + node.max.y) - ray->origin.y;
  const double cz = 0.5 * (double(node.min.z) + node.max.z) - ray->origin.z;
  const double hx = node.size.x, hy = node.size.y, hz = node.size.z;
  return std::sqrt(cx * cx + cy * cy + cz * cz) + std::sqrt(hx * hx + hy * hy + hz * hz);
}

// The ray's line passes outside the ball: farther from its centre than its radius.
bool MissesBall(const GridNode& node, const Ray* ray) {
  const double ox = ray->origin.x - node.ballCentre.x, oy = ray->origin.y - node.ballCentre.y,
               oz = ray->origin.z - node.ballCentre.z;
  const double dx = ray->direction.x, dy = ray->direction.y, dz = ray->direction.z;
  const double dd = dx * dx + dy * dy + dz * dz;
  if (!(dd > 0.0)) return false;
  const double b = ox * dx + oy * dy + oz * dz;
  const double r = node.ballRadius;
  return ox * ox + oy * oy + oz * oz - b * b / dd > r * r;
}

bool Blocked(const RayQuery& query, const Ray* ray) {
  return query.shadowMode && ray->colorWeights.x == 0.0f && ray->colorWeights.y == 0.0f &&
         ray->colorWeights.z == 0.0f;
}

// The mesh of the faces last tested in a cell. A cell's faces of one mesh lie
// together in its list, so the element table, the mailbox byte and the bit
// set are looked up once for all of them.
struct MeshRun {
  RenderObject* mesh = nullptr;
  int32_t first = 0;  // element of the mesh's first face
  int32_t faces = 0;  // 0 until a mesh is set, so that no element is held
  uint32_t* tested = nullptr;
  // The query skips all of the mesh's faces.
  bool excluded = false;

  bool Holds(int32_t element) const { return uint32_t(element - first) < uint32_t(faces); }
};

// Tests a face of a mesh whose mailbox byte is the query's already, once per
// query when the mesh has bit sets; 1 when it was hit.
__attribute__((always_inline)) inline int32_t TestMeshFace(RenderContext* context, Ray* ray, HitRecord* hit,
                                                           const MeshRun& run, int32_t local) {
  if (run.excluded) return 0;
  RenderObject* object = run.mesh;
  auto test = [&] {
    return local < object->triangleCount
               ? IntersectTriangleOf(context, ray, hit, object, local)
               : IntersectQuadrangleOf(context, ray, hit, object, local - object->triangleCount);
  };
  // A mesh prepared without bit sets is tested at every meeting.
  if (!run.tested) return test();
  uint32_t& word = run.tested[local >> 5];
  const uint32_t bit = 1u << (local & 31);
  if (word & bit) return 0;
  const int32_t result = test();
  word |= bit;
  return result;
}

// Asks for the plane records of the run's faces among the cell's items still
// to be tested, and for the two corners each test reads first: in a large scene
// they are mostly out of the caches, and the tests would otherwise wait for
// them one after the other.
void PrefetchRunFaces(const MeshRun& run, const int32_t* list, int32_t last) {
  const RenderObject* mesh = run.mesh;
  for (int32_t k = last; k >= 1; --k) {
    const int32_t local = list[k] - run.first;
    if (uint32_t(local) >= uint32_t(run.faces)) continue;
    if (local < mesh->triangleCount) {
      const Triangle& f = mesh->triangles[local];
      __builtin_prefetch(mesh->trianglePlanes + kTrianglePlaneReals * local);
      __builtin_prefetch(mesh->points + f.a);
      __builtin_prefetch(mesh->points + f.c);
    } else {
      const int32_t q = local - mesh->triangleCount;
      const Quadrangle& f = mesh->quadrangles[q];
      __builtin_prefetch(mesh->quadranglePlanes + kQuadranglePlaneReals * q);
      __builtin_prefetch(mesh->points + f.a);
      __builtin_prefetch(mesh->points + f.c);
    }
  }
}

// Makes the mesh the run's, its items numbered from first: its mailbox byte
// is stamped, and its bit set cleared at the query's first meeting.
void StartRun(RenderContext* context, RenderObject* object, int32_t first, MeshRun* run) {
  const uint8_t stamp = context->query.stamp;
  uint8_t& box = context->query.mailbox[object - context->scene.objects];
  uint32_t* tested = object->testedFaces[context->workerIndex];
  if (tested && box != stamp) std::memset(tested, 0, size_t(object->testedFacesBytes));
  box = stamp;
  run->mesh = object;
  run->first = first;
  run->faces = object->triangleCount + object->quadrangleCount;
  run->tested = tested;
  run->excluded = QueryExcludes(context, object);
}

// Tests one element of a cell, once per query; 1 when it was hit. A mesh's
// face makes the mesh the run's.
int32_t TestElement(RenderContext* context, Ray* ray, HitRecord* hit, int32_t element, MeshRun* run) {
  RenderObject* object = context->elementTable[element];
  if (!object) return 0;
  if (object->kind == RENDER_SPHERE) {
    const uint8_t stamp = context->query.stamp;
    uint8_t& box = context->query.mailbox[object - context->scene.objects];
    if (box == stamp) return 0;
    box = stamp;
    return IntersectSphere(context, ray, hit, object);
  }
  if (object->kind != RENDER_MESH) return 0;
  StartRun(context, object, object->firstTriangleIndex, run);
  return TestMeshFace(context, ray, hit, *run, element - run->first);
}

// Tests the items of one cell, last first: 1 when the search may stop. The
// run is the walk's: the cells of a mesh's grid list its faces, so after the
// first cell its faces are tested without their element table entries.
int32_t VisitCell(const GridNode& node, Ray* ray, HitRecord* hit, const int32_t* list, int32_t x, int32_t y,
                  int32_t z, RenderContext* context, MeshRun& run) {
  RayQuery& query = context->query;
  bool found = false;
  // A grid of one mesh lists only its faces, by their index in it: the walk's
  // first list makes the mesh the run's, as its first face's element would.
  if (node.localMesh >= 0 && run.faces == 0) StartRun(context, &context->scene.objects[node.localMesh], 0, &run);
  if (run.faces > 0) PrefetchRunFaces(run, list, list[0]);
  for (int32_t k = list[0]; k >= 1; --k) {
    const int32_t item = list[k];
    int32_t met;
    if (item > GridNode::kChildItem) {
      const int32_t index = item - GridNode::kChildItem;
      uint8_t& box = query.mailbox[context->scene.objectCount + index];
      if (box == query.stamp) continue;
      box = query.stamp;
      // The rest of the ray up to the best hit so far, inside the child. The
      // end stops where the ray has surely left the child's box: an end point
      // 9e18 away would leave the clipped ends without a single exact digit.
      GridNode& child = context->gridNodes[index];
      // A child of one mesh whose ball is known (see Traverse) and missed by
      // the ray's line would walk no face and answer the query's found-beyond
      // flag, so its segment need not be clipped. With the flag set that
      // answer would count as a hit here, whose cell the walk checks after the
      // visit anyway.
      const bool ballTested = child.ballKnown.load(std::memory_order_acquire) && child.ballRadius > 0.0f;
      if (ballTested && MissesBall(child, ray)) continue;
      const double reach = std::min(query.nearestDistance, LeavingDistance(child, ray));
      Vector a(float(ray->origin.x), float(ray->origin.y), float(ray->origin.z));
      Vector b(float(ray->origin.x + ray->direction.x * reach), float(ray->origin.y + ray->direction.y * reach),
               float(ray->origin.z + ray->direction.z * reach));
      if (!child.ClipSegment(&a, &b)) continue;
      met = child.Traverse(ray, hit, a, b, context, ballTested);
      if (context->failed) return 0;
    } else {
      if (run.Holds(item)) {
        met = TestMeshFace(context, ray, hit, run, item - run.first);
      } else {
        const RenderObject* before = run.mesh;
        met = TestElement(context, ray, hit, item, &run);
        if (run.mesh != before && k > 1) PrefetchRunFaces(run, list, k - 1);
      }
    }
    // Only a hit can block the ray: an item without one leaves the weights.
    if (met) {
      found = true;
      if (Blocked(query, ray)) return 1;
    }
  }
  if (query.shadowMode || !found) return 0;
  // A hit counts as final only inside this cell: a nearer one may still lie in
  // a cell before the one that holds it.
  const Vector p(float(hit->point.x), float(hit->point.y), float(hit->point.z));
  if (CellOf(p.x, node.min.x, node.cellsPerUnit.x) == x && CellOf(p.y, node.min.y, node.cellsPerUnit.y) == y &&
      CellOf(p.z, node.min.z, node.cellsPerUnit.z) == z) {
    return 1;
  }
  query.foundBeyond = 1;
  return 0;
}

}  // namespace

int32_t GridNode::Traverse(Ray* ray, HitRecord* hit, const Vector& p0, const Vector& p1, RenderContext* context,
                           bool ballMet) {
  const int32_t* table = cells.load(std::memory_order_acquire);
  if (!table) {
    // The ball first: a pass over the mesh's points, where the grid costs many
    // times that, and a ray that misses it needs no grid.
    if (!ballMet) {
      KnowBall(context);
      if (ballRadius > 0.0f && MissesBall(*this, ray)) return context->query.foundBeyond;
    }
    if (!Build(context)) {
      context->failed = 1;
      return 0;
    }
    table = cells.load(std::memory_order_acquire);
  }
  // The walk would meet no face: it ends as a walk without a hit does.
  if (!ballMet && ballRadius > 0.0f && MissesBall(*this, ray)) return context->query.foundBeyond;

  const int32_t n[3] = {nx, ny, nz};
  const float lo[3] = {min.x, min.y, min.z};
  const float perUnit[3] = {cellsPerUnit.x, cellsPerUnit.y, cellsPerUnit.z};
  const float cell[3] = {cellSize.x, cellSize.y, cellSize.z};
  const float from[3] = {p0.x, p0.y, p0.z};
  const float to[3] = {p1.x, p1.y, p1.z};
  const double direction[3] = {ray->direction.x, ray->direction.y, ray->direction.z};
  int32_t at[3], step[3], left[3];
  double tMax[3], tDelta[3];
  int32_t total = 0;
  MeshRun run;
  for (int32_t k = 0; k < 3; ++k) {
    at[k] = CellOf(from[k], lo[k], perUnit[k]);
    const int32_t end = CellOf(to[k], lo[k], perUnit[k]);
    step[k] = direction[k] >= 0.0 ? 1 : -1;
    left[k] = std::abs(end - at[k]);
    total += left[k];
    if (direction[k] != 0.0) {
      const double boundary = double(at[k] + (step[k] + 1) / 2) * cell[k] - (double(from[k]) - lo[k]);
      tMax[k] = std::fabs(boundary / direction[k]);
      tDelta[k] = std::fabs(cell[k] / direction[k]);
    } else {
      tMax[k] = 9e18;
      tDelta[k] = 0.0;
    }
  }

  // The walk takes exactly the steps between the end cells; the count also ends
  // it when rounding of the clipped ends disagrees with the direction.
  for (;;) {
    if (at[0] >= 0 && at[0] < n[0] && at[1] >= 0 && at[1] < n[1] && at[2] >= 0 && at[2] < n[2]) {
      if (const int32_t offset = table[at[2] + nz * (at[1] + ny * at[0])]) {
        if (VisitCell(*this, ray, hit, table + offset, at[0], at[1], at[2], context, run)) return 1;
        if (context->failed) return 0;
        // The best hit, met in an earlier cell, lies in this one: a nearer hit
        // would have been met by now, as for a hit met in its own cell.
        if (context->query.foundBeyond && CellOf(float(hit->point.x), min.x, cellsPerUnit.x) == at[0] &&
            CellOf(float(hit->point.y), min.y, cellsPerUnit.y) == at[1] &&
            CellOf(float(hit->point.z), min.z, cellsPerUnit.z) == at[2]) {
          return 1;
        }
      }
    }
    if ((left[0] < 1 && left[1] < 1 && left[2] < 1) || total-- <= 0) return context->query.foundBeyond;
    // Ties go to the later axis: y before x, z before both.
    const int32_t k = tMax[0] < tMax[1] && tMax[0] < tMax[2] ? 0 : tMax[1] < tMax[2] ? 1 : 2;
    at[k] += step[k];
    tMax[k] += tDelta[k];
    --left[k];
  }
}


}  // namespace vorlan
