// A context's life around the build: set-up, the copies of further workers,
// their line buffers, the line hand-out, and the release of what lies outside
// the frame pool.
#include <algorithm>
#include <cstring>

#include "platform/bitmaps/render_image.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "render/camera/camera_projection.h"
#include "render/context/render_context.h"
#include "render/convert/render_light.h"
#include "render/prepare/record_block.h"
#include "render/shadow/shadow_map.h"
#include "scene/material.h"

namespace vorlan {
namespace {

// A cleared block of count x size bytes from the frame pool; null when short or
// when the size does not fit a block.
template <class T>
T* FrameArray(MemoryPool* pool, int64_t count, int64_t size = int64_t(sizeof(T))) {
  const int64_t bytes = count * size;
  if (count <= 0 || bytes >= kMaxBlockSize) return nullptr;
  return static_cast<T*>(PoolAlloc(pool, int32_t(bytes), true));
}

// A mesh whose faces the first worker's queries mark as tested.
bool HasTestedSet(const RenderObject& o) { return o.kind == RENDER_MESH && o.testedFaces[0] && o.testedFacesBytes > 0; }

}  // namespace

RenderContext::RenderContext() {
  scene.camera.SetIdentity();
  scene.referenceMatrix.SetIdentity();
  lightObject.visibility = 1.0f;
  shading.context = this;
}

void RenderContext::Init(int32_t index, int32_t count, const char* path, const RenderParams* renderParams,
                         DialogWindow* window, Bitmap* outputBitmap, RenderProgress* renderProgress,
                         const RenderSceneData* sceneBlock, int32_t* shared) {
  workerIndex = index;
  workerCount = count;
  documentPath[0] = 0;
  if (path) {
    std::strncpy(documentPath, path, kPathBytes - 1);
    documentPath[kPathBytes - 1] = 0;
  }
  if (renderParams) params = *renderParams;
  if (sceneBlock) scene = *sceneBlock;
  pictureWindow = window;
  output = outputBitmap;
  progress = renderProgress;
  sharedWord = shared;
}

int32_t RenderContext::TestBreak() {
  // A flag only: it orders nothing else, so the loads stay plain.
  if (breakLatch.load(std::memory_order_relaxed)) return 1;
  if (!owner || !owner->TestBreak()) return 0;
  breakLatch.store(1, std::memory_order_relaxed);
  return 1;
}

void RenderContext::SetLineRange(int32_t first, int32_t last) {
  firstLine = FirstLineOfField(params.fields, first);
  lastLine = last;
  currentLine = firstLine;
  pendingLimit = -1;
}

void RenderContext::GetLineRange(int32_t* current, int32_t* last) {
  GlobalLockGuard lock;
  *current = std::max(currentLine, firstLine);
  // A limit the worker has not taken yet is its last line already: a second
  // idle worker must not be handed the same stolen half again.
  *last = pendingLimit != -1 ? pendingLimit : lastLine;
}

void RenderContext::SetLineLimit(int32_t line) {
  GlobalLockGuard lock;
  pendingLimit = line;
}

int32_t RenderContext::AllocateLineBuffers() {
  MemoryPool* pool = scene.pool;
  const int32_t a = params.oversampling;
  const int32_t layers = std::clamp(rayDepth, 1, kMaxRayDepth);
  depthLine = FrameArray<float>(pool, int64_t(width) * layers);
  elementLine = FrameArray<int32_t>(pool, int64_t(width) * layers);
  if (!depthLine || !elementLine) return 0;
  if (a > 1) {
    bytesPerSample = 3 + (scene.alphaChannel ? 1 : 0) + (glowImage ? 1 : 0) + (scene.depthChannel ? 1 : 0);
    sampleCaches = FrameArray<uint8_t>(pool, int64_t(a) * width, 8);
    pixelAverages = FrameArray<float>(pool, int64_t(params.width) * 3);
    edgeFlags = FrameArray<uint8_t>(pool, params.width);
    if (!sampleCaches || !pixelAverages || !edgeFlags) return 0;
    for (int32_t k = 0; k < ringSize && k < kMaxSampleRows; ++k) {
      sampleRows[k] = FrameArray<uint8_t>(pool, int64_t(bytesPerSample) * width);
      if (!sampleRows[k]) return 0;
    }
    if (params.antialiasing < 4) {
      if (glowImage && !(sampleGlow = FrameArray<uint8_t>(pool, int64_t(a) * width))) return 0;
      if (scene.alphaChannel && !(sampleAlpha = FrameArray<uint8_t>(pool, int64_t(a) * width))) return 0;
    }
  }
  if (params.surfaceMode != 0) {
    elementLineAbove = FrameArray<int32_t>(pool, int64_t(width) * layers);
    elementLineBelow = FrameArray<int32_t>(pool, int64_t(width) * layers);
    if (!elementLineAbove || !elementLineBelow) return 0;
  }
  return 1;
}

int32_t RenderContext::MakeColumnTable() {
  const int32_t count = projection->lastColumn - projection->firstColumn + 1;
  if (count <= 0) return 1;
  double* table = FrameArray<double>(scene.pool, count);
  if (!table) return 0;
  for (int32_t k = 0; k < count; ++k) table[k] = projection->ColumnU(projection->firstColumn + k);
  projection->columnU = table;
  projection->columnUFirst = projection->firstColumn;
  projection->columnUCount = count;
  return 1;
}

int32_t RenderContext::CopyFrom(RenderContext* first) {
  if (const int32_t result = ShareFrom(first)) return result;
  return MakeOwnBuffers();
}

int32_t RenderContext::ShareFrom(RenderContext* first) {
  filter = first->filter;
  scene = first->scene;
  width = first->width;
  height = first->height;
  query = first->query;
  rayDepth = first->rayDepth;
  motionBlurBuffer = first->motionBlurBuffer;
  glowImage = first->glowImage;
  samplesPerPixel = first->samplesPerPixel;
  ringSize = first->ringSize;
  params = first->params;
  filmX = first->filmX;
  filmY = first->filmY;
  filmWidth = first->filmWidth;
  filmHeight = first->filmHeight;
  geometryFirstLine = first->geometryFirstLine;
  geometryLastLine = first->geometryLastLine;
  visibleLightX1 = first->visibleLightX1;
  visibleLightY1 = first->visibleLightY1;
  visibleLightX2 = first->visibleLightX2;
  visibleLightY2 = first->visibleLightY2;
  elementTable = first->elementTable;
  gridNodes = first->gridNodes;
  gridNodeCount = first->gridNodeCount;
  sharedGrids = first->sharedGrids;
  gridsAhead = first->gridsAhead;
  // Every worker lights with the same automatic light.
  autoLightDirection = first->autoLightDirection;
  for (int32_t k = 0; k < CoverageTable::kCount; ++k) coverage[k].CopyFrom(first->coverage[k]);

  media.capacity = first->media.capacity;
  media.entries = FrameArray<MediumEntry>(scene.pool, media.capacity);
  if (!media.entries) return 1;
  media.depth = std::min(first->media.depth, media.capacity);
  std::memcpy(media.entries, first->media.entries, size_t(media.depth) * sizeof(MediumEntry));

  if (workerIndex >= scene.testedSetWorkers && workerIndex > 0 && workerIndex < kMaxRenderWorkers && scene.objects) {
    // The worker's bit sets of all meshes from one pool block: one pool
    // allocation a mesh made each worker walk the pool under the memory lock
    // 10,000 times on a grid of 10,000 meshes.
    const int64_t setBytes = first->copySetBytes >= 0 ? first->copySetBytes : CopySetBytes();
    RecordBlock bits(scene.pool);
    if (!bits.Reserve(setBytes)) return 1;
    for (int32_t k = 0; setBytes > 0 && k < scene.objectCount; ++k) {
      RenderObject& object = scene.objects[k];
      if (!HasTestedSet(object)) continue;
      object.testedFaces[workerIndex] = static_cast<uint32_t*>(bits.Take(object.testedFacesBytes, false));
      if (!object.testedFaces[workerIndex]) return 1;
    }
  }
  projection = first->projection ? first->projection->Clone() : nullptr;
  return projection ? 0 : 1;
}

int64_t RenderContext::CopySetBytes() const {
  int64_t bytes = 0;
  for (int32_t k = 0; scene.objects && k < scene.objectCount; ++k) {
    if (HasTestedSet(scene.objects[k])) bytes += RecordBlock::RecordBytes(scene.objects[k].testedFacesBytes);
  }
  return bytes;
}

int32_t RenderContext::MakeOwnBuffers() {
  // A built context (the only one with a pool of its own) keeps its build's
  // mailbox, none in a scene without objects: the first worker makes its
  // buffers while further contexts still copy its query.
  return AllocateLineBuffers() && (contextPool || AllocateMailbox()) ? 0 : 1;
}

int32_t RenderContext::Release() {
  if (ownsDepthChannel) {
    if (output) output->FreeChannel(scene.depthChannel);
    scene.depthChannel = 0;
    ownsDepthChannel = 0;
  }
  PoolDestroy(&contextPool);
  ReleaseMaterials();
  ReleaseShadowMaps();
  delete glowImage;
  glowImage = nullptr;
  return ReleaseCopy();
}

int32_t RenderContext::ReleaseCopy() {
  MemFreePtr(&gridScratch);
  gridScratchBytes = 0;
  gridTables = nullptr;  // goes with the frame pool
  gridTablesLeft = 0;
  delete projection;
  projection = nullptr;
  return failed ? 0 : 1;
}

void RenderContext::ReleaseMaterials() {
  for (ListNode* node = scene.firstMaterial; node; node = node->GetNext()) {
    if (!node->IsHead()) static_cast<RenderMaterial*>(node)->FreeTextures();
  }
}

void RenderContext::ReleaseShadowMaps() {
  for (int32_t k = 0; scene.lights && k < scene.lightCount; ++k) {
    for (ShadowMap*& map : scene.lights[k].shadowMaps) {
      delete map;
      map = nullptr;
    }
  }
  SystemUnmap(shadowTexels, shadowTexelsMapped);
  shadowTexels = nullptr;
  shadowTexelsMapped = 0;
}

}  // namespace vorlan
