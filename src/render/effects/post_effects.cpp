/*
 * Runs the picture-wide effects in a fixed order: glow, motion blur, depth of field, lens effects,
 * then the filter. RunPostEffects fills one record from the context, and the glow, depth-of-field
 * and filter helpers size their row buffers from its region, run the effect and free the buffers
 * before returning. A failed allocation or lens effect ends the run with 1, while a stop request
 * only skips the effects not yet started.
 */
#include "render/effects/post_effects.h"

#include <algorithm>
#include <cmath>

#include "materials/glow_params.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/render_image.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "render/camera/camera_projection.h"
#include "render/context/render_context.h"
#include "scene/material.h"

namespace vorlan {
namespace {

constexpr int32_t kGlowChannelBit = 1 << 28;
// Glow ring and depth-of-field ring sizes follow these.
constexpr int32_t kGlowRingBytes = 25000000;
// A centre row and three rows to either side.
constexpr int32_t kDepthOfFieldRows = 7;

uint8_t ColourByte(float component) {
  // With 255.99 a component of 0.5 gives 127 and 1.0 gives 255. Negative values and NaN fail both
  // comparisons and become 0.
  const float value = component * 255.99f;
  return value >= 255.0f ? 255 : value > 0.0f ? uint8_t(value) : 0;
}

// Region covers the whole output picture.
bool IsFull(const RenderParams& p) {
  return p.x1 <= 0 && p.y1 <= 0 && p.x2 >= p.width - 1 && p.y2 >= p.height - 1;
}

int32_t RunGlow(RenderContext* context, PostEffectRecord* record) {
  GlowTable table;
  // Comes before the allocations, so a render in which no material glows needs no memory and
  // counts as done.
  if (!BuildGlowTable(context, &table)) return 0;
  record->glowTable = &table;
  record->glowImage = context->glowImage;
  int32_t radius = CapGlowRadii(record);
  // From here the radius counts rows: 4 at aspect 0.5 becomes 2.
  radius = int32_t(float(radius) * record->aspect);
  // Rows of one field lie two apart, so only an even distance from a row lands on the same field;
  // 3 becomes 4.
  if (record->fields != 0 && (radius & 1)) ++radius;
  record->glowRadius = radius;
  // Radius 4 asks for 9 rows, but a region of 5 rows gets only 5.
  record->ringRows = std::min(2 * radius + 1, std::max(record->Height(), 1));
  const int32_t width = record->Width();
  record->rowSums = static_cast<int32_t*>(MemAllocArray(width, 3 * int32_t(sizeof(int32_t)), kPostEffectTag));
  int32_t ringBytes = 0;
  // If the size cannot be formed, ring stays null and the result stays 1.
  if (record->rowSums && MemArraySize(record->ringRows, width * 3 * int32_t(sizeof(int32_t)), &ringBytes)) {
    record->ring = static_cast<int32_t*>(MemAlloc(ringBytes, kPostEffectTag));
  }
  int32_t result = 1;
  if (record->rowSums && record->ring) {
    RenderMaterialGlow(record, record->window);
    result = 0;
  }
  MemFreePtr(&record->rowSums);
  MemFreePtr(&record->ring);
  // The table lives on this function's stack, so the record must not keep its address.
  record->glowTable = nullptr;
  return result;
}

int32_t RunDepthOfField(PostEffectRecord* record) {
  int32_t bytes = 0;
  if (!MemArraySize(kDepthOfFieldRows * 3, record->Width(), &bytes)) return 1;
  record->rows = static_cast<uint8_t*>(MemAlloc(bytes, kPostEffectTag));
  if (!record->rows) return 1;
  const float aspect = record->aspect;
  // Halved because a field's neighbouring rows are two picture rows apart. The old value is put
  // back below, since the record is shared with the effects that follow.
  if (record->fields != 0) record->aspect *= 0.5f;
  RenderDepthOfField(record);
  record->aspect = aspect;
  MemFreePtr(&record->rows);
  SendRedraw(record->window);
  return 0;
}

int32_t RunImageFilter(PostEffectRecord* record, const RenderParams& p) {
  const float strength = p.filterStrength * 10.0f;
  // Strength 0.5 gives 5 and rest 5; the two always sum to 10. Limiting before the cast keeps huge
  // values in range, and NaN fails the comparison and gives 0.
  record->strength = strength > 0.0f ? int32_t(std::min(strength, 10.0f)) : 0;
  record->rest = 10 - record->strength;
  int32_t bytes = 0;
  if (!MemArraySize(3 * 3, record->Width(), &bytes)) return 1;
  record->rows = static_cast<uint8_t*>(MemAlloc(bytes, kPostEffectTag));
  if (!record->rows) return 1;
  ApplyImageFilter(record, p.filter);
  MemFreePtr(&record->rows);
  SendRedraw(record->window);
  return 0;
}

}  // namespace

// Without a break thread nothing can stop the effects.
bool PostEffectRecord::Stopped() const { return breakThread && breakThread->TestBreak() != 0; }

void FillPostEffectRecord(RenderContext* context, Thread* breakThread, PostEffectRecord* record) {
  const RenderParams& p = context->params;
  record->x1 = p.x1;
  record->y1 = p.y1;
  record->x2 = p.x2;
  record->y2 = p.y2;
  record->paneLeft = p.paneLeft;
  record->paneTop = p.paneTop;
  record->fields = p.fields;
  // Only the rendered field's rows.
  record->rowStep = p.fields != 0 ? 2 : 1;
  record->firstRow = FirstLineOfField(p.fields, p.y1);
  record->lastRow = LastLineOfField(p.fields, p.y2);
  const int32_t g = std::max(p.oversampling, 1);
  // The context's width counts oversampled samples: 1001 at oversampling 2 becomes 500 whole
  // pixels.
  record->filmWidth = float(int32_t(context->filmWidth / float(g)));
  float aspect = 1.0f;
  if (context->projection && context->projection->sx != 0.0f) {
    // The scales normally have opposite signs, hence the minus: sx 100 and sy -50 give 0.5.
    aspect = -(context->projection->sy / context->projection->sx);
  }
  // A camera that gives no usable aspect is taken as square pixels.
  record->aspect = std::isfinite(aspect) && aspect > 0.0f ? aspect : 1.0f;
  record->picture = context->output;
  record->alphaChannel = context->scene.alphaChannel;
  record->depthChannel = context->scene.depthChannel;
  record->window = context->pictureWindow;
  record->progress = context->progress;
  record->breakThread = breakThread;
}

// Works in two passes: the first finds the largest glow number, the second fills the entries. When
// two materials share a number, the later one in the list wins.
int32_t BuildGlowTable(RenderContext* context, GlowTable* table) {
  int32_t largest = 0;
  for (ListNode* node = context->scene.firstMaterial; node; node = node->GetNext()) {
    // List heads are not materials and must be passed over before the cast.
    if (node->IsHead()) continue;
    auto* material = static_cast<RenderMaterial*>(node);
    if (material->renderFlags & kGlowChannelBit) largest = std::max(largest, material->usedInRender);
  }
  largest = std::min(largest, kMaxGlowNumber);
  table->count = largest > 0 ? largest + 1 : 0;
  // Clears every entry, so a number that no material uses holds zeros instead of stale values.
  for (int32_t n = 0; n <= kMaxGlowNumber; ++n) table->entries[n] = GlowTableEntry();
  if (largest == 0) return 0;
  for (ListNode* node = context->scene.firstMaterial; node; node = node->GetNext()) {
    if (node->IsHead()) continue;
    auto* material = static_cast<RenderMaterial*>(node);
    const int32_t n = material->usedInRender;
    if (!(material->renderFlags & kGlowChannelBit) || n <= 0 || n > largest) continue;
    GlowParams glow;
    material->GetGlow(&glow);
    GlowTableEntry& entry = table->entries[n];
    entry.a = glow.inner;
    entry.b = glow.outer;
    entry.red = ColourByte(glow.color.x);
    entry.green = ColourByte(glow.color.y);
    entry.blue = ColourByte(glow.color.z);
    entry.useGlowColour = glow.plainColor ? 1 : 0;
  }
  return 1;
}

int32_t CapGlowRadii(PostEffectRecord* record) {
  // Each ring row takes 12 bytes per column, and half the rows that fit is the radius. Width 10000
  // gives 208 rows and a cap of 104; width 1000 gives 1041, which no radius byte can exceed.
  int32_t cap = (kGlowRingBytes / (std::max(record->Width(), 1) * 12)) / 2;
  // A small aspect shrinks the radius in rows, so a larger one is allowed: 104 at 0.5 becomes 208.
  if (record->aspect < 1.0f) cap = int32_t(std::min(float(cap) / record->aspect, 255.0f));
  int32_t largest = 0;
  uint8_t pixel[4];
  for (int32_t y = record->y1; y <= record->y2; ++y) {
    for (int32_t x = record->x1; x <= record->x2; ++x) {
      record->glowImage->GetPixelBytes(x, y, pixel);
      if (pixel[2] > cap) {
        pixel[2] = uint8_t(cap);
        record->glowImage->SetPixelBytes(x, y, pixel);
      }
      // Byte 1 is the glow number; a pixel with 0 does not glow and must not widen the ring.
      if (pixel[1] != 0) largest = std::max(largest, int32_t(pixel[2]));
    }
  }
  return largest;
}

int32_t RunPostEffects(RenderContext* first, Thread* breakThread) {
  PostEffectRecord record;
  FillPostEffectRecord(first, breakThread, &record);
  const RenderParams& p = first->params;
  const bool full = IsFull(p);
  // An empty region or a missing picture counts as done.
  if (record.x2 < record.x1 || record.y2 < record.y1 || !record.picture) return 0;

  if (first->glowImage && !record.Stopped() && RunGlow(first, &record)) return 1;
  if (full && p.objectMotionBlur && first->motionBlurBuffer && !record.Stopped()) {
    CompositeObjectMotionBlur(first, breakThread);
  }
  if (first->projection && first->projection->clipFlag && p.depthOfField && !record.Stopped() &&
      RunDepthOfField(&record)) {
    return 1;
  }
  if (full && p.lensEffects && !record.Stopped() && !first->RenderLensEffects(breakThread)) return 1;
  if (p.filter != 0 && !record.Stopped()) return RunImageFilter(&record, p);
  return 0;
}

}  // namespace vorlan
