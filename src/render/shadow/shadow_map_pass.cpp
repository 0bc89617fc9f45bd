// The shadow-map step of the first context's build: depth maps from every
// light that casts soft shadows. The render's workers do not run yet, so
// their threads draw the maps beside the building thread.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "platform/os/memory.h"
#include "platform/os/text.h"
#include "render/context/render_context.h"
#include "render/convert/render_light.h"
#include "render/prepare/preparation_tasks.h"
#include "render/render_progress.h"
#include "render/shadow/shadow_map.h"

namespace vorlan {
namespace {

constexpr int32_t kShadowMapTag = 11000;
constexpr int32_t kShadowMapStatus = 6300;
constexpr int32_t kPassFilterRadius = 3;
// The focal value of a 90-degree cone: one cube face.
constexpr float kCubeFaceFocal = 25.0f;
constexpr int32_t kMapSizes[] = {128, 256, 512, 768};
// Object runs of a map per drawing thread: most of a point light's faces see
// little, and a scene's objects cost unevenly, so the threads balance over
// several runs each.
constexpr int32_t kRunsPerThread = 2;

bool TakesPart(const RenderLight& light) {
  if (light.shadowType != 1) return false;
  const Vector& c = light.colour;
  // A light that only shows visible light still shadows its own volume.
  return c.x != 0.0f || c.y != 0.0f || c.z != 0.0f || (light.volumetric && light.visibleMode);
}

// One map of the pass: a light's slot, the light's number in the status line,
// the map made for it and how far its drawing is.
struct MapSlot {
  RenderLight* light = nullptr;
  int32_t face = 0;
  int32_t number = 0;
  ShadowMap* map = nullptr;
  // The map's texels in the pass's block; null: a buffer of its own.
  float* texels = nullptr;
  // Set by the first run to begin; the map goes into the light's slot then.
  std::atomic<bool> begun{false};
  // Runs not ended yet; the last to end finishes the map.
  std::atomic<int32_t> runsLeft{0};
};

// One mapping holds the texels of all the maps: the next picture of a render
// takes it back as it was left, where buffers of their own were cleared, and
// their pages first touched, anew for every picture. Without it each map
// allocates its own.
void* GiveTexels(std::vector<MapSlot>& slots, size_t* mapped) {
  size_t bytes = 0;
  for (const MapSlot& slot : slots) {
    const size_t side = size_t(ShadowMapSize(slot.light->mapSize));
    bytes += side * side * sizeof(float);
  }
  *mapped = 0;
  void* block = bytes > 0 ? SystemTryMapLarge(bytes, mapped) : nullptr;
  if (!block) return nullptr;
  auto* next = static_cast<float*>(block);
  for (MapSlot& slot : slots) {
    const size_t side = size_t(ShadowMapSize(slot.light->mapSize));
    slot.texels = next;
    next += side * side;
  }
  return block;
}

}  // namespace

// Scripts and the light track can store any byte; larger ones mean the largest map.
int32_t ShadowMapSize(uint8_t sizeByte) { return kMapSizes[sizeByte < 4 ? sizeByte : 3]; }

bool RenderContext::DrawsShadowMaps() const {
  if (params.shadowMode == 0) return false;
  for (int32_t k = 0; scene.lights && k < scene.lightCount; ++k) {
    if (TakesPart(scene.lights[k])) return true;
  }
  return false;
}

// Each map's objects are cut into runs, which the threads take in slot order.
// The maps are made first, so no run waits for another to make its map; a
// map goes into its light's slot when its first run begins, so a stop leaves
// the slots after the last map begun empty. A texel keeps the nearest depth
// drawn into it, whichever thread drew it when, so the maps are those of one
// thread.
int32_t RenderContext::BuildShadowMaps() {
  int32_t mapCount = 0, lightsWithMaps = 0;
  for (int32_t k = 0; scene.lights && k < scene.lightCount; ++k) {
    if (TakesPart(scene.lights[k])) mapCount += scene.lights[k].spot ? 1 : ShadowMap::kMapsPerLight;
  }
  const int32_t threads = std::max(workerCount, 1);
  const int32_t runs = threads > 1 ? std::clamp(scene.objectCount, 1, threads * kRunsPerThread) : 1;
  std::vector<MapSlot> slots(static_cast<size_t>(mapCount));
  for (int32_t k = 0, s = 0; scene.lights && k < scene.lightCount; ++k) {
    RenderLight& light = scene.lights[k];
    if (!TakesPart(light)) continue;
    ++lightsWithMaps;
    for (int32_t face = 0; face < (light.spot ? 1 : ShadowMap::kMapsPerLight); ++face, ++s) {
      slots[size_t(s)].light = &light;
      slots[size_t(s)].face = face;
      slots[size_t(s)].number = lightsWithMaps;
      slots[size_t(s)].runsLeft.store(runs, std::memory_order_relaxed);
    }
  }
  // The status line belongs to the building thread: it shows each light once,
  // as soon as it sees that the light's first map has begun.
  int32_t shown = 0;
  auto showUpTo = [this, &shown](int32_t number) {
    for (; shown < number; ++shown) {
      if (!progress) continue;
      char text[256];
      FormatResString(text, kShadowMapStatus, long(shown + 1));
      progress->SetStatus(0, text);
    }
  };
  shadowTexels = GiveTexels(slots, &shadowTexelsMapped);
  auto makeMap = [runs](MapSlot& slot) -> bool {
    RenderLight& light = *slot.light;
    ShadowMap* map = slot.map = new (kShadowMapTag) ShadowMap;
    if (!map) return false;
    const int32_t size = ShadowMapSize(light.mapSize);
    const int32_t initialised =
        light.spot ? map->Init(light.matrix, 25.0f / std::tan(light.angle * 0.5f), size, kPassFilterRadius,
                               light.bias, 0, true, slot.texels)
                   : map->Init(CubeFaceMatrix(slot.face, light.matrix), kCubeFaceFocal, size, kPassFilterRadius,
                               light.bias, 1, true, slot.texels);
    map->sharedDrawing = runs > 1;
    return initialised != 0;
  };
  for (size_t s = 0; s < slots.size(); ++s) {
    if (makeMap(slots[s])) continue;
    // Short of memory: the maps made so far go to their slots, to be freed
    // with the others.
    for (size_t k = 0; k <= s; ++k) {
      if (slots[k].map) slots[k].map->Finish(nullptr, nullptr);
      slots[k].light->shadowMaps[slots[k].face] = slots[k].map;
    }
    return 0;
  }
  // Each hand keeps its arrays from object to object and map to map.
  std::vector<ShadowDrawScratch> scratch(static_cast<size_t>(threads));
  auto draw = [&](int32_t piece, int32_t hand) -> int32_t {
    MapSlot& slot = slots[size_t(piece / runs)];
    const int32_t run = piece % runs;
    if (hand == 0) showUpTo(slot.number);
    // The building thread asked before it took the piece.
    if (hand != 0 && TestBreak()) return 0;
    if (!slot.begun.exchange(true, std::memory_order_acq_rel)) slot.light->shadowMaps[slot.face] = slot.map;
    ShadowMap* map = slot.map;
    const int32_t first = int32_t(int64_t(scene.objectCount) * run / runs);
    const int32_t last = int32_t(int64_t(scene.objectCount) * (run + 1) / runs);
    ShadowDrawScratch& room = scratch[size_t(hand)];
    for (int32_t i = first; i < last; ++i) {
      if (TestBreak()) break;
      if (scene.objects[i].castsShadows) map->DrawObject(&scene.objects[i], &room);
    }
    if (slot.runsLeft.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      map->sharedDrawing = false;
      // The debug picture comes after all maps, in slot order, as one thread
      // would draw it.
      map->Finish(nullptr, nullptr);
    }
    return 1;
  };
  const int32_t drawn = RunPreparationTasks(
      threads, mapCount * runs, draw, [this] { return TestBreak(); }, {}, threadPark);
  for (MapSlot& slot : slots) {
    ShadowMap* map = slot.map;
    // A map no run began stays out of its slot.
    if (!slot.begun.load(std::memory_order_acquire)) {
      delete map;
      continue;
    }
    // A map whose drawing was cut short is still finished.
    if (slot.runsLeft.load(std::memory_order_acquire) > 0) {
      map->sharedDrawing = false;
      map->Finish(nullptr, nullptr);
    }
    // Helpers may have begun the last lights' maps after this thread's last piece.
    showUpTo(slot.number);
    map->ShowDebugPicture(output, pictureWindow);
  }
  return drawn && !TestBreak() ? 1 : 0;
}

}  // namespace vorlan
