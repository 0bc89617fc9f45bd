/*
 * Decodes and encodes JPEG data in memory through the entries of kPictureModuleEntries and wraps a
 * decoded DIB in a Bitmap. LoadJpegBitmap and SaveJpegToMemory hold the global lock just for the
 * module call; DecodeJpegDib does not take it, so a direct caller has to hold it.
 */
#include "platform/pictures/jpeg_memory.h"

#include <new>

#include "platform/bitmaps/bitmap.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "platform/pictures/dib_utilities.h"
#include "platform/pictures/picture_modules.h"

namespace vorlan {

namespace {
constexpr int32_t kMemoryQuality = 75;
}

int32_t DecodeJpegDib(const uint8_t* data, int32_t size, uint8_t** dib) {
  *dib = nullptr;
  if (!data || size <= 0 || !kPictureModuleEntries.jpegDecompress) return -1;
  const int32_t result = kPictureModuleEntries.jpegDecompress(data, size, dib);
  if (result < 0) MemFreePtr(dib);
  return result < 0 ? -1 : 1;
}

Bitmap* LoadJpegBitmap(const uint8_t* data, int32_t size) {
  uint8_t* dib = nullptr;
  {
    GlobalLockGuard lock;
    if (DecodeJpegDib(data, size, &dib) != 1) return nullptr;
  }
  auto* bitmap = new (std::nothrow) Bitmap;
  // The decoded DIB is freed below whether or not the bitmap could be set up.
  if (!bitmap || bitmap->SetFromDib(dib) != 1) {
    delete bitmap;
    bitmap = nullptr;
  }
  MemFree(dib);
  return bitmap;
}

uint8_t* SaveJpegToMemory(Bitmap* bitmap, int32_t* size) {
  if (!bitmap || !bitmap->dib || !size || !kPictureModuleEntries.jpegCompress) return nullptr;
  const int32_t blockSize = DibTotalSize(bitmap->dib);
  if (blockSize <= 0) return nullptr;
  auto* block = static_cast<uint8_t*>(MemAllocRaw(blockSize, kTagJpegMemory));
  if (!block) return nullptr;
  *size = blockSize;
  int32_t result = -1;
  {
    GlobalLockGuard lock;
    result = kPictureModuleEntries.jpegCompress(bitmap->dib, kMemoryQuality, block, size);
  }
  // A reported size outside 1 to blockSize counts as a failure too.
  if (result < 0 || *size <= 0 || *size > blockSize) MemFreePtr(&block);
  return block;
}

}  // namespace vorlan
