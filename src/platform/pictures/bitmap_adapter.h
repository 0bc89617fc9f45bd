#pragma once
// The bridge through which the bitmap-level picture modules read and write a
// Bitmap with its alpha channel, pixel by pixel.
#include <cstdint>

namespace vorlan {

class Bitmap;

class BitmapAdapter {
 public:
  BitmapAdapter() = default;
  virtual ~BitmapAdapter();
  BitmapAdapter(const BitmapAdapter&) = delete;
  BitmapAdapter& operator=(const BitmapAdapter&) = delete;

  // A picture of 8 bits per sample (24 bits and alpha channel 1 for more than
  // three samples); a new owned bitmap when none is attached. 1, or 0.
  virtual int32_t Init(int32_t width, int32_t height, int32_t samples);
  // Destroys the bitmap when owned; forgets it.
  virtual void Free();
  // Fills what is asked; 0 without a bitmap.
  virtual int32_t GetInfo(int32_t* width, int32_t* height, int32_t* depth, int32_t* hasAlpha,
                          int32_t* isBitmap);
  // Outside the picture everything is 0; alpha 0 without a channel.
  virtual void GetPixel(int32_t x, int32_t y, int32_t* r, int32_t* g, int32_t* b, int32_t* alpha);
  // Nothing outside the picture.
  virtual void SetPixel(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b, int32_t alpha);
  virtual int32_t Reserved1(int32_t);
  virtual int32_t Reserved2(int32_t);
  // Whole rows for the format modules, with the values GetPixel and SetPixel
  // give and take: `bytes` per pixel (3: colour, 4: colour and alpha; reading
  // also 1: red only), colour in blue-green-red order when bgr is set, else
  // red first.
  // A row outside the picture reads as 0 and is not written.
  void GetRow(int32_t y, uint8_t* out, int32_t bytes, bool bgr);
  void SetRow(int32_t y, const uint8_t* in, int32_t bytes, bool bgr);
  // Uses the bitmap without owning it.
  virtual void Attach(Bitmap* bitmap);
  virtual Bitmap* GetBitmap();
  virtual void SetOwned(int32_t owned);
  virtual int32_t IsOwned();

  Bitmap* bitmap = nullptr;
  int32_t owned = 0;
  int32_t channel = 0;  // 0: none

 private:
  // The stored row of picture line y for 24-bit pictures, whose writer keeps
  // rows bottom-up; null for other depths, which go pixel by pixel.
  uint8_t* TrueColorRow(int32_t y) const;
  // The alpha channel's row (one byte a pixel); null without a channel.
  uint8_t* AlphaRow(int32_t y) const;
};

}  // namespace vorlan
