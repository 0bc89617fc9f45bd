/*
 * Reorders a scene's planes and lights in place and adjusts its parameters and texture layers.
 * Both sorts share one exchange scheme that takes a test and an exchange callback: the plane sort
 * carries an index list along with the records, and the light sort runs the scheme again over the
 * front group of its first pass. The preview settings already lie within the limits of
 * ClampFocusAndSampling, so those two steps give the same result in either order.
 */
#include "render/context/render_tables.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "render/convert/render_light.h"
#include "render/convert/render_object.h"
#include "render/convert/texture_layer.h"
#include "render/render_params.h"
#include "render/render_scene_data.h"
#include "scene/material.h"

namespace vorlan {

namespace {

constexpr int32_t kAntialiasAlways = 4;
constexpr int32_t kAntialiasEdgeAndColour = 2;
constexpr int32_t kAntialiasFieldsLimit = 3;
constexpr int32_t kMaxOversampling = 10;

// Moves the records that belong in front there: i runs down over the records
// that do not, j up over those that do, and each pair found out of place is
// exchanged. The order within each group is not kept; light order decides
// floating-point sums, so the scheme stays as it is. Answers the front count.
template <class InFront, class Exchange>
int32_t ExchangeToFront(int32_t count, InFront inFront, Exchange exchange) {
  int32_t i = count - 1, j = 0;
  for (;;) {
    while (i > 0 && !inFront(i)) --i;
    while (j < count && inFront(j)) ++j;
    // An empty table starts with i at -1 and leaves here on the first pass.
    if (j >= i) break;
    exchange(i, j);
  }
  // Index 0 stops the downward scan untested, so i and j do not give the count: with no matching
  // record both end at 0.
  int32_t front = 0;
  while (front < count && inFront(front)) ++front;
  return front;
}

// Exact comparison: -0.0f counts as zero, while 1e-30f or a NaN does not.
bool IsZero(const Vector& v) {
  return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

}  // namespace

void ApplyPreviewQuality(RenderParams* p) {
  if (p->surfaceMode == 0) return;
  p->fields = 0;
  p->reflectionMode = 0;
  p->transparencyMode = 0;
  p->rayDepth = 1;
  p->textures = 0;
  p->lensEffects = 0;
  p->glow = 0;
  p->objectMotionBlur = 0;
  p->depthOfField = 0;
  p->oversampling = 4;
  // The condition groups as (mode 1 or no light), so mode 2 without light also takes the first
  // value.
  p->antialiasing = p->surfaceMode == 1 || p->noLight ? kAntialiasAlways : kAntialiasEdgeAndColour;
}

void SortPlanesFirst(RenderSceneData* scene) {
  RenderObject* objects = scene->objects;
  const int32_t count = objects ? scene->objectCount : 0;
  if (count < 2) return;
  // The layer owners point at records of the table; remember them by index so
  // they can follow their records.
  const size_t n = static_cast<size_t>(count);
  // -1 marks an owner that is null or outside the table; such a pointer stays as it is.
  std::vector<int32_t> ownerIndex(n, -1), originalAt(n);
  for (int32_t k = 0; k < count; ++k) {
    const RenderObject* owner = objects[k].layerOwner;
    if (owner >= objects && owner < objects + count) ownerIndex[size_t(k)] = int32_t(owner - objects);
    originalAt[size_t(k)] = k;
  }
  ExchangeToFront(
      count, [&](int32_t k) { return objects[k].kind == RENDER_PLANE; },
      [&](int32_t i, int32_t j) {
        std::swap(objects[i], objects[j]);
        std::swap(originalAt[size_t(i)], originalAt[size_t(j)]);
      });
  std::vector<int32_t> newIndex(n);
  // Inverts originalAt. If record 3 ends in slot 2, newIndex[3] is 2, and a record it owns is
  // pointed at objects + 2.
  for (int32_t k = 0; k < count; ++k) newIndex[size_t(originalAt[size_t(k)])] = k;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t owner = ownerIndex[size_t(originalAt[size_t(k)])];
    if (owner >= 0) objects[k].layerOwner = objects + newIndex[size_t(owner)];
  }
}

void PartitionLights(RenderSceneData* scene) {
  scene->firstIlluminating = scene->firstVisible = nullptr;
  scene->illuminatingCount = 0;
  scene->visibleCount = scene->lightCount;
  RenderLight* lights = scene->lights;
  const int32_t count = lights ? scene->lightCount : 0;
  if (count <= 0) return;
  auto exchange = [&](int32_t i, int32_t j) { std::swap(lights[i], lights[j]); };
  const int32_t illuminating =
      ExchangeToFront(count, [&](int32_t k) { return !IsZero(lights[k].colour); }, exchange);
  if (illuminating > 0) scene->firstIlluminating = lights;
  scene->illuminatingCount = illuminating;
  // Only the illuminating lights are split again, so the dark ones stay at the back and count as
  // visible whatever their mode. Lights that do both end up in the middle and belong to both
  // ranges.
  const int32_t plain = ExchangeToFront(
      illuminating, [&](int32_t k) { return lights[k].visibleMode == VISIBLE_LIGHT_NONE; }, exchange);
  scene->visibleCount = count - plain;
  if (scene->visibleCount > 0) scene->firstVisible = lights + plain;
}

void ClampFocusAndSampling(RenderSceneData* scene, RenderParams* p) {
  // The negated test also catches NaN. The sharp distance is settled first because the rear one is
  // measured from it.
  if (!(scene->sharpFocus > scene->frontFocus)) scene->sharpFocus = scene->frontFocus + 0.001f;
  if (!(scene->rearFocus > scene->sharpFocus)) scene->rearFocus = scene->sharpFocus + 0.001f;
  if (p->antialiasing == 0) p->oversampling = 1;
  if (p->fields != 0 && p->antialiasing == kAntialiasAlways) p->antialiasing = kAntialiasFieldsLimit;
  p->oversampling = std::min(p->oversampling, kMaxOversampling);
  // Large pictures keep their sample lines within reason.
  if (p->width > 4096 && p->height > 4096) {
    p->oversampling = std::min(p->oversampling, 4);
  } else if (p->width > 2048 && p->height > 2048) {
    p->oversampling = std::min(p->oversampling, 8);
  }
}

bool ProjectingMaterialMemo::Projects(RenderMaterial* material) {
  // The answer is keyed by address alone, so a memo must not be kept past a change to the
  // material's flags.
  if (material != last_) {
    last_ = material;
    projects_ = (material->GetRenderFlags() & VOL_SURFACE) != 0;
  }
  return projects_;
}

void AssignDefaultMaterial(TextureLayer* layers, int32_t count, RenderMaterial* defaultMaterial,
                           ProjectingMaterialMemo* memo) {
  if (!layers) return;
  ProjectingMaterialMemo own;
  if (!memo) memo = &own;
  for (int32_t k = 0; k < count; ++k) {
    TextureLayer& layer = layers[k];
    if (!layer.material) layer.material = defaultMaterial;
    // Runs after the default is filled in, so that material is tested too; with a null default the
    // layer keeps its projection.
    if (layer.material && !memo->Projects(layer.material)) layer.projection = kProjectionNone;
  }
}

}  // namespace vorlan
