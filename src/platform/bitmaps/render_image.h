#pragma once
// The picture of the render output and of the alpha channels: raw pixels of
// whole bytes, no palette, rows addressed top-down (row y at pixels + y x row
// bytes) with a cursor for sequential access. 16- and 24-bit images also get
// their pixel writer; 8-bit ones have none.
#include "platform/bitmaps/bitmap.h"

namespace vorlan {

class RenderImage : public Bitmap {
 public:
  // Through the bitmap interface a render image stays a render image.
  int32_t Init(int32_t width, int32_t height, int32_t bits) override { return Init(width, height, bits, 0); }
  // New cleared image: bytes per pixel = bits / 8, depth rounded down to whole
  // bytes. 1, 0 when no writer can be made, -4 without memory or for a size that
  // is negative or beyond 2^30 bytes.
  virtual int32_t Init(int32_t width, int32_t height, int32_t bits, int32_t reserved);
  void Free() override;
  // Bitmap's Clear(r, g, b) stays reachable beside the byte clear.
  using Bitmap::Clear;
  virtual void Clear();
  virtual void SetUserValue(int32_t value);
  // Outside the image the cursor goes to the first pixel.
  virtual void SetCursor(int32_t x, int32_t y);
  // The cursor operations trust the caller to stay inside the rows it set.
  virtual void ReadNext(uint8_t* out);
  virtual void PeekCurrent(uint8_t* out);
  virtual void WriteNext(const uint8_t* in);
  // Nothing outside the image.
  virtual void SetPixelBytes(int32_t x, int32_t y, const uint8_t* in);
  virtual void GetPixelBytes(int32_t x, int32_t y, uint8_t* out);

  void Seek(int32_t x, int32_t y) { SetCursor(x, y); }
  void Read(uint8_t* out) { PeekCurrent(out); }

  int32_t bytesPerPixel = 0;
  uint8_t* cursor = nullptr;
  int32_t userValue = 0;

 private:
  uint8_t* PixelAt(int32_t x, int32_t y) const {
    return pixels + int64_t(y) * rowBytes + int64_t(x) * bytesPerPixel;
  }
};

}  // namespace vorlan
