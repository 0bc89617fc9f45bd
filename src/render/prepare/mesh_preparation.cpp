/*
 * Takes the meshes of a scene up to the point where their faces can be numbered: points are moved
 * by a displacer, bent quadrangles are split, then room is taken for the element table. The order
 * matters, since moving points can bend a quadrangle and splitting changes the face counts that
 * size the table. The steps pass their results on through the scene's objects, which they change
 * in place. Splitting is shared among threads, in tasks sized by how long a helper takes to wake.
 */
#include "render/prepare/mesh_preparation.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <vector>

#include "platform/os/memory.h"
#include "render/convert/render_object.h"
#include "render/convert/texture_layer.h"
#include "render/prepare/face_normals.h"
#include "render/prepare/material_preparation.h"
#include "render/prepare/mesh_faces.h"
#include "render/prepare/preparation_tasks.h"
#include "render/prepare/prepare_blocks.h"
#include "render/prepare/view_mapping.h"
#include "render/render_scene_data.h"
#include "scene/material.h"

namespace vorlan {

namespace {

int32_t DisplaceMesh(RenderObject& o, const ViewMapping& view, const PointDisplacer& displace) {
  // Both sets of normals are averaged before the first point moves, so what point i is given does
  // not depend on the points already displaced.
  Vector* normals =
      AveragePointNormals(o.points, o.pointCount, o.triangles, o.triangleCount, o.quadrangles, o.quadrangleCount);
  Vector* uvwNormals = nullptr;
  if (normals && o.uvwData) {
    uvwNormals =
        AveragePointNormals(o.uvwData, o.pointCount, o.triangles, o.triangleCount, o.quadrangles, o.quadrangleCount);
  }
  const bool ok = normals && (!o.uvwData || uvwNormals);
  if (ok) {
    // The box starts inside out, so the first displaced point sets both corners. Points ending
    // between z = 10 and z = 12 give centre.z = 11 and halfSize.z = 1.
    Vector low(FLT_MAX, FLT_MAX, FLT_MAX), high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (int32_t i = 0; i < o.pointCount; ++i) {
      const Vector sample = view.WorldToScreen(o.points[i]);
      const Vector& texturePoint = o.uvwData ? o.uvwData[i] : o.points[i];
      const Vector& textureNormal = o.uvwData ? uvwNormals[i] : normals[i];
      const Vector p = displace(&o, o.points[i], normals[i], texturePoint, textureNormal, i,
                                SaturatedTrunc(sample.x), SaturatedTrunc(sample.y));
      o.points[i] = p;
      low = Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
      high = Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    o.centre = Vector((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f);
    o.halfSize = Vector((high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f, (high.z - low.z) * 0.5f);
  }
  MemFreeBlock(&uvwNormals);
  MemFreeBlock(&normals);
  return ok ? 1 : 0;
}

}  // namespace

// Points are overwritten in place: meshes done before a stop or a failure stay displaced, and a
// second call displaces them again.
int32_t DisplaceMeshesOf(RenderSceneData& scene, const ViewMapping& view, const PointDisplacer& displace,
                         const BreakTest& testBreak) {
  for (int32_t i = 0; i < scene.objectCount; ++i) {
    if (testBreak()) return 0;
    RenderObject& o = scene.objects[i];
    // A mesh without points must not get to DisplaceMesh, whose box would stay inside out.
    if (o.kind != RENDER_MESH || o.pointCount <= 0 || !LayersHaveFlags(o, RENDER_DISPLACEMENT)) continue;
    if (!DisplaceMesh(o, view, displace)) return 0;
  }
  return 1;
}

// With 25 ns a face, a wake of 2,000,000 ns gives 80,000 faces; one of 50,000 ns gives only 2,000
// and is raised to 8,192.
int64_t FacesPerTaskForWake(int64_t wakeNanos) {
  return std::max(kLeastSharedFacesPerTask, wakeNanos / kPreparedFaceNanos);
}

PreparationThreads PictureThreads(int32_t workers, ThreadPark* park) {
  PreparationThreads threads{std::max(workers, 1), PreparationThreads{}.facesPerTask, park};
  // A single worker wakes nobody, so it keeps the default task size and the wake is not asked for.
  if (threads.count > 1) threads.facesPerTask = FacesPerTaskForWake(ThreadWakeNanos(park));
  return threads;
}

bool PreparedOnHelpers(const RenderSceneData& scene, const PreparationThreads& threads) {
  int64_t faces = 0;
  for (int32_t k = 0; k < scene.objectCount; ++k) {
    const RenderObject& o = scene.objects[k];
    if (o.kind == RENDER_MESH) faces += std::max(o.triangleCount, 0) + std::max(o.quadrangleCount, 0);
  }
  return faces > threads.facesPerTask;
}

int32_t SplitQuadranglesOf(RenderSceneData& scene, const BreakTest& testBreak, const PreparationThreads& threads,
                           const std::function<bool(const RenderObject&)>& leaveOut) {
  auto quadrangles = [&scene](int32_t i) -> int64_t {
    const RenderObject& o = scene.objects[i];
    return o.kind == RENDER_MESH ? std::max(o.quadrangleCount, 0) : 0;
  };
  // The element table sized as if every split waited: the reserved ranges
  // must still fit it.
  int64_t mostEntries = 1;
  // Counts the null entry at 0 (the initial 1), the most faces each mesh can have after its split,
  // at least one slot for a faceless mesh, and one for any other object.
  for (int32_t i = 0; i < scene.objectCount; ++i) {
    const RenderObject& o = scene.objects[i];
    mostEntries += o.kind == RENDER_MESH ? std::max<int64_t>(MostSplitFaces(o), 1) : 1;
  }
  const bool mayWait = leaveOut && mostEntries <= INT32_MAX / int64_t(sizeof(RenderObject*));
  // Each mesh is split on its own, so runs of the meshes split here go to the
  // threads; each run has its own fate bytes. The same pass decides which
  // splits wait (every object: an earlier picture's reservation must not
  // outlive it); when all do, no thread is started.
  const std::vector<int32_t> taskStart = CutIntoTasks(scene.objectCount, threads.facesPerTask, [&](int32_t i) {
    RenderObject& o = scene.objects[i];
    const bool waits = quadrangles(i) > 0 && mayWait && leaveOut(o);
    o.splitDeferred = uint8_t(waits ? 1 : 0);
    // One triangle and two quadrangles reserve 1 + 2 * 2 = 5 indices, as each quadrangle can
    // become two triangles.
    o.reservedElements = waits ? int32_t(MostSplitFaces(o)) : 0;
    return waits ? 0 : quadrangles(i);
  });
  // Runs on several threads at once. It only reads splitDeferred, which is settled above before
  // any task starts, and changes only the objects of its own run.
  auto split = [&](int32_t t, int32_t) -> int32_t {
    const int32_t begin = taskStart[size_t(t)], end = taskStart[size_t(t) + 1];
    int32_t largest = 1;
    // The counts are read before any split changes them. One block, sized for the largest mesh of
    // the run, then serves all its meshes in turn.
    for (int32_t i = begin; i < end; ++i) largest = std::max(largest, int32_t(quadrangles(i)));
    auto* fates = static_cast<uint8_t*>(MemAllocBlock(largest, kPrepareBlockTag));
    if (!fates) return 0;
    int32_t ok = 1;
    for (int32_t i = begin; i < end && ok; ++i) {
      RenderObject& o = scene.objects[i];
      if (quadrangles(i) > 0 && !o.splitDeferred) ok = SplitMeshQuadrangles(scene.pool, &o, fates);
    }
    MemFreeBlock(&fates);
    return ok;
  };
  if (!RunPreparationTasks(threads.count, int32_t(taskStart.size()) - 1, split, testBreak, {}, threads.park)) return 0;
  // Asked again after the tasks, so a stop that comes once they are done still answers 0.
  return testBreak() ? 0 : 1;
}

int32_t AllocateElementTable(RenderSceneData& scene, RenderObject*** table) {
  const int64_t size = ElementTableSize(scene.objects, scene.objectCount);
  // Compared in 64 bits, because the pool takes an int32_t byte count. When this check fails,
  // table is left as it was.
  if (size > INT32_MAX / int64_t(sizeof(RenderObject*))) return 0;
  // Every entry is written before it is read: a cleared block would touch the
  // memory twice on large scenes.
  *table = static_cast<RenderObject**>(PoolAlloc(scene.pool, int32_t(size * sizeof(RenderObject*)), false));
  return *table ? 1 : 0;
}

}  // namespace vorlan
