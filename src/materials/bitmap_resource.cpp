#include "materials/bitmap_resource.h"

#include <algorithm>
#include <limits>
#include <string>

#include "materials/picture_sequence.h"
#include "materials/texture_binding.h"
#include "materials/texture_sampling.h"
#include "platform/os/memory.h"
#include "platform/os/path.h"
#include "platform/os/text.h"
#include "platform/os/thread.h"
#include "scene/files/file_type.h"

namespace vorlan {
namespace {

// Up to this many pixels 255 x pixels fits 32 bits.
constexpr uint64_t kNarrowSumPixels = 16843009;
// Pictures of other depths than 24 bits are converted pixel by pixel; beyond
// 8192 x 8192 that takes seconds and three bytes a pixel, and a reader's tiny
// file may still declare such a size.
constexpr uint64_t kMostConvertedPixels = uint64_t(64) << 20;

// Blocks the memory manager cannot hand out in one piece come from the system.
void* AllocLarge(size_t size, bool* fromSystem) {
  *fromSystem = size > size_t(kMaxBlockSize) - 64;
  if (*fromSystem) return SystemTryAlloc(size);
  return MemAlloc(int32_t(size), kTagTextureLevels);
}

void FreeLarge(void* block, bool fromSystem) {
  if (fromSystem) {
    SystemFree(block);
  } else {
    MemFree(block);
  }
}

void FreePyramid(MipPyramid* pyramid) {
  if (!pyramid) return;
  for (uint8_t*& block : pyramid->blocks) MemFreePtr(&block);
  delete pyramid;
}

void FreeTable(SummedAreaTable* table) {
  if (!table) return;
  FreeLarge(table->sums, table->fromSystem);
  delete table;
}

TexelPlane PlaneOf(uint8_t* block, int32_t width, int32_t height) {
  return TexelPlane{block, ptrdiff_t(width) * 3, width, height};
}

// Level from source: each texel averages a 2 x 2 block, rounding down; the last
// column and row take every source column and row left over.
void Reduce(const TexelPlane& source, uint8_t* target, int32_t width, int32_t height,
            uint64_t* sums) {
  for (int32_t y = 0; y < height; ++y) {
    const int32_t y0 = 2 * y;
    const int32_t y1 = y == height - 1 ? source.height : std::min(y0 + 2, source.height);
    for (int32_t x = 0; x < width; ++x) {
      const int32_t x0 = 2 * x;
      const int32_t x1 = x == width - 1 ? source.width : std::min(x0 + 2, source.width);
      uint32_t block[3] = {};
      for (int32_t sy = y0; sy < y1; ++sy) {
        for (int32_t sx = x0; sx < x1; ++sx) {
          const uint8_t* texel = source.At(sx, sy);
          for (int32_t c = 0; c < 3; ++c) block[c] += texel[c];
        }
      }
      if (sums) {
        for (int32_t c = 0; c < 3; ++c) sums[c] += block[c];
      }
      const uint32_t count = uint32_t((x1 - x0) * (y1 - y0));
      uint8_t* out = target + (size_t(y) * size_t(width) + size_t(x)) * 3;
      for (int32_t c = 0; c < 3; ++c) out[c] = uint8_t(block[c] / count);
    }
  }
}

void SumPicture(const TexelPlane& picture, uint64_t* sums) {
  for (int32_t y = 0; y < picture.height; ++y) {
    for (int32_t x = 0; x < picture.width; ++x) {
      const uint8_t* texel = picture.At(x, y);
      for (int32_t c = 0; c < 3; ++c) sums[c] += texel[c];
    }
  }
}

template <class Sum>
void FillTable(const TexelPlane& picture, Sum* sums, double* totals) {
  const size_t rowEntries = size_t(picture.width) * 3;
  for (int32_t y = 0; y < picture.height; ++y) {
    Sum running[3] = {};
    Sum* row = sums + size_t(y) * rowEntries;
    const Sum* above = y > 0 ? row - rowEntries : nullptr;
    for (int32_t x = 0; x < picture.width; ++x) {
      const uint8_t* texel = picture.At(x, y);
      // Texels are blue, green, red; entries red, green, blue.
      for (int32_t c = 0; c < 3; ++c) {
        running[c] += texel[2 - c];
        row[3 * x + c] = running[c] + (above ? above[3 * x + c] : 0);
      }
    }
  }
  const Sum* last = sums + (size_t(picture.height) * rowEntries - 3);
  for (int32_t c = 0; c < 3; ++c) totals[c] = double(last[c]);
}

// Why a picture did not become texels. Only a request for memory refused on
// the way is a shortage (refusals: MemRefusalCount before the load); a file
// that went away after it was found is missing, one that no format knows is
// of no picture format, and anything else in it could not be read.
int32_t LoadError(const char* path, int32_t loaded, uint32_t refusals) {
  if (MemRefusalCount() != refusals) return TEXTURE_NO_MEMORY;
  if (loaded == -2) return TEXTURE_NOT_FOUND;
  if (loaded < 1 && !FindFileType(path, FILE_MASK_PICTURE | FILE_MASK_MOVIE)) {
    return TEXTURE_UNKNOWN_FORMAT;
  }
  return TEXTURE_UNREADABLE;
}

// Gives back the caller's lock; an entry nobody else holds leaves the cache, so a
// load that failed for lack of memory caches nothing.
void ReleaseFailedEntry(CachedResource* entry) {
  GlobalLockGuard lock;
  CachedResource* held = entry;
  UnlockResource(&held);
  if (entry->lockCount == 0) entry->Delete(1);
}

}  // namespace

BitmapResource::~BitmapResource() {
  FreePyramid(pyramid_.exchange(nullptr));
  FreeTable(table_.exchange(nullptr));
  MemFreePtr(&converted_);
}

int32_t BitmapResource::GetType() { return RESOURCE_BITMAP; }

Vector* BitmapResource::MeanColor(Vector* out, ShaderData*) {
  out->Fill(0.0f);
  if (width < 1 || height < 1) return out;
  const int32_t stepX = width / 5, stepY = height / 5;
  float sum[3] = {};
  for (int32_t j = 0; j < 5; ++j) {
    for (int32_t i = 0; i < 5; ++i) {
      const uint8_t* texel = picture_.At(i * stepX, j * stepY);
      for (int32_t c = 0; c < 3; ++c) sum[c] += texel[2 - c] * (1.0f / 255.0f);
    }
  }
  *out = Vector(sum[0] * 0.04f, sum[1] * 0.04f, sum[2] * 0.04f);
  return out;
}

Vector* BitmapResource::Sample(Vector* out, ShaderData*, int32_t filterMode, float blurOffset,
                               float blurScale, Vector* uvw, Vector* footprint, Vector*, float,
                               int32_t wrapFlags) {
  // The caller's vector changes too; it may hand it on to further channels.
  if (filterMode != TEXTURE_MIP && filterMode != TEXTURE_SAT) footprint->Fill(0.0f);
  *out = SampleTexture(*this, uvw->x, uvw->y, footprint->x, footprint->y, wrapFlags, filterMode,
                       blurOffset, blurScale);
  return out;
}

int32_t BitmapResource::PrepareFilter(int32_t filterMode) {
  if (filterMode == TEXTURE_MIP) return BuildMipPyramid(this);
  if (filterMode == TEXTURE_SAT) return BuildSummedAreaTable(this);
  return 1;
}

int32_t BitmapResource::TakePicture() {
  if (bitmap.width < 1 || bitmap.height < 1 || !bitmap.pixels) return 0;
  width = bitmap.width;
  height = bitmap.height;
  inverseWidth = 1.0f / float(width);
  inverseHeight = 1.0f / float(height);
  if (bitmap.depth == 24 && bitmap.rowBytes >= width * 3) {
    // DIB rows run from the bottom up.
    const uint8_t* top = bitmap.pixels + ptrdiff_t(height - 1) * bitmap.rowBytes;
    picture_ = TexelPlane{top, -ptrdiff_t(bitmap.rowBytes), width, height};
    return 1;
  }
  // Other depths once into 24-bit texels, so no filter reads through the bitmap.
  if (uint64_t(width) * uint64_t(height) > kMostConvertedPixels) return 0;
  const size_t bytes = size_t(width) * size_t(height) * 3;
  if (bytes >= size_t(kMaxBlockSize) - 64) return 0;
  converted_ = static_cast<uint8_t*>(MemAlloc(int32_t(bytes), kTagTextureLevels));
  if (!converted_) return 0;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      int16_t r, g, b;
      bitmap.GetRgb(x, y, &r, &g, &b);
      uint8_t* texel = converted_ + (size_t(y) * size_t(width) + size_t(x)) * 3;
      texel[0] = uint8_t(b);
      texel[1] = uint8_t(g);
      texel[2] = uint8_t(r);
    }
  }
  bitmap.Free();
  picture_ = PlaneOf(converted_, width, height);
  return 1;
}

int32_t BuildMipPyramid(BitmapResource* resource) {
  if (resource->Pyramid()) return 1;
  std::lock_guard<std::mutex> guard(resource->buildLock_);
  if (resource->Pyramid()) return 1;
  MipPyramid* pyramid = new (std::nothrow) MipPyramid;
  if (!pyramid) return 0;
  const TexelPlane& picture = resource->Picture();
  pyramid->levels[0] = picture;
  uint64_t sums[3] = {};
  TexelPlane source = picture;
  int32_t count = 0;
  while ((source.width > 2 || source.height > 2) && count < kMaxMipLevels) {
    const int32_t width = std::max(source.width / 2, 1);
    const int32_t height = std::max(source.height / 2, 1);
    uint8_t* block = static_cast<uint8_t*>(
        MemAllocArray(width, height * 3, kTagTextureLevels));
    if (!block) {
      FreePyramid(pyramid);
      return 0;
    }
    Reduce(source, block, width, height, count == 0 ? sums : nullptr);
    ++count;
    pyramid->blocks[count] = block;
    pyramid->levels[count] = PlaneOf(block, width, height);
    source = pyramid->levels[count];
  }
  pyramid->levelCount = count;
  // Pictures too small for a level still get their true mean.
  if (count == 0) SumPicture(picture, sums);
  const double pixels = double(picture.width) * double(picture.height);
  if (pixels > 0) {
    // Texel sums are blue, green, red.
    pyramid->mean = Vector(float(sums[2] / (pixels * 255.0)), float(sums[1] / (pixels * 255.0)),
                           float(sums[0] / (pixels * 255.0)));
  }
  resource->pyramid_.store(pyramid, std::memory_order_release);
  return 1;
}

int32_t BuildSummedAreaTable(BitmapResource* resource) {
  if (resource->Table()) return 1;
  std::lock_guard<std::mutex> guard(resource->buildLock_);
  if (resource->Table()) return 1;
  const TexelPlane& picture = resource->Picture();
  const uint64_t pixels = uint64_t(picture.width) * uint64_t(picture.height);
  if (pixels == 0) return 0;
  SummedAreaTable* table = new (std::nothrow) SummedAreaTable;
  if (!table) return 0;
  table->wide = pixels > kNarrowSumPixels;
  const size_t entrySize = table->wide ? sizeof(uint64_t) : sizeof(uint32_t);
  if (pixels > std::numeric_limits<size_t>::max() / (3 * entrySize)) {
    delete table;
    return 0;
  }
  table->sums = AllocLarge(size_t(pixels) * 3 * entrySize, &table->fromSystem);
  if (!table->sums) {
    delete table;
    return 0;
  }
  if (table->wide) {
    FillTable(picture, static_cast<uint64_t*>(table->sums), table->totals);
  } else {
    FillTable(picture, static_cast<uint32_t*>(table->sums), table->totals);
  }
  resource->table_.store(table, std::memory_order_release);
  return 1;
}

BitmapResource* LoadBitmapResource(const char* path, int32_t filterMode, int32_t frame,
                                   int32_t* error) {
  int32_t ignored;
  if (!error) error = &ignored;
  *error = TEXTURE_NOT_FOUND;
  char key[kResourceNameBytes];
  if (!path || StrLen(path) >= kMaxPath || !ResourceKey(path, key)) return nullptr;
  *error = TEXTURE_NO_MEMORY;
  std::string framePath = path;
  if (frame != -1) SequenceFrameName(framePath, frame);

  BitmapResource* resource = new (kTagCachedResource) BitmapResource();
  if (!resource) return nullptr;
  const uint32_t refusals = MemRefusalCount();
  const int32_t loaded = resource->bitmap.Load(framePath.c_str(), frame, nullptr);
  if (loaded < 1 || !resource->TakePicture()) {
    *error = LoadError(framePath.c_str(), loaded, refusals);
    resource->Delete(1);
    return nullptr;
  }
  resource->lockCount = 1;
  resource->frame = frame;
  resource->id = 0;
  StrCopy(resource->path, path);
  CachedResource* entry = resource;
  if (!AddResource(resource)) {
    // Another thread cached this file and frame meanwhile: use its entry.
    resource->Delete(1);
    entry = FindAndLockResource(path, filterMode, frame);
    if (!entry) return nullptr;
    if (entry->GetType() != RESOURCE_BITMAP) {
      UnlockResource(&entry);
      *error = -105;
      return nullptr;
    }
  }
  // Built once per entry after insertion, so threads that load the same picture
  // at once build one pyramid or table between them.
  if (!entry->PrepareFilter(filterMode)) {
    ReleaseFailedEntry(entry);
    return nullptr;
  }
  *error = 0;
  return static_cast<BitmapResource*>(entry);
}

}  // namespace vorlan
