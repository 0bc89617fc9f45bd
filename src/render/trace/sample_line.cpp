/*
 * Computes the colour, alpha, glow and depth bytes of one line of samples. RenderSampleLine picks
 * one of three loops: one writes straight to the output bitmap, one computes every sample for
 * antialiasing, and one reuses a sample for others of the same element within a pixel. New samples
 * come from ComputeSample, which tries the foreground object, then the surface mode, then a traced
 * ray, passing side results through the context. The antialiasing loops store their bytes in a
 * ring of sample rows. The caching loop needs ClearSampleCaches before each pixel row, the line's
 * elements in place beforehand, and a row's lines in descending order.
 */
#include "render/trace/sample_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "materials/glow_params.h"
#include "materials/shading/shading_record.h"
#include "platform/bitmaps/dither_matrix.h"
#include "platform/bitmaps/render_image.h"
#include "platform/math/color.h"
#include "render/camera/camera_projection.h"
#include "render/context/render_context.h"
#include "render/convert/render_object.h"
#include "render/convert/texture_layer.h"
#include "render/effects/motion_streak.h"
#include "render/intersect/hit_record.h"
#include "render/shade/shade_hit.h"
#include "render/trace/trace_colours.h"
#include "render/trace/trace_ray.h"
#include "scene/material.h"

namespace vorlan {
namespace {

// Values from kAntialiasAlways up compute every sample; those between it and kAntialiasNone go
// through the sample caches when these exist.
enum : int32_t { kAntialiasNone = 0, kAntialiasEdge = 1, kAntialiasAlways = 4 };
enum : int32_t { kRaytracerMode = 0, kSurfaceBlackWhite = 1 };
// Two traced samples further apart than this in a component make an edge.
constexpr int32_t kColourEdge = 30;
// One byte of use count, three of colour and four of element number: 1 + 3 + 4 = 8.
constexpr int32_t kCacheEntryBytes = 8;

struct SampleBytes {
  uint8_t colour[3] = {};
  uint8_t alpha = 0;
  uint8_t glow = 0;
};


// Must follow the shading of the sample: ComputeSample clears glowMaterial first, so a neighbour's
// material cannot carry over.
uint8_t GlowByteOf(RenderContext* context) {
  if (!context->glowMaterial) return 255;
  GlowParams glow;
  context->glowMaterial->GetGlow(&glow);
  return GlowIntensityByte(glow.inner, glow.outer);
}

uint8_t SampleDepthByte(RenderContext* context, float z) {
  const RenderSceneData& s = context->scene;
  return DepthByte(z, s.frontFocus, s.sharpFocus, s.rearFocus, s.dofMode);
}

// Six brightness levels for the traced samples of Surface Colour.
Vector Posterised(const Vector& c) {
  // The mean brightness picks the level and one factor scales all components, which keeps their
  // proportions. A mean of 0.5 gives floor(0.65 * 6) / 6 = 3 / 6, so k is about 0.998; means below
  // about 0.0167 turn black. The 0.001 keeps black from dividing by zero.
  const float m = Mean(c);
  const float k = std::floor((m + 0.15f) * 6.0f) / 6.0f / (m + 0.001f);
  Vector out;
  ClampColor(out, c.x * k, c.y * k, c.z * k);
  out.Scale(kByteScale);
  return out;
}

// Colour, alpha and glow bytes of sample x on the current line.
SampleBytes ComputeSample(RenderContext* context, int32_t x, float* depthSlot, int32_t* elementSlot) {
  RenderSceneData& scene = context->scene;
  const RenderParams& params = context->params;
  // Shading reads and changes these fields, so they are reset for each sample. A transparency left
  // at 255 yields alpha 0 below.
  context->sampleX = x;
  context->sampleTransparency = 255.0f;
  context->glowMaterial = nullptr;
  context->glowObject = nullptr;

  Vector colour, fore, foreThrough;
  float alpha = 0.0f;
  int32_t surfaceAlpha = 0;
  const bool foreground = scene.foreground != nullptr;
  // An opaque foreground object hides everything behind it, so no ray is traced. Alpha stays 0, as
  // the blend further down would also give for zero transparency. Otherwise fore and foreThrough
  // are kept for that blend.
  if (foreground && ShadeForegroundObject(context, fore, foreThrough)) {
    colour = fore;
    colour.Scale(kByteScale);
    *depthSlot = scene.sharpFocus;
  } else if (params.surfaceMode != kRaytracerMode && ShadeSurfaceMode(context, colour, x, elementSlot, &surfaceAlpha)) {
    colour.Scale(kByteScale);
    alpha = float(surfaceAlpha);
  } else {
    Ray ray;
    TraceRay(context, colour, &ray, 1, 0, 0, 1, depthSlot, elementSlot);
    alpha = std::trunc(255.0f - context->sampleTransparency);
    if (params.surfaceMode != kRaytracerMode) {
      colour = Posterised(colour);
    } else {
      colour.Scale(kByteScale);
      const int32_t d = DitherIndex(x, context->sampleY, params.oversampling, params.narrowFilter);
      // Alpha was truncated, and the lost fraction decides by the dither threshold whether it goes
      // up by one. A transparency of 100.25 leaves 154.75: alpha 154 becomes 155 where the
      // threshold is below 0.75.
      if (alpha < 255.0f && 255.0f - context->sampleTransparency - alpha > DitherThreshold(d)) alpha += 1.0f;
      float* c[3] = {&colour.x, &colour.y, &colour.z};
      for (int32_t k = 0; k < 3; ++k) {
        // Each component takes the next matrix entry, so the three do not round up together; the
        // modulo keeps the index within the 64 entries. Adding a whole 1 is enough because ToByte
        // truncates later: 100.75 becomes 101.75, then 101.
        if (*c[k] - std::trunc(*c[k]) > DitherThreshold((d + k) % 64)) *c[k] += 1.0f;
      }
      if (foreground) {
        fore.Scale(kByteScale);
        alpha = std::trunc(Mean(foreThrough) * alpha);
        // Blends per component after both colours have byte scale: zero transparency gives the
        // foreground, one gives the traced colour. With fore 200, colour 100 and transparency 0.25
        // the result is 175.
        colour = Vector(fore.x + (colour.x - fore.x) * foreThrough.x, fore.y + (colour.y - fore.y) * foreThrough.y,
                        fore.z + (colour.z - fore.z) * foreThrough.z);
      }
    }
  }
  SampleBytes bytes;
  // ToByte also limits the range, so the 1 added by the dither cannot wrap a full component to 0.
  bytes.colour[0] = ToByte(colour.x);
  bytes.colour[1] = ToByte(colour.y);
  bytes.colour[2] = ToByte(colour.z);
  bytes.alpha = ToByte(alpha);
  if (context->glowImage) bytes.glow = GlowByteOf(context);
  return bytes;
}

// The sample's bytes in the ring of sample rows: colour, then alpha, glow and
// depth bytes as the picture has them.
void WriteSampleRow(RenderContext* context, int32_t x, const SampleBytes& s, uint8_t depth) {
  uint8_t* p = context->sampleRows[context->sampleY % context->ringSize] + int64_t(x) * context->bytesPerSample;
  p[0] = s.colour[0];
  p[1] = s.colour[1];
  p[2] = s.colour[2];
  // Optional bytes are packed without gaps: without an alpha channel the glow byte moves to offset
  // 3. Readers of the ring must apply the same conditions in the same order.
  int32_t k = 3;
  if (context->scene.alphaChannel) p[k++] = s.alpha;
  if (context->glowImage) p[k++] = s.glow;
  if (context->scene.depthChannel) p[k] = depth;
}

// Glow pixel and motion-blur streak, once per pixel. Rows above the worker's
// band and columns beside the region are only context for the antialiasing.
void PixelEffects(RenderContext* context, int32_t x, int32_t pixelX, int32_t pixelY, const SampleBytes& s) {
  if (pixelY < context->firstLine || pixelX < context->params.x1 || pixelX > context->params.x2) return;
  // Read after ComputeSample, which can change the sample's depth, as for an opaque foreground
  // object.
  const float depth = context->depthLine[x];
  if (context->glowImage) WriteGlowPixel(context, depth, pixelX, pixelY, x, context->sampleY);
  if (context->params.objectMotionBlur) {
    MotionStreak(context, context->elementLine[x], depth, Vector(s.colour[0], s.colour[1], s.colour[2]));
  }
}

void RenderPixels(RenderContext* context) {
  CameraProjection* p = context->projection;
  const RenderSceneData& scene = context->scene;
  const int32_t y = context->sampleY;
  const int32_t offsetX = context->params.paneLeft, offsetY = context->params.paneTop;
  for (int32_t x = p->firstColumn; x <= p->lastColumn; ++x) {
    if (context->TestBreak()) return;
    const SampleBytes s = ComputeSample(context, x, context->depthLine + x, context->elementLine + x);
    Bitmap* out = context->output;
    // Without an output bitmap the samples are still computed, and the glow and motion effects
    // still run.
    if (out) {
      out->SetPixel(x + offsetX, y + offsetY, s.colour[0], s.colour[1], s.colour[2]);
      if (scene.alphaChannel) out->SetChannelPixel(scene.alphaChannel, x, y, s.alpha);
      if (scene.depthChannel) {
        out->SetChannelPixel(scene.depthChannel, x, y, SampleDepthByte(context, context->depthLine[x]));
      }
    }
    PixelEffects(context, x, x, y, s);
  }
}

void RenderAlwaysSamples(RenderContext* context) {
  CameraProjection* p = context->projection;
  const int32_t y = context->sampleY;
  const int32_t g = context->params.oversampling;
  for (int32_t x = p->firstColumn; x <= p->lastColumn; ++x) {
    if (context->TestBreak()) return;
    const SampleBytes s = ComputeSample(context, x, context->depthLine + x, context->elementLine + x);
    WriteSampleRow(context, x, s, SampleDepthByte(context, context->depthLine[x]));
    // One sample of each g by g block stands for the pixel. With g = 4, sample (8, 4) writes the
    // effects of pixel (2, 1).
    if (x % g == 0 && y % g == 0) PixelEffects(context, x, x / g, y / g, s);
  }
}

// Surface render modes: a pixel on the border of the traced samples or
// between elements. A region's rows above and below are rasterized and its
// columns beside it traced, so that only the picture's border counts.
bool ElementEdge(RenderContext* context, int32_t pixel) {
  CameraProjection* p = context->projection;
  const int32_t g = context->params.oversampling;
  const int32_t y = context->sampleY, x = g * pixel;
  // Returning here for the borders also keeps the reads of x - 1 and x + g below within the traced
  // columns.
  if (y <= 0 || y >= context->height - 1 || x <= p->firstColumn || x + g > p->lastColumn) return true;
  const int32_t* line = context->elementLine;
  if (context->elementLineAbove && line[x] != context->elementLineAbove[x]) return true;
  if (context->elementLineBelow && line[x] != context->elementLineBelow[x]) return true;
  // Compares the samples just outside the pixel on both sides. With g = 4, pixel 2 starts at
  // sample 8, so samples 7 and 12 are compared.
  return line[x - 1] != line[x + g];
}

bool ColoursDiffer(const uint8_t* a, const uint8_t* b) {
  for (int32_t k = 0; k < 3; ++k) {
    // The limit itself is no edge: a difference of 30 passes, 31 counts.
    if (std::abs(int32_t(a[k]) - int32_t(b[k])) > kColourEdge) return true;
  }
  return false;
}

bool AverageDiffers(const uint8_t* colour, const float* average) {
  for (int32_t k = 0; k < 3; ++k) {
    if (std::fabs(float(colour[k]) - average[k]) > float(kColourEdge)) return true;
  }
  return false;
}

// A pixel's sample-cache entries: {use count, red, green, blue, element}.
struct PixelCache {
  uint8_t* entries;
  uint8_t* alpha;  // null without an alpha channel
  uint8_t* glow;   // null without a glow image
  int32_t count;

  // Zero marks a free slot, which is why the caches have to be zeroed before a pixel row.
  int32_t Uses(int32_t k) const { return entries[k * kCacheEntryBytes]; }
  int32_t Element(int32_t k) const {
    int32_t e;
    // Copied bytewise because the number lies inside a byte array, where a direct int32_t read
    // would break the aliasing rules.
    std::memcpy(&e, entries + k * kCacheEntryBytes + 4, sizeof(e));
    return e;
  }
  // Returns the lowest slot of the element. An edge pixel can hold several, and the averages rely
  // on getting the earliest one.
  int32_t Find(int32_t element) const {
    for (int32_t k = 0; k < count; ++k) {
      if (Uses(k) > 0 && Element(k) == element) return k;
    }
    return -1;
  }
  // A pixel has g * g samples and as many slots, and a sample stores at most once, so a cleared
  // cache has a free slot for each.
  int32_t Free() const {
    for (int32_t k = 0; k < count; ++k) {
      if (Uses(k) == 0) return k;
    }
    return count - 1;
  }
  void Store(int32_t k, const SampleBytes& s, int32_t element) {
    uint8_t* e = entries + k * kCacheEntryBytes;
    e[0] = 1;
    std::memcpy(e + 1, s.colour, 3);
    std::memcpy(e + 4, &element, sizeof(element));
    if (alpha) alpha[k] = s.alpha;
    if (glow) glow[k] = s.glow;
  }
  // The use count is raised because the averages weight a colour by it. It is one byte, so it can
  // count up to 255 samples of a pixel.
  SampleBytes Reuse(int32_t k) {
    uint8_t* e = entries + k * kCacheEntryBytes;
    ++e[0];
    SampleBytes s;
    std::memcpy(s.colour, e + 1, 3);
    if (alpha) s.alpha = alpha[k];
    if (glow) s.glow = glow[k];
    return s;
  }
};

void RenderEdgeSamples(RenderContext* context) {
  CameraProjection* p = context->projection;
  const RenderParams& params = context->params;
  const int32_t g = params.oversampling;
  const int32_t y = context->sampleY;
  const int32_t row = y / g;
  const bool colourTest = ComparesWithRowAbove(params.antialiasing);
  const bool firstLineOfRow = y % g == g - 1;
  const bool lastLineOfRow = y % g == 0;
  // The averages count only when they belong to the row directly above; otherwise samples are
  // compared just with the one traced before them.
  const bool averagesValid = context->averagedRow >= 0 && context->averagedRow == row - 1;
  // Starts black on every line and then carries over from pixel to pixel. Only newly traced
  // samples update it; reused ones leave it alone.
  uint8_t previous[3] = {0, 0, 0};
  for (int32_t pixel = p->firstColumn / g; pixel <= p->lastColumn / g; ++pixel) {
    if (context->TestBreak()) return;
    // The flag lasts for all sample lines of the row: once set, the pixel's remaining samples are
    // traced one by one instead of reused.
    uint8_t& edge = context->edgeFlags[pixel];
    if (params.surfaceMode != kRaytracerMode && !edge && ElementEdge(context, pixel)) edge = 1;
    const int32_t base = pixel * g * g;
    PixelCache cache{context->sampleCaches + int64_t(base) * kCacheEntryBytes,
                     context->sampleAlpha ? context->sampleAlpha + base : nullptr,
                     context->sampleGlow ? context->sampleGlow + base : nullptr, g * g};
    // Holds the averages of the row above until this row's last line, where they are overwritten
    // only after the pixel's samples have been compared with them.
    float* average = context->pixelAverages + 3 * pixel;
    for (int32_t f = g - 1; f >= 0; --f) {
      const int32_t x = g * pixel + f;
      int32_t* elementSlot = context->elementLine + x;
      const int32_t found = edge ? -1 : cache.Find(*elementSlot);
      if (found >= 0) {
        // Colour, alpha and glow are shared, but the depth byte comes from this sample's own entry
        // in the depth line.
        WriteSampleRow(context, x, cache.Reuse(found), SampleDepthByte(context, context->depthLine[x]));
        continue;
      }
      const int32_t entry = cache.Free();
      const SampleBytes s = ComputeSample(context, x, context->depthLine + x, elementSlot);
      cache.Store(entry, s, *elementSlot);
      WriteSampleRow(context, x, s, SampleDepthByte(context, context->depthLine[x]));
      if (colourTest && !edge &&
          (ColoursDiffer(s.colour, previous) || (averagesValid && AverageDiffers(s.colour, average)))) {
        edge = 1;
      }
      std::memcpy(previous, s.colour, 3);
      // The first sample of a pixel finds an empty cache and is therefore always computed, so the
      // effects get fresh glow data exactly here.
      if (firstLineOfRow && f == g - 1) PixelEffects(context, x, pixel, row, s);
    }
    if (lastLineOfRow) {
      // Each sample counts with the colour of its element's first sample in
      // the pixel, which is traced whether the pixel turned out an edge or
      // not: the row below then compares with what this row alone gives, and
      // no decision reaches further down than one row. With the edge
      // decisions of every row above in them the averages made a band's
      // pixels depend on where the band started.
      float sum[3] = {0.0f, 0.0f, 0.0f};
      for (int32_t k = 0; k < cache.count; ++k) {
        const int32_t uses = cache.Uses(k);
        if (uses == 0) continue;
        // Takes the colour of the element's first slot with this slot's count. For g = 2, element
        // 7 with red 100 used twice, element 9 with 40 and element 7 traced again with 180 give (3
        // * 100 + 40) / 4 = 85.
        const int32_t first = cache.Find(cache.Element(k));
        const uint8_t* e = cache.entries + (first >= 0 ? first : k) * kCacheEntryBytes;
        for (int32_t c = 0; c < 3; ++c) sum[c] += float(uses) * float(e[1 + c]);
      }
      for (int32_t c = 0; c < 3; ++c) average[c] = sum[c] / float(g * g);
    }
  }
  // Set only after all pixels are done, so the next row does not take a partly written line of
  // averages for this row's.
  if (lastLineOfRow) context->averagedRow = row;
}

bool IsEdgeSample(RenderContext* context, int32_t x, const int32_t* elementSlot) {
  CameraProjection* p = context->projection;
  RenderObject** table = context->elementTable;
  // Edges are judged by object, not by element, so borders between elements of one object do not
  // count. Elements of 0 or less all map to null and do not differ from each other.
  auto object = [table](int32_t element) { return element > 0 && table ? table[element] : nullptr; };
  RenderObject* own = object(*elementSlot);
  const int32_t y = context->sampleY;
  if (x > p->firstColumn && object(elementSlot[-1]) != own) return true;
  if (x < p->lastColumn && object(elementSlot[1]) != own) return true;
  if (y > 0 && context->elementLineAbove && object(context->elementLineAbove[x]) != own) return true;
  return y < context->height - 1 && context->elementLineBelow && object(context->elementLineBelow[x]) != own;
}

// The colour of a surface-coloured sample without light: the first texture
// layer that is not mixed in, white when there is none.
Vector UnlitColour(const RenderObject* object) {
  // An object without a layer array skips the loop and comes out white.
  for (int32_t k = 0; object->layers && k < object->layerCount; ++k) {
    const TextureLayer& layer = object->layers[k];
    if (layer.mix || !layer.material) continue;
    float means[9] = {};
    layer.material->GetMeanColors(means);
    return Vector(means[0], means[1], means[2]);
  }
  return Vector(1.0f, 1.0f, 1.0f);
}

}  // namespace

void RenderSampleLine(RenderContext* context, int32_t lensOcclusion) {
  const RenderParams& params = context->params;
  if (params.lensEffects && lensOcclusion) context->AccumulateLensOcclusion();
  const bool rows = context->sampleRows[0] != nullptr && context->ringSize > 0;
  // Without a ring there is nowhere to collect samples, so the direct loop also serves when
  // antialiasing is on. In the same way missing caches below lead to the loop that computes every
  // sample.
  if (params.antialiasing == kAntialiasNone || !rows) {
    RenderPixels(context);
  } else if (params.antialiasing >= kAntialiasAlways || !context->sampleCaches) {
    RenderAlwaysSamples(context);
  } else {
    RenderEdgeSamples(context);
  }
}

void ClearSampleCaches(RenderContext* context) {
  const int32_t g = context->params.oversampling;
  // RenderEdgeSamples starts a pixel's slots at pixel * g * g, so a line of width samples needs g
  // * width slots. The pixel averages are left alone because the next row compares with them.
  const int64_t entries = int64_t(g) * context->width;
  if (context->edgeFlags) std::memset(context->edgeFlags, 0, size_t(context->params.width));
  if (context->sampleCaches) std::memset(context->sampleCaches, 0, size_t(entries * kCacheEntryBytes));
  if (context->sampleAlpha) std::memset(context->sampleAlpha, 0, size_t(entries));
  if (context->sampleGlow) std::memset(context->sampleGlow, 0, size_t(entries));
}

// Returns 1 when the colour is final and 0 when the sample still has to be traced. Alpha is
// written only where something is drawn; elsewhere the caller's value stands.
int32_t ShadeSurfaceMode(RenderContext* context, Vector& colour, int32_t x, int32_t* elementSlot, int32_t* alpha) {
  const RenderParams& params = context->params;
  const int32_t element = *elementSlot;
  RenderObject* object = element > 0 && context->elementTable ? context->elementTable[element] : nullptr;
  const bool edge = IsEdgeSample(context, x, elementSlot);
  if (params.surfaceMode == kSurfaceBlackWhite) {
    // With blackEdges set, edges are black on white; without it they are white on black.
    const bool white = edge != (params.blackEdges != 0);
    colour.Fill(white ? 1.0f : 0.0f);
    if (edge) *alpha = 255;
    return 1;
  }
  // Tested before noLight, so black edges are drawn both over unlit colours and over traced ones.
  if (params.blackEdges && edge) {
    colour = Vector();
    *alpha = 255;
    return 1;
  }
  if (!params.noLight) return 0;
  if (object) {
    colour = UnlitColour(object);
    *alpha = 255;
  } else {
    colour = Vector();
  }
  return 1;
}

int32_t ShadeForegroundObject(RenderContext* context, Vector& colour, Vector& transparency) {
  Ray ray, reflected, transmitted;
  HitRecord hit;
  hit.object = context->scene.foreground;
  ShadeHit(&context->shading, &ray, &reflected, &transmitted, &hit, kBackdropDistance, 0, 1, 0, 0, 1);
  colour = context->shading.color;
  transparency = context->shading.transparency;
  // Only full opacity returns 1. Colour and transparency are set either way, since the caller
  // blends with them after a 0.
  return IsZero(transparency) ? 1 : 0;
}

void WriteGlowPixel(RenderContext* context, float depth, int32_t pixelX, int32_t pixelY, int32_t sampleX,
                    int32_t sampleY) {
  // These values are written for pixels without glow too, so the pixel is set in either case.
  uint8_t pixel[4] = {255, 0, 0, 0};
  RenderMaterial* material = context->glowMaterial;
  if (material && context->glowObject) {
    GlowParams glow;
    material->GetGlow(&glow);
    CameraProjection* p = context->projection;
    Vector camera, screen;
    p->ScreenToCamera(camera, float(sampleX), float(sampleY), depth);
    // The radius is measured on the screen by moving the point sideways in camera space and
    // projecting it back. A shift of 40 samples at g = 4 is a radius of 10 pixels, capped at 255
    // to fit its byte.
    p->CameraToScreen(screen, camera.x + glow.radius, camera.y, camera.z);
    const float g = float(context->params.oversampling);
    float radius = std::min(std::fabs(float(sampleX) - screen.x) / g, 255.0f);
    const float visibility = context->glowObject->visibility;
    float strength = visibility;
    // Small glows keep a radius of 4 pixels and lose strength instead. A radius of 2 at visibility
    // 1 gives strength 0.5, stored as 127.
    if (radius < 4.0f) {
      strength = radius * visibility * 0.25f;
      radius = 4.0f;
    }
    pixel[0] = GlowIntensityByte(glow.inner, glow.outer);
    pixel[1] = uint8_t(std::clamp(material->usedInRender, 0, 255));
    pixel[2] = ToByte(radius);
    pixel[3] = ToByte(strength * 255.0f);
  }
  context->glowImage->SetPixelBytes(pixelX, pixelY, pixel);
}

int32_t DitherIndex(int32_t x, int32_t y, int32_t g, int32_t box) {
  g = std::max(g, 1);
  // Returns row * 8 + column in an 8 by 8 matrix. The first form moves one cell per pixel, the
  // second one cell per two pixels. Sample (20, 9) at g = 4 gives 8 * 2 + 5 = 21 here and 8 * 1 +
  // 2 = 10 below.
  if (g < 3 || box) return 8 * ((y / g) % 8) + (x / g) % 8;
  return 8 * ((y / g / 2) % 8) + (x / g / 2) % 8;
}

float DitherThreshold(int32_t index) { return float(DitherValue(index / 8, index % 8)) / 64.0f; }

uint8_t ToByte(float value) {
  // Written as a negated test so that a value that is not a number also gives 0. Both limits are
  // needed because converting a float outside the byte's range is undefined. Fractions are cut:
  // 254.9 gives 254.
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return uint8_t(value);
}

uint8_t DepthByte(float z, float front, float sharp, float rear, int32_t mode) {
  // A depth that is not a number counts as sharp in every mode.
  if (std::isnan(z)) return 0;
  // Slightly under 256, so truncation spreads the distances almost evenly over the 256 values and
  // the far end still gives 255.
  constexpr float kScale = 255.99f;
  switch (mode) {
    // Blur grows from 0 at the sharp distance towards both sides. With front 100, sharp 200 and
    // rear 600, depths 150 and 400 both give 127. When front equals sharp, the 0 / 0 at that depth
    // ends as 0 in ToByte.
    case 1:
      if (front <= z && z <= sharp) return ToByte((z - sharp) / (front - sharp) * kScale);
      if (sharp <= z && z <= rear) return ToByte((z - sharp) / (rear - sharp) * kScale);
      return 255;
    // Blurs only behind the sharp distance; the front distance plays no part.
    case 3:
      if (z >= rear) return 255;
      if (z > sharp) return ToByte((z - sharp) / (rear - sharp) * kScale);
      return 0;
    // Blurs only in front of the sharp distance. The two tests leave front <= z < sharp, so the
    // divisor cannot be zero.
    default:
      if (z < front) return 255;
      if (z >= sharp) return 0;
      return ToByte((z - sharp) / (front - sharp) * kScale);
  }
}

// The share of a in b as a byte: 1 and 4 give 63. With b at zero or below, any positive a counts
// as full and the rest as 0, which avoids the division.
uint8_t GlowIntensityByte(float a, float b) {
  float ratio = 0.0f;
  if (b > 0.0f) {
    ratio = std::clamp(a / b, 0.0f, 1.0f);
  } else if (b <= 0.0f && a > 0.0f) {
    ratio = 1.0f;
  }
  return ToByte(ratio * 255.0f);
}

}  // namespace vorlan
