/*
 * Objects are added one by one to a fixed table in a memory pool, and Finish then turns them into
 * a scene that rays can query. It numbers the elements, prepares each mesh, maps every element
 * index back to its object and makes one context per worker. The contexts share the pool, the
 * object table, the element table and the node set built by worker 0, while each gets its own
 * mailbox. The order is therefore fixed: add objects, call Finish once, then take contexts.
 */
#pragma once
// A render scene made by hand for the ray-query tests: floors, spheres and
// meshes with their element indices, plane records (by the mesh preparation's
// own functions), tested-face bit sets and the worker contexts' mailboxes, as
// the object preparation leaves them.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "materials/shading/shading_record.h"
#include "platform/os/memory.h"
#include "render/accel/grid_node.h"
#include "render/context/render_context.h"
#include "render/convert/render_object.h"
#include "render/intersect/hit_record.h"
#include "render/prepare/face_normals.h"

namespace vorlan::testing {

class RayTestScene {
 public:
  // The table is one block that never grows, so the references handed out by the Add methods stay
  // valid until the scene is destroyed.
  explicit RayTestScene(int32_t capacity = 64) : capacity_(capacity) {
    pool_ = PoolCreate();
    objects_ = static_cast<RenderObject*>(PoolAlloc(pool_, capacity * int32_t(sizeof(RenderObject)), true));
  }
  // The contexts point into the pool, so they go first; left to the member destructors they would
  // outlive it.
  ~RayTestScene() {
    contexts_.clear();
    PoolDestroy(&pool_);
  }
  // A copy would destroy the same pool a second time.
  RayTestScene(const RayTestScene&) = delete;
  RayTestScene& operator=(const RayTestScene&) = delete;

  // Floors lead the table: add them before anything else.
  RenderObject& AddFloor(const Vector& point, const Vector& normal) {
    RenderObject& o = Next(RENDER_PLANE);
    o.centre = point;
    o.upAxis = normal;
    return o;
  }
  RenderObject& AddSphere(const Vector& centre, float radius) {
    RenderObject& o = Next(RENDER_SPHERE);
    o.centre = centre;
    o.halfSize = Vector(radius, radius, radius);
    return o;
  }
  // The points and faces are copied into the pool, so the caller's vectors may go away afterwards.
  // Face corners index into points and are not checked here.
  RenderObject& AddMesh(const std::vector<Vector>& points, const std::vector<Triangle>& triangles,
                        const std::vector<Quadrangle>& quadrangles = {}) {
    RenderObject& o = Next(RENDER_MESH);
    o.pointCount = int32_t(points.size());
    o.triangleCount = int32_t(triangles.size());
    o.quadrangleCount = int32_t(quadrangles.size());
    o.points = Copy(points);
    o.triangles = Copy(triangles);
    o.quadrangles = Copy(quadrangles);
    // The bounds start reversed so that the first point replaces both. Points with x from -1 to 3
    // give centre 1 and half size 2.
    Vector lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    for (const Vector& p : points) {
      lo = Vector(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
      hi = Vector(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
    }
    o.centre = Vector((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f);
    o.halfSize = Vector((hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f);
    return o;
  }

  // Numbers the elements, fills the plane records and bit sets, and makes the
  // worker contexts; with grid set, the first builds the node set.
  void Finish(int32_t workers = 1, bool grid = true) {
    // Numbering starts at 1, so slot 0 of the element table stays null.
    int32_t next = 1;
    for (int32_t k = 0; k < count_; ++k) {
      RenderObject& o = objects_[k];
      o.castsShadows = 1;
      // Zero counts as unset here, so a test that wants an object at visibility zero has to set it
      // after this call.
      if (o.visibility == 0.0f) o.visibility = 1.0f;
      o.firstTriangleIndex = next;
      o.firstQuadrangleIndex = next + o.triangleCount;
      // A floor, a mesh of two triangles and one quadrangle, then a sphere get 1, 2 to 4 and 5;
      // next ends at 6, which is also the table size.
      next += o.kind == RENDER_MESH ? o.triangleCount + o.quadrangleCount : 1;
      if (o.kind == RENDER_MESH) PrepareMesh(o, workers);
    }
    table_.assign(size_t(next), nullptr);
    for (int32_t k = 0; k < count_; ++k) {
      RenderObject& o = objects_[k];
      const int32_t n = o.kind == RENDER_MESH ? o.triangleCount + o.quadrangleCount : 1;
      // Quadrangles are numbered straight after the triangles of their mesh, so one run covers
      // both.
      for (int32_t e = 0; e < n; ++e) table_[size_t(o.firstTriangleIndex + e)] = &o;
    }
    for (int32_t w = 0; w < workers; ++w) {
      auto context = std::make_unique<RenderContext>();
      context->workerIndex = w;
      context->workerCount = workers;
      context->scene.pool = pool_;
      context->scene.objects = objects_;
      context->scene.objectCount = count_;
      context->elementTable = table_.data();
      // Only worker 0 builds. If that fails, Finish returns with no context stored, and Context
      // has nothing to hand out.
      if (w == 0 && grid && context->BuildAccelerationStructure() != 1) return;
      if (w > 0) {
        // Worker 0 was stored at the end of its own round, so its finished node set can be shared
        // here instead of being built again.
        context->gridNodes = contexts_[0]->gridNodes;
        context->gridNodeCount = contexts_[0]->gridNodeCount;
        context->sharedGrids = contexts_[0]->sharedGrids;
        context->gridsAhead = contexts_[0]->gridsAhead;
      }
      // The size is rounded up to a multiple of 16: 5 nodes and 4 objects need 9 bytes and get 16.
      // It depends on the node count, so it must follow the build or the sharing above.
      const int32_t bytes = (context->gridNodeCount + count_ + 15) & ~15;
      context->mailbox = static_cast<uint8_t*>(PoolAlloc(pool_, bytes, true));
      context->query.mailbox = context->mailbox;
      contexts_.push_back(std::move(context));
    }
  }

  // Valid only after Finish, for workers from 0 up to the count passed there; the index is not
  // checked.
  RenderContext& Context(int32_t worker = 0) { return *contexts_[size_t(worker)]; }
  RenderObject& Object(int32_t k) { return objects_[k]; }
  int32_t ObjectCount() const { return count_; }
  MemoryPool* Pool() { return pool_; }

 private:
  RenderObject& Next(uint8_t kind) {
    // A scene made for fewer objects would write past its table.
    if (count_ >= capacity_) std::abort();
    RenderObject& o = objects_[count_++];
    o.kind = kind;
    return o;
  }
  // Bytes are copied without running constructors, so T must be trivially copyable. The block
  // belongs to the pool, and an empty list gives null.
  template <class T>
  T* Copy(const std::vector<T>& items) {
    if (items.empty()) return nullptr;
    auto* block = static_cast<T*>(PoolAlloc(pool_, int32_t(items.size() * sizeof(T)), false));
    std::memcpy(block, items.data(), items.size() * sizeof(T));
    return block;
  }

  // Needs the points, faces and counts already set. ComputeFaceNormals runs over the whole mesh
  // first, then each record is completed from the corners of its face.
  void PrepareMesh(RenderObject& o, int32_t workers) {
    // The extra record keeps the request above zero bytes for a mesh without triangles; the 4 is
    // the size of a float.
    o.trianglePlanes = static_cast<float*>(PoolAlloc(pool_, kTrianglePlaneReals * 4 * (o.triangleCount + 1), true));
    o.quadranglePlanes = static_cast<float*>(PoolAlloc(pool_, kQuadranglePlaneReals * 4 * (o.quadrangleCount + 1), true));
    ComputeFaceNormals(o.points, o.triangles, o.triangleCount, o.quadrangles, o.quadrangleCount, o.trianglePlanes,
                       o.quadranglePlanes, 0);
    for (int32_t f = 0; f < o.triangleCount; ++f) {
      const Triangle& t = o.triangles[f];
      CompleteTrianglePlane(o.points[t.a], o.points[t.b], o.points[t.c], o.trianglePlanes + kTrianglePlaneReals * f);
    }
    for (int32_t f = 0; f < o.quadrangleCount; ++f) {
      const Quadrangle& q = o.quadrangles[f];
      CompleteQuadranglePlane(o.points[q.a], o.points[q.b], o.points[q.c], o.points[q.d],
                              o.quadranglePlanes + kQuadranglePlaneReals * f);
    }
    // One bit per face, rounded up to whole 32-bit words: 32 faces take 4 bytes, 33 take 8.
    o.testedFacesBytes = (o.triangleCount + o.quadrangleCount + 31) / 32 * 4;
    // Each worker marks faces in its own set, so workers do not disturb one another.
    for (int32_t w = 0; w < workers; ++w) {
      o.testedFaces[w] = static_cast<uint32_t*>(PoolAlloc(pool_, o.testedFacesBytes, true));
    }
  }

  int32_t capacity_;
  int32_t count_ = 0;
  MemoryPool* pool_ = nullptr;
  RenderObject* objects_ = nullptr;
  // Contexts keep a raw pointer to this storage, so it must not be resized once they exist.
  std::vector<RenderObject*> table_;
  std::vector<std::unique_ptr<RenderContext>> contexts_;
};

// Normalises in double precision: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). The direction
// must not be zero, since the length is a divisor.
inline Ray MakeRay(const Vector& origin, const Vector& direction) {
  Ray ray;
  const double length = std::sqrt(double(direction.x) * direction.x + double(direction.y) * direction.y +
                                  double(direction.z) * direction.z);
  ray.origin.Set(origin.x, origin.y, origin.z);
  ray.direction.Set(direction.x / length, direction.y / length, direction.z / length);
  return ray;
}

}  // namespace vorlan::testing
