/*
 * Keeps each image in one allocated block, a DIB header followed by the pixel rows, and copies
 * pixels in and out as raw bytes. Init has to succeed before the cursor calls, which copy at the
 * cursor without a check and, but for peeking, advance it by one pixel. The calls that take x and
 * y test the bounds themselves and leave the cursor where it is.
 */
#include "platform/bitmaps/render_image.h"

#include <cstring>

#include "platform/bitmaps/dib.h"
#include "platform/os/memory.h"

namespace vorlan {

int32_t RenderImage::Init(int32_t newWidth, int32_t newHeight, int32_t bits, int32_t) {
  const int64_t size = DibSize(newWidth, newHeight, bits, false);
  if (bits < 0 || size < 0) return -4;
  // The new block is obtained before the old one is released, so a failed allocation leaves the
  // previous image and its fields as they were.
  auto* block = static_cast<uint8_t*>(MemAllocRaw(int32_t(size), kTagPicture));
  if (!block) return -4;
  MemFreePtr(&dib);
  dib = block;
  width = newWidth;
  height = newHeight;
  bytesPerPixel = bits / 8;
  // Whole bytes only: 15 bits give 1 byte per pixel and depth 8.
  depth = bits / 8 * 8;
  rowBytes = int32_t(DibRowBytes(width, depth));
  DibInitHeader(width, height, depth, block);
  pixels = block + kDibHeaderBytes;
  palette = nullptr;
  cursor = pixels;
  // A depth buffer of the old size would let the writer run past it.
  if (zBuffer) AddZBuffer();
  if (depth >= 16) {
    if (!SelectPixelSpan()) {
      Free();
      return 0;
    }
  } else {
    // Drops a writer left from an earlier, deeper image.
    FreeWriter();
  }
  return 1;
}

void RenderImage::Free() {
  Bitmap::Free();
  bytesPerPixel = 0;
  cursor = nullptr;
}

void RenderImage::Clear() {
  if (pixels) std::memset(pixels, 0, size_t(int64_t(rowBytes) * height));
}

void RenderImage::SetUserValue(int32_t value) { userValue = value; }

void RenderImage::SetCursor(int32_t x, int32_t y) {
  cursor = x >= 0 && y >= 0 && x < width && y < height ? PixelAt(x, y) : pixels;
}

void RenderImage::ReadNext(uint8_t* out) {
  std::memcpy(out, cursor, size_t(bytesPerPixel));
  cursor += bytesPerPixel;
}

void RenderImage::PeekCurrent(uint8_t* out) { std::memcpy(out, cursor, size_t(bytesPerPixel)); }

void RenderImage::WriteNext(const uint8_t* in) {
  std::memcpy(cursor, in, size_t(bytesPerPixel));
  cursor += bytesPerPixel;
}

void RenderImage::SetPixelBytes(int32_t x, int32_t y, const uint8_t* in) {
  if (x >= 0 && y >= 0 && x < width && y < height) std::memcpy(PixelAt(x, y), in, size_t(bytesPerPixel));
}

void RenderImage::GetPixelBytes(int32_t x, int32_t y, uint8_t* out) {
  if (x >= 0 && y >= 0 && x < width && y < height) std::memcpy(out, PixelAt(x, y), size_t(bytesPerPixel));
}

}  // namespace vorlan
