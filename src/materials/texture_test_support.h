#pragma once
// Bitmap texture entries made in memory for the sampling and cache tests.
#include <cstdint>
#include <functional>
#include <memory>

#include "materials/bitmap_resource.h"

namespace vorlan {

struct Rgb {
  int32_t r, g, b;
};

struct ResourceDeleter {
  void operator()(BitmapResource* resource) const { resource->Delete(1); }
};
using TexturePtr = std::unique_ptr<BitmapResource, ResourceDeleter>;

// A 24-bit picture of the given size, pixel (x, y) coloured by color(x, y).
inline TexturePtr MakeTexture(int32_t width, int32_t height,
                              const std::function<Rgb(int32_t, int32_t)>& color) {
  TexturePtr resource(new (kTagCachedResource) BitmapResource());
  if (!resource || resource->bitmap.Init(width, height, 24) != 1) return nullptr;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const Rgb c = color(x, y);
      resource->bitmap.SetPixel(x, y, c.r, c.g, c.b);
    }
  }
  if (!resource->TakePicture()) return nullptr;
  return resource;
}

inline TexturePtr MakeUniformTexture(int32_t width, int32_t height, Rgb color) {
  return MakeTexture(width, height, [color](int32_t, int32_t) { return color; });
}

// Texel (x, y) of a level or the picture as red, green, blue.
inline Rgb TexelOf(const TexelPlane& plane, int32_t x, int32_t y) {
  const uint8_t* t = plane.At(x, y);
  return Rgb{t[2], t[1], t[0]};
}

}  // namespace vorlan
