// The shadow-map step of the first context's build: depth maps from every
// light that casts soft shadows. The render's workers do not run yet, so
// their threads draw the maps beside the building thread.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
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
// Bands of a map's rows per drawing thread: most of a point light's faces see
// little, and a map's objects crowd some rows, so the threads balance over
// several bands each.
constexpr int32_t kBandsPerThread = 2;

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
  // Bands not ended yet; the last to end finishes the map.
  std::atomic<int32_t> bandsLeft{0};
  // Set by a band's thread once it set the band's texels empty.
  std::unique_ptr<bool[]> bandFilled;
  // Where each object lands in the map (ShadowMap::Reach packed, 0 before
  // the first band that came to the object worked it out).
  std::unique_ptr<std::atomic<uint64_t>[]> reaches;
};

constexpr uint64_t kReachKnown = uint64_t(1) << 63, kReachDrawn = uint64_t(1) << 62;
constexpr uint64_t kReachCrossesBorder = uint64_t(1) << 61, kReachCrossesCamera = uint64_t(1) << 60;

// Every band of a map asks where each object lands; the first works it out,
// the others read it (any of them would find the same).
ShadowMap::Reach ReachOf(MapSlot& slot, const RenderObject& object, int32_t index) {
  std::atomic<uint64_t>& known = slot.reaches[size_t(index)];
  uint64_t packed = known.load(std::memory_order_relaxed);
  if (!packed) {
    const ShadowMap::Reach reach = slot.map->ReachOf(object);
    packed = kReachKnown | (reach.drawn ? kReachDrawn : 0) | (reach.crossesBorder ? kReachCrossesBorder : 0) |
             (reach.crossesCamera ? kReachCrossesCamera : 0) |
             (reach.drawn ? uint64_t(uint16_t(reach.firstRow)) | uint64_t(uint16_t(reach.lastRow)) << 16 : 0);
    known.store(packed, std::memory_order_relaxed);
  }
  ShadowMap::Reach reach;
  reach.drawn = (packed & kReachDrawn) != 0;
  reach.crossesBorder = (packed & kReachCrossesBorder) ? 1 : 0;
  reach.crossesCamera = (packed & kReachCrossesCamera) ? 1 : 0;
  reach.firstRow = int32_t(packed & 0xffff);
  reach.lastRow = int32_t(packed >> 16 & 0xffff);
  return reach;
}

// The rows of band k of n: whole squares of the finished map's nearest depths.
void BandRows(const ShadowMap& map, int32_t k, int32_t n, int32_t* first, int32_t* last) {
  const int32_t squares = map.height / ShadowMap::kBlockTexels;
  *first = k * squares / n * ShadowMap::kBlockTexels;
  *last = k + 1 == n ? map.height - 1 : (k + 1) * squares / n * ShadowMap::kBlockTexels - 1;
}

// Bands a stop left unfilled are filled once any band was, so that the map
// answers what was drawn, and every band's squares are then in; a map no
// object reached is given up by Finish.
void FinishBands(MapSlot& slot, int32_t bands) {
  ShadowMap& map = *slot.map;
  if (std::any_of(slot.bandFilled.get(), slot.bandFilled.get() + bands, [](bool filled) { return filled; })) {
    for (int32_t k = 0; k < bands; ++k) {
      if (slot.bandFilled[size_t(k)]) continue;
      int32_t first = 0, last = 0;
      BandRows(map, k, bands, &first, &last);
      map.FillRows(first, last);
      map.KeepNearestOfRows(first, last);
    }
    map.unfilled.store(false, std::memory_order_relaxed);
    map.nearestKept = true;
  }
  map.Finish(nullptr, nullptr);
}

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

// Each map's rows are cut into bands, which the threads take in slot order;
// a band's thread draws every object's part in its rows, so no texel has two
// writers and the maps are those of one thread. The maps are made first, so
// no band waits for another to make its map; a map goes into its light's
// slot when its first band begins, so a stop leaves the slots after the last
// map begun empty.
int32_t RenderContext::BuildShadowMaps() {
  int32_t mapCount = 0, lightsWithMaps = 0;
  for (int32_t k = 0; scene.lights && k < scene.lightCount; ++k) {
    if (TakesPart(scene.lights[k])) mapCount += scene.lights[k].spot ? 1 : ShadowMap::kMapsPerLight;
  }
  const int32_t threads = std::max(workerCount, 1);
  std::vector<MapSlot> slots(static_cast<size_t>(mapCount));
  for (int32_t k = 0, s = 0; scene.lights && k < scene.lightCount; ++k) {
    RenderLight& light = scene.lights[k];
    if (!TakesPart(light)) continue;
    ++lightsWithMaps;
    for (int32_t face = 0; face < (light.spot ? 1 : ShadowMap::kMapsPerLight); ++face, ++s) {
      slots[size_t(s)].light = &light;
      slots[size_t(s)].face = face;
      slots[size_t(s)].number = lightsWithMaps;
    }
  }
  // As many bands for every map, each of whole squares of the smallest map.
  int32_t bands = threads > 1 ? threads * kBandsPerThread : 1;
  for (const MapSlot& slot : slots) bands = std::min(bands, ShadowMapSize(slot.light->mapSize) / ShadowMap::kBlockTexels);
  const int32_t objectCount = scene.objects ? std::max(scene.objectCount, 0) : 0;
  for (MapSlot& slot : slots) {
    slot.bandsLeft.store(bands, std::memory_order_relaxed);
    slot.bandFilled = std::make_unique<bool[]>(size_t(bands));
    slot.reaches = std::make_unique<std::atomic<uint64_t>[]>(size_t(objectCount));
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
  auto makeMap = [](MapSlot& slot) -> bool {
    RenderLight& light = *slot.light;
    ShadowMap* map = slot.map = new (kShadowMapTag) ShadowMap;
    if (!map) return false;
    const int32_t size = ShadowMapSize(light.mapSize);
    const int32_t initialised =
        light.spot ? map->Init(light.matrix, 25.0f / std::tan(light.angle * 0.5f), size, kPassFilterRadius,
                               light.bias, 0, true, slot.texels)
                   : map->Init(CubeFaceMatrix(slot.face, light.matrix), kCubeFaceFocal, size, kPassFilterRadius,
                               light.bias, 1, true, slot.texels);
    // Each band fills in its squares' nearest depths; short of memory,
    // Finish makes them.
    if (initialised) map->MakeBlockTable();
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
    MapSlot& slot = slots[size_t(piece / bands)];
    const int32_t band = piece % bands;
    if (hand == 0) showUpTo(slot.number);
    // The building thread asked before it took the piece.
    if (hand != 0 && TestBreak()) return 0;
    if (!slot.begun.exchange(true, std::memory_order_acq_rel)) slot.light->shadowMaps[slot.face] = slot.map;
    ShadowMap* map = slot.map;
    int32_t firstRow = 0, lastRow = 0;
    BandRows(*map, band, bands, &firstRow, &lastRow);
    ShadowDrawScratch& room = scratch[size_t(hand)];
    for (int32_t i = 0; i < objectCount; ++i) {
      if (TestBreak()) break;
      const RenderObject& object = scene.objects[i];
      if (!object.castsShadows) continue;
      const ShadowMap::Reach reach = ReachOf(slot, object, i);
      if (!reach.drawn) continue;
      // Every band of a map that draws anything is set empty first, by its
      // own thread.
      if (!slot.bandFilled[size_t(band)]) {
        map->FillRows(firstRow, lastRow);
        slot.bandFilled[size_t(band)] = true;
      }
      map->DrawReached(object, reach, room, firstRow, lastRow);
    }
    // While the band's texels are still in this thread's cache.
    if (slot.bandFilled[size_t(band)]) map->KeepNearestOfRows(firstRow, lastRow);
    // The debug picture comes after all maps, in slot order, as one thread
    // would draw it.
    if (slot.bandsLeft.fetch_sub(1, std::memory_order_acq_rel) == 1) FinishBands(slot, bands);
    return 1;
  };
  const int32_t drawn = RunPreparationTasks(
      threads, mapCount * bands, draw, [this] { return TestBreak(); }, {}, threadPark);
  for (MapSlot& slot : slots) {
    ShadowMap* map = slot.map;
    // A map no run began stays out of its slot.
    if (!slot.begun.load(std::memory_order_acquire)) {
      delete map;
      continue;
    }
    // A map whose drawing was cut short is still finished.
    if (slot.bandsLeft.load(std::memory_order_acquire) > 0) FinishBands(slot, bands);
    // Helpers may have begun the last lights' maps after this thread's last piece.
    showUpTo(slot.number);
    map->ShowDebugPicture(output, pictureWindow);
  }
  return drawn && !TestBreak() ? 1 : 0;
}

}  // namespace vorlan
