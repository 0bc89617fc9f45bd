// The build of the first worker's context: the shared scene preparation in its
// fixed order, and the camera projection.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>

#include "platform/bitmaps/render_image.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "platform/os/work_share.h"
#include "render/camera/oblique_projection.h"
#include "render/camera/panorama_projection.h"
#include "render/camera/parallel_projection.h"
#include "render/camera/central_projection.h"
#include "render/context/render_context.h"

#include "render/prepare/mesh_preparation.h"
#include "render/prepare/mesh_records.h"
#include "render/render_job.h"
#include "render/render_progress.h"
#include "render/trace/render_worker.h"
#include "render/trace/sample_line.h"
#include "scene/material.h"

namespace vorlan {
namespace {

enum : int32_t { kBuildOk = 0, kBuildNoMemory = 1, kBuildStopped = 6 };

// Glow materials are numbered 1 .. 254; the glow pass keeps indices in a byte.
constexpr int32_t kGlowIndexLimit = 255;
constexpr int32_t kGlowChannelBit = 1 << 28;
// Where the automatic light stands, seen from the camera.
const Vector kAutoLightDirection(0.5144958f, 0.0f, -0.8574929f);

bool IsFinite(const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The small offsets keep the camera off the exact grid of axis-aligned scenes.
void NudgeCamera(Matrix* camera) {
  camera->offset.x += 0.00001f;
  camera->offset.y += 0.00012f;
  camera->offset.z -= 0.00005f;
  camera->v3.x += 0.00001f;
  // A damaged file or a script can leave entries that are not numbers; every
  // map and sample coordinate would follow them.
  if (!IsFinite(camera->offset) || !IsFinite(camera->v1) || !IsFinite(camera->v2) || !IsFinite(camera->v3)) {
    camera->SetIdentity();
  }
}

}  // namespace

int32_t RenderContext::JoinNodeSetThread() {
  if (!nodeSetShare) return 0;
  // Made here when its helper has not begun on it yet.
  nodeSetShare->TakeOne();
  nodeSetShare->Finish();
  nodeSetShare = nullptr;
  return 1;
}

int32_t RenderContext::Build() {
  nodeSetBuilt = 0;
  copySetBytes = -1;
  PrepareTables();
  contextPool = PoolCreate();
  if (!contextPool) return kBuildNoMemory;
  if (const int32_t result = PrepareMaterials()) return result;

  // Filter weights and the sizes that follow from the oversampling factor.
  const int32_t a = std::clamp(params.oversampling, 1, kMaxOversamplingFactor);
  params.oversampling = a;
  MakeFilterWeights(a, params.narrowFilter, &filter);
  ringSize = 3 * a;
  samplesPerPixel = a * a;
  geometryFirstLine = 2147483647;
  geometryLastLine = -2147483647;
  visibleLightX1 = visibleLightY1 = 2147483647;
  visibleLightX2 = visibleLightY2 = -2147483647;
  width = params.width * a;
  height = params.height * a;
  rayDepth = std::clamp(params.rayDepth, 1, kMaxRayDepth);

  NudgeCamera(&scene.camera);
  if (!CreateProjection()) return kBuildNoMemory;
  projection->clipFlag = scene.axisView == 0 ? 1 : 0;
  if (!projection->HasScreenMapping()) {
    params.lensEffects = 0;
    params.objectMotionBlur = 0;
  }

  filmX = filmY = 0.0f;
  filmWidth = float(width);
  filmHeight = float(height);
  if (params.editorRender) {
    filmX = float(scene.filmBarLeftRight * a);
    filmY = float(scene.filmBarTopBottom * a);
    filmWidth -= 2.0f * filmX;
    filmHeight -= 2.0f * filmY;
  }

  // Objects just above the region still reach into it with their filter rows,
  // and the rows the region's first band looks back on show them; the
  // surface modes' edges compare the region's last line with the one below.
  const int32_t firstRegionLine = projection->firstLine;
  const int32_t lastRegionLine = projection->lastLine;
  projection->firstLine = std::max(0, firstRegionLine - std::max(2, LookBackRows(params.antialiasing, 3)) * a);
  projection->lastLine = std::min(lastRegionLine + 1, height - 1);
  if (TestBreak()) return kBuildStopped;

  PrepareLights();
  media.entries = static_cast<MediumEntry*>(
      PoolAlloc(scene.pool, MediumStack::kStartCapacity * int32_t(sizeof(MediumEntry)), true));
  if (!media.entries) return kBuildNoMemory;
  media.capacity = MediumStack::kStartCapacity;
  media.depth = 0;
  const int32_t trace = ReconcileOptions();
  if (TestBreak()) return kBuildStopped;

  if (scene.dofMode == 0 || !output) params.depthOfField = 0;
  if (params.depthOfField && scene.depthChannel == 0 && !AddDepthChannel()) return kBuildNoMemory;
  if (params.objectMotionBlur && !AllocateMotionBlur()) return kBuildNoMemory;
  if (params.glow && !AllocateGlowImage()) return kBuildNoMemory;

  if ((!lineBuffersLater && !AllocateLineBuffers()) || !MakeColumnTable()) return kBuildNoMemory;
  if (TestBreak()) return kBuildStopped;
  if (!DisplaceMeshes()) return kBuildNoMemory;
  // The node set reads only the objects' boxes, which neither the splits nor
  // the element table change: on a large scene a helper makes it through both
  // steps instead of holding up the splits on the building thread, unless the
  // object step, which needs it, comes before the helper has woken.
  WorkShare nodeSet(1, [this](int32_t, int32_t) {
    nodeSetBuilt = BuildAccelerationStructure();
    return true;
  });
  // A failed step leaves a node set not begun yet undone; the share's end
  // waits for one under way.
  struct Dropped {
    RenderContext* context;
    ~Dropped() { context->nodeSetShare = nullptr; }
  } dropped{this};
  if (trace && workerCount > 1 && PreparedOnHelpers(scene, PictureThreads(workerCount, threadPark))) {
    nodeSet.Wake(threadPark, 1, kRenderStackBytes);
    nodeSetShare = &nodeSet;
  }
  if (!SplitQuadrangles(trace) || !BuildElementTable(trace) || !PrepareObjects(trace)) return kBuildNoMemory;
  if (JoinNodeSetThread() && !nodeSetBuilt) return kBuildNoMemory;
  if ((trace && !nodeSetBuilt && !BuildAccelerationStructure()) ||
      !MakeRecordsOfMeshesWithoutNode(scene.objects, scene.objectCount, scene.pool, elementTable)) {
    return kBuildNoMemory;
  }
  if (!AllocateMailbox()) return kBuildNoMemory;
  projection->firstLine = firstRegionLine;
  projection->lastLine = lastRegionLine;
  if (params.shadowMode != 0 && !BuildShadowMaps()) return kBuildNoMemory;
  NumberGlowMaterials();
  // Reckoned here, before the workers share side by side; without sets (no
  // mesh faces) there is nothing to walk for.
  copySetBytes = scene.testedSetWorkers > 0 && workerCount > scene.testedSetWorkers ? CopySetBytes() : 0;
  if (projection->clipFlag) FindCameraMedia();
  if (failed) return kBuildNoMemory;
  if (progress) progress->SetStatus(0, nullptr);
  return kBuildOk;
}

int32_t RenderContext::CreateProjection() {
  const int32_t a = params.oversampling;
  // The pixel aspect of the post effects divides as well.
  if (!(std::isfinite(params.pixelAspect) && params.pixelAspect > 0.0f)) params.pixelAspect = 1.0f;
  ProjectionSetup setup;
  setup.camera = scene.camera;
  setup.shear = scene.shear;
  setup.focal = scene.focalLength;
  setup.width = width;
  setup.height = height;
  setup.pixelAspect = params.pixelAspect;
  setup.viewScale = Vector(scene.viewScale.x * a, scene.viewScale.y * a, scene.viewScale.z * a);
  setup.offsetX = params.subPixelX;
  setup.offsetY = params.subPixelY;
  setup.oversampling = a;
  // A region traces columns beside it, as it does rows above it: the filter
  // kernel reaches at most a pixel past its own, and the colour test carries
  // each line's last traced sample along from the picture's left edge. Its
  // pixels then show what the whole picture shows there.
  int32_t left = 0, right = 0;
  if (params.antialiasing != 0) {
    left = right = 2;
    if (ComparesWithRowAbove(params.antialiasing)) left = params.x1;
  }
  setup.x1 = std::max(params.x1 - left, 0) * a;
  setup.y1 = params.y1 * a;
  setup.x2 = std::min((params.x2 + 1 + right) * a, width) - 1;
  setup.y2 = (params.y2 + 1) * a - 1;
  setup.viewScales = params.editorRender;
  switch (scene.projectionKind) {
    case 0: {
      auto* p = new (kPerspectiveProjectionTag) PerspectiveProjection;
      if (p) p->Setup(setup);
      projection = p;
      break;
    }
    case 1: {
      auto* p = new (kProjectionTag) ParallelProjection;
      if (p) p->Setup(setup);
      projection = p;
      break;
    }
    case 2: {
      auto* p = new (kProjectionTag) ObliqueProjection;
      if (p) p->Setup(setup);
      projection = p;
      break;
    }
    default: {
      auto* p = new (kProjectionTag) PanoramaProjection;
      if (p) {
        p->Setup(scene.camera.offset.x, scene.camera.offset.y, scene.camera.offset.z, scene.focalLength, width,
                 height, scene.panoramaStart, scene.panoramaEnd, scene.panoramaHalfAngle);
      }
      projection = p;
      break;
    }
  }
  if (!projection) return 0;
  projection->CameraToWorldDir(autoLightDirection, kAutoLightDirection.x, kAutoLightDirection.y,
                               kAutoLightDirection.z);
  return 1;
}

int32_t RenderContext::AddDepthChannel() {
  const int32_t channel = output->AddChannel(0);
  if (!channel) return 0;
  scene.depthChannel = channel;
  ownsDepthChannel = 1;
  return 1;
}

int32_t RenderContext::AllocateMotionBlur() {
  const int64_t bytes = int64_t(params.width) * params.height * 8;
  if (bytes <= 0 || bytes >= kMaxBlockSize) return 0;
  motionBlurBuffer = static_cast<uint8_t*>(PoolAlloc(scene.pool, int32_t(bytes), true));
  if (!motionBlurBuffer) return 0;
  for (int32_t k = 0; k < CoverageTable::kCount; ++k) {
    const float radius = 0.8f + 0.2f * float(k);
    if (!coverage[k].Build(scene.pool, motionBlurBuffer, params.width, params.height, radius, params.fields)) {
      return 0;
    }
  }
  return 1;
}

int32_t RenderContext::AllocateGlowImage() {
  glowImage = new (std::nothrow) RenderImage;
  return glowImage && glowImage->Init(params.width, params.height, 32, 0) > 0 ? 1 : 0;
}

int32_t RenderContext::AllocateMailbox() {
  const int32_t bytes = (gridNodeCount + scene.objectCount + 15) & ~15;
  mailbox = bytes > 0 ? static_cast<uint8_t*>(PoolAlloc(scene.pool, bytes, true)) : nullptr;
  query.mailbox = mailbox;
  return bytes == 0 || mailbox ? 1 : 0;
}

void RenderContext::NumberGlowMaterials() {
  int32_t next = 1;
  for (ListNode* node = scene.firstMaterial; node; node = node->GetNext()) {
    if (node->IsHead()) continue;
    auto* material = static_cast<RenderMaterial*>(node);
    const bool glows = (material->renderFlags & kGlowChannelBit) != 0;
    material->usedInRender = glows && next < kGlowIndexLimit ? next++ : 0;
  }
}

}  // namespace vorlan
