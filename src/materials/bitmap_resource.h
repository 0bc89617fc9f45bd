#pragma once
// A picture used as a texture: the cache entry with the picture's texels and, on
// demand, a MIP pyramid (filter "MIP") or a summed-area table (filter "SAT").
// Each structure is built once and published only when complete; after that the
// entry is read-only, so any number of threads sample it at once.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "materials/resource_cache.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/math/vector.h"

namespace vorlan {

// Level slots of the pyramid; a side above 32768 pixels stops at the last slot.
inline constexpr int32_t kMaxMipLevels = 14;

// 24-bit texels in blue, green, red order; row y starts at origin + y x rowStep.
struct TexelPlane {
  const uint8_t* origin = nullptr;
  ptrdiff_t rowStep = 0;
  int32_t width = 0;
  int32_t height = 0;

  const uint8_t* At(int32_t x, int32_t y) const { return origin + y * rowStep + 3 * ptrdiff_t(x); }
};

struct MipPyramid {
  // Level 0 is the picture; 1..levelCount the reduced copies.
  TexelPlane levels[kMaxMipLevels + 1];
  uint8_t* blocks[kMaxMipLevels + 1] = {};
  int32_t levelCount = 0;
  // Average of every picture pixel, 0..1.
  Vector mean;
};

struct SummedAreaTable {
  // Width x height x 3 running sums, rows from the top: uint32_t while the sums
  // fit (at most 16,843,009 pixels), else uint64_t.
  void* sums = nullptr;
  bool wide = false;
  bool fromSystem = false;
  // Sum of every picture pixel per channel, 0..255 each.
  double totals[3] = {};

  double Entry(int32_t width, int32_t x, int32_t y, int32_t channel) const {
    const size_t index = (size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(channel);
    return wide ? double(static_cast<const uint64_t*>(sums)[index])
                : double(static_cast<const uint32_t*>(sums)[index]);
  }
};

class BitmapResource : public CachedResource {
 public:
  BitmapResource() = default;
  ~BitmapResource() override;

  int32_t GetType() override;
  // The average of 25 pixels on a 5 x 5 grid from the top left corner.
  Vector* MeanColor(Vector* out, ShaderData* data) override;
  // Filters other than 6 and 7 clear the caller's footprint first.
  Vector* Sample(Vector* out, ShaderData* data, int32_t filterMode, float blurOffset,
                 float blurScale, Vector* uvw, Vector* footprint, Vector* further, float time,
                 int32_t wrapFlags) override;
  // Mode 6 builds the pyramid, mode 7 the table, each once.
  int32_t PrepareFilter(int32_t filterMode) override;

  // The loaded picture as 24-bit texels (other depths are converted once).
  // 1, or 0 without memory, for an empty picture or one too large to convert.
  int32_t TakePicture();

  const TexelPlane& Picture() const { return picture_; }
  // Null until built.
  const MipPyramid* Pyramid() const { return pyramid_.load(std::memory_order_acquire); }
  const SummedAreaTable* Table() const { return table_.load(std::memory_order_acquire); }

  Bitmap bitmap;
  int32_t width = 0;
  int32_t height = 0;
  float inverseWidth = 0.0f;
  float inverseHeight = 0.0f;

 private:
  friend int32_t BuildMipPyramid(BitmapResource* resource);
  friend int32_t BuildSummedAreaTable(BitmapResource* resource);

  TexelPlane picture_;
  uint8_t* converted_ = nullptr;
  std::mutex buildLock_;
  std::atomic<MipPyramid*> pyramid_{nullptr};
  std::atomic<SummedAreaTable*> table_{nullptr};
};

// 1 built (or built already), 0 without memory; nothing is published then.
int32_t BuildMipPyramid(BitmapResource* resource);
int32_t BuildSummedAreaTable(BitmapResource* resource);

// Loads a picture or a movie frame as a new cache entry, locked once for the
// caller, with what the filter mode needs. A frame other than -1 reads the
// sequence's file of that frame; the entry keeps the name it was given. Errors
// (texture_binding.h): -100 a request for memory was refused, -101 no such file
// (any more), -102 no picture format knows the file, -105 the name is cached as
// another kind, -109 a picture or movie that cannot be read or used (cut,
// damaged, empty, or too large to convert). A thread that loses the race to
// insert gets the other thread's entry (error 0).
BitmapResource* LoadBitmapResource(const char* path, int32_t filterMode, int32_t frame,
                                   int32_t* error);

}  // namespace vorlan
