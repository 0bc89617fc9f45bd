/*
 * Answers nearest-hit and shadow queries for one context in two ways. The grid queries set the
 * context's query state, clip the ray to the root node, walk the grids from there and then test
 * the leading floors under the same state. The queries over all objects set a simpler state and
 * loop over the object table. Results come back through the hit record, or for shadow rays through
 * the ray's colour weights. The query state is overwritten by the next query, so a context serves
 * one query at a time.
 */
#include "render/intersect/ray_queries.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "materials/shading/shading_record.h"
#include "render/accel/grid_node.h"
#include "render/context/render_context.h"
#include "render/convert/render_light.h"
#include "render/convert/render_object.h"
#include "render/intersect/hit_record.h"
#include "render/intersect/intersect_primitives.h"
#include "render/prepare/mesh_records.h"

namespace vorlan {
namespace {

// Beyond every hit a nearest-hit query can have.
constexpr double kFarDistance = 9e18f;
// How far along the ray the grids are searched.
constexpr double kGridReach = 100000.0;

// Elements of 0 or below stand for no origin and give null. A positive element must lie within the
// table, as no upper bound is tested.
RenderObject* ElementObject(const RenderContext* context, int32_t element) {
  return element > 0 && context->elementTable ? context->elementTable[element] : nullptr;
}

// The floors lead the object table.
int32_t HitFloors(RenderContext* context, Ray* ray, HitRecord* hit) {
  int32_t result = 0;
  // Stops at the first object that is no plane, so a plane further down the table is not met here.
  // The floor the ray leaves is passed over.
  for (int32_t k = 0; k < context->scene.objectCount && context->scene.objects[k].kind == RENDER_PLANE; ++k) {
    RenderObject* floor = &context->scene.objects[k];
    if (floor != context->query.originObject && IntersectPlane(context, ray, hit, floor)) result = 1;
  }
  return result;
}

// The query state of the queries over all objects: no mailboxes, no origin.
void SetAllObjectsQuery(RayQuery* query, double distance, int32_t shadowMode) {
  // The stamp and the mailbox stay as they are: the loop over all objects visits each object once
  // and has no need of them.
  query->maxDistance = query->nearestDistance = distance;
  query->shadowMode = shadowMode;
  query->skipSeeThrough = 0;
  query->originObject = nullptr;
}

// A deferred mesh's records, made under its node's lock as a grid build makes
// them (a mesh without a node had them made before the workers started);
// without memory the context fails.
bool MakeRecordsUnderNodeLock(RenderContext* context, RenderObject* mesh) {
  // Stays empty for a mesh without a node; otherwise it holds the lock until the function returns.
  std::unique_lock<std::mutex> guard;
  if (mesh->gridNode) guard = std::unique_lock<std::mutex>(mesh->gridNode->buildLock);
  if (MakeDeferredMeshRecords(context->scene.pool, context->elementTable, mesh)) return true;
  context->failed = 1;
  return false;
}

// Every object in table order with the face tests from the points; a mesh only
// when the ray's line passes its bounding sphere.
int32_t HitAllObjects(RenderContext* context, Ray* ray, HitRecord* hit, bool floors) {
  int32_t result = 0;
  for (int32_t k = 0; k < context->scene.objectCount; ++k) {
    RenderObject* object = &context->scene.objects[k];
    switch (object->kind) {
      case RENDER_PLANE:
        if (floors && IntersectPlane(context, ray, hit, object)) result = 1;
        break;
      case RENDER_SPHERE:
        if (IntersectSphere(context, ray, hit, object)) result = 1;
        break;
      case RENDER_MESH: {
        // With a unit direction this is the discriminant of the ray's line against a sphere whose
        // squared radius is that of the half size. Half size (3, 4, 0) gives 25: from 10 away, a
        // ray square to the centre gives 0 - 100 + 25 and skips the mesh, one along the centre
        // line gives 100 - 100 + 25 and tests it, even when it points away. The negated comparison
        // also skips the mesh on NaN.
        const double ox = ray->origin.x - object->centre.x, oy = ray->origin.y - object->centre.y,
                     oz = ray->origin.z - object->centre.z;
        const Vector& h = object->halfSize;
        const double b = ox * ray->direction.x + oy * ray->direction.y + oz * ray->direction.z;
        const double rho2 = double(h.x) * h.x + double(h.y) * h.y + double(h.z) * h.z;
        if (!(b * b - (ox * ox + oy * oy + oz * oz) + rho2 >= 0.0)) break;
        // The tests here read the points, but a hit is shaded over the records.
        if (MeshRecordsDeferred(*object) && !MakeRecordsUnderNodeLock(context, object)) break;
        for (int32_t f = 0; f < object->triangleCount; ++f) {
          if (IntersectTriangleDirect(context, ray, hit, object, f)) result = 1;
        }
        for (int32_t f = 0; f < object->quadrangleCount; ++f) {
          if (IntersectQuadrangleDirect(context, ray, hit, object, f)) result = 1;
        }
        break;
      }
      default:
        break;
    }
  }
  return result;
}

}  // namespace

// Starts a query without clearing the mailbox: a new stamp makes the entries of earlier queries
// stale. Only when the stamp wraps to 0 is the mailbox cleared and the count restarted at 1, since
// old entries could otherwise match again. The size is one byte for each node and object, rounded
// up to 16: 5 nodes and 20 objects take 32.
void RenderContext::BeginQuery(double maxDistance, int32_t originElement, int32_t skip, int32_t shadow) {
  query.maxDistance = query.nearestDistance = maxDistance;
  query.skipSeeThrough = skip;
  query.shadowMode = shadow;
  query.foundBeyond = 0;
  query.originObject = ElementObject(this, originElement);
  if (++query.stamp == 0) {
    const int32_t mailboxBytes = (gridNodeCount + scene.objectCount + 15) & ~15;
    if (query.mailbox) std::memset(query.mailbox, 0, size_t(mailboxBytes));
    query.stamp = 1;
  }
  RenderObject* origin = query.originObject;
  if (!origin || origin->kind != RENDER_MESH || !query.mailbox) return;
  // The face the ray leaves is never met again; the mesh's others still are.
  query.mailbox[origin - scene.objects] = query.stamp;
  uint32_t* tested = origin->testedFaces[workerIndex];
  if (!tested) return;
  // The bits may still hold faces of an earlier query, so they are cleared before the leaving face
  // is marked. Each worker has its own array.
  std::memset(tested, 0, size_t(origin->testedFacesBytes));
  const int32_t local = originElement - origin->firstTriangleIndex;
  // One bit for each face, 32 to a word: local face 37 is bit 5 of word 1.
  tested[local >> 5] |= 1u << (local & 31);
}

// Takes no new stamp and marks no face, which is enough for floors alone; a walk of the grids
// needs BeginQuery.
void RenderContext::ResetQuery(int32_t originElement) {
  query.maxDistance = query.nearestDistance = kFarDistance;
  query.originObject = ElementObject(this, originElement);
  query.skipSeeThrough = 0;
  query.shadowMode = 0;
}

int32_t FindNearestHit(RenderContext* context, Ray* ray, HitRecord* hit, int32_t planesOnly, int32_t originElement,
                       int32_t skipSeeThrough) {
  int32_t result = 0;
  if (planesOnly) {
    context->ResetQuery(originElement);
  } else {
    context->BeginQuery(kFarDistance, originElement, skipSeeThrough, 0);
    Vector p0(float(ray->origin.x), float(ray->origin.y), float(ray->origin.z));
    Vector p1(float(ray->origin.x + kGridReach * ray->direction.x), float(ray->origin.y + kGridReach * ray->direction.y),
              float(ray->origin.z + kGridReach * ray->direction.z));
    GridNode* root = context->gridNodes;
    // Clipping changes both ends in place, and the walk runs between the clipped ends.
    if (context->gridNodeCount > 0 && root->ClipSegment(&p0, &p1)) result = root->Traverse(ray, hit, p0, p1, context);
    // After a break the walk may be incomplete, so its result is dropped and the floors are left
    // out.
    if (context->breakLatch) return 0;
  }
  if (HitFloors(context, ray, hit)) result = 1;
  return result;
}

// The colour travels in the ray's weights and is written back only at the end. With nothing to
// meet, or after a break, the caller's colour stays unchanged.
void TraceShadowRay(RenderContext* context, const RenderLight* light, const Vector& origin, const Vector& direction,
                    float distance, int32_t originElement, Vector* colour) {
  RenderSceneData& scene = context->scene;
  if (scene.objectCount <= 0 || !scene.objects) return;
  Vector end = light->matrix.offset;
  if (light->parallel) {
    end = Vector(origin.x + distance * direction.x, origin.y + distance * direction.y, origin.z + distance * direction.z);
  }
  Vector p0 = origin, p1 = end;
  GridNode* root = context->gridNodes;
  const bool useGrid = context->gridNodeCount > 0 && root->ClipSegment(&p0, &p1);
  // Floors lead the table, so a first object of another kind means there is no floor to test
  // either.
  if (!useGrid && scene.objects[0].kind != RENDER_PLANE) return;

  Ray ray;
  ray.origin.Set(origin.x, origin.y, origin.z);
  ray.direction.Set(direction.x, direction.y, direction.z);
  ray.colorWeights = *colour;
  // The light's distance along the axis the ray moves most reliably on.
  const float delta[3] = {end.x - origin.x, end.y - origin.y, end.z - origin.z};
  const float along[3] = {direction.x, direction.y, direction.z};
  // Takes the first axis whose component exceeds 0.1, to avoid dividing by a tiny number. A unit
  // direction always has one, as its largest component is at least 0.57. For (0, 0.6, 0.8) that is
  // y, and a y difference of 3 gives a distance of 5.
  int32_t axis = 2;
  for (int32_t k = 0; k < 3; ++k) {
    if (std::fabs(along[k]) > 0.1f) {
      axis = k;
      break;
    }
  }
  context->BeginQuery(std::fabs(double(delta[axis]) / along[axis]), originElement, 0, 1);
  HitRecord hit;
  if (useGrid) {
    root->Traverse(&ray, &hit, p0, p1, context);
    if (context->TestBreak()) return;
  }
  // The floors are limited by the caller's distance, not by the one derived for the walk. Shadow
  // mode and origin object carry over from BeginQuery.
  context->query.maxDistance = context->query.nearestDistance = distance;
  HitFloors(context, &ray, &hit);
  *colour = ray.colorWeights;
}

int32_t FindNearestHitAll(RenderContext* context, Ray* ray, HitRecord* hit, int32_t includePlanes) {
  SetAllObjectsQuery(&context->query, kFarDistance, 0);
  return HitAllObjects(context, ray, hit, includePlanes != 0);
}

// Overwrites both the colour and the ray's weights, starting from white, where TraceShadowRay
// scales the colour it is given. The hit record is only scratch space.
Vector& TransmittanceAll(RenderContext* context, Vector& colour, Ray* ray, float distance) {
  SetAllObjectsQuery(&context->query, distance, 1);
  ray->colorWeights = Vector(1.0f, 1.0f, 1.0f);
  HitRecord hit;
  HitAllObjects(context, ray, &hit, true);
  colour = ray->colorWeights;
  return colour;
}

}  // namespace vorlan
