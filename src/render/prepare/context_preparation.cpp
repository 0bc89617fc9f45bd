// The render context's preparation steps: each hands the context's scene
// block, parameters, stop test and projection to its free function.
#include <typeinfo>

#include "render/camera/camera_projection.h"
#include "render/camera/central_projection.h"
#include "render/context/render_context.h"
#include "render/prepare/light_preparation.h"
#include "render/prepare/material_preparation.h"
#include "render/accel/grid_node.h"
#include "render/prepare/mesh_preparation.h"
#include "render/prepare/sample_box.h"
#include "render/prepare/view_mapping.h"
#include "render/shade/texture_mapping.h"

namespace vorlan {

namespace {

ViewMapping MapView(const RenderContext& c) {
  CameraProjection* p = c.projection;
  ViewMapping v;
  v.region = {p->firstColumn, p->firstLine, p->lastColumn, p->lastLine};
  v.clip = p->clipFlag;
  v.panoramic = p->IsPanoramic();
  v.width = c.width;
  v.height = c.height;
  v.verticalToHorizontal = p->sx != 0.0f ? double(p->sy) / p->sx : 0.0;
  v.worldToCamera = [p](const Vector& q) {
    Vector out;
    return p->WorldToCamera(out, q.x, q.y, q.z);
  };
  v.cameraToScreen = [p](const Vector& q) {
    Vector out;
    return p->CameraToScreen(out, q.x, q.y, q.z);
  };
  // Only the class itself: a derived one may map otherwise.
  if (typeid(*p) == typeid(PerspectiveProjection)) v.perspective = static_cast<const PerspectiveProjection*>(p);
  // The planar classes' scan-line pass maps normals with the base's map.
  if (!v.panoramic) v.normalMap = &p->inverse;
  v.isBoxVisible = [p](const Vector& centre, const Vector& half) {
    return p->IsBoxVisible(centre.x, centre.y, centre.z, half.x, half.y, half.z);
  };
  return v;
}

}  // namespace

int32_t RenderContext::PrepareMaterials() {
  return PrepareMaterialsOf(scene, params, documentPath, pictureWindow, progress, [this] { return TestBreak(); });
}

void RenderContext::PrepareLights() {
  SampleBox rect{visibleLightX1, visibleLightY1, visibleLightX2, visibleLightY2};
  PrepareLightsOf(scene, &params, MapView(*this), &rect);
  visibleLightX1 = rect.x1;
  visibleLightY1 = rect.y1;
  visibleLightX2 = rect.x2;
  visibleLightY2 = rect.y2;
}

int32_t RenderContext::ReconcileOptions() {
  const int32_t trace = ReconcileOptionsOf(scene, &params, projection->IsPanoramic());
  rayDepth = params.rayDepth;
  return trace;
}

int32_t RenderContext::DisplaceMeshes() {
  auto displace = [this](RenderObject* object, const Vector& point, const Vector& normal, const Vector& texturePoint,
                         const Vector& textureNormal, int32_t index, int32_t x, int32_t y) {
    sampleX = x;
    sampleY = y;
    return DisplacePoint(object, point, normal, texturePoint, textureNormal, index);
  };
  return DisplaceMeshesOf(scene, MapView(*this), displace, [this] { return TestBreak(); });
}

Vector RenderContext::DisplacePoint(RenderObject* object, const Vector& point, const Vector& normal,
                                    const Vector& texturePoint, const Vector& textureNormal, int32_t pointIndex) {
  return vorlan::DisplacePoint(this, object, point, normal, texturePoint, textureNormal, 0, pointIndex);
}

// The other workers are not running yet: their processors help with the
// quadrangles, the table and the meshes. A scene with work enough for them
// has its node set made by a helper of its own (Build), which the object step
// waits for; a smaller one has it made after the object step, as with one
// worker (PrepareObjects).
// With trace, no mesh is split here unless a shadow map draws it: a mesh in
// view is split by the object step's task that prepares it (its data read
// once), one out of view only when a ray first reaches it
// (MakeDeferredMeshRecords).
int32_t RenderContext::SplitQuadrangles(int32_t trace) {
  std::function<bool(const RenderObject&)> leaveOut;
  if (trace && !eagerSplits) {
    const bool shadowMaps = DrawsShadowMaps();
    leaveOut = [shadowMaps](const RenderObject& o) { return !(shadowMaps && o.castsShadows); };
  }
  return SplitQuadranglesOf(scene, [this] { return TestBreak(); }, PictureThreads(workerCount, threadPark), leaveOut);
}

// The entries are written by the object step's tasks (PrepareObjects), which
// leave out-of-view meshes' to their deferred records.
int32_t RenderContext::BuildElementTable(int32_t) {
  return AllocateElementTable(scene, &elementTable) && !TestBreak() ? 1 : 0;
}

// The root's grid, which every query enters, is built by the building thread
// while the helpers prepare the meshes, when it lists no meshes (whose records
// the helpers are still writing): built by the first worker's query instead,
// it kept the others waiting for it. Without helpers nothing runs beside it:
// the node set follows the objects, and the root is left to the grids built
// ahead, whose first grid it is, beside the other workers' batches. Meshes
// out of view keep their plane records and normals for the grid build that
// first enters them.
int32_t RenderContext::PrepareObjects(int32_t trace) {
  std::function<int32_t()> rootGrid;
  if (trace && workerCount > 1) {
    const bool besideHelpers = PreparedOnHelpers(scene, PictureThreads(workerCount, threadPark));
    rootGrid = [this, besideHelpers] {
      // A large scene's node set may still be on its own thread, beside the
      // helpers' first meshes, which read no node.
      if (JoinNodeSetThread() && !nodeSetBuilt) return 0;
      if (!nodeSetBuilt) nodeSetBuilt = BuildAccelerationStructure();
      if (besideHelpers && nodeSetBuilt && gridNodes && gridNodeCount > 0 && !GridListsMeshes(gridNodes[0], scene) &&
          !gridNodes[0].Build(this)) {
        return 0;
      }
      return nodeSetBuilt;
    };
  }
  return PrepareObjectsOf(scene, MapView(*this), trace, &geometryFirstLine, &geometryLastLine,
                          [this] { return TestBreak(); }, PictureThreads(workerCount, threadPark), rootGrid, true,
                          elementTable);
}

void RenderContext::TriangleLineRange(const Vector& p0, const Vector& p1, const Vector& p2, int32_t* firstColumn,
                                      int32_t* firstLine, int32_t* lastColumn, int32_t* lastLine) {
  const SampleBox box = MapView(*this).TriangleRange(p0, p1, p2);
  *firstColumn = box.x1;
  *firstLine = box.y1;
  *lastColumn = box.x2;
  *lastLine = box.y2;
}

}  // namespace vorlan
