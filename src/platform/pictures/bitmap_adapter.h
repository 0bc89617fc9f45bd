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
  // Uses the bitmap without owning it.
  virtual void Attach(Bitmap* bitmap);
  virtual Bitmap* GetBitmap();
  virtual void SetOwned(int32_t owned);
  virtual int32_t IsOwned();

  Bitmap* bitmap = nullptr;
  int32_t owned = 0;
  int32_t channel = 0;  // 0: none
};

}  // namespace vorlan
