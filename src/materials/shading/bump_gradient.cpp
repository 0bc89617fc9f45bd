#include "materials/shading/bump_gradient.h"

#include <algorithm>
#include <cmath>

#include "materials/bitmap_resource.h"
#include "materials/material_channel.h"
#include "materials/shading/shading_record.h"
#include "materials/texture_sampling.h"

namespace vorlan {
namespace {

// 0.025 per unit of the texel sum, whose full range is 765.
constexpr float kTexelSumScale = 3.2679738562091506e-05f;
constexpr float kSampleScale = 0.025f;
// Channel shaders are differenced over this step in u and v.
constexpr float kShaderStep = 0.01f;
// Tells the filters a lookup is one of the bump gradient's; they ignore it.
constexpr int32_t kBumpLookup = 4;

float Brightness(const Vector& c) { return c.x + c.y + c.z; }

void ShaderGradient(MaterialChannel* channel, const ShadingRecord* record, float* gu, float* gv) {
  Vector footprint = record->footprint;
  Vector further = record->textureNormal;
  const Vector at = record->uvw;
  auto s = [&](float du, float dv) {
    Vector uvw(at.x + du, at.y + dv, at.z), color;
    channel->Sample(&color, &uvw, &footprint, &further, record->time, 0);
    return Brightness(color);
  };
  *gu = (s(kShaderStep, 0.0f) - s(-kShaderStep, 0.0f)) * kSampleScale;
  *gv = (s(0.0f, -kShaderStep) - s(0.0f, kShaderStep)) * kSampleScale;
}

// Filters Alias 1 and up sample the picture at the point and one texel further.
void FilteredGradient(MaterialChannel* channel, const BitmapResource& picture,
                      const ShadingRecord* record, float* gu, float* gv) {
  const float u = record->uvw.x, v = record->uvw.y;
  const int32_t wrap = record->layerFlags;
  const bool tiled = (wrap & WRAP_TILE) != 0;
  if (!tiled && (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f)) return;
  auto s = [&](float su, float sv) {
    return Brightness(SampleTexture(picture, su, sv, record->footprint.x, record->footprint.y,
                                    wrap | kBumpLookup, channel->inter, channel->blurOffset,
                                    channel->blurScale));
  };
  float u1 = u + picture.inverseWidth, v1 = v - picture.inverseHeight;
  if (!tiled) {
    u1 = std::min(u1, 1.0f);
    v1 = std::max(v1, 0.0f);
  }
  const float s0 = s(u, v);
  *gu = (s(u1, v) - s0) * kSampleScale;
  *gv = (s(u, v1) - s0) * kSampleScale;
}

// Texel coordinate of u on a side of size texels. Far outside the picture every
// index clamps to the edge texel, so the coordinate is bounded before it becomes
// an integer.
float TexelCoordinate(float u, int32_t size, int32_t wrapFlags) {
  if (!std::isfinite(u)) u = 0.0f;
  if (wrapFlags & WRAP_TILE) u = IntoPicture(u, wrapFlags);
  return std::clamp(float(size) * u, -4.0f, float(size) + 4.0f);
}

// Central differences of texel sums at texel (i, j): along u, then along v.
void TexelDifferences(const BitmapResource& picture, int32_t i, int32_t j, int32_t wrap,
                      float* du, float* dv) {
  *du = float(TexelSum(picture, i - 1, j, wrap) - TexelSum(picture, i + 1, j, wrap));
  *dv = float(TexelSum(picture, i, j - 1, wrap) - TexelSum(picture, i, j + 1, wrap));
}

// Filters None, Circle and Square difference the texel sums directly.
void TexelGradient(const BitmapResource& picture, int32_t filterMode, const ShadingRecord* record,
                   float* gu, float* gv) {
  const int32_t wrap = record->layerFlags;
  const float x = TexelCoordinate(record->uvw.x, picture.width, wrap);
  const float y = TexelCoordinate(record->uvw.y, picture.height, wrap);
  const int32_t ix = int32_t(x), iy = int32_t(y);
  float du = 0.0f, dv = 0.0f;
  if (filterMode == TEXTURE_CIRCLE || filterMode == TEXTURE_SQUARE) {
    // Bilinear between the four texel centres (at integer + 0.5) around (x, y).
    const int32_t left = x - float(ix) < 0.5f ? ix - 1 : ix;
    const int32_t top = y - float(iy) < 0.5f ? iy - 1 : iy;
    const float fx = x - (float(left) + 0.5f), fy = y - (float(top) + 0.5f);
    for (int32_t j = 0; j < 2; ++j) {
      for (int32_t i = 0; i < 2; ++i) {
        float cu = 0.0f, cv = 0.0f;
        TexelDifferences(picture, left + i, top + j, wrap, &cu, &cv);
        const float w = (i ? fx : 1.0f - fx) * (j ? fy : 1.0f - fy);
        du += w * cu;
        dv += w * cv;
      }
    }
  } else {
    TexelDifferences(picture, ix, iy, wrap, &du, &dv);
  }
  *gu = du * kTexelSumScale;
  *gv = dv * kTexelSumScale;
}

}  // namespace

void BumpGradient(MaterialChannel* channel, const ShadingRecord* record, float* gu, float* gv) {
  *gu = 0.0f;
  *gv = 0.0f;
  CachedResource* resource = channel->resource;
  if (!resource) return;
  const int32_t kind = resource->GetType();
  if (kind == RESOURCE_CHANNEL_SHADER) {
    ShaderGradient(channel, record, gu, gv);
    return;
  }
  if (kind != RESOURCE_BITMAP) return;
  const auto& picture = *static_cast<BitmapResource*>(resource);
  if (picture.width < 1 || picture.height < 1) return;
  const int32_t mode = channel->inter;
  if (mode >= TEXTURE_ALIAS1 && mode <= TEXTURE_SAT) {
    FilteredGradient(channel, picture, record, gu, gv);
  } else {
    TexelGradient(picture, mode, record, gu, gv);
  }
}

}  // namespace vorlan
