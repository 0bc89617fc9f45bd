#pragma once
// The eight texture filters over a bitmap entry, with the clamp, tile and mirror
// rules. They only read the entry and allocate nothing.
#include <cstdint>

#include "platform/math/vector.h"

namespace vorlan {

class BitmapResource;
struct TexelPlane;

// Filter modes as the channels store them; values above 7 act as TEXTURE_NONE.
enum : int32_t {
  TEXTURE_NONE = 0,
  TEXTURE_CIRCLE = 1,
  TEXTURE_SQUARE = 2,
  TEXTURE_ALIAS1 = 3,
  TEXTURE_ALIAS2 = 4,
  TEXTURE_ALIAS3 = 5,
  TEXTURE_MIP = 6,
  TEXTURE_SAT = 7,
};

// Wrap flag bits. Mirror counts only with tile; bit 2 (bump lookups) changes nothing.
enum : int32_t { WRAP_TILE = 1, WRAP_MIRROR = 2 };

// Every texel index of the filters comes from here: floor(x), with x - floor(x)
// in *fraction. The coordinate is first bounded to +-2^24 (NaN is 0): there a
// float holds no fraction any more, every index beyond clamps to the edge or
// folds into the picture, and the filters' neighbours stay far inside int32_t.
int32_t TexelFloor(double x, double* fraction = nullptr);

// Index into 0..size-1: clamped, or folded with period size (tile) or 2 size - 1
// (mirror), for any index.
int32_t WrapTexelIndex(int32_t index, int32_t size, int32_t wrapFlags);
// A coordinate into 0..1: its fraction with tile (odd periods flipped with
// mirror), then clamped.
float IntoPicture(float u, int32_t wrapFlags);
// 1 - distance inside the unit circle, else 0.
float ConeWeight(float dx, float dy);

// Colour 0..1 at (u, v) (v downwards) with the footprint (du, dv); the footprint
// used is (footprint + blurOffset) x blurScale. Non-finite input samples inside.
Vector SampleTexture(const BitmapResource& resource, float u, float v, float du, float dv,
                     int32_t wrapFlags, int32_t filterMode, float blurOffset, float blurScale);

// Bilinear lookup at texel coordinates (texel x spans x .. x + 1), 0..255 scale.
Vector SampleBilinear(const TexelPlane& plane, float x, float y, int32_t wrapFlags);
// The footprint filters; du, dv full widths, the rectangle in texture units.
Vector SampleMipPyramid(const BitmapResource& resource, float u, float v, float du, float dv,
                        int32_t wrapFlags);
Vector SampleSummedArea(const BitmapResource& resource, double x0, double y0, double x1,
                        double y1, int32_t wrapFlags);

// Red + green + blue (0..765) of a texel after wrapping both indexes.
int32_t TexelSum(const BitmapResource& resource, int32_t x, int32_t y, int32_t wrapFlags);

}  // namespace vorlan
